// The desktop-sharing module's interface (the outside deskcast.dll), created
// by the engine through KIV_CreateAppSharer and destroyed through
// KIV_DestoryAppSharer. The engine relies on no result except
// GetViewedMemberId's.
#pragma once

#include "KIVTypes.h"

class CAppShareCallback;

class CAppShare
{
public:
  virtual ~CAppShare() {}

  // The module's window, placed by the client in its data tab.
  virtual KIVWindowHandle GetWindowHandle() = 0;
  virtual void SetLocalId(int memberId) = 0;
  // The own data-operation right.
  virtual void SetOperateRight(bool granted) = 0;
  virtual void ReceiveAction(const void* body, int length) = 0;
  // A decoded picture of the viewed member's second stream.
  virtual void OnSharedFrame(const void* picture, int width, int height) = 0;
  virtual void OnMemberLeft(int memberId) = 0;
  // The member whose desktop is viewed.
  virtual int GetViewedMemberId() = 0;
  virtual void SetAuditControlRight(bool enable) = 0;
  virtual void SetPromptSound(const char* waveFile) = 0;
  virtual void SetShowExtraInfo(bool show) = 0;
  virtual void SetCallback(CAppShareCallback* callback) = 0;
};

// deskcast.dll's exports, bound through the engine's import table. The library's
// own sources define DESKCAST_EXPORTS.
#if defined(_WIN32)
#  if defined(DESKCAST_EXPORTS)
#    define DESKCAST_API __declspec(dllexport)
#  else
#    define DESKCAST_API __declspec(dllimport)
#  endif
#else
#  define DESKCAST_API
#endif

extern "C" {

// A new module with its (hidden) window, made on the calling thread, which
// then runs the window; null when it cannot be made.
DESKCAST_API CAppShare* KIV_CreateAppSharer();
// Destroys the module and its window; null is ignored. Called on the
// thread that created it.
DESKCAST_API void KIV_DestoryAppSharer(CAppShare* module);

}
