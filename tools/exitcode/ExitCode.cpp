// kivexitcode.exe: runs one program of the build and keeps how it ended.
//
// Wine takes a program's Unix process for ended as soon as the program has
// left Windows; when that process then takes more than half a second to
// finish its exit, as on a busy machine, the Wine server kills it, and
// whoever waits on it from Unix sees a kill (status 137) in place of the
// program's exit code. A Windows process waiting on the program gets the
// code from the server instead, whatever becomes of the Unix process. So
// the test harness (scripts/wine-run) starts programs through this one:
//   KIV_EXIT_FILE=FILE kivexitcode.exe PROGRAM [ARGS...]
// It starts PROGRAM with the rest of its own command line as it stands,
// with its standard handles and its environment (but KIV_EXIT_FILE), waits
// for it, writes its exit code in decimal to FILE (whole, through a file
// beside it renamed), and ends with that code. Ended by a kill itself, it
// has still written FILE; ended before the program, it ends the program.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// The command line after this program's own name: the first token ends at
// its closing quote when it starts with one, else at the first blank.
const wchar_t* RestOfCommandLine()
{
  const wchar_t* at = GetCommandLineW();
  if (*at == L'"') {
    ++at;
    while (*at != L'\0' && *at != L'"')
      ++at;
    if (*at == L'"')
      ++at;
  }
  else {
    while (*at != L'\0' && *at != L' ' && *at != L'\t')
      ++at;
  }
  while (*at == L' ' || *at == L'\t')
    ++at;
  return at;
}

bool WriteExitCode(const std::wstring& path, DWORD code)
{
  const std::wstring partial = path + L".partial";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  char text[16];
  const int length = wsprintfA(text, "%lu\n", static_cast<unsigned long>(code));
  DWORD written = 0;
  const bool whole = WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr) &&
                     written == static_cast<DWORD>(length);
  CloseHandle(file);
  return whole && MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void Say(const char* text)
{
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, lstrlenA(text), &written, nullptr);
}

}  // namespace

int wmain()
{
  wchar_t exitFile[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(L"KIV_EXIT_FILE", exitFile, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) {
    Say("kivexitcode: KIV_EXIT_FILE names no file\n");
    return 2;
  }
  SetEnvironmentVariableW(L"KIV_EXIT_FILE", nullptr);
  std::wstring command = RestOfCommandLine();
  if (command.empty()) {
    Say("usage: KIV_EXIT_FILE=FILE kivexitcode.exe PROGRAM [ARGS...]\n");
    return 2;
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // Wine starts a program apart from its starter's Unix process tree: a
  // harness that ends this one for a time-out would leave the program
  // running. The program goes into a job that ends with this process,
  // unless the program ends first.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job != nullptr &&
      !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    job = nullptr;
  }
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &started)) {
    char text[64];
    wsprintfA(text, "kivexitcode: the program did not start (error %lu)\n", GetLastError());
    Say(text);
    return 2;
  }
  if (job != nullptr)
    AssignProcessToJobObject(job, started.hProcess);
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  WaitForSingleObject(started.hProcess, INFINITE);
  // What the program left running (a server it started for the tests that
  // follow) stays, as it would after the program run alone.
  if (job != nullptr) {
    limits.BasicLimitInformation.LimitFlags = 0;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    CloseHandle(job);
  }
  DWORD code = 1;
  if (!GetExitCodeProcess(started.hProcess, &code)) {
    Say("kivexitcode: the program's exit code cannot be read\n");
    code = 1;
  }
  CloseHandle(started.hProcess);
  if (!WriteExitCode(exitFile, code))
    Say("kivexitcode: the exit code cannot be written\n");
  return static_cast<int>(code);
}
