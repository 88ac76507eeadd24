// The engine's callback for the file-sharing module, called on the module's
// own threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "FileTransferInfo.h"

// One member as CFileShareCallback::GetMemberList gives it.
struct FileShareMember
{
  static constexpr size_t kNameSize = 260;

  int32_t memberId;
  char name[kNameSize];   // at most 255 characters, NUL-terminated
};

class CFileShareCallback
{
public:
  virtual ~CFileShareCallback() {}

  // Clears the list, then appends every member whose member-list value is 1.
  virtual void GetMemberList(std::list<FileShareMember>& members) = 0;
  // Puts a file on the engine's file-send list (kind 1).
  virtual void SendFile(const char* path, int fileId) = 0;
  // The two numbers belong to the module; the engine only passes them on.
  virtual void RequestFileTransfer(int first, int second) = 0;
  // Offers the file to each recipient in turn.
  virtual void SendFileInformation(std::list<int> recipients, FileTransferInfo info) = 0;
  // true when the file was still waiting to be sent.
  virtual bool CancelFileSend(int fileId) = 0;
  virtual void StopFileTransfer(int first, int second) = 0;
};
