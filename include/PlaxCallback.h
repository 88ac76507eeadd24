// The engine's callback for the whiteboard module: the module sends its
// records, page images and scroll positions through it, from its window
// thread.
#pragma once

class CPlaxCallback
{
public:
  virtual ~CPlaxCallback() {}

  // Puts a page image on the engine's file-send list (kind 0).
  virtual void SendFile(const char* path, int fileId) = 0;
  // Sends a BoardAction to the other members; the header value travels in the
  // envelope's extra parameter. true when the queue accepted it.
  virtual bool SendAction(const void* data, int length, int headerValue) = 0;
  // Sent on only by the synchronising chairman; the result carries nothing.
  virtual int SendScrollPosition(int x, int y) = 0;
  // true when the file was still waiting to be sent.
  virtual bool CancelFileSend(int fileId) = 0;
  // This terminal is the chairman with synchronisation on.
  virtual bool CanBroadcast() = 0;
};
