// What the client's tests against the conference-server simulator share: the
// conference both terminals meet in, a fixture that runs the simulator, the
// end of a client process, and an event sink that ignores every event, for
// the tests to take only those they look at.
#pragma once

#include <windows.h>

#include <KivSim.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "ClientPaths.h"
#include "ClientTestSupport.h"
#include "MCUCallback.h"
#include "QuietSink.h"
#include "StartProgram.h"
#include "WindowProbe.h"

namespace simtest {

// Alice (member 3) and Bob (member 4) of conference 5, "Weekly", whose
// chairman password is "chair5".
const uint32_t kAlice = (5u << 16) | 3u;
const uint32_t kBob = (5u << 16) | 4u;

inline kivsim::SimConfig WeeklyConference()
{
  kivsim::SimConfig config;
  config.AddAccount("alice", "alice123", "Alice", 3);
  config.AddAccount("bob", "bob456", "Bob", 4);
  kivsim::Conference weekly;
  weekly.id = 5;
  weekly.name = "Weekly";
  weekly.chairmanPassword = "chair5";
  config.AddConference(weekly);
  return config;
}

// A test with the simulator running the weekly conference.
class SimulatorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(m_sim.Start(WeeklyConference(), &error)) << error;
  }

  kivsim::Simulator m_sim;
};

// Ends a client the test started, if it still runs, and lets go of its
// handles. Given the client's frame, the client is first asked to close
// and given 20 s to end. A client that is made to end is waited for: the
// next client would find it still running.
inline void EndClient(PROCESS_INFORMATION& process, HWND frame = nullptr)
{
  if (process.hProcess == nullptr)
    return;
  if (::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
    if (frame != nullptr)
      ::PostMessageW(frame, WM_CLOSE, 0, 0);
    if (frame == nullptr || ::WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
      ::TerminateProcess(process.hProcess, 1);
      ::WaitForSingleObject(process.hProcess, 20000);
    }
  }
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
}

// (tests/support/QuietSink.h)
using ::QuietSink;

// The client's main frame (its window text; the title bar draws the
// conference's name beside it).
inline bool IsClientFrame(HWND window)
{
  wchar_t text[64] = {};
  ::GetWindowTextW(window, text, 64);
  return std::wstring(text) == L"KIV视频会议系统";
}

struct WindowSearch
{
  DWORD processId;
  const std::function<bool(HWND)>* accept;
  HWND found;
};

inline BOOL CALLBACK AcceptWindowProc(HWND window, LPARAM param)
{
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (pid != search->processId || !::IsWindowVisible(window) || !(*search->accept)(window))
    return TRUE;
  search->found = window;
  return FALSE;
}

// The first visible top-level window of the process that `accept` takes,
// or nothing.
inline HWND FindProcessWindow(DWORD processId, const std::function<bool(HWND)>& accept)
{
  WindowSearch search{processId, &accept, nullptr};
  ::EnumWindows(&AcceptWindowProc, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// An environment variable that the clients a test starts inherit (the
// stand-ins' switches), unset again when the test ends.
class ScopedEnvironment
{
public:
  ScopedEnvironment(const wchar_t* name, const std::wstring& value) : m_name(name)
  {
    ::SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedEnvironment() { ::SetEnvironmentVariableW(m_name, nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  const wchar_t* m_name;
};

// The frame's descendant that holds a control of that id.
inline HWND ParentOfControl(HWND frame, int id)
{
  struct Search { int id; HWND found; } search{id, nullptr};
  ::EnumChildWindows(frame, [](HWND window, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    if (::GetDlgItem(window, s->id) == nullptr)
      return TRUE;
    s->found = window;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The launcher's command line that has the client join "Weekly" on the
// simulator as the given member.
inline std::wstring ClientCommandLine(const kivsim::Simulator& sim, uint32_t memberId, const std::string& name,
                                      const std::string& chairmanPassword = "\"\"")
{
  const std::string sig = std::to_string(sim.SignalPort());
  const std::string video = std::to_string(sim.VideoPort());
  const std::string audio = std::to_string(sim.AudioPort());
  const std::string options = " --usrid " + std::to_string(memberId) + " --usrname " + name +
      " --confname Weekly --roomsz 16 --srvip 127.0.0.1 --sigport " + sig + " --viport " + video +
      " --viport2 " + video + " --auport " + audio + " --chmpswd " + chairmanPassword +
      " --acodec 0 --aec 1 --ans 1 --agc 1 --vad 0 --clustermode 0 --clusterip 127.0.0.1 --clusterport " + video +
      " --clusterzone \"\"";
  return L"\"" + clientpaths::ProgramFolder() + L"conference.exe\"" + clientpaths::Utf8ToWide(options.c_str());
}

// Starts the client with that line in the program folder and waits for its
// main frame; nothing when it ends or the frame does not come in time, and
// then the test's output says what the client showed instead. A start
// that this Wine refuses on a busy machine is tried again.
inline HWND StartClient(std::wstring line, PROCESS_INFORMATION* process, DWORD timeoutMs)
{
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (!kivproc::StartProgram(nullptr, &line[0], 0, &startup, process, FALSE,
                             clientpaths::ProgramFolder().c_str())) {
    std::fprintf(stderr, "the client could not be started (error %lu)\n", ::GetLastError());
    return nullptr;
  }
  const DWORD start = ::GetTickCount();
  HWND frame = nullptr;
  bool ended = false;
  clienttest::PumpUntil([&] {
    frame = FindProcessWindow(process->dwProcessId, IsClientFrame);
    ended = frame == nullptr && ::WaitForSingleObject(process->hProcess, 0) == WAIT_OBJECT_0;
    return frame != nullptr || ended;
  }, timeoutMs);
  if (frame != nullptr)
    return frame;
  DWORD code = 0;
  ::GetExitCodeProcess(process->hProcess, &code);
  const std::string shown = ended ? "it ended with exit code " + std::to_string(code)
                                  : "it shows " + windowprobe::Utf8(windowprobe::DescribeProcess(process->dwProcessId));
  std::fprintf(stderr, "the client showed no frame within %lu ms: %s\n", ::GetTickCount() - start, shown.c_str());
  return nullptr;
}

}  // namespace simtest
