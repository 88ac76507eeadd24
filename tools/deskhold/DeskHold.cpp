// kivdeskhold.exe: keeps this Wine prefix's desktop up for a whole test run.
//
// Wine starts the desktop process for the first program that needs a
// desktop, and that process inherits the program's standard handles. While
// other programs run, it stays: a test program that happened to start it
// would seem never to end to whoever reads its output. Started by the test
// harness before any test, with no test's handles, this program makes the
// desktop first and keeps it until the harness stops the prefix.
//   kivdeskhold.exe READY_FILE   writes READY_FILE once the desktop is up
// A desktop process that could not reach the display leaves a desktop on
// which no window can be made; this program then ends with 2 and writes
// nothing, and the harness starts the prefix again.
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
  if (GetDesktopWindow() == nullptr)
    return 1;
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (probe == nullptr)
    return 2;
  DestroyWindow(probe);
  if (argc > 1) {
    HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE)
      return 1;
    CloseHandle(ready);
  }
  // Nothing ever sets it: the harness ends the prefix, and this with it.
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  WaitForSingleObject(never, INFINITE);
  return 0;
}
