// Two terminals with the stand-in video engine: Bob is conference.exe, Alice
// an engine in this test process that sends its camera's test picture and
// steers the layout as chairman. Bob's video panel follows her synchronised
// layouts and shows her moving picture in the place she gives it; a double
// click shows it over the whole screen and Escape gives it back.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <ptlib.h>
#include <ptlib/config.h>

#include "ClientPaths.h"
#include "ClientTestSupport.h"
#include "KIVProtocol.h"
#include "KivSim.h"
#include "MCUCallback.h"
#include "SimulatorTestSupport.h"
#include "PatternReader.h"
#include "Screenshot.h"
#include "VideoEngine.h"
#include "resource.h"

namespace {

using namespace clienttest;
using namespace std::chrono_literals;

using simtest::kAlice;
using simtest::kBob;

using simtest::QuietSink;

// A top-level window of the client that covers the whole screen.
bool IsFullScreenView(HWND window)
{
  RECT r;
  ::GetWindowRect(window, &r);
  return ::GetDlgItem(window, IDC_FULL_SCREEN_AREA) != nullptr && r.left == 0 && r.top == 0 &&
         r.right == ::GetSystemMetrics(SM_CXSCREEN) && r.bottom == ::GetSystemMetrics(SM_CYSCREEN);
}

// The visible picture controls of the client's video windows.
BOOL CALLBACK CollectPicturesProc(HWND window, LPARAM param)
{
  auto* pictures = reinterpret_cast<std::vector<HWND>*>(param);
  if (::GetDlgCtrlID(window) == IDC_VIDEO_PICTURE && ::IsWindowVisible(window))
    pictures->push_back(window);
  return TRUE;
}

lumatrix::PatternCode CodeOf(HWND picture)
{
  const Pixels p = Capture(picture);
  if (p.width <= 0 || p.height <= 0)
    return {};
  return lumatrix::ReadPatternCode(reinterpret_cast<const uint8_t*>(p.rgb.data()), p.width, p.height,
                                   p.width * 4);
}

VideoEngineConfig CameraConfig()
{
  VideoEngineConfig config;
  std::memset(&config, 0, sizeof config);
  config.streams[0] = VideoStreamConfig{ 352, 288, 15, 1024, 15, 1, 1, 0, 1 };
  config.streams[1] = VideoStreamConfig{ 800, 600, 5, 1024, 15, 1, 1, 0, 1 };
  return config;
}

VideoLayoutRecord LayoutWithAliceAt(int mode, int place)
{
  VideoLayoutRecord record;
  record.layoutMode = mode;
  for (int i = 0; i < VideoLayoutRecord::kEntryCount; ++i) {
    record.memberIds[i] = -1;
    record.streams[i] = -1;
  }
  record.memberIds[place] = static_cast<int>(kAlice);
  record.streams[place] = 0;
  return record;
}

class VideoAgainstSimulator : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const kivsim::SimConfig config = simtest::WeeklyConference();
    std::string error;
    ASSERT_TRUE(m_sim.Start(config, &error)) << error;
  }

  void TearDown() override
  {
    if (m_alice != nullptr) {
      m_alice->StopVideoEngine();
      m_alice->LeaveConference();
    }
    if (m_process.hProcess != nullptr) {
      if (::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
        ::PostMessageW(m_frame, WM_CLOSE, 0, 0);
        if (::WaitForSingleObject(m_process.hProcess, 20000) != WAIT_OBJECT_0)
          ::TerminateProcess(m_process.hProcess, 1);
      }
      ::CloseHandle(m_process.hProcess);
      ::CloseHandle(m_process.hThread);
    }
    m_sim.Stop();
  }

  // Bob's client, started with the launcher's command line.
  HWND StartBob()
  {
    const std::string sig = std::to_string(m_sim.SignalPort());
    const std::string video = std::to_string(m_sim.VideoPort());
    const std::string audio = std::to_string(m_sim.AudioPort());
    const std::string options = " --usrid " + std::to_string(kBob) +
        " --usrname Bob --confname Weekly --roomsz 16 --srvip 127.0.0.1 --sigport " + sig + " --viport " + video +
        " --viport2 " + video + " --auport " + audio + " --chmpswd \"\" --acodec 0 --aec 1 --ans 1 --agc 1"
        " --vad 0 --clustermode 0 --clusterip 127.0.0.1 --clusterport " + video + " --clusterzone \"\"";
    std::wstring line = L"\"" + clientpaths::ProgramFolder() + L"conference.exe\"" +
                        clientpaths::Utf8ToWide(options.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                          clientpaths::ProgramFolder().c_str(), &startup, &m_process))
      return nullptr;
    HWND frame = nullptr;
    PumpUntil([&] {
      frame = simtest::FindProcessWindow(m_process.dwProcessId, simtest::IsClientFrame);
      return frame != nullptr;
    }, 30000);
    return frame;
  }

  // The picture control of Bob's that shows Alice's camera with its counter
  // still rising, or nothing.
  HWND WaitForAlicesPicture(uint8_t tag)
  {
    HWND shown = nullptr;
    lumatrix::PatternCode first;
    PumpUntil([&] {
      std::vector<HWND> pictures;
      ::EnumChildWindows(m_frame, &CollectPicturesProc, reinterpret_cast<LPARAM>(&pictures));
      for (HWND picture : pictures) {
        const lumatrix::PatternCode code = CodeOf(picture);
        if (code.valid && code.tag == tag) {
          shown = picture;
          first = code;
          return true;
        }
      }
      return false;
    }, 30000);
    if (shown == nullptr)
      return nullptr;
    return Moving(shown, tag, first) ? shown : nullptr;
  }

  // Whether a picture control shows Alice's camera with its counter rising.
  static bool Moving(HWND picture, uint8_t tag, lumatrix::PatternCode first = {})
  {
    if (!first.valid && !PumpUntil([&] {
          first = CodeOf(picture);
          return first.valid && first.tag == tag;
        }, 30000))
      return false;
    return PumpUntil([&] {
      const lumatrix::PatternCode later = CodeOf(picture);
      return later.valid && later.tag == tag && static_cast<uint16_t>(later.counter - first.counter) >= 3 &&
             static_cast<uint16_t>(later.counter - first.counter) < 1000;
    }, 30000);
  }

  // Where a window is inside the video panel that holds it.
  static CRect PlaceInPanel(HWND picture)
  {
    const HWND window = ::GetParent(picture);
    const HWND panel = ::GetParent(window);
    CRect r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  static CRect PanelClient(HWND picture)
  {
    CRect r;
    ::GetClientRect(::GetParent(::GetParent(picture)), &r);
    return r;
  }

  kivsim::Simulator m_sim;
  PROCESS_INFORMATION m_process = {};
  HWND m_frame = nullptr;
  std::unique_ptr<PConfig> m_aliceConfig;  // the engine reads it until it leaves
  CKIVProtocol* m_alice = nullptr;
  QuietSink m_aliceSink;
};

TEST_F(VideoAgainstSimulator, BobFollowsTheChairmansLayoutsAndShowsAliceFullScreen)
{
  m_frame = StartBob();
  ASSERT_NE(m_frame, nullptr) << "no client window";
  ASSERT_TRUE(m_sim.WaitForEvent([](const kivsim::ConnectionEvent& e) {
    return e.kind == kivsim::EventKind::ChannelOpened && e.peerId == kBob;
  }, 20s));

  // Alice: an engine of this process with the stand-in camera, chairman.
  m_aliceConfig = std::make_unique<PConfig>(
      PString(clientpaths::WideToAnsi(clientpaths::ProgramFolder() + L"e2e_video_alice.ini").c_str()), "PARAMS");
  m_alice = CreateKIVProtocol(m_aliceConfig.get());
  ASSERT_NE(m_alice, nullptr);
  ASSERT_EQ(m_alice->JoinConference("127.0.0.1", m_sim.SignalPort(), m_sim.VideoPort(), m_sim.VideoPort(),
                                    m_sim.AudioPort(), static_cast<int>(kAlice), "Alice", false, "127.0.0.1",
                                    m_sim.VideoPort()), 0);
  m_alice->SetMCUCallback(&m_aliceSink);
  ASSERT_EQ(m_alice->StartVideoEngine(CameraConfig()), 0);
  PString tagText;
  ASSERT_EQ(m_alice->QueryVideoEngineText(&tagText, kVideoQueryInstanceTag, 0), 0);
  const uint8_t tag = static_cast<uint8_t>(std::atoi(tagText.GetPointer()));
  ASSERT_NE(tag, 0);
  ASSERT_TRUE(PumpUntil([&] { return m_alice->GetMemberCount() == 2; }, 20000));
  ASSERT_EQ(m_alice->SetChairmanPassword("chair5"), 0);
  ASSERT_EQ(m_alice->ApplyForChairman("chair5"), 0);
  ASSERT_EQ(m_alice->StartChairmanSync(), 0);

  // Four windows, Alice in the bottom right one.
  m_alice->SetVideoLayout(LayoutWithAliceAt(2, 3));
  HWND picture = WaitForAlicesPicture(tag);
  ASSERT_NE(picture, nullptr) << "Bob never showed Alice's moving picture in the four-window layout";
  CRect panel = PanelClient(picture);
  CRect place = PlaceInPanel(picture);
  EXPECT_GT(place.left, panel.Width() / 2 - 8);
  EXPECT_GT(place.top, panel.Height() / 2 - 8);
  EXPECT_LT(place.Width(), panel.Width() / 2 + 8);
  kivtest::SaveScreenshotPng(nullptr, L"e2e_video_four.png");

  // One window: Alice fills the panel.
  m_alice->SetVideoLayout(LayoutWithAliceAt(0, 0));
  ASSERT_TRUE(PumpUntil([&] {
    std::vector<HWND> pictures;
    ::EnumChildWindows(m_frame, &CollectPicturesProc, reinterpret_cast<LPARAM>(&pictures));
    for (HWND p : pictures)
      if (PlaceInPanel(p).Width() > PanelClient(p).Width() - 8 && CodeOf(p).valid && CodeOf(p).tag == tag) {
        picture = p;
        return true;
      }
    return false;
  }, 30000)) << "Bob's panel did not follow the one-window layout";
  ASSERT_NE(WaitForAlicesPicture(tag), nullptr);
  kivtest::SaveScreenshotPng(nullptr, L"e2e_video_one.png");

  // With the layout free again, a double click shows Alice over the whole
  // screen and Escape gives the window back.
  ASSERT_EQ(m_alice->StopChairmanSync(), 0);
  const HWND window = ::GetParent(picture);
  // Bob learns from the simulator that the layout is free: until then the
  // double click is refused at once. Once taken, it does not come back while
  // the full-screen view is open.
  ASSERT_TRUE(PumpUntil([&] {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 100), SMTO_NORMAL, 5000,
                                 &result) == 0;
  }, 30000)) << "the double click never opened the full-screen view";
  HWND full = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    full = simtest::FindProcessWindow(m_process.dwProcessId, IsFullScreenView);
    return full != nullptr;
  }, 20000)) << "no full-screen view";
  ASSERT_TRUE(Moving(picture, tag)) << "Alice's picture not moving in full screen";
  const Pixels screen = Capture(picture);
  EXPECT_EQ(screen.width, ::GetSystemMetrics(SM_CXSCREEN));
  kivtest::SaveScreenshotPng(nullptr, L"e2e_video_full_screen.png");
  ::PostMessageW(full, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(full) || !::IsWindowVisible(full); }, 20000));
  EXPECT_TRUE(PumpUntil([&] { return ::IsChild(m_frame, window) && ::IsWindowVisible(window); }, 20000));
  EXPECT_NE(WaitForAlicesPicture(tag), nullptr) << "Alice's picture not back in the panel";
}

}  // namespace
