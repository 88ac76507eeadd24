// The shared blocks "MYSHARE" and "SERVERLIST" as the client reads them
// (CSharedBlockLayout::ReadUsers and ReadServers): the input is the start
// of a block image, the rest of the block zero, read as both blocks.
// Properties: a block is taken exactly when its count fits in the block;
// the records read are the block's bytes, except that every text ends
// within its field; what was read, written into a fresh block and read
// again, is the same.
#include "SharedBlockLayout.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uint32_t U32(const uint8_t* at)
{
  uint32_t value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

bool Terminated(const char* text, size_t size)
{
  return std::memchr(text, '\0', size) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<uint8_t> block(CSharedBlockLayout::kBlockSize, 0);
  std::memcpy(block.data(), data, size < block.size() ? size : block.size());

  uint32_t window = 0;
  std::vector<OnlineUserRecord> users;
  const bool usersRead = CSharedBlockLayout::ReadUsers(block.data(), &window, &users);
  if (usersRead != (U32(&block[4]) <= CSharedBlockLayout::kMaxUsers))
    std::abort();
  if (usersRead) {
    if (window != U32(&block[0]) || users.size() != U32(&block[4]))
      std::abort();
    for (size_t i = 0; i < users.size(); ++i) {
      const uint8_t* raw = &block[8 + i * sizeof(OnlineUserRecord)];
      if (std::memcmp(&users[i], raw, sizeof(OnlineUserRecord) - 1) != 0 ||
          !Terminated(users[i].name, OnlineUserRecord::kNameSize))
        std::abort();
    }
    std::vector<uint8_t> again(CSharedBlockLayout::kBlockSize, 0);
    CSharedBlockLayout::WriteUsers(again.data(), window,
                                   std::list<OnlineUserRecord>(users.begin(), users.end()));
    uint32_t windowAgain = 0;
    std::vector<OnlineUserRecord> usersAgain;
    if (!CSharedBlockLayout::ReadUsers(again.data(), &windowAgain, &usersAgain) ||
        windowAgain != window || usersAgain.size() != users.size() ||
        (!users.empty() &&
         std::memcmp(usersAgain.data(), users.data(), users.size() * sizeof(OnlineUserRecord)) != 0))
      std::abort();
  }

  std::vector<ServerRecord> servers;
  const bool serversRead = CSharedBlockLayout::ReadServers(block.data(), &servers);
  if (serversRead != (U32(&block[0]) <= CSharedBlockLayout::kMaxServers))
    std::abort();
  if (serversRead) {
    if (servers.size() != U32(&block[0]))
      std::abort();
    for (const ServerRecord& server : servers) {
      if (!Terminated(server.zone, ServerRecord::kZoneSize) ||
          !Terminated(server.address, ServerRecord::kAddressSize))
        std::abort();
    }
    std::vector<uint8_t> again(CSharedBlockLayout::kBlockSize, 0);
    CSharedBlockLayout::WriteServers(again.data(),
                                     std::list<ServerRecord>(servers.begin(), servers.end()));
    std::vector<ServerRecord> serversAgain;
    if (!CSharedBlockLayout::ReadServers(again.data(), &serversAgain) ||
        serversAgain.size() != servers.size() ||
        (!servers.empty() &&
         std::memcmp(serversAgain.data(), servers.data(), servers.size() * sizeof(ServerRecord)) != 0))
      std::abort();
  }
  return 0;
}
