// exitwith.exe: a program for the run harness's own test.
//   exitwith CODE                       ends with CODE
//   exitwith wait SECONDS STARTED LATE  writes STARTED, then LATE after SECONDS
#include <windows.h>

#include <cstdlib>
#include <cwchar>

namespace {

void Touch(const wchar_t* path)
{
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  if (argc == 5 && std::wcscmp(argv[1], L"wait") == 0) {
    Touch(argv[3]);
    Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) * 1000);
    Touch(argv[4]);
    return 0;
  }
  if (argc == 2)
    return static_cast<int>(std::wcstoul(argv[1], nullptr, 10));
  return 100;
}
