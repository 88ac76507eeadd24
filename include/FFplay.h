// The shared media-playback module's interface (the outside moviro.dll),
// created by the engine through KIV_CreateFFPlayer and destroyed through
// KIV_DestoryFFPlayer. The engine relies on none of its results.
#pragma once

#include "KIVTypes.h"

class CFFCallback;

class CFFplay
{
public:
  virtual ~CFFplay() {}

  // The module's window, placed by the client in its data tab.
  virtual KIVWindowHandle GetWindowHandle() = 0;
  virtual void SetLocalId(int memberId) = 0;
  // Called on the receiving thread of the channel that carried the action.
  virtual void ReceiveAction(const void* body, int length) = 0;
  virtual void SetOperateRight(bool granted) = 0;
  virtual void OnLeaveConference() = 0;
  virtual void SetCallback(CFFCallback* callback) = 0;
};
