// The conference client as a process: starting it, and the two signs that
// one runs (a process named "conference.exe", its single-instance mutex).
#pragma once

#include <string>

// CreateProcess of the command line (its first word is the quoted program
// path): no inherited handles, a new console, shown normally, tried again
// for a few seconds when the system refuses it for a passing reason. The
// handles are closed at once; false when the process could not be created.
bool StartClientProcess(const std::wstring& commandLine);

// A process whose executable file name is exactly exeName (case-sensitive)
// runs; from a Toolhelp process snapshot.
bool IsProcessRunning(const std::wstring& exeName);

// The named mutex exists (some process still holds it open).
bool NamedMutexExists(const std::wstring& name);
