// The video panel's windows over the fake engine: where the windows go in
// each layout (both screen classes), assigning and releasing, compaction
// closing what no longer fits, a layout change refused and allowed, the
// chairman's layout swapping windows rather than reopening, swapping by
// screen points, and what the panel looks like.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ClientColours.h"
#include "ClientMessages.h"
#include "ClientTestSupport.h"
#include "DialogResources.h"
#include "DialogTestSupport.h"
#include "FakeKIVProtocol.h"
#include "FullScreenDialog.h"
#include "MainFrame.h"
#include "RecordInbox.h"
#include "Screenshot.h"
#include "TelescopicBar.h"
#include "VideoPanelDlg.h"
#include "VideoRenderDlg.h"

namespace {

using namespace clienttest;

class LayoutEngine : public FakeKIVProtocol
{
public:
  bool allowLayout = true;
  std::vector<VideoLayoutRecord> layouts;
  bool IsLayoutChangeAllowed() override { return allowLayout; }
  void SetVideoLayout(VideoLayoutRecord layout) override { layouts.push_back(layout); }
  int flowing = 1;  // CheckRemoteVideo: 0 while a picture flows
  int CheckRemoteVideo(int, int) override { return flowing; }
  bool denoise = false;
  bool GetVideoDenoise(int, int) override { return denoise; }
  void SetVideoDenoise(int, int, bool on) override { denoise = on; }
  bool chairman = false;
  bool IsChairman() override { return chairman; }
};

// Stands in for the control panel: keeps the open, close and stop-polling
// messages it gets, decoded.
class PanelRecorder : public CWnd
{
public:
  struct Message { UINT id; std::vector<std::string> items; };
  std::vector<Message> messages;

  PanelRecorder()
  {
    CreateEx(0, AfxRegisterWndClass(0), L"panel", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    m_inbox.Open(m_hWnd);
  }
  ~PanelRecorder() override { DestroyWindow(); }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == WM_CLOSE_MEMBER_VIDEO || message == WM_OPEN_MEMBER_VIDEO || message == WM_STOP_VIDEO_POLLING) {
      Message m{message, {}};
      if (std::unique_ptr<PStringArray> items = m_inbox.Take<PStringArray>(message, wParam)) {
        for (PINDEX i = 0; i < items->GetSize(); ++i)
          m.items.push_back(std::string((*items)[i]));
      }
      messages.push_back(m);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

private:
  CRecordInbox m_inbox;
};

int g_screenWidth = 1600;
int TestScreenWidth() { return g_screenWidth; }

class Host : public CWnd
{
public:
  explicit Host(const CRect& rect)
  {
    CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr), L"host",
             WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, rect, nullptr, 0);
  }
  ~Host() override { DestroyWindow(); }
};

class VideoPanel : public ::testing::Test
{
protected:
  void Open(int width, int height, int screenWidth = 1600)
  {
    g_screenWidth = screenWidth;
    CVideoPanelDlg::ScreenWidth = TestScreenWidth;
    m_host = std::make_unique<Host>(CRect(10, 10, 10 + width, 10 + height));
    m_panel = std::make_unique<CVideoPanelDlg>(&m_engine, m_host.get());
    ASSERT_TRUE(m_panel->Create(CVideoPanelDlg::IDD, m_host.get()));
    m_panel->SetControlPanel(m_recorder.m_hWnd);
    m_panel->MoveWindow(0, 0, width, height);
    m_panel->ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_panel->ArrangeVideoWindows(8, false, false));
  }

  void TearDown() override
  {
    m_panel.reset();
    m_host.reset();
    CVideoPanelDlg::ScreenWidth = m_savedScreenWidth;
    PumpUntil(nullptr, 20);
  }

  CRect RectOf(int index)
  {
    CRect r;
    m_panel->WindowAt(index)->GetWindowRect(&r);
    m_panel->ScreenToClient(&r);
    return r;
  }

  // Handles what was posted until a marker comes back.
  void Settle()
  {
    const UINT marker = WM_APP + 91;
    bool seen = false;
    ::PostMessageW(m_recorder.m_hWnd, marker, 0, 0);
    PumpUntil([&] {
      MSG msg;
      seen = ::PeekMessageW(&msg, m_recorder.m_hWnd, marker, marker, PM_NOREMOVE) == FALSE;
      return seen;
    });
  }

  LayoutEngine m_engine;
  PanelRecorder m_recorder;
  std::unique_ptr<Host> m_host;
  std::unique_ptr<CVideoPanelDlg> m_panel;
  int (*m_savedScreenWidth)() = CVideoPanelDlg::ScreenWidth;
};

TEST_F(VideoPanel, ColumnOnBothScreenClasses)
{
  struct Case { int screen, height, count, width, cell; };
  const Case cases[] = {{1600, 1080, 6, 206, 178}, {1920, 1080, 5, 251, 214}};
  for (const Case& c : cases) {
    Open(260, c.height, c.screen);
    EXPECT_EQ(m_panel->LayoutMode(), 8);
    ASSERT_EQ(m_panel->WindowCount(), c.count) << c.screen;
    for (int i = 0; i < c.count; ++i) {
      const CRect r = RectOf(i);
      EXPECT_EQ(r.left, 7);
      EXPECT_EQ(r.top, i * c.cell);
      EXPECT_EQ(r.Width(), c.width);
      EXPECT_TRUE(m_panel->WindowAt(i)->IsWindowVisible());
      EXPECT_TRUE(m_panel->WindowAt(i)->CaptionStrip());
      EXPECT_EQ(m_panel->WindowAt(i)->Caption(), CString(L"远程视频"));
    }
    EXPECT_FALSE(m_panel->WindowAt(c.count)->IsWindowVisible());
    ASSERT_NE(m_panel->Bar(), nullptr);
    EXPECT_TRUE(m_panel->Bar()->IsWindowVisible());
    TearDown();
  }
}

TEST_F(VideoPanel, GridLayoutsPlaceTheirWindows)
{
  Open(800, 600);
  m_engine.allowLayout = true;
  struct Case { int mode, count; CRect first, last; };
  const Case cases[] = {
    {0, 1, CRect(1, 1, 799, 599), CRect(1, 1, 799, 599)},
    {2, 4, CRect(1, 1, 399, 299), CRect(401, 301, 799, 599)},
    {4, 16, CRect(1, 1, 199, 149), CRect(601, 451, 799, 599)},
    {7, 8, CRect(1, 1, 599, 449), CRect(601, 451, 799, 599)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(m_panel->ChangeLayout(c.mode));
    ASSERT_EQ(m_panel->WindowCount(), c.count);
    EXPECT_EQ(RectOf(0), c.first) << c.mode;
    EXPECT_EQ(RectOf(c.count - 1), c.last) << c.mode;
    EXPECT_FALSE(m_panel->WindowAt(0)->CaptionStrip());
    EXPECT_FALSE(m_panel->Bar()->IsWindowVisible());
    ASSERT_FALSE(m_engine.layouts.empty());
    EXPECT_EQ(m_engine.layouts.back().layoutMode, c.mode);
  }
  EXPECT_FALSE(m_panel->ChangeLayout(9));
}

TEST_F(VideoPanel, LayoutChangeRefusedWhileTheChairmanSteers)
{
  Open(800, 600);
  MessageBoxRecorder boxes;
  m_engine.allowLayout = false;
  EXPECT_FALSE(m_panel->ChangeLayout(2));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], L"主席同步或主讲模式下不允许修改布局!");
  EXPECT_EQ(boxes.captions[0], L"提示");
  EXPECT_EQ(m_panel->LayoutMode(), 8);
  EXPECT_TRUE(m_engine.layouts.empty());

  m_engine.allowLayout = true;
  std::vector<framegeometry::SideBars> bars;
  m_panel->onSideBars = [&](const framegeometry::SideBars& b) { bars.push_back(b); };
  ASSERT_TRUE(m_panel->ChangeLayout(2));
  Settle();
  ASSERT_EQ(m_recorder.messages.size(), 1u);
  EXPECT_EQ(m_recorder.messages[0].id, static_cast<UINT>(WM_STOP_VIDEO_POLLING));
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].rightWidth, 1600 - 212);
  EXPECT_TRUE(bars[0].showLeft);
  // The same mode again sends the layout but does not stop polling again.
  ASSERT_TRUE(m_panel->ChangeLayout(2));
  Settle();
  EXPECT_EQ(m_recorder.messages.size(), 1u);
  EXPECT_EQ(m_engine.layouts.size(), 2u);
}

TEST_F(VideoPanel, AssignReleaseAndCompaction)
{
  Open(800, 600);
  ASSERT_TRUE(m_panel->ChangeLayout(4));
  ASSERT_TRUE(m_panel->AssignWindow(9, 100, 0, L"Alice"));
  ASSERT_TRUE(m_panel->AssignWindow(-1, 200, 0, L"Bob"));
  EXPECT_FALSE(m_panel->AssignWindow(-1, 200, 0, L"Bob"));
  EXPECT_EQ(m_panel->WindowAt(0)->MemberId(), 200);
  EXPECT_EQ(m_panel->WindowAt(9)->Caption(), CString(L"Alice"));
  EXPECT_EQ(m_panel->FindPicture(100, 0), m_panel->WindowAt(9)->Picture());
  EXPECT_EQ(m_panel->FindPicture(300, 0), nullptr);

  // Down to one window: Bob keeps the first place, Alice no longer fits and
  // the control panel is asked (at once) to close her video.
  m_recorder.messages.clear();
  ASSERT_TRUE(m_panel->ChangeLayout(0));
  EXPECT_EQ(m_panel->WindowAt(0)->MemberId(), 200);
  ASSERT_GE(m_recorder.messages.size(), 1u);
  EXPECT_EQ(m_recorder.messages[0].id, static_cast<UINT>(WM_CLOSE_MEMBER_VIDEO));
  EXPECT_EQ(m_recorder.messages[0].items, (std::vector<std::string>{"100", "0", "0"}));

  ASSERT_TRUE(m_panel->ReleaseWindow(200, 0));
  EXPECT_EQ(m_panel->WindowAt(0)->MemberId(), -1);
  EXPECT_EQ(m_panel->WindowAt(0)->Caption(), CString(L"远程视频"));
  EXPECT_FALSE(m_panel->ReleaseWindow(200, 0));
}

TEST_F(VideoPanel, ChairmansLayoutSwapsRatherThanReopens)
{
  Open(800, 600);
  ASSERT_TRUE(m_panel->ChangeLayout(2));
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  ASSERT_TRUE(m_panel->AssignWindow(1, 200, 0, L"Bob"));
  CVideoRenderDlg* alice = m_panel->WindowAt(0);
  Settle();
  m_recorder.messages.clear();

  VideoLayoutRecord record;
  record.layoutMode = 2;
  for (int i = 0; i < 16; ++i) {
    record.memberIds[i] = -1;
    record.streams[i] = -1;
  }
  record.memberIds[0] = 200; record.streams[0] = 0;
  record.memberIds[1] = 100; record.streams[1] = 0;
  record.memberIds[2] = 300; record.streams[2] = 1;
  m_engine.allowLayout = false;  // the chairman's layout needs no permission
  ASSERT_TRUE(m_panel->SynchroniseLayout(record));
  Settle();
  // Alice's window object moved to place 1, with its rectangle.
  EXPECT_EQ(m_panel->WindowAt(1), alice);
  EXPECT_EQ(RectOf(1), CRect(401, 1, 799, 299));
  ASSERT_EQ(m_recorder.messages.size(), 1u);
  EXPECT_EQ(m_recorder.messages[0].id, static_cast<UINT>(WM_OPEN_MEMBER_VIDEO));
  EXPECT_EQ(m_recorder.messages[0].items, (std::vector<std::string>{"300", "1", "2", "1"}));
  EXPECT_TRUE(m_engine.layouts.size() == 1u);  // only the ChangeLayout's

  record.layoutMode = 12;
  EXPECT_FALSE(m_panel->SynchroniseLayout(record));
  EXPECT_EQ(m_panel->LayoutMode(), 2);
}

TEST_F(VideoPanel, SwapByScreenPointsReportsTheLayout)
{
  Open(800, 600);
  ASSERT_TRUE(m_panel->ChangeLayout(2));
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  const size_t sent = m_engine.layouts.size();
  CPoint from = RectOf(0).CenterPoint();
  CPoint to = RectOf(3).CenterPoint();
  m_panel->ClientToScreen(&from);
  m_panel->ClientToScreen(&to);
  ASSERT_TRUE(m_panel->SwapWindowsAt(from, to));
  EXPECT_EQ(m_panel->WindowAt(3)->MemberId(), 100);
  ASSERT_EQ(m_engine.layouts.size(), sent + 1);
  EXPECT_EQ(m_engine.layouts.back().memberIds[3], 100);
  EXPECT_EQ(m_engine.layouts.back().memberIds[0], -1);
  // Between two free windows nothing happens.
  CPoint a = RectOf(1).CenterPoint(), b = RectOf(2).CenterPoint();
  m_panel->ClientToScreen(&a);
  m_panel->ClientToScreen(&b);
  EXPECT_FALSE(m_panel->SwapWindowsAt(a, b));
  EXPECT_EQ(m_engine.layouts.size(), sent + 1);
}

TEST_F(VideoPanel, LooksRight)
{
  Open(800, 600);
  ASSERT_TRUE(m_panel->ChangeLayout(6));
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  ASSERT_TRUE(m_panel->ArrangeVideoWindows(8, false, false));
  m_panel->MoveWindow(0, 0, 260, 600);
  PumpUntil(nullptr, 100);
  m_host->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const Pixels p = Capture(m_panel->m_hWnd);
  // The caption strip of the first window (its third row), and the picture
  // area below it: the loading picture, as no video flows yet.
  const CRect first = RectOf(0);
  EXPECT_TRUE(Near(p.At(first.left + 100, first.top + 2), 0x90E0F9u));
  EXPECT_TRUE(Near(p.At(first.left + 100, first.top + 30), 0x182030u));
  // The free second window shows the blank picture.
  const CRect second = RectOf(1);
  EXPECT_TRUE(Near(p.At(second.left + 10, second.top + 40), 0x3A4A6Eu));
  kivtest::SaveScreenshotPng(m_panel->m_hWnd, L"video_panel_column.png");
  ASSERT_TRUE(m_panel->ChangeLayout(2));
  m_panel->MoveWindow(0, 0, 800, 600);
  PumpUntil(nullptr, 100);
  m_host->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  kivtest::SaveScreenshotPng(m_panel->m_hWnd, L"video_panel_four.png");
}


TEST_F(VideoPanel, DragSwapsAndIsRefusedWhileTheChairmanSteers)
{
  Open(800, 600);
  ASSERT_TRUE(m_panel->ChangeLayout(2));
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  CVideoRenderDlg* alice = m_panel->WindowAt(0);
  // From the middle of window 0 to the middle of window 3, in window 0's coordinates.
  CPoint to = RectOf(3).CenterPoint();
  m_panel->ClientToScreen(&to);
  alice->ScreenToClient(&to);
  auto drag = [&](bool allowAtRelease) {
    alice->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    alice->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 110));
    EXPECT_TRUE(alice->Dragging());
    HCURSOR drag = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_VIDEO_DRAG));
    EXPECT_NE(drag, nullptr);
    EXPECT_EQ(::GetCursor(), drag);
    m_engine.allowLayout = allowAtRelease;
    alice->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    EXPECT_FALSE(alice->Dragging());
    EXPECT_FALSE(alice->DragArmed());
  };
  MessageBoxRecorder boxes;
  drag(false);
  EXPECT_EQ(m_panel->WindowAt(0), alice);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], L"主席同步或主讲模式下不允许拖放操作!");

  m_engine.allowLayout = true;
  const size_t sent = m_engine.layouts.size();
  drag(true);
  EXPECT_EQ(m_panel->WindowAt(3), alice);
  EXPECT_EQ(m_engine.layouts.size(), sent + 1);

  // A free window does not start a drag; losing the capture ends one.
  CVideoRenderDlg* free = m_panel->WindowAt(1);
  free->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
  EXPECT_FALSE(free->DragArmed());
  alice->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  alice->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 110));
  ASSERT_TRUE(alice->Dragging());
  ::ReleaseCapture();
  alice->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_host->m_hWnd));
  EXPECT_FALSE(alice->Dragging());
}

TEST_F(VideoPanel, VideoMenuStates)
{
  Open(260, 1080);
  CVideoRenderDlg* window = m_panel->WindowAt(0);
  CMenu none;
  EXPECT_FALSE(window->BuildVideoMenu(none));  // a free window has no menu
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  auto state = [](CMenu& menu, UINT id) { return menu.GetMenuState(id, MF_BYCOMMAND); };
  struct Case { bool allowed; int flowing; UINT id; bool enabled; };
  const Case cases[] = {
    {true, 1, 32898, true}, {false, 1, 32898, false},
    {true, 1, 32899, false}, {true, 0, 32899, true},
    {true, 0, 32904, false},  // the strip is shown: the name is in the strip
    {true, 0, 32926, true}, {true, 1, 32928, false},
    {true, 0, 32902, false},  // neither chairman nor the own window
    {false, 0, 32909, false}, {true, 0, 32909, true},
  };
  for (const Case& c : cases) {
    m_engine.allowLayout = c.allowed;
    m_engine.flowing = c.flowing;
    CMenu menu;
    ASSERT_TRUE(window->BuildVideoMenu(menu));
    EXPECT_EQ(menu.GetMenuItemCount(), 11);
    EXPECT_EQ((state(menu, c.id) & MF_GRAYED) == 0, c.enabled) << c.id << " allowed " << c.allowed;
  }
  m_engine.flowing = 0;
  window->OnVideoCommand(32921);
  EXPECT_TRUE(m_engine.denoise);
  CMenu menu;
  ASSERT_TRUE(window->BuildVideoMenu(menu));
  EXPECT_NE(state(menu, 32921) & MF_CHECKED, 0u);
  EXPECT_NE(state(menu, 32901) & MF_CHECKED, 0u);
  window->OnVideoCommand(32900);
  CMenu after;
  ASSERT_TRUE(window->BuildVideoMenu(after));
  EXPECT_NE(state(after, 32900) & MF_CHECKED, 0u);
  EXPECT_EQ(state(after, 32901) & MF_CHECKED, 0u);
}

// A window's full-screen view once it shows, else null.
CFullScreenDialog* ShownView(CVideoRenderDlg* window)
{
  CFullScreenDialog* dialog = window->FullScreen();
  return dialog != nullptr && ::IsWindowVisible(dialog->m_hWnd) ? dialog : nullptr;
}

bool InsideView(CVideoRenderDlg* window, CFullScreenDialog* dialog)
{
  return ::GetParent(window->m_hWnd) == ::GetDlgItem(dialog->m_hWnd, IDC_FULL_SCREEN_AREA);
}

struct FullScreenProbe
{
  CVideoRenderDlg* window = nullptr;
  CRect dialogRect;
  bool contentInside = false;
  bool stripHidden = false;
  bool escaped = false;
};
FullScreenProbe g_probe;

// Looks at the open view; the picture inside it then takes the key.
HWND ProbeFullScreen()
{
  CFullScreenDialog* dialog = g_probe.window->FullScreen();
  dialog->GetWindowRect(&g_probe.dialogRect);
  g_probe.contentInside = InsideView(g_probe.window, dialog);
  g_probe.stripHidden = !g_probe.window->CaptionStrip();
  kivtest::SaveScreenshotPng(nullptr, L"video_full_screen.png");
  return g_probe.window->Picture();
}

HWND ViewOf(CFullScreenDialog* dialog) { return dialog != nullptr ? dialog->m_hWnd : nullptr; }

// The full-screen dialog fills the screen and is in front: this Wine confines
// the pointer through an X window of the prefix's desktop process, which is
// why the harness keeps every program of a prefix on that process's display.
TEST_F(VideoPanel, DoubleClickShowsTheVideoFullScreenAndEscapeRestores)
{
  Open(260, 700);
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  CVideoRenderDlg* window = m_panel->WindowAt(0);
  const CRect before = RectOf(0);
  g_probe = FullScreenProbe();
  g_probe.window = window;
  g_probe.escaped = KeyInFocusClosesView(
      [&] { window->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 100)); },  // returns when it closed
      [&] { return ViewOf(window->FullScreen()); }, &ProbeFullScreen, VK_ESCAPE);
  ASSERT_TRUE(g_probe.escaped);
  EXPECT_EQ(g_probe.dialogRect, CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
  EXPECT_TRUE(g_probe.contentInside);
  EXPECT_TRUE(g_probe.stripHidden);
  // Back in its place, with its strip.
  EXPECT_EQ(window->FullScreen(), nullptr);
  EXPECT_EQ(::GetParent(window->m_hWnd), m_panel->m_hWnd);
  EXPECT_EQ(RectOf(0), before);
  EXPECT_TRUE(window->CaptionStrip());
  EXPECT_TRUE(window->IsWindowVisible());
}

// A double click goes full screen below the strip only; one on the strip
// does nothing. A view that opens anyway is closed at once and told.
TEST_F(VideoPanel, ADoubleClickOnTheStripDoesNotGoFullScreen)
{
  Open(260, 700);
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  static CVideoRenderDlg* s_window = nullptr;
  static bool s_opened = false;
  s_window = m_panel->WindowAt(0);
  ASSERT_TRUE(s_window->CaptionStrip());
  struct Case { int y; bool fullScreen; };
  for (const Case& c : {Case{CVideoRenderDlg::kStripHeight / 2, false}, Case{100, true}, Case{2, false}}) {
    s_opened = false;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
      if (CFullScreenDialog* dialog = s_window->FullScreen()) {
        s_opened = true;
        dialog->PostMessage(WM_CLOSE);
      }
    });
    // Returns at once, or once the view the click opened has closed.
    s_window->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, c.y));
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(s_opened, c.fullScreen) << "double click at y = " << c.y;
    EXPECT_EQ(s_window->FullScreen(), nullptr);
    EXPECT_TRUE(s_window->CaptionStrip());
  }
}

// Escape, F2, F3 and F4 close a full-screen view wherever the focus is
// inside it: the windows shown there keep Escape for themselves otherwise.
TEST_F(VideoPanel, KeysInTheFocusedWindowCloseTheFullScreenViews)
{
  Open(800, 600);
  ASSERT_TRUE(m_panel->ChangeLayout(2));
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  CVideoRenderDlg* alice = m_panel->WindowAt(0);
  const auto video = [&] { alice->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 100)); };
  const auto videoView = [&] { return ViewOf(alice->FullScreen()); };
  const auto panel = [&] { m_panel->OpenFullScreenLayout(true); };
  const auto panelView = [&] { return ViewOf(m_panel->FullScreenLayout()); };
  const auto picture = [&] { return alice->Picture(); };
  struct Case { const char* name; std::function<void()> open; std::function<HWND()> view; UINT key; };
  const Case cases[] = {
    {"video Escape", video, videoView, VK_ESCAPE}, {"video F2", video, videoView, VK_F2},
    {"panel Escape", panel, panelView, VK_ESCAPE}, {"panel F4", panel, panelView, VK_F4},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(KeyInFocusClosesView(c.open, c.view, picture, c.key)) << c.name;
    EXPECT_EQ(alice->FullScreen(), nullptr) << c.name;
    EXPECT_EQ(m_panel->FullScreenLayout(), nullptr) << c.name;
    EXPECT_EQ(::GetParent(alice->m_hWnd), m_panel->m_hWnd) << c.name;
  }
  EXPECT_FALSE(CFullScreenDialog::ClosesFullScreen(VK_F5));
}

// A key pressed with modifiers held (the thread's key state says them
// down) in a window inside the view; true when the view closed. Two markers
// posted one after the other are handled before the answer: a close the
// key asked for is handled before the second.
bool PressInView(HWND view, HWND inside, UINT key, const std::vector<int>& held)
{
  BYTE saved[256] = {};
  ::GetKeyboardState(saved);
  BYTE state[256];
  std::copy(std::begin(saved), std::end(saved), std::begin(state));
  for (int modifier : held)
    state[modifier] |= 0x80;
  ::SetKeyboardState(state);
  ::PostMessageW(inside, WM_KEYDOWN, key, 0);
  static const UINT marker = ::RegisterWindowMessageW(L"video panel test marker");
  for (int round = 0; round < 2; ++round) {
    bool seen = false;
    ::PostThreadMessageW(::GetCurrentThreadId(), marker, 0, 0);
    PumpUntil([&] {
      MSG msg;
      seen = seen || ::PeekMessageW(&msg, nullptr, marker, marker, PM_NOREMOVE) == FALSE;
      return seen;
    });
    if (round == 0)
      ::SetKeyboardState(saved);
  }
  return !::IsWindow(view) || !::IsWindowVisible(view);
}

struct ModifierProbe
{
  CVideoRenderDlg* window = nullptr;
  std::vector<std::string> closedBy;  // the keys with modifiers that closed it
  bool plainClosed = false;
  bool shown = false;
};
ModifierProbe g_modifiers;

void CALLBACK PressKeysWithModifiers(HWND, UINT, UINT_PTR id, DWORD)
{
  CFullScreenDialog* dialog = ShownView(g_modifiers.window);
  if (dialog == nullptr)
    return;
  ::KillTimer(nullptr, id);
  g_modifiers.shown = true;
  const HWND view = dialog->m_hWnd;
  const HWND picture = g_modifiers.window->Picture();
  struct Case { const char* name; UINT key; std::vector<int> held; };
  const Case cases[] = {
    {"Ctrl+F4", VK_F4, {VK_CONTROL}}, {"Shift+F3", VK_F3, {VK_SHIFT}}, {"Ctrl+Escape", VK_ESCAPE, {VK_CONTROL}},
    {"Alt+F2", VK_F2, {VK_MENU}}, {"Win+F4", VK_F4, {VK_LWIN}}, {"Ctrl+Shift+F2", VK_F2, {VK_CONTROL, VK_SHIFT}},
  };
  for (const Case& c : cases) {
    if (PressInView(view, picture, c.key, c.held)) {
      g_modifiers.closedBy.push_back(c.name);
      return;
    }
  }
  g_modifiers.plainClosed = PressInView(view, picture, VK_F4, {});
  if (!g_modifiers.plainClosed)
    ::PostMessageW(view, WM_CLOSE, 0, 0);
}

// The closing keys close a view only as bare keys: with Ctrl, Shift, Alt or
// the Windows key held they belong to whatever the user meant by them.
TEST_F(VideoPanel, ClosingKeysWithModifiersLeaveTheViewOpen)
{
  Open(800, 600);
  ASSERT_TRUE(m_panel->ChangeLayout(2));
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  g_modifiers = ModifierProbe();
  g_modifiers.window = m_panel->WindowAt(0);
  ::SetTimer(nullptr, 0, 30, PressKeysWithModifiers);
  g_modifiers.window->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 100));  // returns when it closed
  ASSERT_TRUE(g_modifiers.shown);
  EXPECT_EQ(g_modifiers.closedBy, std::vector<std::string>());
  EXPECT_TRUE(g_modifiers.plainClosed);
  EXPECT_EQ(g_modifiers.window->FullScreen(), nullptr);
  EXPECT_EQ(::GetParent(g_modifiers.window->m_hWnd), m_panel->m_hWnd);
}

CVideoPanelDlg* g_layoutPanel = nullptr;
CRect g_layoutRect;

// Looks at the open view; a video's picture inside it then takes the key.
HWND ProbeLayoutFullScreen()
{
  g_layoutPanel->GetWindowRect(&g_layoutRect);
  kivtest::SaveScreenshotPng(nullptr, L"video_panel_full_screen.png");
  return g_layoutPanel->WindowAt(0)->Picture();
}

TEST_F(VideoPanel, WholePanelFullScreenOutsideTheColumnOnly)
{
  Open(800, 600);
  EXPECT_FALSE(m_panel->OpenFullScreenLayout(true));  // the column layout has none
  ASSERT_TRUE(m_panel->ChangeLayout(2));
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  g_layoutPanel = m_panel.get();
  g_layoutRect = CRect();
  bool opened = false;
  ASSERT_TRUE(KeyInFocusClosesView([&] { opened = m_panel->OpenFullScreenLayout(true); },  // returns once F3 closed it
                                   [&] { return ViewOf(m_panel->FullScreenLayout()); }, &ProbeLayoutFullScreen, VK_F3));
  EXPECT_TRUE(opened);
  EXPECT_EQ(g_layoutRect, CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
  EXPECT_EQ(m_panel->FullScreenLayout(), nullptr);
  CRect back;
  m_panel->GetWindowRect(&back);
  m_host->ScreenToClient(&back);
  EXPECT_EQ(back, CRect(0, 0, 800, 600));
  EXPECT_EQ(::GetParent(m_panel->m_hWnd), m_host->m_hWnd);
}

// Where a window's picture shows pixels of `colour`: inside the caption's
// place at (at, at) (90 x 17 pixels) and outside it.
struct CaptionPixels
{
  int inside = 0;
  int outside = 0;
};
CaptionPixels CaptionAt(const Pixels& p, unsigned colour, int at)
{
  CaptionPixels c;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y) == colour)
        ++(x >= at && x < at + 90 && y >= at && y < at + 17 ? c.inside : c.outside);
  return c;
}

TEST_F(VideoPanel, PlaceholdersCarryTheCaptionInItsColour)
{
  Open(800, 600);
  ASSERT_TRUE(m_panel->ChangeLayout(2));  // no strips
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  m_engine.flowing = 1;
  CVideoRenderDlg* alice = m_panel->WindowAt(0);
  auto picture = [&](CVideoRenderDlg* window) {
    m_host->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpUntil(nullptr, 50);
    return Capture(window->Picture());
  };
  // Alice's video has not come: the loading picture, her name at (5, 5) in
  // the default caption colour (yellow).
  Pixels p = picture(alice);
  CaptionPixels yellow = CaptionAt(p, 0xFFFF00u, CVideoRenderDlg::kRemoteCaptionAt);
  EXPECT_GT(yellow.inside, 20);
  EXPECT_EQ(yellow.outside, 0);
  EXPECT_TRUE(Near(p.At(p.width - 3, p.height - 3), 0x182030u)) << std::hex << p.At(p.width - 3, p.height - 3);
  EXPECT_TRUE(Near(p.At(p.width / 2, p.height / 2), 0x5A96DCu));  // the middle dot
  kivtest::SaveScreenshotPng(alice->m_hWnd, L"video_loading_caption.png");

  // The settings give another colour: the caption follows at once.
  m_panel->SetCaptionColour(RGB(0, 255, 0));
  p = picture(alice);
  EXPECT_EQ(CaptionAt(p, 0xFFFF00u, CVideoRenderDlg::kRemoteCaptionAt).inside, 0);
  EXPECT_GT(CaptionAt(p, 0x00FF00u, CVideoRenderDlg::kRemoteCaptionAt).inside, 20);

  // A free window shows the blank picture, with its camera mark.
  const Pixels free = Capture(m_panel->WindowAt(1)->m_hWnd);
  EXPECT_TRUE(Near(free.At(5, 5), 0x3A4A6Eu)) << std::hex << free.At(5, 5);
  const unsigned mark = free.At(free.width / 2 - 5, free.height / 2);
  EXPECT_TRUE(Near(mark, 0x788CB4u)) << std::hex << mark;

  // Back in the column, the strip carries the name and the close button
  // its cross: nothing in the caption colour over the picture.
  ASSERT_TRUE(m_panel->ArrangeVideoWindows(8, false, false));
  m_panel->MoveWindow(0, 0, 260, 600);
  p = picture(alice);
  EXPECT_EQ(CaptionAt(p, 0x00FF00u, CVideoRenderDlg::kRemoteCaptionAt).inside, 0);
  EXPECT_EQ(alice->StripPicture(), static_cast<UINT>(IDB_VIDEO_CLOSE));
  const Pixels button = Capture(::GetDlgItem(alice->m_hWnd, IDC_VIDEO_STRIP_BUTTON));
  EXPECT_EQ(button.At(5, 5), 0xC82828u);
  EXPECT_EQ(button.At(9, 2), 0xB0C8F0u);
  kivtest::SaveScreenshotPng(alice->m_hWnd, L"video_strip.png");
}

TEST_F(VideoPanel, RemoteVideoSettingsForTheChairmanAndTheOwnWindow)
{
  Open(260, 1080);
  const int own = m_engine.GetLocalMemberId();
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  ASSERT_TRUE(m_panel->AssignWindow(1, own, 1, L"Me [2]"));
  struct Case { bool chairman; int window; const wchar_t* caption; };
  const Case cases[] = {
    {true, 0, L"远程视频设置 -- Alice"},
    {false, 1, L"远程视频设置 -- Me [2]"},
    {false, 0, L""},  // another member's, not the chairman
  };
  for (const Case& c : cases) {
    m_engine.chairman = c.chairman;
    CVideoRenderDlg* window = m_panel->WindowAt(c.window);
    const std::wstring caption = RunWithDialog([&] { window->OnVideoCommand(32902); },
                                               [](HWND d) { PressButton(d, IDC_DLG_CANCEL); });
    EXPECT_EQ(caption, c.caption) << "window " << c.window << " chairman " << c.chairman;
  }
}

// The windows take the caption colour the settings last left
// ("video_font_color") when they are made.
TEST_F(VideoPanel, CaptionColourComesFromTheSettings)
{
  std::unique_ptr<CLocalVideoRenderDlg> local;
  {
    dialogtest::ScopedSettings settings;
    settings.Config().SetInteger("video_font_color", static_cast<long>(RGB(255, 0, 255)));
    Open(800, 600);
    local = std::make_unique<CLocalVideoRenderDlg>(&m_engine, m_host.get());
  }
  EXPECT_EQ(local->CaptionColour(), RGB(255, 0, 255));
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(m_panel->WindowAt(i)->CaptionColour(), RGB(255, 0, 255)) << i;
  ASSERT_TRUE(m_panel->ChangeLayout(2));
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  m_host->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpUntil(nullptr, 50);
  const Pixels p = Capture(m_panel->WindowAt(0)->Picture());
  EXPECT_GT(CaptionAt(p, 0xFF00FFu, CVideoRenderDlg::kRemoteCaptionAt).inside, 20);
}

// While one video is full screen, the others are assigned, released and
// swapped: the full-screen one keeps the whole screen without its strip.
struct StayProbe
{
  CVideoPanelDlg* panel = nullptr;
  CVideoRenderDlg* window = nullptr;
  bool changed = false;
  CRect before, after;
  bool stripBefore = true, stripAfter = true;
  bool insideAfter = false;
};
StayProbe g_stay;

void CALLBACK ChangeOthersWhileFullScreen(HWND, UINT, UINT_PTR id, DWORD)
{
  CFullScreenDialog* dialog = ShownView(g_stay.window);
  if (dialog == nullptr)
    return;
  ::KillTimer(nullptr, id);
  g_stay.window->GetWindowRect(&g_stay.before);
  g_stay.stripBefore = g_stay.window->CaptionStrip();
  g_stay.changed = g_stay.panel->AssignWindow(1, 200, 0, L"Bob") && g_stay.panel->AssignWindow(-1, 300, 1, L"Eve") &&
                   g_stay.panel->SwapWindows(1, 3) && g_stay.panel->ReleaseWindow(300, 1);
  g_stay.window->GetWindowRect(&g_stay.after);
  g_stay.stripAfter = g_stay.window->CaptionStrip();
  g_stay.insideAfter = InsideView(g_stay.window, dialog);
  ::PostMessageW(dialog->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST_F(VideoPanel, AFullScreenVideoStaysWhileOtherWindowsChange)
{
  Open(800, 600);
  ASSERT_TRUE(m_panel->ChangeLayout(2));
  ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
  g_stay = StayProbe();
  g_stay.panel = m_panel.get();
  g_stay.window = m_panel->WindowAt(0);
  const CRect cell = RectOf(0);
  ::SetTimer(nullptr, 0, 50, ChangeOthersWhileFullScreen);
  g_stay.window->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 100));  // returns when it closed
  ASSERT_TRUE(g_stay.changed);
  const CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(g_stay.before, screen);
  EXPECT_EQ(g_stay.after, screen);
  EXPECT_FALSE(g_stay.stripBefore);
  EXPECT_FALSE(g_stay.stripAfter);
  EXPECT_TRUE(g_stay.insideAfter);
  // Back in its cell; Bob moved to place 3 with the swap.
  EXPECT_EQ(RectOf(0), cell);
  EXPECT_EQ(m_panel->WindowAt(3)->MemberId(), 200);
  EXPECT_EQ(RectOf(3), CRect(401, 301, 799, 599));
}

// The chairman's layout comes in the same mode while a video is full
// screen: the video keeps the screen, and goes back to the place the layout
// gave it (where the panel's table lists it).
struct SyncProbe
{
  CVideoPanelDlg* panel = nullptr;
  CVideoRenderDlg* window = nullptr;
  VideoLayoutRecord record;
  bool synced = false;
  CRect during;
  bool insideDuring = false;
};
SyncProbe g_sync;

void CALLBACK SynchroniseWhileFullScreen(HWND, UINT, UINT_PTR id, DWORD)
{
  CFullScreenDialog* dialog = ShownView(g_sync.window);
  if (dialog == nullptr)
    return;
  ::KillTimer(nullptr, id);
  g_sync.synced = g_sync.panel->SynchroniseLayout(g_sync.record);
  g_sync.window->GetWindowRect(&g_sync.during);
  g_sync.insideDuring = InsideView(g_sync.window, dialog);
  dialog->PostMessage(WM_CLOSE);
}

TEST_F(VideoPanel, TheChairmansLayoutInTheSameModeLeavesAFullScreenVideo)
{
  struct Case { const char* name; int aliceAt; };  // where the chairman puts Alice
  for (const Case& c : {Case{"unchanged", 0}, Case{"moved", 1}, Case{"moved far", 3}}) {
    Open(800, 600);
    ASSERT_TRUE(m_panel->ChangeLayout(2));
    ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
    g_sync = SyncProbe();
    g_sync.panel = m_panel.get();
    g_sync.window = m_panel->WindowAt(0);
    g_sync.record.layoutMode = 2;
    for (int i = 0; i < VideoLayoutRecord::kEntryCount; ++i) {
      g_sync.record.memberIds[i] = -1;
      g_sync.record.streams[i] = -1;
    }
    g_sync.record.memberIds[c.aliceAt] = 100;
    g_sync.record.streams[c.aliceAt] = 0;
    const CRect cell = RectOf(c.aliceAt);
    ::SetTimer(nullptr, 0, 30, SynchroniseWhileFullScreen);
    g_sync.window->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 100));  // returns when it closed
    ASSERT_TRUE(g_sync.synced) << c.name;
    EXPECT_EQ(g_sync.during, CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN))) << c.name;
    EXPECT_TRUE(g_sync.insideDuring) << c.name;
    // Back where the table has it, at that place's rectangle, still without strip.
    ASSERT_EQ(m_panel->WindowAt(c.aliceAt), g_sync.window) << c.name;
    EXPECT_EQ(m_panel->WindowAt(c.aliceAt)->MemberId(), 100) << c.name;
    EXPECT_EQ(RectOf(c.aliceAt), cell) << c.name;
    EXPECT_EQ(::GetParent(g_sync.window->m_hWnd), m_panel->m_hWnd) << c.name;
    EXPECT_TRUE(g_sync.window->IsWindowVisible()) << c.name;
    EXPECT_FALSE(g_sync.window->CaptionStrip()) << c.name;
    m_panel.reset();
    m_host.reset();
  }
}

// A video full screen, then the whole panel's view over it (what the
// full-screen-layout hot key opens): the video's view gives its window back
// at once but returns only after the panel's view has closed. Once both are
// closed the window stands where the panel's table lists it, at that
// place's size, not at the size the full-screen grid gave it.
struct LayoutOverVideoProbe
{
  CVideoPanelDlg* panel = nullptr;
  CVideoRenderDlg* window = nullptr;
  std::function<void()> whileLayout;  // done while the panel's view is open
  bool layoutShown = false;
  bool layoutOpened = false;
};
LayoutOverVideoProbe g_over;

void CALLBACK CloseLayoutOverVideo(HWND, UINT, UINT_PTR id, DWORD)
{
  CFullScreenDialog* dialog = g_over.panel->FullScreenLayout();
  if (dialog == nullptr || !::IsWindowVisible(dialog->m_hWnd))
    return;
  ::KillTimer(nullptr, id);
  g_over.layoutShown = true;
  if (g_over.whileLayout)
    g_over.whileLayout();
  dialog->PostMessage(WM_CLOSE);
}

void CALLBACK OpenLayoutOverVideo(HWND, UINT, UINT_PTR id, DWORD)
{
  if (ShownView(g_over.window) == nullptr)
    return;
  ::KillTimer(nullptr, id);
  ::SetTimer(nullptr, 0, 30, CloseLayoutOverVideo);
  g_over.layoutOpened = g_over.panel->OpenFullScreenLayout(true);  // returns once it closed
}

TEST_F(VideoPanel, TheLayoutViewOverAFullScreenVideoLeavesItWhereTheTableHasIt)
{
  struct Case { const char* name; bool swap; int aliceAt; };
  for (const Case& c : {Case{"unchanged", false, 0}, Case{"swapped meanwhile", true, 3}}) {
    Open(800, 600);
    ASSERT_TRUE(m_panel->ChangeLayout(2));
    ASSERT_TRUE(m_panel->AssignWindow(0, 100, 0, L"Alice"));
    ASSERT_TRUE(m_panel->AssignWindow(1, 200, 0, L"Bob"));
    g_over = LayoutOverVideoProbe();
    g_over.panel = m_panel.get();
    g_over.window = m_panel->WindowAt(0);
    if (c.swap)
      g_over.whileLayout = [] { g_over.panel->SwapWindows(0, 3); };
    const CRect cell = RectOf(c.aliceAt);
    ::SetTimer(nullptr, 0, 30, OpenLayoutOverVideo);
    g_over.window->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 100));  // returns when it closed
    ASSERT_TRUE(g_over.layoutOpened) << c.name;
    ASSERT_TRUE(g_over.layoutShown) << c.name;
    EXPECT_EQ(g_over.window->FullScreen(), nullptr) << c.name;
    EXPECT_EQ(m_panel->FullScreenLayout(), nullptr) << c.name;
    ASSERT_EQ(m_panel->WindowAt(c.aliceAt), g_over.window) << c.name;
    EXPECT_EQ(::GetParent(g_over.window->m_hWnd), m_panel->m_hWnd) << c.name;
    EXPECT_EQ(RectOf(c.aliceAt), cell) << c.name;
    EXPECT_TRUE(g_over.window->IsWindowVisible()) << c.name;
    // Its neighbours are where the table has them too, uncovered.
    for (int i = 0; i < m_panel->WindowCount(); ++i) {
      CRect overlap;
      if (i == c.aliceAt)
        continue;
      EXPECT_FALSE(overlap.IntersectRect(RectOf(i), RectOf(c.aliceAt))) << c.name << ": window " << i;
    }
    m_panel.reset();
    m_host.reset();
  }
}

TEST_F(VideoPanel, TheFirstChangeToTheColumnStopsPolling)
{
  Open(260, 700);
  ASSERT_TRUE(m_panel->ChangeLayout(8));
  Settle();
  ASSERT_EQ(m_recorder.messages.size(), 1u);
  EXPECT_EQ(m_recorder.messages[0].id, static_cast<UINT>(WM_STOP_VIDEO_POLLING));
  ASSERT_EQ(m_engine.layouts.size(), 1u);
  EXPECT_EQ(m_engine.layouts[0].layoutMode, 8);
}

}  // namespace
