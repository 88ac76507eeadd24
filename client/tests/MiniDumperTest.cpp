// The crash handler in a crashing child: a dump beside the program under
// "<program>.<time>.dmp", and the restart request (conference id, one real
// byte) sent to the window named in the shared block, and the child's end,
// for a fault, an abort, an uncaught C++ exception, a fault inside a
// window procedure (a posted message taken by the child's message loop) and
// a second thread crashing while the first crash is handled (it waits: one
// dump, one request); and a dump writer that stands still, which is given
// up, while one that works slowly is waited for.
#include <windows.h>

#include <gtest/gtest.h>

#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "ClientPaths.h"
#include "ClientTestSupport.h"
#include "MiniDumper.h"
#include "StartProgram.h"

namespace {

using namespace clienttest;

struct Request
{
  ULONG_PTR data;
  DWORD size;
  int firstByte;
};

std::vector<Request> g_requests;

LRESULT CALLBACK ReceiverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_COPYDATA) {
    auto* copy = reinterpret_cast<COPYDATASTRUCT*>(lParam);
    g_requests.push_back({copy->dwData, copy->cbData,
                          copy->cbData > 0 && copy->lpData != nullptr ? *static_cast<BYTE*>(copy->lpData) : -1});
    return TRUE;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// The launcher's side of the request: a window, its handle in a shared block.
class RestartReceiver
{
public:
  RestartReceiver()
  {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &ReceiverProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ClientCrashReceiver";
    ::RegisterClassW(&wc);
    m_window = ::CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                               nullptr);
    m_mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x20000, m_block.c_str());
    if (m_mapping != nullptr)
      m_words = static_cast<uint32_t*>(::MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (m_words != nullptr)
      m_words[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_window));
    g_requests.clear();
  }
  ~RestartReceiver()
  {
    if (m_words != nullptr)
      ::UnmapViewOfFile(m_words);
    if (m_mapping != nullptr)
      ::CloseHandle(m_mapping);
    ::DestroyWindow(m_window);
  }
  bool Ready() const { return m_window != nullptr && m_words != nullptr; }
  const std::wstring& Block() const { return m_block; }

private:
  const std::wstring m_block = L"KIV_TEST_MYSHARE_" + std::to_wstring(::GetCurrentProcessId());
  HWND m_window = nullptr;
  HANDLE m_mapping = nullptr;
  uint32_t* m_words = nullptr;
};

const wchar_t kChild[] = L"client_crashchild.exe";

// Starts the crashing child of the folder with its mode.
bool StartChild(const std::wstring& folder, const std::wstring& block, const wchar_t* mode,
                PROCESS_INFORMATION* process, const std::wstring& program = kChild)
{
  std::wstring line = L"\"" + folder + program + L"\" " + block + L" " + mode;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  return kivproc::StartProgram(nullptr, &line[0], 0, &startup, process) != FALSE;
}

std::vector<std::wstring> Dumps(const std::wstring& folder = clientpaths::ProgramFolder(),
                                const std::wstring& program = kChild)
{
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW data;
  const std::wstring pattern = folder + program + L".*.dmp";
  HANDLE find = ::FindFirstFileW(pattern.c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do
      found.push_back(data.cFileName);
    while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  return found;
}

// One crash a case: under this Wine a dump takes a minute or more when the
// machine is busy. The cases take turns, as they share the program folder.
class CrashHandler : public ::testing::TestWithParam<const wchar_t*>
{
};

TEST_P(CrashHandler, DumpsAndAsksForARestart)
{
  RestartReceiver receiver;
  ASSERT_TRUE(receiver.Ready());

  const wchar_t* mode = GetParam();
  for (const std::wstring& old : Dumps())
    ::DeleteFileW((clientpaths::ProgramFolder() + old).c_str());
  const long long before = static_cast<long long>(std::time(nullptr));
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(StartChild(clientpaths::ProgramFolder(), receiver.Block(), mode, &process));
  EXPECT_TRUE(PumpUntil([&] { return !g_requests.empty(); }, 420000)) << mode;  // dumps are slow on a loaded machine
  EXPECT_TRUE(PumpUntil([&] { return ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 120000));
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  ASSERT_EQ(g_requests.size(), 1u) << mode;
  EXPECT_EQ(g_requests[0].data, 5u);
  EXPECT_EQ(g_requests[0].size, 1u);
  EXPECT_EQ(g_requests[0].firstByte, 1);
  const std::vector<std::wstring> dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u) << mode;
  // "client_crashchild.exe." + the time in seconds + ".dmp"
  const std::wstring prefix = L"client_crashchild.exe.";
  const long long stamp = std::wcstoll(dumps[0].substr(prefix.size()).c_str(), nullptr, 10);
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, static_cast<long long>(std::time(nullptr)));
  EXPECT_EQ(dumps[0], prefix + std::to_wstring(stamp) + L".dmp");
  WIN32_FILE_ATTRIBUTE_DATA info = {};
  ASSERT_TRUE(::GetFileAttributesExW((clientpaths::ProgramFolder() + dumps[0]).c_str(), GetFileExInfoStandard, &info));
  EXPECT_GT(info.nFileSizeLow, 0u);
  // A minidump file begins with "MDMP".
  HANDLE file = ::CreateFileW((clientpaths::ProgramFolder() + dumps[0]).c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  char magic[4] = {};
  DWORD read = 0;
  ::ReadFile(file, magic, 4, &read, nullptr);
  ::CloseHandle(file);
  EXPECT_EQ(std::string(magic, 4), "MDMP");
  ::DeleteFileW((clientpaths::ProgramFolder() + dumps[0]).c_str());
}

INSTANTIATE_TEST_SUITE_P(Modes, CrashHandler, ::testing::Values(L"fault", L"abort", L"throw", L"window", L"twice"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           std::string name;
                           for (const wchar_t* c = info.param; *c != 0; ++c)
                             name += static_cast<char>(*c);
                           return name;
                         });

// The copy of the crashing child that has the test's dump writer beside it.
const wchar_t kWriterChild[] = L"client_writerchild.exe";

// A copy of the crashing child in a folder of its own, with the test's dump
// writer as its "dbghelp.dll" (the handler takes the one beside the program
// first). Wine takes its own dbghelp instead unless the program is named in
// its per-program settings, hence a name of the copy's own.
class WriterFolder
{
public:
  WriterFolder()
  {
    const std::wstring settings = std::wstring(L"Software\\Wine\\AppDefaults\\") + kWriterChild + L"\\DllOverrides";
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, settings.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                          nullptr) == ERROR_SUCCESS) {
      static const wchar_t native[] = L"native";
      ::RegSetValueExW(key, L"dbghelp", 0, REG_SZ, reinterpret_cast<const BYTE*>(native), sizeof native);
      ::RegCloseKey(key);
    }
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    m_path = std::wstring(temp) + L"kiv-dumpwriter-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(m_path.c_str(), nullptr);
    const std::wstring bin = clientpaths::ProgramFolder();
    m_ready = ::CopyFileW((bin + kChild).c_str(), (m_path + kWriterChild).c_str(), FALSE) &&
              ::CopyFileW((bin + L"client_testdbghelp.dll").c_str(), (m_path + L"dbghelp.dll").c_str(), FALSE);
    // The compiler's run-time libraries, those of them the build has.
    for (const wchar_t* runtime : {L"libstdc++-6.dll", L"libgcc_s_seh-1.dll", L"libgcc_s_dw2-1.dll",
                                   L"libwinpthread-1.dll"})
      ::CopyFileW((bin + runtime).c_str(), (m_path + runtime).c_str(), FALSE);
  }
  ~WriterFolder()
  {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((m_path + L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
          ::DeleteFileW((m_path + data.cFileName).c_str());
      while (::FindNextFileW(find, &data));
      ::FindClose(find);
    }
    ::RemoveDirectoryW(m_path.c_str());
    ::RegDeleteTreeW(HKEY_CURRENT_USER,
                     (std::wstring(L"Software\\Wine\\AppDefaults\\") + kWriterChild).c_str());
  }
  bool Ready() const { return m_ready; }
  const std::wstring& Path() const { return m_path; }

private:
  std::wstring m_path;
  bool m_ready = false;
};

struct WriterCase
{
  const char* name;
  const wchar_t* how;  // what the writer does (TestDumpWriter.cpp)
  DWORD forMs;
  DWORD dumpBytes;     // what the dump holds once the child has ended
};

const DWORD kLongerThanStuckMs = CMiniDumper::kWriterStuckMs + 10000;

class DumpWriter : public ::testing::TestWithParam<WriterCase>
{
};

// A writer that neither computes nor writes for the handler's limit is given
// up: the request still comes and the child ends, its dump left empty. One
// that computes without writing (as a writer reading a large process does
// before its first byte), or that writes slowly, is waited for as long.
TEST_P(DumpWriter, IsGivenUpOnlyWhenItStandsStill)
{
  const WriterCase& c = GetParam();
  WriterFolder folder;
  ASSERT_TRUE(folder.Ready());
  RestartReceiver receiver;
  ASSERT_TRUE(receiver.Ready());
  const std::wstring enteredName = L"KivTestDumpWriterEntered" + std::to_wstring(::GetCurrentProcessId());
  HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, enteredName.c_str());
  ASSERT_NE(entered, nullptr);
  const std::wstring how = std::wstring(c.how) + L" " + std::to_wstring(c.forMs);
  ::SetEnvironmentVariableW(L"KIV_TEST_DUMP_WRITER", how.c_str());
  ::SetEnvironmentVariableW(L"KIV_TEST_DUMP_WRITER_ENTERED", enteredName.c_str());
  PROCESS_INFORMATION process = {};
  const bool started = StartChild(folder.Path(), receiver.Block(), L"fault", &process, kWriterChild);
  ::SetEnvironmentVariableW(L"KIV_TEST_DUMP_WRITER", nullptr);
  ::SetEnvironmentVariableW(L"KIV_TEST_DUMP_WRITER_ENTERED", nullptr);
  ASSERT_TRUE(started);
  // The writer is entered before any request is sent.
  EXPECT_TRUE(PumpUntil([&] { return ::WaitForSingleObject(entered, 0) == WAIT_OBJECT_0; }, 240000));
  EXPECT_TRUE(g_requests.empty());
  EXPECT_TRUE(PumpUntil([&] { return !g_requests.empty(); }, 240000)) << c.name;
  EXPECT_TRUE(PumpUntil([&] { return ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 120000));
  ::TerminateProcess(process.hProcess, 1);  // a child still standing at a failure
  ::WaitForSingleObject(process.hProcess, 10000);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  ::CloseHandle(entered);
  ASSERT_EQ(g_requests.size(), 1u) << c.name;
  EXPECT_EQ(g_requests[0].data, 5u);
  const std::vector<std::wstring> dumps = Dumps(folder.Path(), kWriterChild);
  ASSERT_EQ(dumps.size(), 1u) << c.name;
  WIN32_FILE_ATTRIBUTE_DATA info = {};
  ASSERT_TRUE(::GetFileAttributesExW((folder.Path() + dumps[0]).c_str(), GetFileExInfoStandard, &info));
  EXPECT_EQ(info.nFileSizeLow, c.dumpBytes) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Writers, DumpWriter,
                         ::testing::Values(WriterCase{"stuck", L"stuck", 0, 0},
                                           WriterCase{"busy", L"busy", kLongerThanStuckMs, 4},
                                           WriterCase{"slow", L"slow", kLongerThanStuckMs,
                                                      4 + kLongerThanStuckMs / 500}),
                         [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

}  // namespace
