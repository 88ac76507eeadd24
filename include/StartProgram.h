// Starting a program on a busy machine. CreateProcessW has been seen to fail
// now and then with ERROR_INTERNAL_ERROR while the machine was loaded, where
// the same start a moment later works; a person who asked for the program
// should not lose it to that. A start that fails for any reason but a
// missing or unusable program is tried again, five times in all over about
// three seconds. The launcher, the stand-ins and the tests that start
// programs themselves all start them this way.
#pragma once

#include <windows.h>

namespace kivproc {

inline BOOL StartProgram(const wchar_t* program, wchar_t* line, DWORD flags, STARTUPINFOW* startup,
                         PROCESS_INFORMATION* process, BOOL inheritHandles = FALSE,
                         const wchar_t* folder = nullptr)
{
  DWORD pause = 200;
  for (int attempt = 1;; ++attempt, pause *= 2)
  {
    if (CreateProcessW(program, line, nullptr, nullptr, inheritHandles, flags, nullptr, folder, startup, process))
      return TRUE;
    const DWORD error = GetLastError();
    if (attempt == 5 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_BAD_EXE_FORMAT || error == ERROR_ACCESS_DENIED)
    {
      SetLastError(error);
      return FALSE;
    }
    Sleep(pause);
  }
}

}  // namespace kivproc
