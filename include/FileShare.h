// The file-sharing module's interface (the outside parcello.dll), created by
// the engine through KIV_CreateFileShare and destroyed through
// KIV_DestoryFileShare. The engine relies on none of its results.
#pragma once

#include "FileTransferInfo.h"
#include "KIVTypes.h"

class CFileShareCallback;

class CFileShare
{
public:
  virtual ~CFileShare() {}

  // The module's window, placed by the client in its data tab.
  virtual KIVWindowHandle GetWindowHandle() = 0;
  virtual void SetLocalId(int memberId) = 0;
  // The second item of e_msg_allow_file_transfer.
  virtual void AllowFileTransfer(int value) = 0;
  // A member offers a file; senderName is empty when the sender is unknown.
  virtual void OnFileInformation(FileTransferInfo info, const char* senderName) = 0;
  virtual void OnSendProgress(int transferId, int bytesSent) = 0;
  virtual void OnReceiveProgress(int transferId, int bytesReceived) = 0;
  virtual void OnTransferComplete(int transferId, bool success) = 0;
  virtual void SetDownloadFolder(const char* folder) = 0;
  virtual void SetMaxTransferFileSize(int size) = 0;
  // The own data-operation right.
  virtual void SetOperateRight(bool granted) = 0;
  virtual void SetCallback(CFileShareCallback* callback) = 0;
};

// parcello.dll's exports, bound through the engine's import table. The library's
// own sources define PARCELLO_EXPORTS.
#if defined(_WIN32)
#  if defined(PARCELLO_EXPORTS)
#    define PARCELLO_API __declspec(dllexport)
#  else
#    define PARCELLO_API __declspec(dllimport)
#  endif
#else
#  define PARCELLO_API
#endif

extern "C" {

// A new module with its (hidden) window, made on the calling thread, which
// then runs the window; null when it cannot be made.
PARCELLO_API CFileShare* KIV_CreateFileShare();
// Destroys the module and its window; null is ignored. Called on the
// thread that created it.
PARCELLO_API void KIV_DestoryFileShare(CFileShare* module);

}
