// The crash handler in a crashing child: a dump beside the program under
// "<program>.<time>.dmp", and the restart request (conference id, one real
// byte) sent to the window named in the shared block, and the child's end,
// for a fault, an abort, an uncaught C++ exception, a fault inside a
// window procedure (a posted message taken by the child's message loop) and
// a second thread crashing while the first crash is handled (it waits: one
// dump, one request).
#include <windows.h>

#include <gtest/gtest.h>

#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "ClientPaths.h"
#include "ClientTestSupport.h"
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

std::vector<std::wstring> Dumps()
{
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW data;
  const std::wstring pattern = clientpaths::ProgramFolder() + L"client_crashchild.exe.*.dmp";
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
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &ReceiverProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ClientCrashReceiver";
  ::RegisterClassW(&wc);
  HWND receiver = ::CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  wc.hInstance, nullptr);
  ASSERT_NE(receiver, nullptr);
  const std::wstring block = L"KIV_TEST_MYSHARE_" + std::to_wstring(::GetCurrentProcessId());
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x20000, block.c_str());
  ASSERT_NE(mapping, nullptr);
  auto* words = static_cast<uint32_t*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(words, nullptr);
  words[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(receiver));

  const wchar_t* mode = GetParam();
  for (const std::wstring& old : Dumps())
    ::DeleteFileW((clientpaths::ProgramFolder() + old).c_str());
  g_requests.clear();
  const long long before = static_cast<long long>(std::time(nullptr));
  std::wstring line = L"\"" + clientpaths::ProgramFolder() + L"client_crashchild.exe\" " + block + L" " + mode;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(kivproc::StartProgram(nullptr, &line[0], 0, &startup, &process));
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
  ::UnmapViewOfFile(words);
  ::CloseHandle(mapping);
  ::DestroyWindow(receiver);
}

INSTANTIATE_TEST_SUITE_P(Modes, CrashHandler, ::testing::Values(L"fault", L"abort", L"throw", L"window", L"twice"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           std::string name;
                           for (const wchar_t* c = info.param; *c != 0; ++c)
                             name += static_cast<char>(*c);
                           return name;
                         });

}  // namespace
