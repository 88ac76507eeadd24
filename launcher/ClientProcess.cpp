/*
 * Wraps the Win32 calls the launcher uses for the conference client: starting it, without keeping
 * any handle to it, and two checks of whether one is still present, by process name and by named
 * mutex.
 */
#include "ClientProcess.h"

#include "StartProgram.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>
#include <vector>

bool StartClientProcess(const std::wstring& commandLine)
{
  // CreateProcessW may write into the command line.
  std::vector<wchar_t> text(commandLine.begin(), commandLine.end());
  text.push_back(L'\0');
  STARTUPINFOW startup;
  ZeroMemory(&startup, sizeof(startup));
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process;
  ZeroMemory(&process, sizeof(process));
  // No application name is passed, so the program is taken from the first word of the command
  // line, which is why Build quotes the path.
  if (!kivproc::StartProgram(nullptr, text.data(), CREATE_NEW_CONSOLE, &startup, &process))
    return false;
  // The launcher never waits on the child, so both handles are released at once.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool IsProcessRunning(const std::wstring& exeName)
{
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE)
    return false;
  PROCESSENTRY32W entry;
  // dwSize has to be set before Process32FirstW, or the walk fails at its first step.
  entry.dwSize = sizeof(entry);
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
       more = Process32NextW(snapshot, &entry)) {
    // The walk stops at the first match.
    if (std::wcscmp(entry.szExeFile, exeName.c_str()) == 0)
      found = true;
  }
  CloseHandle(snapshot);
  return found;
}

bool NamedMutexExists(const std::wstring& name)
{
  // SYNCHRONIZE is the least access that can open the mutex; the open only tests whether it
  // exists, and the handle is closed again at once.
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
  if (mutex != nullptr) {
    CloseHandle(mutex);
    return true;
  }
  // Access denied means it exists all the same.
  return GetLastError() == ERROR_ACCESS_DENIED;
}
