// ridure_driver: works the whole suite through its windows, as two people
// would (see SuiteRoad.h), pausing after each step so that a script can take
// a screenshot. Each step appends "<step> <status>" to the progress file
// (and to the standard output), and "<step>\t<status>\t<what it showed>" to
// the summary file; the last progress line is "end ok" or "end failed". The
// exit code is 0 when no step failed.
//
//   ridure_driver --folder C:\...\bin\ --server 127.0.0.1:20001
//                 --signal-port 20002 --video-port 20003 --audio-port 20004
//                 --work C:\...\work\ [--pause-ms 2500]
//                 [--progress C:\...\progress.txt] [--summary C:\...\summary.tsv]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "SuiteRoad.h"
#include "WindowProbe.h"

namespace {

struct Options
{
  std::wstring folder, server, work, progress, summary;
  int signal = 0, video = 0, audio = 0;
  DWORD pauseMs = 2500;
};

bool Parse(int argc, wchar_t** argv, Options& options)
{
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::wstring key = argv[i];
    const wchar_t* value = argv[i + 1];
    if (key == L"--folder") options.folder = value;
    else if (key == L"--server") options.server = value;
    else if (key == L"--signal-port") options.signal = static_cast<int>(std::wcstol(value, nullptr, 10));
    else if (key == L"--video-port") options.video = static_cast<int>(std::wcstol(value, nullptr, 10));
    else if (key == L"--audio-port") options.audio = static_cast<int>(std::wcstol(value, nullptr, 10));
    else if (key == L"--work") options.work = value;
    else if (key == L"--pause-ms") options.pauseMs = std::wcstoul(value, nullptr, 10);
    else if (key == L"--progress") options.progress = value;
    else if (key == L"--summary") options.summary = value;
    else return false;
  }
  auto folder = [](std::wstring& path) {
    if (!path.empty() && path.back() != L'\\')
      path += L'\\';
  };
  folder(options.folder);
  folder(options.work);
  return argc % 2 == 1 && !options.folder.empty() && !options.server.empty() && !options.work.empty() &&
         options.signal > 0 && options.video > 0 && options.audio > 0;
}

void Append(const std::wstring& file, const std::string& line)
{
  if (file.empty())
    return;
  FILE* out = _wfopen(file.c_str(), L"ab");
  if (out == nullptr)
    return;
  std::fprintf(out, "%s\n", line.c_str());
  std::fclose(out);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: ridure_driver --folder PROGRAM_FOLDER --server HOST:PORT --signal-port N"
                         " --video-port N --audio-port N --work FOLDER [--pause-ms MS] [--progress FILE]"
                         " [--summary FILE]\n");
    return 2;
  }
  SuiteOptions suite;
  suite.programFolder = options.folder;
  suite.managerAddress = options.server;
  const std::wstring server = options.server.substr(0, options.server.find(L':'));
  suite.ports.address = windowprobe::InCodePage(server, CP_ACP);
  suite.ports.signal = options.signal;
  suite.ports.video = options.video;
  suite.ports.audio = options.audio;
  suite.workFolder = options.work;
  suite.onStep = [&](const StepReport& step) {
    const std::string line = step.name + " " + CSuiteRoad::StatusText(step.status);
    std::printf("%s: %s\n", line.c_str(), step.shows.c_str());
    std::fflush(stdout);
    Append(options.summary, step.name + "\t" + CSuiteRoad::StatusText(step.status) + "\t" + step.shows);
    Append(options.progress, line);
    // The screenshot's moment, not a wait for the programs; the second
    // terminal's window is kept painted meanwhile.
    windowprobe::WaitUntil([] { return false; }, options.pauseMs);
  };
  CSuiteRoad road(suite);
  bool ok = true;
  for (const StepReport& step : road.Run())
    ok = ok && step.status != StepStatus::Failed;
  Append(options.progress, ok ? "end ok" : "end failed");
  return ok ? 0 : 1;
}
