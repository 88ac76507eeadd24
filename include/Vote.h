// The voting module's interface (the outside tallyra.dll), created by the
// engine through KIV_CreateVote and destroyed through KIV_DestoryVote. The
// engine relies on none of its results.
#pragma once

#include "KIVTypes.h"

class CVoteCallback;

class CVote
{
public:
  virtual ~CVote() {}

  // The module's window, placed by the client in its data tab.
  virtual KIVWindowHandle GetWindowHandle() = 0;
  virtual void SetLocalUser(int memberId, const char* userName) = 0;
  virtual void ReceiveAction(const void* body, int length) = 0;
  virtual void AllowCreateVoting() = 0;
  virtual void SetOperateRight(bool granted) = 0;
  // This terminal holds the chairman role.
  virtual void SetChairman(bool chairman) = 0;
  virtual void SetCallback(CVoteCallback* callback) = 0;
};

// tallyra.dll's exports, bound through the engine's import table. The library's
// own sources define TALLYRA_EXPORTS.
#if defined(_WIN32)
#  if defined(TALLYRA_EXPORTS)
#    define TALLYRA_API __declspec(dllexport)
#  else
#    define TALLYRA_API __declspec(dllimport)
#  endif
#else
#  define TALLYRA_API
#endif

extern "C" {

// A new module with its (hidden) window, made on the calling thread, which
// then runs the window; null when it cannot be made.
TALLYRA_API CVote* KIV_CreateVote();
// Destroys the module and its window; null is ignored. Called on the
// thread that created it.
TALLYRA_API void KIV_DestoryVote(CVote* module);

}
