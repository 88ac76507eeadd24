// The engine's callback for the shared-browsing module, called from the
// module's window thread.
#pragma once

class CWebShareCallback
{
public:
  virtual ~CWebShareCallback() {}

  // Sends a BrowseAction to the other members; the header value travels in
  // the envelope's extra parameter. true when the queue accepted it.
  virtual bool SendAction(const void* data, int length, int headerValue) = 0;
  // Sent on only by the synchronising chairman; the result carries nothing.
  virtual int SendScrollPosition(int x, int y) = 0;
  // This terminal is the chairman with synchronisation on.
  virtual bool CanBroadcast() = 0;
};
