#include "SharedBlocks.h"

#include <cstring>

namespace {

// A view of the whole block, or none: a section of that name that another
// program made smaller than a block cannot be mapped at the block's size,
// and a view is never used beyond the pages it really has.
void* MapBlock(HANDLE mapping, DWORD access)
{
  void* view = MapViewOfFile(mapping, access, 0, 0, CSharedBlocks::kBlockSize);
  if (view == nullptr)
    return nullptr;
  MEMORY_BASIC_INFORMATION pages;
  if (VirtualQuery(view, &pages, sizeof(pages)) != sizeof(pages) ||
      pages.RegionSize < CSharedBlocks::kBlockSize) {
    UnmapViewOfFile(view);
    return nullptr;
  }
  return view;
}

void CreateBlock(const std::wstring& name, HANDLE* mapping, uint8_t** view)
{
  *mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                static_cast<DWORD>(CSharedBlocks::kBlockSize), name.c_str());
  if (*mapping == nullptr)
    return;
  *view = static_cast<uint8_t*>(MapBlock(*mapping, FILE_MAP_ALL_ACCESS));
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
    m_view = static_cast<const uint8_t*>(MapBlock(m_mapping, FILE_MAP_READ));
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
  CSharedBlockLayout::WriteUsers(m_usersView, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)),
                                 users);
  ReleaseMutex(m_usersMutex);
}

void CSharedBlocks::WriteServers(const std::list<ServerRecord>& servers)
{
  if (!IsServersBlockValid() || !Lock(m_serversMutex))
    return;
  CSharedBlockLayout::WriteServers(m_serversView, servers);
  ReleaseMutex(m_serversMutex);
}

bool CSharedBlocks::ReadUsers(const SharedBlockNames& names, uint32_t* window,
                              std::vector<OnlineUserRecord>* users)
{
  ReadGuard guard(names.users, names.usersMutex);
  const uint8_t* view = guard.View();
  if (view == nullptr)
    return false;
  return CSharedBlockLayout::ReadUsers(view, window, users);
}

bool CSharedBlocks::ReadServers(const SharedBlockNames& names, std::vector<ServerRecord>* servers)
{
  ReadGuard guard(names.servers, names.serversMutex);
  const uint8_t* view = guard.View();
  if (view == nullptr)
    return false;
  return CSharedBlockLayout::ReadServers(view, servers);
}
