// The engine's callback for the media-playback module, called on the
// module's own threads.
#pragma once

class CFFCallback
{
public:
  virtual ~CFFCallback() {}

  // viaSignal false: on the video queue (and under its overflow rule); true:
  // on the signal queue. true when the queue accepted the record.
  virtual bool SendAction(const void* data, int length, bool viaSignal) = 0;
  // As CAppShareCallback::GetMemberName.
  virtual void GetMemberName(char* buffer, int memberId) = 0;
};
