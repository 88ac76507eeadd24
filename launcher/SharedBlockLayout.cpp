/*
 * Turns user and server lists into a block's bytes and back, bounding each count by what
 * kBlockSize can hold. Readers also force every record's texts to end within their fields.
 */
#include "SharedBlockLayout.h"

#include <cstring>

// With the header's sizes, 8 + 504 * 260 = 131048 and 4 + 112 * 1168 = 130820, both within 0x20000
// = 131072.
static_assert(8 + CSharedBlockLayout::kMaxUsers * sizeof(OnlineUserRecord) <= CSharedBlockLayout::kBlockSize,
              "MYSHARE holds its users");
static_assert(4 + CSharedBlockLayout::kMaxServers * sizeof(ServerRecord) <= CSharedBlockLayout::kBlockSize,
              "SERVERLIST holds its servers");

namespace {

void PutU32(uint8_t* at, uint32_t value)
{
  // memcpy assumes nothing about the buffer's alignment and stores the word in host byte order.
  std::memcpy(at, &value, sizeof(value));
}

uint32_t GetU32(const uint8_t* at)
{
  uint32_t value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

}  // namespace

// The count at offset 4 is written after the entries, so it is the number actually copied: a list
// of 600 users stores 504.
void CSharedBlockLayout::WriteUsers(uint8_t* block, uint32_t window,
                                    const std::list<OnlineUserRecord>& users)
{
  PutU32(block, window);
  uint32_t count = 0;
  uint8_t* entry = block + 8;
  for (const OnlineUserRecord& user : users) {
    if (count == kMaxUsers)
      break;
    std::memcpy(entry, &user, sizeof(OnlineUserRecord));
    entry += sizeof(OnlineUserRecord);
    ++count;
  }
  PutU32(block + 4, count);
}

void CSharedBlockLayout::WriteServers(uint8_t* block, const std::list<ServerRecord>& servers)
{
  uint32_t count = 0;
  uint8_t* entry = block + 4;
  for (const ServerRecord& server : servers) {
    if (count == kMaxServers)
      break;
    std::memcpy(entry, &server, sizeof(ServerRecord));
    entry += sizeof(ServerRecord);
    ++count;
  }
  PutU32(block, count);
}

bool CSharedBlockLayout::ReadUsers(const uint8_t* block, uint32_t* window,
                                   std::vector<OnlineUserRecord>* users)
{
  const uint32_t count = GetU32(block + 4);
  // Checked before any record is touched, so the copy below stays inside the block: at most 8 +
  // 504 * 260 bytes.
  if (count > kMaxUsers)
    return false;
  *window = GetU32(block);
  users->resize(count);
  if (count > 0)
    std::memcpy(users->data(), block + 8, count * sizeof(OnlineUserRecord));
  // Any process may write a named block: a name that does not end in its
  // field must not lead its reader past the record.
  for (OnlineUserRecord& user : *users)
    user.name[OnlineUserRecord::kNameSize - 1] = '\0';
  return true;
}

bool CSharedBlockLayout::ReadServers(const uint8_t* block, std::vector<ServerRecord>* servers)
{
  const uint32_t count = GetU32(block);
  // The same bound for servers: at most 4 + 112 * 1168 bytes are read.
  if (count > kMaxServers)
    return false;
  servers->resize(count);
  if (count > 0)
    std::memcpy(servers->data(), block + 4, count * sizeof(ServerRecord));
  for (ServerRecord& server : *servers) {
    server.zone[ServerRecord::kZoneSize - 1] = '\0';
    server.address[ServerRecord::kAddressSize - 1] = '\0';
  }
  return true;
}
