// conference.exe ending: closed while a second terminal's video flows into
// it (the frame's close, and the title bar's close button answered "yes"),
// the process ends with exit code 0 and leaves the conference; and crashing,
// it writes its dump and ends.
//
// Bob is an engine in this test process with the stand-in camera and voice:
// he watches Alice's camera and, as chairman, puts his own camera into her
// video panel, so that video flows both ways when she leaves.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <ptlib.h>
#include <ptlib/config.h>

#include "ClientPaths.h"
#include "ClientTestSupport.h"
#include "CrashRestart.h"
#include "KIVProtocol.h"
#include "KivSim.h"
#include "KivSimVideo.h"
#include "MCUCallback.h"
#include "SimulatorTestSupport.h"
#include "resource.h"

namespace {

using namespace clienttest;
using namespace std::chrono_literals;

using simtest::kAlice;
using simtest::kBob;

// Ending a client whose engine is busy with video may take a while on a
// loaded machine; a hung one never ends.
const DWORD kEndMs = 60000;
// A crashed client ends once its dump is written, which takes this Wine's
// helper from a minute (a client alone) to many minutes on a busy machine:
// it computes, then reads the whole process through the server, and the
// file grows as it goes. The wait goes on while the crashed thread computes
// or the dump grows; it gives up when both stood still for kDumpStillMs, and
// in any case after kCrashEndMs.
const DWORD kDumpStillMs = 180000;
const DWORD kCrashEndMs = 900000;

VideoEngineConfig CameraConfig(HWND panel)
{
  VideoEngineConfig config;
  std::memset(&config, 0, sizeof config);
  config.panelWindow = reinterpret_cast<KIVWindowHandle>(panel);
  for (int s = 0; s < VideoEngineConfig::kStreamCount; ++s)
    config.streams[s] = VideoStreamConfig{352, 288, 15, 256, 45, 1, 1, 0, 1};
  return config;
}

VideoLayoutRecord LayoutWithBobFirst()
{
  VideoLayoutRecord record;
  record.layoutMode = 0;
  for (int i = 0; i < VideoLayoutRecord::kEntryCount; ++i) {
    record.memberIds[i] = -1;
    record.streams[i] = -1;
  }
  record.memberIds[0] = static_cast<int>(kBob);
  record.streams[0] = 0;
  return record;
}

// The descendant window of the frame that has a child with that id.
struct ChildSearch
{
  int id;
  HWND found;
};

BOOL CALLBACK FindParentOfProc(HWND window, LPARAM param)
{
  auto* search = reinterpret_cast<ChildSearch*>(param);
  if (::GetDlgItem(window, search->id) == nullptr)
    return TRUE;
  search->found = window;
  return FALSE;
}

HWND ParentOfControl(HWND frame, int id)
{
  ChildSearch search{id, nullptr};
  ::EnumChildWindows(frame, &FindParentOfProc, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The client's crash dumps beside the program.
std::vector<std::wstring> ClientDumps()
{
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((clientpaths::ProgramFolder() + L"conference.exe.*.dmp").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do
      found.push_back(data.cFileName);
    while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  return found;
}

std::string FirstBytes(const std::wstring& path, DWORD count)
{
  std::string bytes(count, '\0');
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  DWORD read = 0;
  if (file != INVALID_HANDLE_VALUE) {
    ::ReadFile(file, &bytes[0], count, &read, nullptr);
    ::CloseHandle(file);
  }
  bytes.resize(read);
  return bytes;
}

class ClientEnding : public simtest::SimulatorTest
{
protected:
  void TearDown() override
  {
    if (m_bob != nullptr) {
      m_bob->StopAudio();
      m_bob->StopVideoEngine();
      m_bob->LeaveConference();
    }
    simtest::EndClient(m_process);
    if (m_bobWindow != nullptr)
      ::DestroyWindow(m_bobWindow);
    m_sim.Stop();
  }

  // Alice's client, started with the launcher's command line once the dumps
  // of earlier runs are gone: its window once her channel to the server is
  // open, or null (the failure said).
  HWND StartAlice()
  {
    for (const std::wstring& old : ClientDumps())
      ::DeleteFileW((clientpaths::ProgramFolder() + old).c_str());
    const HWND frame =
      simtest::StartClient(simtest::ClientCommandLine(m_sim, kAlice, "Alice"), &m_process, 60000);
    if (frame == nullptr) {
      ADD_FAILURE() << "no client window";
      return nullptr;
    }
    if (!m_sim.WaitForEvent([](const kivsim::ConnectionEvent& e) {
          return e.kind == kivsim::EventKind::ChannelOpened && e.peerId == kAlice;
        }, 30s)) {
      ADD_FAILURE() << "Alice's channel to the server did not open";
      return nullptr;
    }
    return frame;
  }

  // Bob joins with camera and microphone, watches Alice and, as chairman,
  // puts his camera into her panel; true once video flows both ways.
  bool StartBobsVideo(const std::string& configName)
  {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ClientEndingBob";
    ::RegisterClassW(&wc);
    m_bobWindow = ::CreateWindowW(wc.lpszClassName, L"Bob", WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN, 1200, 700,
                                  380, 180, nullptr, nullptr, wc.hInstance, nullptr);
    if (m_bobWindow == nullptr)
      return false;
    const HWND local = ::CreateWindowW(L"Static", L"", WS_CHILD | WS_VISIBLE, 4, 4, 176, 144, m_bobWindow, nullptr,
                                       wc.hInstance, nullptr);
    const HWND remote = ::CreateWindowW(L"Static", L"", WS_CHILD | WS_VISIBLE, 184, 4, 176, 144, m_bobWindow,
                                        nullptr, wc.hInstance, nullptr);

    m_bobConfig = std::make_unique<PConfig>(
        PString(clientpaths::WideToAnsi(clientpaths::ProgramFolder() + clientpaths::Utf8ToWide(configName.c_str()))
                    .c_str()),
        "PARAMS");
    m_bob = CreateKIVProtocol(m_bobConfig.get());
    if (m_bob == nullptr)
      return false;
    EXPECT_EQ(m_bob->JoinConference("127.0.0.1", m_sim.SignalPort(), m_sim.VideoPort(), m_sim.VideoPort(),
                                    m_sim.AudioPort(), static_cast<int>(kBob), "Bob", false, "127.0.0.1",
                                    m_sim.VideoPort()), 0);
    m_bob->SetMCUCallback(&m_bobSink);
    std::list<VideoDeviceInfo> devices;
    m_bob->GetVideoDeviceList(devices);
    VideoEngineConfig video = CameraConfig(m_bobWindow);
    if (!devices.empty())
      std::strncpy(video.captureDevice, devices.front().name, VideoEngineConfig::kDeviceNameSize - 1);
    m_bob->SetLocalVideoWindow(reinterpret_cast<KIVWindowHandle>(local));
    EXPECT_EQ(m_bob->StartVideoEngine(video), 0);
    m_bob->EnableLocalVideo(true);
    EXPECT_EQ(m_bob->StartAudio(1, -2, 0, false, false, false, false, 0), 0);
    if (!PumpUntil([&] { return m_bob->GetMemberCount() == 2; }, 30000)) {
      ADD_FAILURE() << "Bob never saw Alice";
      return false;
    }
    EXPECT_EQ(m_bob->OpenMemberVideo(static_cast<int>(kAlice), 0, reinterpret_cast<KIVWindowHandle>(remote), true), 0);
    EXPECT_EQ(m_bob->SetChairmanPassword("chair5"), 0);
    EXPECT_EQ(m_bob->ApplyForChairman("chair5"), 0);
    EXPECT_EQ(m_bob->StartChairmanSync(), 0);
    m_bob->SetVideoLayout(LayoutWithBobFirst());

    // Alice watches Bob's camera and gets its packets; Bob gets hers.
    kivsim::VideoRelay& relay = m_sim.Video();
    if (!PumpUntil([&] { return relay.Viewers(kBob, 0).count(kAlice) != 0; }, 60000)) {
      ADD_FAILURE() << "Alice's client never asked for Bob's camera";
      return false;
    }
    const uint64_t toAlice = relay.Counters(kAlice).packetsOut;
    const uint64_t fromAlice = relay.Counters(kAlice).packetsIn;
    if (!PumpUntil([&] {
          return relay.Counters(kAlice).packetsOut >= toAlice + 30 && relay.Counters(kAlice).packetsIn >= fromAlice + 30;
        }, 60000)) {
      ADD_FAILURE() << "video does not flow: to Alice " << relay.Counters(kAlice).packetsOut << ", from Alice "
                    << relay.Counters(kAlice).packetsIn;
      return false;
    }
    return true;
  }

  // Waits for Alice's process to end; its exit code, or -1 when it did not.
  long WaitForAliceToEnd(DWORD timeoutMs = kEndMs)
  {
    if (!PumpUntil([&] { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }, timeoutMs))
      return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(m_process.hProcess, &code);
    return static_cast<long>(code);
  }

  // The same for a crashed client, waited for while its dump grows: -1 when
  // it did not end, with the dump's bytes and how long they stood still.
  long WaitForCrashedAliceToEnd(crashrestart::DumpGrowth* dump)
  {
    PumpUntil([&] {
      return dump->StoodStill(kDumpStillMs) || ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0;
    }, kCrashEndMs);
    return WaitForAliceToEnd(0);
  }

  PROCESS_INFORMATION m_process = {};
  std::unique_ptr<PConfig> m_bobConfig;  // the engine reads it until it leaves
  CKIVProtocol* m_bob = nullptr;
  simtest::QuietSink m_bobSink;
  HWND m_bobWindow = nullptr;
};

// How a person ends the client.
enum class CloseWay { FrameClose, TitleBarButton };

struct CloseCase
{
  const char* name;
  CloseWay way;
};

class ClientEndingWays : public ClientEnding, public ::testing::WithParamInterface<CloseCase>
{
};

// The client's window is closed while Bob's camera plays in Alice's panel
// and hers is sent to him: the process ends, with exit code 0, and Alice is
// gone from the conference.
TEST_P(ClientEndingWays, TheClientEndsWhenClosedWhileVideoFlows)
{
  const HWND frame = StartAlice();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(StartBobsVideo(std::string("e2e_exit_bob_") + GetParam().name + ".ini"));

  switch (GetParam().way) {
  case CloseWay::FrameClose:
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    break;
  case CloseWay::TitleBarButton: {
    const HWND titleBar = ParentOfControl(frame, IDC_TITLE_CLOSE);
    ASSERT_NE(titleBar, nullptr);
    ::PostMessageW(::GetDlgItem(titleBar, IDC_TITLE_CLOSE), BM_CLICK, 0, 0);
    // "Do you want to leave the conference?" answered yes.
    HWND question = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
      question = simtest::FindProcessWindow(m_process.dwProcessId, [](HWND window) {
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        return std::wstring(name) == L"#32770" && ::GetDlgItem(window, IDYES) != nullptr;
      });
      return question != nullptr;
    }, 30000)) << "no question before leaving";
    ::PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(question, IDYES)));
    break;
  }
  }
  EXPECT_EQ(WaitForAliceToEnd(), 0) << "the client did not end (-1) or ended with that code";
  // Its crash handler ends a crashed client with 0 too: no dump, no crash.
  EXPECT_TRUE(ClientDumps().empty()) << "the client crashed while it ended";
  EXPECT_TRUE(PumpUntil([&] { return m_sim.Members(5) == std::vector<uint32_t>{kBob}; }, 30000))
      << "members: " << ::testing::PrintToString(m_sim.Members(5));
}

INSTANTIATE_TEST_SUITE_P(Ways, ClientEndingWays,
                         ::testing::Values(CloseCase{"frame_close", CloseWay::FrameClose},
                                           CloseCase{"title_bar_button", CloseWay::TitleBarButton}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

// A fault from outside (a thread started in the client at a never-mapped
// address, as with a debugger): the client writes its dump and ends instead
// of hanging.
TEST_F(ClientEnding, ACrashDumpsAndEnds)
{
  const HWND frame = StartAlice();
  ASSERT_NE(frame, nullptr);
  const HWND panel = ParentOfControl(frame, IDC_PANEL_MEMBERS);
  ASSERT_NE(panel, nullptr);
  std::wstring error;
  HANDLE crashThread = nullptr;
  ASSERT_TRUE(crashrestart::MakeCrash(panel, &error, &crashThread)) << std::string(CW2A(error.c_str()));
  crashrestart::DumpGrowth dump(clientpaths::ProgramFolder(), crashThread);
  EXPECT_NE(WaitForCrashedAliceToEnd(&dump), -1)
      << "the crashed client did not end; its dump's " << dump.Bytes() << " bytes and the crashed thread's "
      << dump.WriterMs() << " ms of processor time last changed " << dump.StillMs() / 1000 << " s before";
  const std::vector<std::wstring> dumps = ClientDumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(FirstBytes(clientpaths::ProgramFolder() + dumps[0], 4), "MDMP");
  ::DeleteFileW((clientpaths::ProgramFolder() + dumps[0]).c_str());
}

}  // namespace
