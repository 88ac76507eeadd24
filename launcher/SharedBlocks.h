// The two named shared-memory blocks the launcher publishes for the
// conference client, each guarded by a named mutex:
//
//   "MYSHARE" (mutex "KIV_MTX0"): u32 window handle of the conference-list
//     window (the target of the client's WM_COPYDATA requests), u32 count n,
//     n OnlineUserRecord of 260 bytes.
//   "SERVERLIST" (mutex "KIV_MTX1"): u32 count n, n ServerRecord of 1168
//     bytes.
//
// Page-file-backed mappings of 0x20000 bytes, little-endian integers. The
// blocks hold at most 504 users and 112 servers; longer lists are cut to
// that many entries and the count says so.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "KIVRecords.h"
#include "SharedBlockLayout.h"

struct SharedBlockNames
{
  std::wstring users = L"MYSHARE";
  std::wstring servers = L"SERVERLIST";
  std::wstring usersMutex = L"KIV_MTX0";     // "KIV_MTX%d" of 0
  std::wstring serversMutex = L"KIV_MTX1";   // "KIV_MTX%d" of 1
};

class CSharedBlocks
{
public:
  static const size_t kBlockSize = CSharedBlockLayout::kBlockSize;
  static const size_t kMaxUsers = CSharedBlockLayout::kMaxUsers;
  static const size_t kMaxServers = CSharedBlockLayout::kMaxServers;

  // Creates (or opens) both mappings and both mutexes and sets the first
  // word of each block to 0.
  explicit CSharedBlocks(const SharedBlockNames& names = SharedBlockNames());
  ~CSharedBlocks();
  CSharedBlocks(const CSharedBlocks&) = delete;
  CSharedBlocks& operator=(const CSharedBlocks&) = delete;

  // Both blocks and both mutexes exist. A block whose mapping or mutex is
  // missing is never written.
  bool IsUsersBlockValid() const { return m_usersView != nullptr && m_usersMutex != nullptr; }
  bool IsServersBlockValid() const { return m_serversView != nullptr && m_serversMutex != nullptr; }

  // Any thread; waits for "KIV_MTX0" without time-out.
  void WriteUsers(HWND window, const std::list<OnlineUserRecord>& users);
  // Any thread; waits for "KIV_MTX1" without time-out.
  void WriteServers(const std::list<ServerRecord>& servers);

  // The reading side, as the client opens the blocks: false when the block
  // does not exist or its count is beyond what it can hold (the bytes are
  // read by CSharedBlockLayout).
  static bool ReadUsers(const SharedBlockNames& names, uint32_t* window,
                        std::vector<OnlineUserRecord>* users);
  static bool ReadServers(const SharedBlockNames& names, std::vector<ServerRecord>* servers);

private:
  HANDLE m_usersMapping = nullptr;
  HANDLE m_serversMapping = nullptr;
  uint8_t* m_usersView = nullptr;
  uint8_t* m_serversView = nullptr;
  HANDLE m_usersMutex = nullptr;
  HANDLE m_serversMutex = nullptr;
};
