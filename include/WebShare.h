// The shared-browsing module's interface (Brovix.dll), created by the engine
// through KIV_CreateWebShare and destroyed through KIV_DestoryWebShare.
//
// The order of the operations is the binary interface between kivprotocol and
// Brovix. All but GetWindowHandle and SetLocalId only post a message to the
// module's frame, so they may be called from any thread.
#pragma once

#include "KIVTypes.h"

class CWebShareCallback;

class CWebShare
{
public:
  virtual ~CWebShare() {}

  // The frame window, placed by the client in its data tab.
  virtual KIVWindowHandle GetWindowHandle() = 0;
  virtual void SetLocalId(int memberId) = 0;
  // A BrowseAction of another member, relayed unchanged.
  virtual void ReceiveAction(const void* data, int length) = 0;
  virtual void SetReady() = 0;
  virtual void SetScrollPosition(int x, int y) = 0;
  virtual void SetOperateRight(bool granted) = 0;
  virtual void Resync() = 0;
  virtual void SetCallback(CWebShareCallback* callback) = 0;
};
