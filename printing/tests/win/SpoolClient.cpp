// printing_spool_client.exe "<document>" "<save folder>" <print id>: prints
// one document through Papyra as the whiteboard does, from the folder of
// the tests' own spooler, and writes to its output what a test checks:
// the default printer before and after, RunVirtualPrint's result and job
// ids, every registered message its window received, and whether the
// queue emptied. It waits for the agent's last message of each job, then
// for the queue to empty (the driver side and the handler are done), and
// drains what else came with a marker it posts last.
#include <windows.h>
#include <shellapi.h>
#include <winspool.h>

#include <cstdio>
#include <string>

#include "AgentCommand.h"
#include "Papyra.h"

namespace {

const DWORD kWaitMs = 180000;

std::string Narrow(const std::wstring& text)
{
  return std::string(text.begin(), text.end());
}

std::string DefaultPrinter()
{
  wchar_t name[256] = {};
  DWORD size = 256;
  return GetDefaultPrinterW(name, &size) ? Narrow(name) : std::string("(none)");
}

// The agent's message name of a registered message, else empty.
std::string MessageName(UINT message)
{
  for (int i = 0; i < AgentCommand::kMessageCount; ++i)
  {
    const wchar_t* name = reinterpret_cast<const wchar_t*>(AgentCommand::MessageName(i));
    if (RegisterWindowMessageW(name) == message)
      return Narrow(name);
  }
  return std::string();
}

void Report(const MSG& msg)
{
  std::string name = MessageName(msg.message);
  if (name.empty())
    name = "other-" + std::to_string(msg.message);
  std::printf("message %s %lu %ld\n", name.c_str(), static_cast<unsigned long>(msg.wParam),
              static_cast<long>(msg.lParam));
}

// Takes the window's messages until `done` says so or the time is up.
template <typename Done>
bool Pump(HWND window, UINT marker, Done done)
{
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < kWaitMs)
  {
    if (!PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
    {
      if (done(nullptr))
        return true;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT);
      continue;
    }
    if (msg.message >= 0xC000 && msg.message != marker)
      Report(msg);
    if (done(&msg))
      return true;
  }
  return false;
}

bool QueueEmpty()
{
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<wchar_t*>(L"Vezadar Ororevu4.0"), &printer, nullptr))
    return false;
  DWORD needed = 0, count = 0;
  BYTE buffer[4096];
  const bool listed = EnumJobsW(printer, 0, 32, 1, buffer, sizeof(buffer), &needed, &count) != FALSE;
  ClosePrinter(printer);
  return listed && count == 0;
}

}  // namespace

int wmain()
{
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 4)
    return 1;
  const std::wstring document = argv[1], folder = argv[2];
  const DWORD printId = wcstoul(argv[3], nullptr, 10);
  LocalFree(argv);

  HWND window = CreateWindowExW(0, L"STATIC", L"spool client target", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                nullptr, nullptr);
  if (!window)
    return 1;
  std::printf("default-before %s\n", DefaultPrinter().c_str());
  DWORD ids[20] = {};
  WORD count = 0;
  const int result = RunVirtualPrint(window, printId, document.c_str(), folder.c_str(), 3, 100, 900, ids, count);
  std::printf("result %d jobs %u", result, static_cast<unsigned>(count));
  for (WORD i = 0; i < count; ++i)
    std::printf(" %lu", static_cast<unsigned long>(ids[i]));
  std::printf("\n");
  std::fflush(stdout);

  const UINT finished = RegisterWindowMessageW(L"userprintfinished");
  const UINT marker = RegisterWindowMessageW(L"kiv spool client marker");
  WORD finishedJobs = 0;
  if (count && !Pump(window, marker, [&](const MSG* msg) {
        if (msg && msg->message == finished)
          ++finishedJobs;
        return finishedJobs == count;
      }))
    std::printf("timeout waiting for the agent\n");
  bool empty = false;
  Pump(window, marker, [&](const MSG*) { return empty = QueueEmpty(); });
  std::printf("queue-empty %d\n", empty ? 1 : 0);
  PostMessageW(window, marker, 0, 0);
  if (!Pump(window, marker, [&](const MSG* msg) { return msg && msg->message == marker; }))
    std::printf("timeout waiting for the marker\n");
  std::printf("default-after %s\n", DefaultPrinter().c_str());
  DestroyWindow(window);
  return 0;
}
