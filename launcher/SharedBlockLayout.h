// The bytes of the two shared blocks (SharedBlocks.h) without the mappings
// and mutexes around them: what the launcher writes and the client reads.
// Platform-neutral, so that the reading side, which takes whatever another
// process left in a named block, is fuzzed natively.
//
//   "MYSHARE":    u32 window handle, u32 count n, n OnlineUserRecord;
//   "SERVERLIST": u32 count n, n ServerRecord.
// Little-endian integers; a block is kBlockSize bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "KIVRecords.h"

class CSharedBlockLayout
{
public:
  static const size_t kBlockSize = 0x20000;
  static const size_t kMaxUsers = 504;       // 8 + 504 * 260 <= 0x20000
  static const size_t kMaxServers = 112;     // 4 + 112 * 1168 <= 0x20000

  // Longer lists are cut to kMaxUsers or kMaxServers entries and the count
  // says so. `block` holds kBlockSize bytes.
  static void WriteUsers(uint8_t* block, uint32_t window, const std::list<OnlineUserRecord>& users);
  static void WriteServers(uint8_t* block, const std::list<ServerRecord>& servers);

  // False when the count is beyond what a block can hold. The texts of the
  // records read (names, zones, addresses) always end within their fields,
  // whatever the block holds.
  static bool ReadUsers(const uint8_t* block, uint32_t* window, std::vector<OnlineUserRecord>* users);
  static bool ReadServers(const uint8_t* block, std::vector<ServerRecord>* servers);
};
