// The main frame over the fake engine: the title bar, the bands and the
// status band stacked in the frame; the docking side bars with the control
// panel and the video panel at their widths on narrow and wide screens; the
// central view with the data tabs above the chat; the data-tab switching
// rules through the view's message; the menu bar's update rules and
// commands; and screenshots of the whole frame, with a menu open.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ChatDlg.h"
#include "ClientMessages.h"
#include "ClientTestSupport.h"
#include "ControlPanelDlg.h"
#include "DialogTestSupport.h"
#include "FakeKIVProtocol.h"
#include "FrameRules.h"
#include "MainFrame.h"
#include "MainView.h"
#include "MenuDlg.h"
#include "ProtocolCallback.h"
#include "RecordInbox.h"
#include "Screenshot.h"
#include "StatusDialog.h"
#include "TabDlg.h"
#include "TelescopicBar.h"
#include "TitleBar.h"
#include "VideoPanelDlg.h"

namespace {

using namespace clienttest;
using namespace framerules;

class FrameEngine : public FakeKIVProtocol
{
public:
  bool allowed = true;
  bool chairman = false;
  bool locked = false;
  int mode = 1;
  int dataLayout = 0;
  int lockCalls = 0;
  std::vector<int> dataLayoutsSent;
  bool IsLayoutChangeAllowed() override { return allowed; }
  bool IsChairman() override { return chairman; }
  bool IsConferenceLocked() override { return locked; }
  int LockConference(bool lock) override
  {
    ++lockCalls;
    locked = lock;
    return 0;
  }
  int GetConferenceInfo(ConferenceRecord* info) override
  {
    info->name = "例会";
    info->conferenceMode = mode;
    return 0;
  }
  int GetDataConferenceLayout() override { return dataLayout; }
  int SetDataConferenceLayout(int tab) override
  {
    dataLayoutsSent.push_back(tab);
    return 0;
  }
};

int g_screenWidth = 1600;
int TestScreenWidth() { return g_screenWidth; }
int TestScreenHeight() { return 900; }
RECT g_workArea = {0, 0, 1600, 900};
RECT TestWorkArea() { return g_workArea; }

class MainFrameWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ::OleInitialize(nullptr);
    AfxInitRichEdit2();
    g_screenWidth = 1600;
    g_workArea = {0, 0, 1600, 900};
    CVideoPanelDlg::ScreenWidth = TestScreenWidth;
    CMainView::ScreenHeight = TestScreenHeight;
    CMainFrame::WorkArea = TestWorkArea;
  }
  void Make(int width)
  {
    g_screenWidth = width;
    g_workArea = {0, 0, width, 900};
    m_frame = std::make_unique<CMainFrame>(&m_engine, &m_sink);
    m_frame->SetQuitOnDestroy(false);
    ASSERT_TRUE(m_frame->Create(CRect(0, 0, width, 900)));
    m_frame->ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_frame->IsReady());
    m_frame->RecalcLayout();
    PumpUntil(nullptr, 50);
  }
  void TearDown() override
  {
    m_frame.reset();
    CVideoPanelDlg::ScreenWidth = m_savedWidth;
    CMainView::ScreenHeight = m_savedHeight;
    CMainFrame::WorkArea = m_savedWork;
    for (UINT id = kCmdFirst; id <= kCmdLast; ++id)
      CMenuDlg::SetCommandHandler(id, nullptr);
    PumpUntil(nullptr, 20);
  }
  CRect RectIn(CWnd* child)
  {
    CRect r;
    child->GetWindowRect(&r);
    m_frame->ScreenToClient(&r);
    return r;
  }

  FrameEngine m_engine;
  CProtocolCallback m_sink;
  std::unique_ptr<CMainFrame> m_frame;
  int (*m_savedWidth)() = CVideoPanelDlg::ScreenWidth;
  int (*m_savedHeight)() = CMainView::ScreenHeight;
  RECT (*m_savedWork)() = CMainFrame::WorkArea;
};

TEST_F(MainFrameWindow, BandsBarsAndViewAreStackedInTheFrame)
{
  Make(1600);
  CRect client;
  m_frame->GetClientRect(&client);
  const CRect title = RectIn(&m_frame->TitleBar());
  EXPECT_EQ(title.top, 0);
  EXPECT_EQ(title.Height(), CTitleBar::kDefaultHeight);
  EXPECT_EQ(title.Width(), client.Width());
  const CRect menu = RectIn(m_frame->MenuBar());
  EXPECT_GT(menu.top, title.bottom);  // the spacer band between them
  EXPECT_EQ(menu.Height(), CMenuDlg::kHeight);
  const CRect status = RectIn(m_frame->StatusBand());
  EXPECT_EQ(status.bottom, client.bottom);
  EXPECT_EQ(status.Height(), CStatusDialog::kHeight);

  // The side bars between the bands; the view between the bars.
  const CRect left = RectIn(&m_frame->LeftBar());
  const CRect right = RectIn(&m_frame->RightBar());
  EXPECT_EQ(left.left, 0);
  EXPECT_EQ(right.right, client.right);
  EXPECT_GT(left.top, menu.bottom);
  EXPECT_LE(left.bottom, status.top);
  const CRect view = RectIn(m_frame->MainView());
  EXPECT_EQ(view.left, left.right);
  EXPECT_EQ(view.right, right.left);
  EXPECT_EQ(view.top, left.top);

  // The bar's one page covers it, less 5 pixels at the bottom.
  CRect barClient;
  m_frame->LeftBar().GetClientRect(&barClient);
  CRect page;
  m_frame->ControlPanelDlg()->GetWindowRect(&page);
  m_frame->LeftBar().ScreenToClient(&page);
  EXPECT_EQ(page, CRect(0, 0, barClient.right, barClient.bottom - 5));
  EXPECT_TRUE(m_frame->ControlPanelDlg()->IsWindowVisible());
  EXPECT_TRUE(m_frame->VideoPanel()->IsWindowVisible());

  // Data tabs in the upper pane, two thirds of the screen high; the chat below.
  const CRect tabs = RectIn(m_frame->DataTabs());
  const CRect chat = RectIn(m_frame->ChatWindow());
  EXPECT_EQ(tabs.Height(), 600);
  EXPECT_GE(chat.top, tabs.bottom);
  EXPECT_EQ(tabs.left, chat.left);
  EXPECT_EQ(CTabDlg::Instance(), m_frame->DataTabs());
  EXPECT_EQ(m_frame->TitleBar().TitleText(), CString(L"KIV视频会议系统 -- 例会"));
  m_frame->SetConferenceName(L"周会");
  EXPECT_EQ(m_frame->TitleBar().TitleText(), CString(L"KIV视频会议系统 -- 周会"));
  // No caption, no maximise box.
  EXPECT_EQ(m_frame->GetStyle() & (WS_CAPTION | WS_MAXIMIZEBOX), 0u);
}

struct WidthCase
{
  int screen;
  int leftCreated, column;
};

class FrameWidths : public MainFrameWindow, public ::testing::WithParamInterface<WidthCase>
{
};

TEST_P(FrameWidths, SideBarsFollowTheScreenWidthAndTheLayout)
{
  const WidthCase c = GetParam();
  Make(c.screen);
  EXPECT_TRUE(m_frame->IsReady());
  EXPECT_EQ(m_frame->LeftColumnWidth(), c.leftCreated);
  EXPECT_EQ(m_frame->RightColumnWidth(), c.column);
  EXPECT_EQ(RectIn(&m_frame->LeftBar()).Width(), c.leftCreated);
  EXPECT_EQ(RectIn(&m_frame->RightBar()).Width(), c.column);

  // Collapsed and shown again: the column width, not the created one.
  m_frame->ShowLeftBar(false);
  EXPECT_EQ(RectIn(&m_frame->LeftBar()).Width(), 6);
  m_frame->ShowLeftBar(true);
  EXPECT_EQ(RectIn(&m_frame->LeftBar()).Width(), c.column);
  m_frame->ShowRightBar(false);
  EXPECT_EQ(RectIn(&m_frame->RightBar()).Width(), 7);
  m_frame->ShowRightBar(true);
  EXPECT_EQ(RectIn(&m_frame->RightBar()).Width(), c.column);

  // Another layout: the right column takes the screen beside the left one.
  ASSERT_TRUE(m_frame->VideoPanel()->ChangeLayout(2));
  EXPECT_EQ(m_frame->RightColumnWidth(), c.screen - c.column);
  EXPECT_FALSE(m_frame->RightNarrow());
  ASSERT_TRUE(m_frame->VideoPanel()->ChangeLayout(8));
  EXPECT_EQ(RectIn(&m_frame->RightBar()).Width(), c.column);

  // The left column's collapsing bar collapses the column.
  CTelescopicBar* bar = m_frame->ControlPanelDlg()->Bar();
  ASSERT_NE(bar, nullptr);
  CRect barRect;
  bar->GetClientRect(&barRect);
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barRect.Width() / 2, barRect.Height() / 2));
  EXPECT_FALSE(m_frame->LeftShown());
  EXPECT_EQ(RectIn(&m_frame->LeftBar()).Width(), 6);

  // A changed work area: the frame follows it, the bars are reset.
  g_workArea = {0, 0, c.screen, 880};
  m_frame->FrameTick();
  CRect window;
  m_frame->GetWindowRect(&window);
  // (The test display is narrower than the wide screen: only the narrow
  // frame fits it whole.)
  EXPECT_EQ(window.left, -1);
  EXPECT_EQ(window.top, -2);
  EXPECT_EQ(window.bottom, 881);
  if (c.screen == 1600) {
    EXPECT_EQ(window.right, 1601);
  }
  EXPECT_EQ(RectIn(&m_frame->RightBar()).Width(), c.column);
}

INSTANTIATE_TEST_SUITE_P(Screens, FrameWidths,
                         ::testing::Values(WidthCase{1600, 214, 212}, WidthCase{1920, 259, 257}),
                         [](const ::testing::TestParamInfo<WidthCase>& info) {
                           return "Screen" + std::to_string(info.param.screen);
                         });

TEST_F(MainFrameWindow, DataTabRulesThroughTheView)
{
  Make(1600);
  MessageBoxRecorder boxes;
  CMainView* view = m_frame->MainView();
  CTabDlg* tabs = m_frame->DataTabs();
  ASSERT_NE(tabs, nullptr);

  // A member's switch while the chairman steers: one notice, back to tab 2.
  m_engine.allowed = false;
  m_engine.dataLayout = 2;
  view->SendMessage(WM_DATA_LAYOUT, 4, 0);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], L"主席同步模式下不允许修改会议布局!");
  EXPECT_EQ(tabs->ShownTab(), 2);
  EXPECT_EQ(tabs->IsDlgButtonChecked(CTabDlg::TabButton(2)), BST_CHECKED);
  EXPECT_EQ(tabs->IsDlgButtonChecked(CTabDlg::TabButton(4)), BST_UNCHECKED);

  // The server's switch: followed without a notice.
  view->SendMessage(WM_DATA_LAYOUT, 5, 1);
  EXPECT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(tabs->ShownTab(), 5);

  // -1 and 6 change nothing.
  view->SendMessage(WM_DATA_LAYOUT, static_cast<WPARAM>(-1), 1);
  view->SendMessage(WM_DATA_LAYOUT, 6, 1);
  EXPECT_EQ(tabs->ShownTab(), 5);
  EXPECT_EQ(boxes.texts.size(), 1u);

  // A tab button click while allowed: shown and told to the engine.
  m_engine.allowed = true;
  m_engine.dataLayoutsSent.clear();
  tabs->SendMessage(WM_COMMAND, MAKEWPARAM(CTabDlg::TabButton(1), BN_CLICKED), 0);
  EXPECT_EQ(tabs->ShownTab(), 1);
  EXPECT_EQ(m_engine.dataLayoutsSent, std::vector<int>{1});
}

// The state of a command's item in the pop-up that holds it.
UINT ItemState(CMenuDlg* menu, int popup, UINT id)
{
  return ::GetMenuState(menu->Popup(popup)->m_hMenu, id, MF_BYCOMMAND);
}

CString ItemText(CMenuDlg* menu, int popup, UINT id)
{
  MENUITEMINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  ::GetMenuItemInfoW(menu->Popup(popup)->m_hMenu, id, FALSE, &info);
  auto* record = reinterpret_cast<CCustomMenu::ItemRecord*>(info.dwItemData);
  return record != nullptr ? record->text : CString();
}

TEST_F(MainFrameWindow, MenuUpdateRulesRunOnThePopups)
{
  Make(1600);
  CMenuDlg* menu = m_frame->MenuBar();
  ASSERT_EQ(menu->ItemCount(), 5);
  EXPECT_EQ(menu->Menu().m_itemCount, 46);

  m_engine.chairman = false;
  m_engine.mode = 1;
  menu->UpdatePopup(menu->Popup(1));
  EXPECT_TRUE(ItemState(menu, 1, kCmdLock) & MF_GRAYED);
  EXPECT_TRUE(ItemState(menu, 1, kCmdChairman) & MF_GRAYED);  // another member is chairman
  EXPECT_EQ(ItemText(menu, 1, kCmdChairman), CString(L"申请主席"));

  m_engine.chairman = true;
  m_engine.locked = true;
  m_engine.mode = 2;
  menu->UpdatePopup(menu->Popup(1));
  EXPECT_FALSE(ItemState(menu, 1, kCmdLock) & MF_GRAYED);
  EXPECT_TRUE(ItemState(menu, 1, kCmdLock) & MF_CHECKED);
  EXPECT_TRUE(ItemState(menu, 1, kCmdChairmanSync) & MF_CHECKED);
  EXPECT_FALSE(ItemState(menu, 1, kCmdSpeechMode) & MF_CHECKED);
  EXPECT_EQ(ItemText(menu, 1, kCmdChairman), CString(L"释放主席"));

  menu->UpdatePopup(menu->Popup(2));
  EXPECT_TRUE(ItemState(menu, 2, kCmdDefaultLayout) & MF_CHECKED);
  EXPECT_TRUE(ItemState(menu, 2, kCmdFullScreenLayout) & MF_GRAYED);
}

TEST_F(MainFrameWindow, MenuCommandsReachTheEngineThePanelAndTheHandlers)
{
  Make(1600);
  CMenuDlg* menu = m_frame->MenuBar();
  // The lock: the chairman only.
  m_engine.chairman = false;
  menu->SendMessage(WM_COMMAND, kCmdLock);
  EXPECT_EQ(m_engine.lockCalls, 0);
  m_engine.chairman = true;
  menu->SendMessage(WM_COMMAND, kCmdLock);
  EXPECT_EQ(m_engine.lockCalls, 1);
  EXPECT_TRUE(m_engine.locked);

  // A layout and a data tab.
  menu->SendMessage(WM_COMMAND, kCmdLayoutFirst + 2);
  EXPECT_EQ(m_frame->VideoPanel()->LayoutMode(), 2);
  menu->SendMessage(WM_COMMAND, kCmdDataTabFirst + 3);
  EXPECT_EQ(m_frame->DataTabs()->ShownTab(), 3);

  // A command that opens a dialog goes to the handler set for it.
  int opened = 0;
  CMenuDlg::SetCommandHandler(kCmdAbout, [&](CWnd* owner) {
    EXPECT_EQ(owner, menu);
    ++opened;
  });
  menu->SendMessage(WM_COMMAND, kCmdAbout);
  EXPECT_EQ(opened, 1);

  // Quitting asks first.
  MessageBoxRecorder boxes;
  menu->SendMessage(WM_COMMAND, kCmdQuit);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], L"您确定退出会议吗?");
}

// The caption of the first captioned dialog this thread shows while a
// command runs; the dialog is cancelled once read.
struct OpenedDialog
{
  static std::wstring caption;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
  {
    ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND w, LPARAM) -> BOOL {
      wchar_t cls[16] = {};
      ::GetClassNameW(w, cls, 16);
      if (!::IsWindowVisible(w) || std::wstring(cls) != L"#32770" || (::GetWindowLongW(w, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
        return TRUE;
      if (caption.empty())
        caption = WindowText(w);
      ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
      return FALSE;
    }, 0);
  }
};
std::wstring OpenedDialog::caption;

dialogtest::TempConfig* g_settings = nullptr;
PConfig* TestSettings() { return g_settings != nullptr ? g_settings->config.get() : nullptr; }

TEST_F(MainFrameWindow, MenuCommandsOpenTheirDialogs)
{
  dialogtest::TempConfig settings;
  g_settings = &settings;
  PConfig* (*savedSettings)() = CMainFrame::SettingsConfiguration;
  CMainFrame::SettingsConfiguration = TestSettings;
  Make(1600);
  struct Case
  {
    UINT id;
    bool chairman;
    int mode;
    const wchar_t* caption;  // empty: no dialog
  } cases[] = {
    {kCmdRecord, false, 1, L"会议录制"},
    {kCmdChairman, false, 0, L"申请主席"},
    {kCmdChairman, false, 1, L""},  // another member chairs
    {kCmdInvite, true, 1, L"邀请入会"},
    {kCmdKick, true, 1, L"踢出会议"},
    {kCmdKick, false, 1, L""},  // the chairman's only
    {kCmdVideoSettings, false, 1, L"视频设置"},
    {kCmdAudioSettings, false, 1, L"音频设置"},
    {kCmdDesktopSettings, false, 1, L"桌面共享设置"},
    {kCmdCameraSettings, false, 1, L"云台设置"},
    {kCmdOtherSettings, false, 1, L"其它设置"},
    {kCmdAbout, false, 1, L"关于软件"},
  };
  for (const Case& c : cases) {
    m_engine.chairman = c.chairman;
    m_engine.mode = c.mode;
    OpenedDialog::caption.clear();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &OpenedDialog::Tick);
    m_frame->MenuBar()->SendMessage(WM_COMMAND, c.id);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(OpenedDialog::caption, c.caption) << "command " << c.id;
  }
  m_frame.reset();
  CMainFrame::SettingsConfiguration = savedSettings;
  g_settings = nullptr;
  // A frame that is gone opens nothing any more.
  OpenedDialog::caption.clear();
  CMenuDlg probe(&m_engine, nullptr);
  probe.OnMenuCommand(kCmdAbout);
  EXPECT_TRUE(OpenedDialog::caption.empty());
}

TEST_F(MainFrameWindow, StatusFiguresNeedAllFiveTexts)
{
  Make(1600);
  CStatusDialog* band = m_frame->StatusBand();
  auto post = [&](std::initializer_list<const char*> texts) {
    auto* items = new PStringArray;
    for (const char* t : texts)
      items->AppendString(t);
    SendRecord(band->m_hWnd, WM_CONFERENCE_STATUS, std::unique_ptr<PStringArray>(items));
  };
  post({"a", "b", "c", "d"});
  EXPECT_TRUE(band->Text(0).IsEmpty());
  post({"mode 1", "H.264", "video 30 kbps", "audio 16 kbps", "data 2 kbps"});
  EXPECT_EQ(band->Text(0), CString(L"mode 1"));
  EXPECT_EQ(band->Text(4), CString(L"data 2 kbps"));
  band->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const Pixels p = Capture(band->m_hWnd);
  // The gradient's first rows, right of the texts.
  EXPECT_EQ(p.At(p.width / 2 + 300, 0), 0x96E6FFu);
  EXPECT_EQ(p.At(p.width / 2 + 300, 1), 0x93E3FCu);
  // The processor meter: black, yellow up to the use (whatever the load is).
  const unsigned meter = p.At(p.width - 6, 2);
  EXPECT_TRUE(meter == 0x000000u || meter == 0xFFFF00u) << std::hex << meter;
  EXPECT_NE(p.At(p.width - 3, 2), meter);  // 5 pixels from the right edge
}

// While a pop-up of the menu bar is open: photograph the screen, then close it.
struct OpenMenuShot
{
  static OpenMenuShot* current;
  CMainFrame* frame = nullptr;
  bool taken = false;
  Pixels pixels;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
  {
    OpenMenuShot* self = current;
    HWND popup = ::FindWindowW(L"#32768", nullptr);
    if (self == nullptr || self->taken || popup == nullptr || !::IsWindowVisible(popup))
      return;
    ::KillTimer(nullptr, id);
    ::RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    self->pixels = Capture(popup);
    kivtest::SaveScreenshotPng(nullptr, L"main_frame_menu.png");
    self->taken = true;
    ::EndMenu();
  }
};
OpenMenuShot* OpenMenuShot::current = nullptr;

TEST_F(MainFrameWindow, ScreenshotsOfTheWholeFrameAndAnOpenMenu)
{
  Make(1600);
  auto* joined = new PStringArray;
  joined->AppendString("65537");
  joined->AppendString("张三");
  joined->AppendString("1");
  SendRecord(m_frame->ControlPanelDlg()->m_hWnd, WM_MEMBER_JOINED, std::unique_ptr<PStringArray>(joined));
  m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  PumpUntil(nullptr, 100);
  const Pixels whole = Capture(m_frame->m_hWnd);
  // The panel's blue in the left column, the bands' blue beside the menu items.
  CRect left = RectIn(&m_frame->LeftBar());
  CRect frameWindow;
  m_frame->GetWindowRect(&frameWindow);
  CPoint origin(0, 0);
  m_frame->ClientToScreen(&origin);
  const int dx = origin.x - frameWindow.left, dy = origin.y - frameWindow.top;
  // The 5 pixels below the page show the bar's tile (bitmap 129, 29 rows;
  // row r is RGB(140 - 2r, 170 - 2r, 230 - 2r)), tiled down from the top.
  const unsigned row = static_cast<unsigned>(left.Height() - 3) % 29u;
  const unsigned tile = (140u - 2 * row) << 16 | (170u - 2 * row) << 8 | (230u - 2 * row);
  EXPECT_EQ(whole.At(dx + left.left + 1, dy + left.bottom - 3), tile);
  const CRect menu = RectIn(m_frame->MenuBar());
  EXPECT_EQ(whole.At(dx + menu.right - 2, dy + menu.top + 2), 0xBAD3FCu);
  EXPECT_TRUE(kivtest::SaveScreenshotPng(m_frame->m_hWnd, L"main_frame.png"));

  // The "会议" pop-up, opened by a click on its item.
  OpenMenuShot shot;
  shot.frame = m_frame.get();
  OpenMenuShot::current = &shot;
  ::SetTimer(nullptr, 0, 100, &OpenMenuShot::Tick);
  m_frame->MenuBar()->OpenItem(1);
  OpenMenuShot::current = nullptr;
  ASSERT_TRUE(shot.taken);
  // Items on the light blue, the command pictures' column on it too.
  EXPECT_GT(shot.pixels.Count(0xC8E6FCu, 2), shot.pixels.width * 20);
}

TEST_F(MainFrameWindow, DockBarPagesMergeAndTheCloseHitHidesTheBar)
{
  Make(1600);
  // A bar of two pages at the bottom of the frame.
  CDockPageBar extra;
  ASSERT_TRUE(extra.Create(L"DockPageBar", m_frame.get(), CSize(400, 120), FALSE, 0xE890,
                           WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
  extra.EnableDockingForBar();
  m_frame->DockControlBar(&extra, AFX_IDW_DOCKBAR_BOTTOM);
  extra.SelectPage(0);  // no pages: nothing to select
  EXPECT_EQ(extra.ActivePage(), -1);
  // Two pages the bar owns.
  auto* first = new CStatic;
  auto* second = new CStatic;
  ASSERT_TRUE(first->Create(L"first page", WS_CHILD, CRect(0, 0, 10, 10), m_frame.get()));
  ASSERT_TRUE(second->Create(L"second page", WS_CHILD, CRect(0, 0, 10, 10), m_frame.get()));
  extra.AddPage(first, std::unique_ptr<CWnd>(first));
  extra.AddPage(second, std::unique_ptr<CWnd>(second));
  extra.LayoutPages();
  ASSERT_EQ(extra.PageCount(), 2);
  EXPECT_EQ(first->GetParent(), &extra);
  // Tabs side by side along the bottom; only the current page shows.
  EXPECT_EQ(extra.TabRect(0).right, extra.TabRect(1).left);
  EXPECT_FALSE(first->IsWindowVisible());
  EXPECT_TRUE(second->IsWindowVisible());

  // Merged into the left bar: the pages move, the emptied bar goes; the
  // left bar shows its own page.
  m_frame->LeftBar().MergeBar(&extra);
  EXPECT_EQ(m_frame->LeftBar().PageCount(), 3);
  EXPECT_EQ(extra.PageCount(), 0);
  EXPECT_EQ(extra.m_hWnd, nullptr);
  EXPECT_EQ(second->GetParent(), &m_frame->LeftBar());
  EXPECT_EQ(m_frame->LeftBar().PageWindow(0), m_frame->ControlPanelDlg());
  EXPECT_TRUE(m_frame->ControlPanelDlg()->IsWindowVisible());
  EXPECT_FALSE(second->IsWindowVisible());

  // The close hit in the bar's non-client area hides the bar.
  m_frame->LeftBar().SendMessage(WM_NCLBUTTONUP, 20, 0);
  EXPECT_FALSE(m_frame->LeftBar().IsVisible());
  EXPECT_EQ(RectIn(m_frame->MainView()).left, 0);
}

}  // namespace
