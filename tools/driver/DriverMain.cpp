// ridure_driver: starts ridure.exe and walks it through a login, the
// conference list, a join with the conference password, the close of the
// client the join started and the exit, as a person would, pausing after each step so that a script can take a
// screenshot. Each step appends a line to the progress file (and to the
// standard output): "login", "list", "selected", "password", "joined",
// "done", or "failed <step>: <reason>". The exit code is 0 when every step
// was done.
//
//   ridure_driver --program C:\...\ridure.exe --server 127.0.0.1:20001
//                 --account alice --password ... [--conference 6]
//                 [--conference-password ...] [--pause-ms 2500]
//                 [--progress C:\...\progress.txt]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "LauncherDriver.h"

namespace {

struct Options
{
  std::wstring program, server, account, password, conferencePassword, progress;
  int conference = 0;
  DWORD pauseMs = 2500;
};

bool Parse(int argc, wchar_t** argv, Options& options)
{
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::wstring key = argv[i];
    const wchar_t* value = argv[i + 1];
    if (key == L"--program") options.program = value;
    else if (key == L"--server") options.server = value;
    else if (key == L"--account") options.account = value;
    else if (key == L"--password") options.password = value;
    else if (key == L"--conference") options.conference = static_cast<int>(std::wcstol(value, nullptr, 10));
    else if (key == L"--conference-password") options.conferencePassword = value;
    else if (key == L"--pause-ms") options.pauseMs = std::wcstoul(value, nullptr, 10);
    else if (key == L"--progress") options.progress = value;
    else return false;
  }
  return argc % 2 == 1 && !options.program.empty() && !options.server.empty() && !options.account.empty() &&
         !options.password.empty();
}

class Progress
{
public:
  explicit Progress(const std::wstring& file) : m_file(file) {}
  void Line(const std::string& line) const
  {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (m_file.empty())
      return;
    FILE* out = _wfopen(m_file.c_str(), L"ab");
    if (out == nullptr)
      return;
    std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
  }

private:
  std::wstring m_file;
};

std::string Utf8(const std::wstring& text)
{
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
  if (length > 1)
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], length, nullptr, nullptr);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: ridure_driver --program PATH --server HOST:PORT --account NAME --password TEXT"
                         " [--conference ID] [--conference-password TEXT] [--pause-ms MS] [--progress FILE]\n");
    return 2;
  }
  const Progress progress(options.progress);
  CLauncherDriver driver;
  auto failed = [&](const char* step) {
    progress.Line(std::string("failed ") + step + ": " + Utf8(driver.Error()));
    driver.Terminate();
    return 1;
  };
  auto pause = [&] { ::Sleep(options.pauseMs); };   // the screenshot's moment, not a wait for the launcher

  if (!driver.Launch(options.program) || !driver.FillLogin(options.server, options.account, options.password))
    return failed("login");
  progress.Line("login");
  pause();

  if (!driver.PressLogin() || !driver.WaitForConferenceList())
    return failed("list");
  progress.Line("list");
  pause();

  if (options.conference != 0) {
    if (!driver.PickConference(options.conference))
      return failed("selected");
    progress.Line("selected");
    pause();

    if (!driver.PressJoin())
      return failed("joined");
    if (!options.conferencePassword.empty()) {
      if (!driver.WaitForPasswordDialog())
        return failed("password");
      progress.Line("password");
      pause();
      if (!driver.AnswerPasswordDialog(options.conferencePassword))
        return failed("password");
    }
    if (!driver.WaitForClientWindow())
      return failed("joined");
    progress.Line("joined");
    pause();
  }

  // The launcher does not end while the client it started still runs.
  if (!driver.CloseClient() || !driver.ExitLauncher())
    return failed("done");
  progress.Line("done");
  return 0;
}
