// The engine's callback for the desktop-sharing module, called on the
// module's own threads.
#pragma once

class CAppShareCallback
{
public:
  virtual ~CAppShareCallback() {}

  // Opens (closes) another member's second stream; for the own member id
  // nothing is opened and the own id is returned.
  virtual int OpenSharedStream(int memberId) = 0;
  virtual int CloseSharedStream(int memberId) = 0;
  // true when the queue accepted the record.
  virtual bool SendAction(const void* data, int length, int headerValue) = 0;
  // Copies the member's name (at most 255 characters and a NUL) into buffer;
  // an unknown member leaves it untouched.
  virtual void GetMemberName(char* buffer, int memberId) = 0;
};
