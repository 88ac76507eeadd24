// A dump writer for the crash handler's tests, put beside a copy of the
// crashing child as its "dbghelp.dll". What its MiniDumpWriteDump does is
// read from KIV_TEST_DUMP_WRITER ("<how> <milliseconds>"):
//   stuck  waits for ever, using no processor time and writing nothing, as
//          a writer waiting for a lock another thread of the crashed
//          process holds;
//   busy   computes for the milliseconds without writing, then writes
//          "MDMP";
//   slow   writes "MDMP" and then a byte every 500 ms, one for each 500
//          of the milliseconds, from a thread of its own while the calling
//          thread waits for it (as a writer waits while another reads the
//          process for it).
// It sets the event named in KIV_TEST_DUMP_WRITER_ENTERED when it begins.
#include <windows.h>

#include <cwchar>

namespace {

bool Write(HANDLE file, const char* bytes, DWORD size)
{
  DWORD written = 0;
  return ::WriteFile(file, bytes, size, &written, nullptr) && written == size;
}

struct Dribble
{
  HANDLE file;
  DWORD bytes;
};

DWORD WINAPI WriteSlowly(void* parameter)
{
  const Dribble* dribble = static_cast<const Dribble*>(parameter);
  for (DWORD i = 0; i < dribble->bytes; ++i) {
    ::Sleep(500);
    if (!Write(dribble->file, ".", 1))
      return 1;
  }
  return 0;
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI MiniDumpWriteDump(HANDLE, DWORD, HANDLE file, int, void*, void*, void*)
{
  wchar_t name[128] = {};
  if (::GetEnvironmentVariableW(L"KIV_TEST_DUMP_WRITER_ENTERED", name, 128) > 0) {
    HANDLE entered = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
    if (entered != nullptr) {
      ::SetEvent(entered);
      ::CloseHandle(entered);
    }
  }
  wchar_t how[64] = {};
  ::GetEnvironmentVariableW(L"KIV_TEST_DUMP_WRITER", how, 64);
  const wchar_t* blank = wcschr(how, L' ');
  const DWORD forMs = blank != nullptr ? static_cast<DWORD>(wcstoul(blank + 1, nullptr, 10)) : 0;
  const DWORD started = ::GetTickCount();
  if (wcsncmp(how, L"stuck", 5) == 0) {
    HANDLE never = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::WaitForSingleObject(never, INFINITE);
    return FALSE;
  }
  if (wcsncmp(how, L"busy", 4) == 0) {
    volatile unsigned long long sum = 0;
    while (::GetTickCount() - started < forMs)
      for (int i = 0; i < 100000; ++i)
        sum = sum + static_cast<unsigned long long>(i);
    return Write(file, "MDMP", 4);
  }
  if (wcsncmp(how, L"slow", 4) == 0) {
    if (!Write(file, "MDMP", 4))
      return FALSE;
    Dribble dribble = {file, forMs / 500};
    HANDLE writer = ::CreateThread(nullptr, 0, &WriteSlowly, &dribble, 0, nullptr);
    if (writer == nullptr)
      return FALSE;
    ::WaitForSingleObject(writer, INFINITE);
    DWORD code = 1;
    ::GetExitCodeThread(writer, &code);
    ::CloseHandle(writer);
    return code == 0;
  }
  return FALSE;
}
