// Video between two terminals through the conference-server simulator, as
// the client drives it: Bob opens Alice's camera in his window, the server
// asks Alice to upload, and Bob's window shows Alice's test pattern, read
// back from the window's pixels: her tag and a rising frame counter. Bob's
// effects change what he sees; closing stops Alice's upload; Bob leaves,
// comes back and opens her again. Windows only: it draws into windows.
#include "EngineTestSupport.h"
#include "KivSimVideo.h"
#include "PatternReader.h"
#include "Screenshot.h"
#include "WindowPixels.h"
#include "VideoEngine.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace enginetest;

const uint32_t kAlice = SimSetup::kAliceMember;
const uint32_t kBob = SimSetup::kBobMember;
const milliseconds kWait(20000);

std::wstring BinFolder()
{
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// A plain window on the screen, as a video window of the client.
struct VideoWindow
{
  HWND hwnd;
  VideoWindow(int x, int y, int width, int height)
  {
    hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_BORDER, x,
                           y, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~VideoWindow() { DestroyWindow(hwnd); }

  // The client area as the screen shows it (rows of blue, green, red, unused).
  std::vector<uint8_t> Pixels(int* width, int* height) const
  {
    return kivtest::ClientPixels(hwnd, width, height);
  }

  lumatrix::PatternCode Code() const
  {
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = Pixels(&width, &height);
    return lumatrix::ReadPatternCode(pixels.data(), width, height, width * 4);
  }

  // Pixels of a caption colour (a COLORREF of full and empty components,
  // video_font_color's default being yellow) in the bottom 40 rows, where
  // the caption and information lines are drawn.
  int CaptionPixels(COLORREF colour = RGB(255, 255, 0)) const
  {
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = Pixels(&width, &height);
    const uint8_t wanted[3] = { GetBValue(colour), GetGValue(colour), GetRValue(colour) };
    int count = 0;
    for (int y = std::max(0, height - 40); y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        bool matches = true;
        for (int c = 0; c < 3; ++c)
          matches = matches && (wanted[c] == 255 ? p[c] > 200 : p[c] < 80);
        count += matches;
      }
    return count;
  }

  // The darkest green level in the middle of the code band's first row.
  int DarkestInCodeBand() const
  {
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = Pixels(&width, &height);
    int darkest = 255;
    const int y = height / 16;
    for (int column = 0; column < lumatrix::kCodeColumns; ++column) {
      const int x = (2 * column + 1) * width / (2 * lumatrix::kCodeColumns);
      darkest = std::min<int>(darkest, pixels[(size_t(y) * width + x) * 4 + 1]);
    }
    return darkest;
  }
};

VideoEngineConfig CameraConfig()
{
  VideoEngineConfig config;
  std::memset(&config, 0, sizeof config);
  config.streams[0] = VideoStreamConfig{ 352, 288, 15, 1024, 15, 1, 1, 0, 1 };
  config.streams[1] = VideoStreamConfig{ 800, 600, 5, 1024, 15, 1, 1, 0, 1 };
  return config;
}

struct Terminal
{
  explicit Terminal(uint32_t id, const char* terminalName) : memberId(id), name(terminalName) {}
  uint32_t memberId;
  const char* name;
  testing::NiceMock<MockMCUCallback> sink;
  CKIVProtocolImpl engine{ nullptr };
};

class VideoTerminalsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
    for (Terminal* t : { &alice, &bob }) {
      Join(*t);
      ASSERT_EQ(0, t->engine.StartVideoEngine(CameraConfig())) << t->name;
    }
    WaitForEachOther();
  }
  void TearDown() override
  {
    for (Terminal* t : { &alice, &bob })
      t->engine.StopVideoEngine();
  }

  void Join(Terminal& t)
  {
    ASSERT_EQ(0, JoinSim(t.engine, sim, t.memberId, t.name)) << t.name;
    t.engine.SetMCUCallback(&t.sink);
  }

  void WaitForEachOther()
  {
    for (Terminal* t : { &alice, &bob })
      ASSERT_TRUE(WaitUntil([&] { return t->engine.GetMemberCount() == 2; }, kWait)) << t->name;
  }

  uint8_t AliceTag()
  {
    PString text;
    EXPECT_EQ(0, alice.engine.QueryVideoEngineText(&text, kVideoQueryInstanceTag, 0));
    return uint8_t(std::atoi(text.GetPointer()));
  }

  // Waits until Bob's window shows Alice's tag, then until her counter has
  // risen by three frames after that.
  void ExpectAlicesPictureRising()
  {
    const uint8_t tag = AliceTag();
    ASSERT_NE(0, tag);
    lumatrix::PatternCode first;
    ASSERT_TRUE(WaitUntil([&] {
      first = bobWindow.Code();
      return first.valid && first.tag == tag;
    }, kWait)) << "Bob's window never showed Alice's tag";
    lumatrix::PatternCode later;
    ASSERT_TRUE(WaitUntil([&] {
      later = bobWindow.Code();
      return later.valid && later.tag == tag && uint16_t(later.counter - first.counter) >= 3 &&
             uint16_t(later.counter - first.counter) < 1000;
    }, kWait)) << "Alice's frame counter did not rise";
  }

  // A heartbeat on Alice's video channel after 'seq': her video queue was
  // empty for two seconds.
  bool WaitForAlicesIdleVideoChannel(uint64_t seq)
  {
    return bool(sim.WaitForMessage(
        [](const kivsim::ReceivedMessage& m) {
          return m.msgId() == kivsim::e_msg_channel_heartbeat &&
                 m.channel == kivsim::kVideoChannel && m.senderId() == kAlice;
        },
        kWait, seq));
  }

  kivsim::Simulator sim;
  Terminal alice{ kAlice, "Alice" };
  Terminal bob{ kBob, "Bob" };
  VideoWindow aliceWindow{ 20, 20, 352, 288 };
  VideoWindow bobWindow{ 400, 20, 352, 288 };
};

TEST_F(VideoTerminalsTest, BobSeesAlicesCameraUntilHeClosesIt)
{
  ASSERT_EQ(0, alice.engine.SetLocalVideoWindow(aliceWindow.hwnd));
  ASSERT_EQ(0, bob.engine.OpenMemberVideo(int(kAlice), 0, bobWindow.hwnd, false));
  ExpectAlicesPictureRising();
  EXPECT_EQ(0, bob.engine.CheckRemoteVideo(int(kAlice), 0));
  EXPECT_EQ(0, alice.engine.CheckLocalVideo());
  EXPECT_EQ(AliceTag(), aliceWindow.Code().tag) << "Alice's preview shows her own camera";
  EXPECT_EQ(1, bob.engine.CheckRemoteVideo(int(kAlice), 1)) << "stream 1 was not opened";
  EXPECT_EQ(1, bob.engine.CheckRemoteVideo(int(kAlice), 2));

  // Streams that are not open here have no figures and no caption.
  EXPECT_EQ(1, bob.engine.RefreshVideoInfo(int(kAlice), 1, true));
  EXPECT_EQ(1, bob.engine.RefreshVideoInfo(int(kBob), 0, true));
  EXPECT_EQ(1, bob.engine.RefreshVideoInfo(int(kAlice), 2, false));
  ASSERT_EQ(0, bob.engine.SetRemoteVideoCaption(int(kAlice), 0, "Alice", 0));
  ASSERT_EQ(0, bob.engine.RefreshVideoInfo(int(kAlice), 0, true));
  EXPECT_TRUE(WaitUntil([&] { return bobWindow.CaptionPixels() > 20; }, kWait));
  // The windows' thread (this one) lets Wine bring the drawn pictures to the
  // screen before the screen is copied.
  const Clock::time_point pumpUntil = Clock::now() + milliseconds(500);
  while (Clock::now() < pumpUntil) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  EXPECT_TRUE(kivtest::SaveScreenshotPng(nullptr, (BinFolder() + L"video_two_terminals.png").c_str()));

  // Brighter by 200: the black cells of the code band turn grey on Bob's
  // screen; back at 0 they are black again.
  for (int i = 0; i < 5; ++i)
    bob.engine.AdjustVideoBrightness(int(kAlice), 0, true);
  EXPECT_TRUE(WaitUntil([&] { return bobWindow.DarkestInCodeBand() >= 80; }, kWait));
  for (int i = 0; i < 5; ++i)
    bob.engine.AdjustVideoBrightness(int(kAlice), 0, false);
  EXPECT_TRUE(WaitUntil([&] { return bobWindow.DarkestInCodeBand() < 40; }, kWait));

  // Closing: the server asks Alice to stop, and her packets stop.
  ASSERT_EQ(0, bob.engine.CloseMemberVideo(int(kAlice), 0, false));
  EXPECT_EQ(1, bob.engine.CheckRemoteVideo(int(kAlice), 0));
  ASSERT_TRUE(sim.WaitForMessage(kivsim::e_msg_close_video, kWait));
  ASSERT_TRUE(WaitForAlicesIdleVideoChannel(sim.LastSeq()));
  const uint64_t sent = sim.Video().Counters(kAlice).packetsIn;
  ASSERT_TRUE(WaitForAlicesIdleVideoChannel(sim.LastSeq()));
  EXPECT_EQ(sent, sim.Video().Counters(kAlice).packetsIn);
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

TEST_F(VideoTerminalsTest, ANewCaptionColourReachesEveryCaptionAtOnce)
{
  ASSERT_EQ(0, alice.engine.SetLocalVideoWindow(aliceWindow.hwnd));
  ASSERT_EQ(0, alice.engine.SetLocalVideoCaption("Alice", 0));
  ASSERT_EQ(0, bob.engine.OpenMemberVideo(int(kAlice), 0, bobWindow.hwnd, false));
  ExpectAlicesPictureRising();
  ASSERT_EQ(0, bob.engine.SetRemoteVideoCaption(int(kAlice), 0, "Alice", 0));
  ASSERT_TRUE(WaitUntil([&] { return bobWindow.CaptionPixels() > 20; }, kWait));
  ASSERT_TRUE(WaitUntil([&] { return aliceWindow.CaptionPixels() > 20; }, kWait));

  // Cyan from now on, in the remote window and in the preview alike.
  const COLORREF cyan = RGB(0, 255, 255);
  bob.engine.SetVideoFontColor(int(cyan));
  alice.engine.SetVideoFontColor(int(cyan));
  EXPECT_TRUE(WaitUntil([&] { return bobWindow.CaptionPixels(cyan) > 20 && bobWindow.CaptionPixels() == 0; }, kWait))
      << "Bob's caption of Alice";
  EXPECT_TRUE(WaitUntil([&] { return aliceWindow.CaptionPixels(cyan) > 20 && aliceWindow.CaptionPixels() == 0; }, kWait))
      << "Alice's preview";
}

TEST_F(VideoTerminalsTest, BobLeavesComesBackAndOpensAliceAgain)
{
  ASSERT_EQ(0, bob.engine.OpenMemberVideo(int(kAlice), 0, bobWindow.hwnd, false));
  ExpectAlicesPictureRising();
  bob.engine.LeaveConference();
  EXPECT_EQ(1, bob.engine.CheckRemoteVideo(int(kAlice), 0)) << "leaving closed the stream";
  Join(bob);
  WaitForEachOther();
  ASSERT_EQ(0, bob.engine.OpenMemberVideo(int(kAlice), 0, bobWindow.hwnd, false));
  ExpectAlicesPictureRising();
  EXPECT_EQ(0, bob.engine.CheckRemoteVideo(int(kAlice), 0));
}

}  // namespace
