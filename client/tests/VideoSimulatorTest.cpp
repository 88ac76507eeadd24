// Two terminals with the stand-in video engine: Bob is conference.exe, Alice
// an engine in this test process that sends its camera's test picture.
// Steered by Alice as chairman, Bob's video panel follows her synchronised
// layouts and shows her moving picture in the place she gives it; a double
// click shows it over the whole screen and Escape gives it back. Left to
// himself, Bob opens her video from his member list, picks a layout in his
// layout picker and turns on the figures line of her window through its
// menu, as a person does with the mouse and the menu keys.
#include <afxwin.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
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
#include "WindowProbe.h"
#include "resource.h"

namespace {

using namespace clienttest;
using namespace std::chrono_literals;

using simtest::kAlice;
using simtest::kBob;

using simtest::QuietSink;

// The member list's camera column, and the six-window layout's picture in
// the layout picker (the first picture is the default column, then modes
// 0 to 7).
const int kCameraColumn = 5;
const int kSixWindowPicture = 1099 + 7;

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

// What a picture reads, and whose window lies over its centre: the picture
// is read off the screen, where another program's window may cover it.
std::string WhatShows(HWND picture)
{
  const lumatrix::PatternCode code = CodeOf(picture);
  std::string text = code.valid ? "tag " + std::to_string(code.tag) + ", counter " + std::to_string(code.counter)
                                : std::string("no pattern");
  text += ::IsWindowVisible(picture) ? "; visible" : "; hidden";
  RECT r;
  ::GetWindowRect(picture, &r);
  const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const HWND top = ::WindowFromPoint(centre);
  DWORD owner = 0;
  DWORD client = 0;
  ::GetWindowThreadProcessId(top, &owner);
  ::GetWindowThreadProcessId(picture, &client);
  wchar_t name[64] = {};
  ::GetClassNameW(top, name, 64);
  text += "; at its centre a window of class " + std::string(CW2A(name)) +
          (top == picture ? " (the picture)" : owner == client ? " (the client's)" : " of process " + std::to_string(owner));
  return text;
}

// Where the video engine's text lines lie in a picture: the rows and the
// rightmost column of pixels in the caption colour (yellow, the default
// "video_font_color") in the picture's grey lower field, below the test
// pattern's colour bars (which have a yellow bar of their own).
struct OverlayText
{
  int top = -1;
  int bottom = -1;
  int right = -1;
  int pixels = 0;
};

bool IsCaptionYellow(unsigned rgb)
{
  return ((rgb >> 16) & 0xFF) >= 200 && ((rgb >> 8) & 0xFF) >= 200 && (rgb & 0xFF) <= 80;
}

// Rows from `fromRow` (inclusive) to `toRow` (exclusive).
OverlayText FindOverlayText(const Pixels& p, int fromRow, int toRow)
{
  OverlayText text;
  for (int y = std::max(fromRow, 0); y < std::min(toRow, p.height); ++y)
    for (int x = 0; x < p.width; ++x)
      if (IsCaptionYellow(p.At(x, y))) {
        if (text.top < 0)
          text.top = y;
        text.bottom = y;
        text.right = std::max(text.right, x);
        ++text.pixels;
      }
  return text;
}

// The test pattern's lower field starts at five eighths of its height.
int LowerField(const Pixels& p) { return p.height * 5 / 8 + 2; }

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

class VideoAgainstSimulator : public simtest::SimulatorTest
{
protected:
  void TearDown() override
  {
    if (m_alice != nullptr) {
      m_alice->StopVideoEngine();
      m_alice->LeaveConference();
    }
    simtest::EndClient(m_process, m_frame);
    m_sim.Stop();
  }

  // Bob's client, started with the launcher's command line.
  HWND StartBob()
  {
    return simtest::StartClient(simtest::ClientCommandLine(m_sim, kBob, "Bob"), &m_process, 60000);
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

  // Alice joins with the stand-in camera; the tag her pictures carry, or 0.
  uint8_t JoinAlice()
  {
    m_aliceConfig = std::make_unique<PConfig>(
        PString(clientpaths::WideToAnsi(clientpaths::ProgramFolder() + L"e2e_video_alice.ini").c_str()), "PARAMS");
    m_alice = CreateKIVProtocol(m_aliceConfig.get());
    if (m_alice == nullptr)
      return 0;
    if (m_alice->JoinConference("127.0.0.1", m_sim.SignalPort(), m_sim.VideoPort(), m_sim.VideoPort(),
                                m_sim.AudioPort(), static_cast<int>(kAlice), "Alice", false, "127.0.0.1",
                                m_sim.VideoPort()) != 0)
      return 0;
    m_alice->SetMCUCallback(&m_aliceSink);
    if (m_alice->StartVideoEngine(CameraConfig()) != 0)
      return 0;
    PString tagText;
    if (m_alice->QueryVideoEngineText(&tagText, kVideoQueryInstanceTag, 0) != 0)
      return 0;
    if (!PumpUntil([&] { return m_alice->GetMemberCount() == 2; }, 20000))
      return 0;
    return static_cast<uint8_t>(std::atoi(tagText.GetPointer()));
  }

  // A visible top-level window of Bob's that holds the control.
  HWND BobsWindowWith(int controlId)
  {
    return simtest::FindProcessWindow(m_process.dwProcessId, [controlId](HWND window) {
      return ::GetDlgItem(window, controlId) != nullptr;
    });
  }

  // Bob's visible top-level windows, for a failure's message.
  std::string BobsWindows()
  {
    std::string all;
    for (HWND w : windowprobe::VisibleWindowsOf(m_process.dwProcessId)) {
      wchar_t name[64] = {};
      ::GetClassNameW(w, name, 64);
      all += "[" + clientpaths::WideToAnsi(name) + " \"" + clientpaths::WideToAnsi(windowprobe::TextOf(w)) + "\"] ";
    }
    return all;
  }

  // Bob's popup menu, once it is open.
  HWND BobsPopupMenu()
  {
    return simtest::FindProcessWindow(m_process.dwProcessId,
                                      [](HWND window) { return windowprobe::HasClass(window, L"#32768"); });
  }

  // Bob right-clicks the window of the picture and picks the menu's item at
  // that place with the arrow keys and Return.
  void PickFromVideoMenu(HWND picture, int item)
  {
    const HWND window = ::GetParent(picture);
    RECT r;
    ::GetWindowRect(picture, &r);
    POINT at = { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    ::ScreenToClient(window, &at);
    ::PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    ::PostMessageW(window, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    HWND menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (menu = BobsPopupMenu()) != nullptr; }, 20000)) << "no video menu";
    for (int i = 0; i <= item; ++i)
      ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(PumpUntil([&] { return BobsPopupMenu() == nullptr; }, 20000)) << "the video menu stayed open";
  }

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
  const uint8_t tag = JoinAlice();
  ASSERT_NE(tag, 0) << "Alice did not join with her camera";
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
  const HWND back = WaitForAlicesPicture(tag);
  if (back == nullptr)
    kivtest::SaveScreenshotPng(nullptr, L"e2e_video_not_back.png");
  EXPECT_NE(back, nullptr) << "Alice's picture not back in the panel: " << WhatShows(picture);
}

// Bob alone: he opens Alice's video by clicking the camera column of her row
// in his member list (it comes into his default column), chooses the
// six-window layout in his layout picker (she moves to the big window at the
// top left), and turns on her window's figures line from its menu: a line
// in the caption colour appears above her name at the picture's foot, and
// goes again when he turns it off.
TEST_F(VideoAgainstSimulator, BobOpensAliceChoosesALayoutAndShowsHerFigures)
{
  m_frame = StartBob();
  ASSERT_NE(m_frame, nullptr) << "no client window";
  ASSERT_TRUE(m_sim.WaitForEvent([](const kivsim::ConnectionEvent& e) {
    return e.kind == kivsim::EventKind::ChannelOpened && e.peerId == kBob;
  }, 20s));
  const uint8_t tag = JoinAlice();
  ASSERT_NE(tag, 0) << "Alice did not join with her camera";

  // The camera column of Alice's row in Bob's member list.
  HWND members = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    const std::vector<HWND> lists = windowprobe::Descendants(m_frame, [](HWND w) {
      return ::GetDlgCtrlID(w) == IDC_PANEL_MEMBERS && windowprobe::HasClass(w, WC_LISTVIEWW);
    });
    members = lists.empty() ? nullptr : lists.front();
    return members != nullptr && windowprobe::RemoteList(m_process.hProcess, members).FindRow(L"Alice") >= 0;
  }, 20000)) << "Bob's member list does not show Alice";
  const windowprobe::RemoteList list(m_process.hProcess, members);
  RECT cell = {};
  ASSERT_TRUE(list.SubItemRect(list.FindRow(L"Alice"), kCameraColumn, &cell));
  windowprobe::Click(members, POINT{ (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2 });

  HWND picture = WaitForAlicesPicture(tag);
  ASSERT_NE(picture, nullptr) << "Bob never showed Alice's moving picture after clicking her camera";
  CRect place = PlaceInPanel(picture);
  EXPECT_EQ(place.left, 7) << "not in the default column";
  EXPECT_EQ(place.top, 0);
  EXPECT_EQ(place.Width(), ::GetSystemMetrics(SM_CXSCREEN) < 1920 ? 206 : 251);

  // The layout picker of Bob's control panel: its eighth picture is the
  // six-window layout.
  const HWND controlPanel = ::GetParent(members);
  const std::vector<HWND> layoutButtons = windowprobe::Descendants(controlPanel, [](HWND w) {
    return ::GetDlgCtrlID(w) == IDC_PANEL_LAYOUT && windowprobe::HasClass(w, L"Button");
  });
  ASSERT_FALSE(layoutButtons.empty());
  ::PostMessageW(layoutButtons.front(), BM_CLICK, 0, 0);
  HWND picker = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (picker = BobsWindowWith(kSixWindowPicture)) != nullptr; }, 20000))
    << "the layout picker did not open";
  RECT six;
  ::GetWindowRect(::GetDlgItem(picker, kSixWindowPicture), &six);
  POINT at = { (six.left + six.right) / 2, (six.top + six.bottom) / 2 };
  ::ScreenToClient(picker, &at);
  ::PostMessageW(picker, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  ::PostMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  ::PostMessageW(picker, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));

  // Six windows of a panel W x H: a = W / 3, b = H / 3; window 0 at (1, 1),
  // 2a - 2 x 2b - 2. The panel itself widens to the screen less the control
  // panel's bar, and Alice's window moves there from the column's first place.
  auto bigWindow = [&] {
    const CRect client = PanelClient(picture);
    const int a = client.Width() / 3, b = client.Height() / 3;
    return CRect(1, 1, 1 + 2 * a - 2, 1 + 2 * b - 2);
  };
  ASSERT_TRUE(PumpUntil([&] {
    return ::IsWindowVisible(picture) && PanelClient(picture).Width() > 800 && PlaceInPanel(picture) == bigWindow();
  }, 20000)) << "Alice's window is not the big one of the six-window layout; Bob shows " << BobsWindows();
  EXPECT_TRUE(Moving(picture, tag)) << "Alice's picture not moving in the six-window layout";
  kivtest::SaveScreenshotPng(nullptr, L"e2e_video_six_chosen.png");

  // Her name is on the picture's last line (the caption strip is hidden in
  // this layout); nothing in the caption colour above it yet.
  OverlayText name;
  ASSERT_TRUE(PumpUntil([&] {
    const Pixels p = Capture(picture);
    name = FindOverlayText(p, LowerField(p), p.height);
    return name.pixels > 0 && FindOverlayText(p, LowerField(p), name.top - 1).pixels == 0;
  }, 20000)) << "no name line alone at the foot of Alice's picture";
  ASSERT_GT(name.top, Capture(picture).height * 3 / 4);

  // "显示视频信息", the menu's third item: the figures line, above the name,
  // longer than it ("352 x 288 15fps 240kbps" against "Alice").
  ASSERT_NO_FATAL_FAILURE(PickFromVideoMenu(picture, 2));
  OverlayText figures;
  ASSERT_TRUE(PumpUntil([&] {
    const Pixels p = Capture(picture);
    figures = FindOverlayText(p, LowerField(p), name.top - 1);
    return figures.pixels > 20 && figures.right > name.right + 20;
  }, 20000)) << "no figures line over Alice's picture";
  EXPECT_LT(figures.bottom, name.top);
  EXPECT_GT(figures.top, name.top - 3 * (name.bottom - name.top + 4));
  kivtest::SaveScreenshotPng(nullptr, L"e2e_video_figures.png");

  // Again: the line goes, the name stays.
  ASSERT_NO_FATAL_FAILURE(PickFromVideoMenu(picture, 2));
  EXPECT_TRUE(PumpUntil([&] {
    const Pixels p = Capture(picture);
    return FindOverlayText(p, LowerField(p), name.top - 1).pixels == 0 &&
           FindOverlayText(p, name.top, p.height).pixels > 0;
  }, 20000)) << "the figures line stayed after it was turned off";
}

// Bob's own camera shows in his own window ("本地视频") at the foot of his
// control panel, moving, as soon as he is in the conference.
TEST_F(VideoAgainstSimulator, BobSeesHisOwnCameraInHisOwnWindow)
{
  m_frame = StartBob();
  ASSERT_NE(m_frame, nullptr) << "no client window";
  HWND own = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    const std::vector<HWND> pictures = windowprobe::Descendants(m_frame, [](HWND w) {
      return ::GetDlgCtrlID(w) == IDC_VIDEO_PICTURE && ::IsWindowVisible(w) &&
             ::GetDlgItem(::GetParent(::GetParent(w)), IDC_PANEL_MEMBERS) != nullptr;
    });
    own = pictures.empty() ? nullptr : pictures.front();
    return own != nullptr;
  }, 20000)) << "no own video window in Bob's control panel";
  lumatrix::PatternCode first;
  EXPECT_TRUE(PumpUntil([&] {
    first = CodeOf(own);
    return first.valid && first.tag != 0;
  }, 30000)) << "Bob's own window shows no camera picture";
  EXPECT_TRUE(Moving(own, first.tag, first)) << "Bob's own camera does not move";
  kivtest::SaveScreenshotPng(nullptr, L"e2e_own_camera.png");
}

}  // namespace
