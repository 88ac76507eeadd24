// The engine's side of the six module callback interfaces.
//
// Several interfaces declare operations of the same name and signature that
// mean different things to the engine: CPlaxCallback::SendAction sends a
// whiteboard action and CWebShareCallback::SendAction a browsing action;
// CPlaxCallback::SendFile puts a page image on the file-send list and
// CFileShareCallback::SendFile a shared file. One class cannot override such
// twins separately, so each interface is given a port that forwards every
// operation to an engine operation named after the module. The engine object
// derives from the six ports, in the interfaces' order, and implements the
// forwarded operations (the module host).
//
// The modules call these on their own threads (the whiteboard and the shared
// browser from their window threads, the outside modules from theirs).
#pragma once

#include <list>

#include "AppShareCallback.h"
#include "FFCallback.h"
#include "FileShareCallback.h"
#include "PlaxCallback.h"
#include "VoteCallback.h"
#include "WebShareCallback.h"

class CPlaxCallbackPort : public CPlaxCallback
{
public:
  void SendFile(const char* path, int fileId) final { PlaxSendFile(path, fileId); }
  bool SendAction(const void* data, int length, int headerValue) final
  {
    return PlaxSendAction(data, length, headerValue);
  }
  int SendScrollPosition(int x, int y) final { return PlaxSendScrollPosition(x, y); }
  bool CancelFileSend(int fileId) final { return PlaxCancelFileSend(fileId); }
  bool CanBroadcast() final { return PlaxCanBroadcast(); }

protected:
  virtual void PlaxSendFile(const char* path, int fileId) = 0;
  virtual bool PlaxSendAction(const void* data, int length, int headerValue) = 0;
  virtual int PlaxSendScrollPosition(int x, int y) = 0;
  virtual bool PlaxCancelFileSend(int fileId) = 0;
  virtual bool PlaxCanBroadcast() = 0;
};

class CWebShareCallbackPort : public CWebShareCallback
{
public:
  bool SendAction(const void* data, int length, int headerValue) final
  {
    return WebShareSendAction(data, length, headerValue);
  }
  int SendScrollPosition(int x, int y) final { return WebShareSendScrollPosition(x, y); }
  bool CanBroadcast() final { return WebShareCanBroadcast(); }

protected:
  virtual bool WebShareSendAction(const void* data, int length, int headerValue) = 0;
  virtual int WebShareSendScrollPosition(int x, int y) = 0;
  virtual bool WebShareCanBroadcast() = 0;
};

class CAppShareCallbackPort : public CAppShareCallback
{
public:
  int OpenSharedStream(int memberId) final { return AppShareOpenSharedStream(memberId); }
  int CloseSharedStream(int memberId) final { return AppShareCloseSharedStream(memberId); }
  bool SendAction(const void* data, int length, int headerValue) final
  {
    return AppShareSendAction(data, length, headerValue);
  }
  void GetMemberName(char* buffer, int memberId) final { AppShareGetMemberName(buffer, memberId); }

protected:
  virtual int AppShareOpenSharedStream(int memberId) = 0;
  virtual int AppShareCloseSharedStream(int memberId) = 0;
  virtual bool AppShareSendAction(const void* data, int length, int headerValue) = 0;
  virtual void AppShareGetMemberName(char* buffer, int memberId) = 0;
};

class CFileShareCallbackPort : public CFileShareCallback
{
public:
  void GetMemberList(std::list<FileShareMember>& members) final { FileShareGetMemberList(members); }
  void SendFile(const char* path, int fileId) final { FileShareSendFile(path, fileId); }
  void RequestFileTransfer(int first, int second) final { FileShareRequestFileTransfer(first, second); }
  void SendFileInformation(std::list<int> recipients, FileTransferInfo info) final
  {
    FileShareSendFileInformation(recipients, info);
  }
  bool CancelFileSend(int fileId) final { return FileShareCancelFileSend(fileId); }
  void StopFileTransfer(int first, int second) final { FileShareStopFileTransfer(first, second); }

protected:
  virtual void FileShareGetMemberList(std::list<FileShareMember>& members) = 0;
  virtual void FileShareSendFile(const char* path, int fileId) = 0;
  virtual void FileShareRequestFileTransfer(int first, int second) = 0;
  virtual void FileShareSendFileInformation(const std::list<int>& recipients,
                                            const FileTransferInfo& info) = 0;
  virtual bool FileShareCancelFileSend(int fileId) = 0;
  virtual void FileShareStopFileTransfer(int first, int second) = 0;
};

class CFFCallbackPort : public CFFCallback
{
public:
  bool SendAction(const void* data, int length, bool viaSignal) final
  {
    return FFSendAction(data, length, viaSignal);
  }
  void GetMemberName(char* buffer, int memberId) final { FFGetMemberName(buffer, memberId); }

protected:
  virtual bool FFSendAction(const void* data, int length, bool viaSignal) = 0;
  virtual void FFGetMemberName(char* buffer, int memberId) = 0;
};

class CVoteCallbackPort : public CVoteCallback
{
public:
  bool SendAction(const void* data, int length, int headerValue) final
  {
    return VoteSendAction(data, length, headerValue);
  }

protected:
  virtual bool VoteSendAction(const void* data, int length, int headerValue) = 0;
};
