// exitwith.exe: a program for the run harness's own test.
//   exitwith CODE          ends with CODE
//   exitwith hold STARTED  writes STARTED, then waits until it is ended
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
  if (argc == 3 && std::wcscmp(argv[1], L"hold") == 0) {
    Touch(argv[2]);
    // Nothing sets it: only an end from outside ends this.
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    WaitForSingleObject(never, INFINITE);
    return 0;
  }
  if (argc == 2)
    return static_cast<int>(std::wcstoul(argv[1], nullptr, 10));
  return 100;
}
