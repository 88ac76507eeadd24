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
