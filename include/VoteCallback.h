// The engine's callback for the voting module, called on the module's own
// threads.
#pragma once

class CVoteCallback
{
public:
  virtual ~CVoteCallback() {}

  // true when the queue accepted the record.
  virtual bool SendAction(const void* data, int length, int headerValue) = 0;
};
