// plax.dll in a folder without Filtrum.dll, which it loads only on its first
// call: a program bound to plax.dll starts there, and its whiteboard is made
// (its frame calls Filtrum where Windows reports major version 6, as this
// Wine does) and draws. The child program does the work in a copy of the
// program folder (PlaxWithoutFiltrumChild.cpp says what each exit code means).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring ProgramFolder()
{
  wchar_t path[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A folder of its own under the temporary folder, emptied and removed at the end.
class ScratchFolder
{
public:
  ScratchFolder()
  {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    m_path = std::wstring(temp) + L"plax-without-filtrum-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    Empty();
    ::CreateDirectoryW(m_path.c_str(), nullptr);
  }
  ~ScratchFolder()
  {
    Empty();
    ::RemoveDirectoryW(m_path.c_str());
  }
  const std::wstring& Path() const { return m_path; }

private:
  void Empty()
  {
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW((m_path + L"*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
      return;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        ::DeleteFileW((m_path + found.cFileName).c_str());
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
  }
  std::wstring m_path;
};

}  // namespace

TEST(PlaxWithoutFiltrum, LoadsAndDrawsInAFolderWithoutFiltrum)
{
  const std::wstring bin = ProgramFolder();
  // The build's folder has it: its absence below is the test's doing.
  ASSERT_TRUE(Exists(bin + L"Filtrum.dll"));
  ASSERT_TRUE(Exists(bin + L"plax_without_filtrum_child.exe"));

  ScratchFolder scratch;
  std::vector<std::wstring> copied;
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileW((bin + L"*.dll").c_str(), &found);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do {
    if (::lstrcmpiW(found.cFileName, L"Filtrum.dll") != 0)
      copied.push_back(found.cFileName);
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
  copied.push_back(L"plax_without_filtrum_child.exe");
  for (const std::wstring& name : copied)
    ASSERT_TRUE(::CopyFileW((bin + name).c_str(), (scratch.Path() + name).c_str(), FALSE)) << ::GetLastError();
  ASSERT_TRUE(Exists(scratch.Path() + L"plax.dll"));
  ASSERT_FALSE(Exists(scratch.Path() + L"Filtrum.dll"));

  std::wstring command = L"\"" + scratch.Path() + L"plax_without_filtrum_child.exe\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, scratch.Path().c_str(),
                               &startup, &process))
      << ::GetLastError();
  const DWORD waited = ::WaitForSingleObject(process.hProcess, 120000);
  if (waited != WAIT_OBJECT_0)
    ::TerminateProcess(process.hProcess, 99);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_EQ(code, 0u) << std::hex << "exit code 0x" << code;
}
