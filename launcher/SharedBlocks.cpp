#include "SharedBlocks.h"

#include <cstring>

static_assert(8 + CSharedBlocks::kMaxUsers * sizeof(OnlineUserRecord) <= CSharedBlocks::kBlockSize,
              "MYSHARE holds its users");
static_assert(4 + CSharedBlocks::kMaxServers * sizeof(ServerRecord) <= CSharedBlocks::kBlockSize,
              "SERVERLIST holds its servers");

namespace {

void CreateBlock(const std::wstring& name, HANDLE* mapping, uint8_t** view)
{
  *mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                static_cast<DWORD>(CSharedBlocks::kBlockSize), name.c_str());
  if (*mapping == nullptr)
    return;
  *view = static_cast<uint8_t*>(MapViewOfFile(*mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (*view == nullptr) {
    CloseHandle(*mapping);
    *mapping = nullptr;
    return;
  }
  uint32_t zero = 0;
  std::memcpy(*view, &zero, sizeof(zero));
}

// An abandoned mutex (its owner died) is owned by us all the same.
bool Lock(HANDLE mutex)
{
  DWORD result = WaitForSingleObject(mutex, INFINITE);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void PutU32(uint8_t* at, uint32_t value)
{
  std::memcpy(at, &value, sizeof(value));
}

uint32_t GetU32(const uint8_t* at)
{
  uint32_t value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

// Maps an existing block for reading and takes its mutex; the caller
// releases both through the guard.
class ReadGuard
{
public:
  ReadGuard(const std::wstring& block, const std::wstring& mutex)
  {
    m_mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, block.c_str());
    if (m_mapping == nullptr)
      return;
    m_view = static_cast<const uint8_t*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
    m_mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, mutex.c_str());
    if (m_mutex != nullptr)
      m_locked = Lock(m_mutex);
  }
  ~ReadGuard()
  {
    if (m_locked)
      ReleaseMutex(m_mutex);
    if (m_mutex != nullptr)
      CloseHandle(m_mutex);
    if (m_view != nullptr)
      UnmapViewOfFile(m_view);
    if (m_mapping != nullptr)
      CloseHandle(m_mapping);
  }
  const uint8_t* View() const { return m_locked ? m_view : nullptr; }

private:
  HANDLE m_mapping = nullptr;
  const uint8_t* m_view = nullptr;
  HANDLE m_mutex = nullptr;
  bool m_locked = false;
};

}  // namespace

CSharedBlocks::CSharedBlocks(const SharedBlockNames& names)
{
  CreateBlock(names.users, &m_usersMapping, &m_usersView);
  CreateBlock(names.servers, &m_serversMapping, &m_serversView);
  m_usersMutex = CreateMutexW(nullptr, FALSE, names.usersMutex.c_str());
  m_serversMutex = CreateMutexW(nullptr, FALSE, names.serversMutex.c_str());
}

CSharedBlocks::~CSharedBlocks()
{
  if (m_usersView != nullptr)
    UnmapViewOfFile(m_usersView);
  if (m_serversView != nullptr)
    UnmapViewOfFile(m_serversView);
  if (m_usersMapping != nullptr)
    CloseHandle(m_usersMapping);
  if (m_serversMapping != nullptr)
    CloseHandle(m_serversMapping);
  if (m_usersMutex != nullptr)
    CloseHandle(m_usersMutex);
  if (m_serversMutex != nullptr)
    CloseHandle(m_serversMutex);
}

void CSharedBlocks::WriteUsers(HWND window, const std::list<OnlineUserRecord>& users)
{
  if (!IsUsersBlockValid() || !Lock(m_usersMutex))
    return;
  // Window handles fit in 32 bits on 64-bit Windows too (the client reads a
  // 32-bit word).
  PutU32(m_usersView, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
  uint32_t count = 0;
  uint8_t* entry = m_usersView + 8;
  for (const OnlineUserRecord& user : users) {
    if (count == kMaxUsers)
      break;
    std::memcpy(entry, &user, sizeof(OnlineUserRecord));
    entry += sizeof(OnlineUserRecord);
    ++count;
  }
  PutU32(m_usersView + 4, count);
  ReleaseMutex(m_usersMutex);
}

void CSharedBlocks::WriteServers(const std::list<ServerRecord>& servers)
{
  if (!IsServersBlockValid() || !Lock(m_serversMutex))
    return;
  uint32_t count = 0;
  uint8_t* entry = m_serversView + 4;
  for (const ServerRecord& server : servers) {
    if (count == kMaxServers)
      break;
    std::memcpy(entry, &server, sizeof(ServerRecord));
    entry += sizeof(ServerRecord);
    ++count;
  }
  PutU32(m_serversView, count);
  ReleaseMutex(m_serversMutex);
}

bool CSharedBlocks::ReadUsers(const SharedBlockNames& names, uint32_t* window,
                              std::vector<OnlineUserRecord>* users)
{
  ReadGuard guard(names.users, names.usersMutex);
  const uint8_t* view = guard.View();
  if (view == nullptr)
    return false;
  uint32_t count = GetU32(view + 4);
  if (count > kMaxUsers)
    return false;
  *window = GetU32(view);
  users->resize(count);
  if (count > 0)
    std::memcpy(users->data(), view + 8, count * sizeof(OnlineUserRecord));
  return true;
}

bool CSharedBlocks::ReadServers(const SharedBlockNames& names, std::vector<ServerRecord>* servers)
{
  ReadGuard guard(names.servers, names.serversMutex);
  const uint8_t* view = guard.View();
  if (view == nullptr)
    return false;
  uint32_t count = GetU32(view);
  if (count > kMaxServers)
    return false;
  servers->resize(count);
  if (count > 0)
    std::memcpy(servers->data(), view + 4, count * sizeof(ServerRecord));
  return true;
}
