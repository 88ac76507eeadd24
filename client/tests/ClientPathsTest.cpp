// The client's folder utilities on the disk: the two folder tests (any
// folder, and the strict one the deletion at exit takes) and the folder
// deletion, which removes a link as a link and never empties what the link
// points to, whether the folder given is the link or holds one.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ClientPaths.h"

namespace {

std::wstring TestFolder()
{
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"client_paths_test";
}

void WriteText(const std::wstring& path, const char* text)
{
  std::ofstream out(clientpaths::WideToAnsi(path), std::ios::binary);
  out << text;
}

// Runs a program of the Unix system beside Wine (Wine starts those too,
// but its handle of one tells neither when it ends nor how) and waits,
// woken by the change notices of `folder`, until `done()` holds, for at
// most a minute. False when there is no Wine or it did not come about.
bool RunUnixUntil(const std::vector<std::string>& words, const std::wstring& folder,
                  const std::function<bool()>& done)
{
  using DosName = WCHAR*(CDECL*)(const char*);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  auto dosName = reinterpret_cast<DosName>(reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_dos_file_name")));
  if (dosName == nullptr || words.empty())
    return false;
  std::wstring line;
  for (const std::string& word : words) {
    if (word.find(' ') != std::string::npos)
      return false;  // kept simple: the test's paths have no blanks
    line += (line.empty() ? L"" : L" ") + clientpaths::AnsiToWide(word.c_str());
  }
  WCHAR* program = dosName(words[0].c_str());
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  const BOOL started = program != nullptr && ::CreateProcessW(program, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                                              nullptr, &startup, &process);
  if (program != nullptr)
    ::HeapFree(::GetProcessHeap(), 0, program);
  if (!started)
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // A notice opened afresh for each wait (this Wine sometimes refuses to
  // renew one), and the test made after it is open: no change is missed.
  const DWORD deadline = ::GetTickCount() + 60000;
  for (;;) {
    HANDLE notice = ::FindFirstChangeNotificationW(folder.c_str(), FALSE,
                                                   FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
    if (notice == INVALID_HANDLE_VALUE)
      return done();
    const LONG left = static_cast<LONG>(deadline - ::GetTickCount());
    const bool finished = done() || left <= 0 || ::WaitForSingleObject(notice, static_cast<DWORD>(left)) != WAIT_OBJECT_0;
    ::FindCloseChangeNotification(notice);
    if (finished)
      return done();
  }
}

std::string UnixName(const std::wstring& path)
{
  using UnixFileName = char*(CDECL*)(LPCWSTR);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  auto unixName =
      reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")));
  if (unixName == nullptr)
    return std::string();
  char* name = unixName(path.c_str());
  if (name == nullptr)
    return std::string();
  std::string result(name);
  ::HeapFree(::GetProcessHeap(), 0, name);
  return result;
}

bool IsLink(const std::wstring& path)
{
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A junction: what the system makes without any privilege.
bool MakeJunction(const std::wstring& link, const std::wstring& target)
{
  if (!::CreateDirectoryW(link.c_str(), nullptr))
    return false;
  HANDLE handle = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  bool made = false;
  if (handle != INVALID_HANDLE_VALUE) {
    const std::wstring substitute = L"\\??\\" + target;
    const WORD bytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    // Tag, data length, reserved; then substitute offset and length, print
    // name offset and length; then both names, each ending in a NUL.
    std::vector<BYTE> buffer(8 + 8 + bytes + 2 * sizeof(wchar_t), 0);
    auto put32 = [&](size_t at, DWORD v) { memcpy(&buffer[at], &v, 4); };
    auto put16 = [&](size_t at, WORD v) { memcpy(&buffer[at], &v, 2); };
    put32(0, IO_REPARSE_TAG_MOUNT_POINT);
    put16(4, static_cast<WORD>(buffer.size() - 8));
    put16(8, 0);
    put16(10, bytes);
    put16(12, static_cast<WORD>(bytes + sizeof(wchar_t)));
    put16(14, 0);
    memcpy(&buffer[16], substitute.c_str(), bytes);
    DWORD returned = 0;
    made = ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                             nullptr, 0, &returned, nullptr) != FALSE;
    ::CloseHandle(handle);
  }
  if (!made || !IsLink(link)) {
    ::RemoveDirectoryW(link.c_str());
    return false;
  }
  return true;
}

// Makes `link` a link to the folder `target`: a junction where the system
// makes one; under Wine, which makes neither junctions nor symbolic links,
// a Unix symbolic link, which Wine shows as a folder link. True when the
// link is there as a link.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target)
{
  if (MakeJunction(link, target))
    return true;
  const std::string unixLink = UnixName(link), unixTarget = UnixName(target);
  if (unixLink.empty() || unixTarget.empty())
    return false;
  const std::wstring parent = link.substr(0, link.find_last_of(L'\\'));
  return RunUnixUntil({"/bin/ln", "-sfn", unixTarget, unixLink}, parent, [&] { return IsLink(link); });
}

// Removes the link alone, whichever kind it is.
void RemoveLink(const std::wstring& link)
{
  if (!IsLink(link) || ::RemoveDirectoryW(link.c_str()))
    return;
  const std::string unixLink = UnixName(link);
  const std::wstring parent = link.substr(0, link.find_last_of(L'\\'));
  if (!unixLink.empty())
    RunUnixUntil({"/bin/rm", "-f", unixLink}, parent,
                 [&] { return ::GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

class ClientPaths : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_base = TestFolder();
    Clear();
    ASSERT_TRUE(clientpaths::MakeFolder(m_target + L"\\inner"));
    WriteText(m_target + L"\\keep.txt", "keep");
    WriteText(m_target + L"\\inner\\keep too.txt", "keep too");
  }
  void TearDown() override { Clear(); }

  void Clear()
  {
    RemoveLink(m_base + L"\\link");
    RemoveLink(m_base + L"\\holder\\link");
    clientpaths::DeleteFolder(m_base);
  }

  bool TargetIntact() const
  {
    return clientpaths::FileExists(m_target + L"\\keep.txt") &&
           clientpaths::FileExists(m_target + L"\\inner\\keep too.txt");
  }

  std::wstring m_base;
  std::wstring m_target = TestFolder() + L"\\target";
};

TEST_F(ClientPaths, TheTwoFolderTests)
{
  const std::wstring plain = m_base + L"\\plain", marked = m_base + L"\\marked", link = m_base + L"\\link";
  ASSERT_TRUE(clientpaths::MakeFolder(plain));
  ASSERT_TRUE(clientpaths::MakeFolder(marked));
  ::SetFileAttributesW(marked.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  ASSERT_NE(::GetFileAttributesW(marked.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  ASSERT_TRUE(MakeFolderLink(link, m_target)) << "no folder link could be made";
  struct Case { const char* what; std::wstring path; bool folder, plainFolder; };
  const Case cases[] = {
    {"a folder", plain, true, true},
    {"a folder with a trailing backslash", plain + L"\\", true, true},
    {"a folder with a trailing slash", plain + L"/", true, true},
    {"a read-only hidden folder", marked, true, false},
    {"a link to a folder", link, true, false},
    {"a file", m_target + L"\\keep.txt", false, false},
    {"nothing there", m_base + L"\\missing", false, false},
    {"an empty path", L"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clientpaths::IsFolder(c.path), c.folder) << c.what;
    EXPECT_EQ(clientpaths::IsPlainFolder(c.path), c.plainFolder) << c.what;
  }
  ::SetFileAttributesW(marked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A regression here would empty the folder the link points to.
TEST_F(ClientPaths, DeletingAFolderThatIsALinkLeavesWhatItPointsTo)
{
  const std::wstring link = m_base + L"\\link";
  ASSERT_TRUE(MakeFolderLink(link, m_target)) << "no folder link could be made";
  ASSERT_TRUE(clientpaths::FileExists(link + L"\\keep.txt"));  // seen through the link
  const bool removed = clientpaths::DeleteFolder(link);
  EXPECT_TRUE(TargetIntact());
  // The answer says whether the link itself went (Wine keeps a Unix link).
  EXPECT_EQ(removed, ::GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES);
}

TEST_F(ClientPaths, DeletingAFolderThatHoldsALinkEmptiesOnlyItself)
{
  const std::wstring holder = m_base + L"\\holder";
  ASSERT_TRUE(clientpaths::MakeFolder(holder + L"\\own"));
  WriteText(holder + L"\\page.jpg", "page");
  WriteText(holder + L"\\own\\page.jpg", "page");
  ASSERT_TRUE(MakeFolderLink(holder + L"\\link", m_target)) << "no folder link could be made";
  const bool removed = clientpaths::DeleteFolder(holder);
  EXPECT_TRUE(TargetIntact());
  EXPECT_FALSE(clientpaths::FileExists(holder + L"\\page.jpg"));
  EXPECT_FALSE(clientpaths::IsFolder(holder + L"\\own"));
  EXPECT_EQ(removed, !clientpaths::IsFolder(holder));
}

}  // namespace
