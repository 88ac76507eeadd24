// Runs a program of the build folder as the printer's driver side or a
// person would, and gives back its exit code and error stream.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "StartProgram.h"

namespace printtest {

inline std::wstring ProgramFolder()
{
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

struct Run
{
  bool started = false;
  const char* failedStep = "";   // when not started: the call that failed
  DWORD startError = 0;          // and GetLastError after it
  DWORD exitCode = 0;
  std::string errors;
  DWORD runMs = 0;   // from the process's creation to its exit, as the system recorded them
};

// `commandLine` is passed as it stands (the agent takes no program name).
inline Run RunProgram(const std::wstring& program, const std::wstring& commandLine)
{
  Run run;
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
  {
    run.failedStep = "CreatePipe";
    run.startError = GetLastError();
    return run;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process = {};
  std::wstring line = commandLine;
  const std::wstring path = ProgramFolder() + program;
  run.started = kivproc::StartProgram(path.c_str(), &line[0], CREATE_NO_WINDOW, &startup, &process, TRUE) != FALSE;
  if (!run.started)
  {
    run.failedStep = "CreateProcess";
    run.startError = GetLastError();
  }
  CloseHandle(writeEnd);
  if (run.started)
  {
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0)
      run.errors.append(buffer, got);
    WaitForSingleObject(process.hProcess, 120000);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user))
    {
      const auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
      run.runMs = static_cast<DWORD>((ticks(exited) - ticks(created)) / 10000);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(readEnd);
  return run;
}

// Whether the program ran; when not, the failure names the system's error.
inline ::testing::AssertionResult Started(const Run& run)
{
  if (run.started)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the program was not started: " << run.failedStep << " failed with error "
                                       << run.startError;
}

}  // namespace printtest
