// One file's description, as the engine's file transfer and the file-sharing
// module exchange it by value (284 bytes, little-endian; the outside
// file-sharing module reads it as such).
#pragma once

#include <cstddef>
#include <cstdint>

struct FileTransferInfo
{
  static constexpr size_t kNameSize = 260;

  char name[kNameSize];   // at most 259 characters: the sender's path, or the name on the wire
  int32_t iconIndex;      // the sender's system small-icon index (0 for kind 0)
  uint32_t transferId;    // the file id the module gave
  uint32_t size;          // bytes (0 while the file waits to be sent)
  uint32_t senderId;      // member id of the sending member
  int32_t kind;           // 0 whiteboard page image, 1 file sharing
  int32_t reserved;       // not written by the engine
};

static_assert(sizeof(FileTransferInfo) == 284, "FileTransferInfo is 284 bytes");
static_assert(offsetof(FileTransferInfo, iconIndex) == 260 &&
              offsetof(FileTransferInfo, transferId) == 264 &&
              offsetof(FileTransferInfo, size) == 268 &&
              offsetof(FileTransferInfo, senderId) == 272 &&
              offsetof(FileTransferInfo, kind) == 276 &&
              offsetof(FileTransferInfo, reserved) == 280, "FileTransferInfo layout");
