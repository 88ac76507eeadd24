// The main frame over the fake engine: the title bar, the bands and the
// status band stacked in the frame; the docking side bars with the control
// panel and the video panel at their widths on narrow and wide screens; the
// central view with the data tabs above the chat; the data-tab switching
// rules through the view's message; the menu bar's update rules and
// commands; and screenshots of the whole frame, with a menu open.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "AppShare.h"
#include "ChatDlg.h"
#include "ClientMessages.h"
#include "ClientPaths.h"
#include "ClientTestSupport.h"
#include "ConfLayoutSettingDlg.h"
#include "ControlPanelDlg.h"
#include "DialogTestSupport.h"
#include "DockPageBar.h"
#include "FFplay.h"
#include "FakeKIVProtocol.h"
#include "FileShare.h"
#include "FullScreenDialog.h"
#include "FrameRules.h"
#include "MainFrame.h"
#include "MainView.h"
#include "MenuDlg.h"
#include "ProtocolCallback.h"
#include "QuietModules.h"
#include "RecordInbox.h"
#include "Screenshot.h"
#include "StatusDialog.h"
#include "TabDlg.h"
#include "TelescopicBar.h"
#include "TitleBar.h"
#include "VideoPanelDlg.h"
#include "VideoRenderDlg.h"
#include "Vote.h"
#include "WebShare.h"
#include "Whiteboard.h"

#include <algorithm>
#include <thread>

namespace {

using namespace clienttest;
using namespace framerules;

// A data module of the tests: its window shows the module's name.
class ModuleWindow
{
public:
  explicit ModuleWindow(const wchar_t* name)
  {
    window = ::CreateWindowW(L"Static", name, WS_CAPTION | WS_THICKFRAME, 0, 0, 200, 100, nullptr,
                             nullptr, ::GetModuleHandleW(nullptr), nullptr);
  }
  virtual ~ModuleWindow()
  {
    if (::IsWindow(window))
      ::DestroyWindow(window);
  }
  HWND window = nullptr;
};

class TestWhiteboard : public QuietWhiteboard, public ModuleWindow
{
public:
  TestWhiteboard() : ModuleWindow(L"电子白板") {}
  KIVWindowHandle GetWindowHandle() override { return window; }
};

class TestWebShare : public QuietWebShare, public ModuleWindow
{
public:
  TestWebShare() : ModuleWindow(L"协同浏览") {}
  KIVWindowHandle GetWindowHandle() override { return window; }
};

class TestAppShare : public QuietAppShare, public ModuleWindow
{
public:
  TestAppShare() : ModuleWindow(L"桌面共享") {}
  KIVWindowHandle GetWindowHandle() override { return window; }
};

class TestFileShare : public QuietFileShare, public ModuleWindow
{
public:
  TestFileShare() : ModuleWindow(L"文件共享") {}
  KIVWindowHandle GetWindowHandle() override { return window; }
};

class TestVote : public QuietVote, public ModuleWindow
{
public:
  TestVote() : ModuleWindow(L"会议投票") {}
  KIVWindowHandle GetWindowHandle() override { return window; }
};

class TestPlayer : public QuietPlayer, public ModuleWindow
{
public:
  TestPlayer() : ModuleWindow(L"媒体共享") {}
  KIVWindowHandle GetWindowHandle() override { return window; }
};

class FrameEngine : public FakeKIVProtocol
{
public:
  // The data modules: made only when asked to (tab numbers 0 to 5); the
  // engine's calls in order ("create 2", "destroy 2", "polling 0", ...).
  std::vector<bool> modules = std::vector<bool>(6, false);
  std::vector<std::string> calls;
  std::vector<std::unique_ptr<ModuleWindow>> made;
  template <typename Module>
  Module* Make(int tab)
  {
    calls.push_back("create " + std::to_string(tab));
    if (!modules[static_cast<size_t>(tab)])
      return nullptr;
    auto* module = new Module;
    made.emplace_back(module);
    return module;
  }
  void Gone(int tab) { calls.push_back("destroy " + std::to_string(tab)); }
  CWhiteboard* CreateWhiteboard() override { return Make<TestWhiteboard>(0); }
  CWebShare* CreateWebShare() override { return Make<TestWebShare>(1); }
  CAppShare* CreateAppShare() override { return Make<TestAppShare>(2); }
  CFileShare* CreateFileShare() override { return Make<TestFileShare>(3); }
  CVote* CreateVote() override { return Make<TestVote>(4); }
  CFFplay* CreateFFPlayer() override { return Make<TestPlayer>(5); }
  void DestroyWhiteboard(CWhiteboard*) override { Gone(0); }
  void DestroyWebShare(CWebShare*) override { Gone(1); }
  void DestroyAppShare(CAppShare*) override { Gone(2); }
  void DestroyFileShare(CFileShare*) override { Gone(3); }
  void DestroyVote(CVote*) override { Gone(4); }
  void DestroyFFPlayer(CFFplay*) override { Gone(5); }
  void SetVideoPolling(bool on) override { calls.push_back(on ? "polling 1" : "polling 0"); }
  void SetVideoLayout(VideoLayoutRecord layout) override { calls.push_back("layout " + std::to_string(layout.layoutMode)); }
  // The folders as the engine keeps them: in the ANSI code page.
  PString recordingFolder, downloadFolder;
  PString GetRecordingFolder() override { return recordingFolder; }
  PString GetDownloadFolder() override { return downloadFolder; }
  int OpenMemberVideo(int memberId, int stream, KIVWindowHandle, bool) override
  {
    calls.push_back("open " + std::to_string(memberId) + "/" + std::to_string(stream));
    return 0;
  }
  bool recording = false;
  bool IsRecording() override { return recording; }
  int StopRecording() override
  {
    calls.push_back("stop recording");
    recording = false;
    return 0;
  }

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
int g_screenHeight = 900;
int TestScreenHeight() { return g_screenHeight; }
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
    g_screenHeight = 900;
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
  // A bar of the given width docked at the bottom of the frame.
  bool DockAtBottom(CDockPageBar& bar, int width)
  {
    if (!bar.Create(L"DockPageBar", m_frame.get(), CSize(width, 120), FALSE, 0xE890,
                    WS_CHILD | WS_VISIBLE | CBRS_BOTTOM))
      return false;
    bar.EnableDockingForBar();
    m_frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
    return true;
  }
  // A page of the bar's own, a static with that text.
  CStatic* AddStaticPage(CDockPageBar& bar, const wchar_t* text)
  {
    auto* page = new CStatic;
    if (!page->Create(text, WS_CHILD, CRect(0, 0, 10, 10), m_frame.get())) {
      delete page;
      return nullptr;
    }
    bar.AddPage(page, std::unique_ptr<CWnd>(page));
    return page;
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
  // No caption, no maximise box, no sizing border: the frame's left edge
  // is no handle to drag.
  EXPECT_EQ(m_frame->GetStyle() & (WS_CAPTION | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
  EXPECT_EQ(m_frame->GetStyle() & (WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX), DWORD{WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX});
  CRect window;
  m_frame->GetWindowRect(&window);
  EXPECT_EQ(m_frame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left, window.top + window.Height() / 2)), HTCLIENT);
  CRect client2;
  m_frame->GetClientRect(&client2);
  EXPECT_EQ(client2.Width(), window.Width());
}

// The data area is two thirds of the screen high, also in a view too short
// to leave the chat much below it.
TEST_F(MainFrameWindow, TheDataAreaIsTwoThirdsOfTheScreenHigh)
{
  g_screenHeight = 1080;
  Make(1600);  // a frame 900 pixels high
  CRect view;
  m_frame->MainView()->GetClientRect(&view);
  ASSERT_GT(view.Height(), 720);
  EXPECT_EQ(RectIn(m_frame->DataTabs()).Height(), 720);
  // Collapsing the chat and opening it again comes back to the same.
  m_frame->MainView()->SetChatCollapsed(true);
  EXPECT_EQ(RectIn(m_frame->DataTabs()).Height(), view.Height() - 14);
  m_frame->MainView()->SetChatCollapsed(false);
  EXPECT_EQ(RectIn(m_frame->DataTabs()).Height(), 720);
}

// The chat's collapsing bar, pressed at its middle, shrinks the chat to
// the bar (the data area takes the view less 14 pixels) and, pressed
// again, gives the data area its two thirds of the screen back.
TEST_F(MainFrameWindow, TheChatsBarCollapsesAndRestoresTheChat)
{
  g_screenHeight = 1080;
  Make(1600);
  CRect view;
  m_frame->MainView()->GetClientRect(&view);
  ASSERT_EQ(RectIn(m_frame->DataTabs()).Height(), 720);
  CTelescopicBar* bar = m_frame->ChatWindow()->Bar();
  ASSERT_NE(bar, nullptr);
  auto press = [bar] {
    CRect barRect;
    bar->GetClientRect(&barRect);
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barRect.Width() / 2, barRect.Height() / 2));
  };
  press();
  EXPECT_EQ(bar->State(), 1);
  EXPECT_EQ(RectIn(m_frame->DataTabs()).Height(), view.Height() - 14);
  press();
  EXPECT_EQ(bar->State(), 0);
  EXPECT_EQ(RectIn(m_frame->DataTabs()).Height(), 720);

  // Collapsed, then the work area changes: the frame's reset of the split
  // keeps the chat as its bar shows it, collapsed to the bar of the view's
  // new height.
  press();
  ASSERT_EQ(bar->State(), 1);
  g_workArea = {0, 0, 1600, 850};
  m_frame->FrameTick();
  CRect shorter;
  m_frame->MainView()->GetClientRect(&shorter);
  ASSERT_NE(shorter.Height(), view.Height());
  EXPECT_EQ(bar->State(), 1);
  EXPECT_EQ(RectIn(m_frame->DataTabs()).Height(), shorter.Height() - 14);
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

// What the menu hands to the shell to open, recorded instead.
std::vector<std::wstring> g_shellOpened;
void RecordShellOpen(HWND, const wchar_t* path) { g_shellOpened.push_back(path); }
const wchar_t kManual[] = L"KIV视频会议软件终端使用手册1.0.chm";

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
    const wchar_t* opens = nullptr;  // the file of the program folder handed to the shell, if any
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
    {kCmdMediaPlayer, false, 1, L"", L"reelo.exe"},
    {kCmdManual, false, 1, L"", kManual},
  };
  // The manual is opened where the program stands; there is one there.
  const std::wstring folder = clientpaths::ProgramFolder();
  ASSERT_EQ(folder.back(), L'\\');
  const std::wstring manual = folder + kManual;
  const bool manualMade = ::GetFileAttributesW(manual.c_str()) == INVALID_FILE_ATTRIBUTES;
  if (manualMade) {
    const HANDLE file = ::CreateFileW(manual.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
  }
  void (*savedShell)(HWND, const wchar_t*) = CMenuDlg::ShellOpen;
  CMenuDlg::ShellOpen = RecordShellOpen;
  for (const Case& c : cases) {
    m_engine.chairman = c.chairman;
    m_engine.mode = c.mode;
    OpenedDialog::caption.clear();
    g_shellOpened.clear();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &OpenedDialog::Tick);
    m_frame->MenuBar()->SendMessage(WM_COMMAND, c.id);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(OpenedDialog::caption, c.caption) << "command " << c.id;
    EXPECT_EQ(g_shellOpened, c.opens != nullptr ? std::vector<std::wstring>{folder + c.opens}
                                                : std::vector<std::wstring>{})
        << "command " << c.id;
  }
  CMenuDlg::ShellOpen = savedShell;
  if (manualMade)
    ::DeleteFileW(manual.c_str());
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
  ASSERT_TRUE(DockAtBottom(extra, 400));
  extra.SelectPage(0);  // no pages: nothing to select
  EXPECT_EQ(extra.ActivePage(), -1);
  // Two pages the bar owns.
  CStatic* first = AddStaticPage(extra, L"first page");
  CStatic* second = AddStaticPage(extra, L"second page");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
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

// The tool windows the frame owns that are on screen.
std::vector<HWND> ShownToolWindows(HWND frame)
{
  struct Search { HWND frame; std::vector<HWND> found; } search{frame, {}};
  ::EnumWindows([](HWND w, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    if (::GetWindow(w, GW_OWNER) == s->frame && ::IsWindowVisible(w) &&
        (::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
      s->found.push_back(w);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A bar let go where no side was chosen floats there in a tool window of
// its own, owned by the frame, at its own size; the frame gives its place
// to the view; docked again, the bar leaves that window, which goes.
// Let go where no side was chosen once more, it floats at the new place in
// one window.
TEST_F(MainFrameWindow, ADockBarDroppedWithNoSideChosenFloats)
{
  Make(1600);
  CDockPageBar extra;
  ASSERT_TRUE(DockAtBottom(extra, 300));
  ASSERT_NE(AddStaticPage(extra, L"floating page"), nullptr);
  extra.LayoutPages();
  const int viewHeight = RectIn(m_frame->MainView()).Height();
  CRect docked;
  extra.GetWindowRect(&docked);
  auto* context = dynamic_cast<CDockPageBarContext*>(extra.m_pDockContext);
  ASSERT_NE(context, nullptr);

  context->m_ptLast = CPoint(240, 180);
  context->m_dockFlags = 0;
  context->EndDrag();
  ASSERT_TRUE(extra.IsFloating());
  HWND holder = ::GetParent(extra.m_hWnd);
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(::GetWindowLongW(holder, GWL_STYLE) & WS_POPUP);
  EXPECT_EQ(::GetWindow(holder, GW_OWNER), m_frame->m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(holder));
  EXPECT_TRUE(extra.IsWindowVisible());
  CRect window, client, bar;
  ::GetWindowRect(holder, &window);
  ::GetClientRect(holder, &client);
  extra.GetWindowRect(&bar);
  EXPECT_EQ(window.TopLeft(), CPoint(240, 180));
  EXPECT_EQ(client.Size(), docked.Size());
  EXPECT_EQ(bar.Size(), docked.Size());
  EXPECT_GT(RectIn(m_frame->MainView()).Height(), viewHeight);
  EXPECT_EQ(ShownToolWindows(m_frame->m_hWnd), std::vector<HWND>{holder});

  // Let go again where no side is chosen: it floats there, in one window;
  // the first does not stay on screen, empty.
  context->m_ptLast = CPoint(320, 260);
  context->m_dockFlags = 0;
  context->EndDrag();
  ASSERT_TRUE(extra.IsFloating());
  holder = ::GetParent(extra.m_hWnd);
  EXPECT_EQ(ShownToolWindows(m_frame->m_hWnd), std::vector<HWND>{holder});
  ::GetWindowRect(holder, &window);
  ::GetClientRect(holder, &client);
  EXPECT_EQ(window.TopLeft(), CPoint(320, 260));
  EXPECT_EQ(client.Size(), docked.Size());
  EXPECT_TRUE(extra.IsWindowVisible());
  // Its window shows and hides with it; closing the window hides the bar.
  m_frame->ShowControlBar(&extra, FALSE, FALSE);
  EXPECT_FALSE(::IsWindowVisible(holder));
  m_frame->ShowControlBar(&extra, TRUE, FALSE);
  EXPECT_TRUE(::IsWindowVisible(holder));
  ::SendMessageW(holder, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(holder));
  EXPECT_FALSE(extra.IsVisible());
  m_frame->ShowControlBar(&extra, TRUE, FALSE);

  m_frame->DockControlBar(&extra, AFX_IDW_DOCKBAR_BOTTOM);
  EXPECT_FALSE(extra.IsFloating());
  EXPECT_FALSE(::IsWindow(holder));
  EXPECT_EQ(extra.GetParent(), m_frame->GetControlBar(AFX_IDW_DOCKBAR_BOTTOM));
  EXPECT_EQ(RectIn(m_frame->MainView()).Height(), viewHeight);
}

// A floating bar merged into another takes its tool window along: nothing
// stays behind, on screen or off.
TEST_F(MainFrameWindow, AFloatingBarMergedIntoAnotherLeavesNoWindow)
{
  Make(1600);
  CDockPageBar extra;
  ASSERT_TRUE(DockAtBottom(extra, 300));
  CStatic* page = AddStaticPage(extra, L"floating page");
  ASSERT_NE(page, nullptr);
  extra.LayoutPages();
  auto* context = dynamic_cast<CDockPageBarContext*>(extra.m_pDockContext);
  ASSERT_NE(context, nullptr);
  context->m_ptLast = CPoint(240, 180);
  context->m_dockFlags = 0;
  context->EndDrag();
  ASSERT_TRUE(extra.IsFloating());
  const HWND holder = ::GetParent(extra.m_hWnd);
  m_frame->LeftBar().MergeBar(&extra);
  EXPECT_EQ(extra.m_hWnd, nullptr);
  EXPECT_EQ(page->GetParent(), &m_frame->LeftBar());
  EXPECT_FALSE(::IsWindow(holder));
  EXPECT_TRUE(ShownToolWindows(m_frame->m_hWnd).empty());
}

// The module window shown in the data area (none: empty).
std::wstring ShownModule(CTabDlg* tabs)
{
  std::wstring shown;
  for (int tab = 0; tab < 6; ++tab) {
    const HWND module = tabs->ModuleWindow(tab);
    if (module != nullptr && ::IsWindowVisible(module))
      shown += WindowText(module);
  }
  return shown;
}

TEST_F(MainFrameWindow, AModuleThatFailsLeavesItsOwnTabEmpty)
{
  m_engine.modules = {true, false, true, true, true, true};  // no shared browsing
  Make(1600);
  CTabDlg* tabs = m_frame->DataTabs();
  ASSERT_NE(tabs, nullptr);
  ASSERT_GE(m_engine.calls.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(m_engine.calls.begin(), m_engine.calls.begin() + 6),
            (std::vector<std::string>{"create 0", "create 1", "create 2", "create 3", "create 4", "create 5"}));
  EXPECT_EQ(tabs->ModuleWindow(1), nullptr);
  const wchar_t* names[6] = {L"电子白板", L"", L"桌面共享", L"文件共享", L"会议投票", L"媒体共享"};
  for (int tab = 0; tab < 6; ++tab) {
    tabs->SendMessage(WM_COMMAND, MAKEWPARAM(CTabDlg::TabButton(tab), BN_CLICKED), 0);
    EXPECT_EQ(ShownModule(tabs), names[tab]) << "tab " << tab;
    EXPECT_EQ(tabs->IsDlgButtonChecked(CTabDlg::TabButton(tab)), BST_CHECKED);
  }
  // The module fills the data area above the tab buttons, as a child without a frame.
  tabs->SendMessage(WM_COMMAND, MAKEWPARAM(CTabDlg::TabButton(2), BN_CLICKED), 0);
  const HWND desktop = tabs->ModuleWindow(2);
  EXPECT_EQ(::GetParent(desktop), tabs->m_hWnd);
  EXPECT_EQ(::GetWindowLongW(desktop, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
  CRect area, module;
  tabs->GetClientRect(&area);
  ::GetWindowRect(desktop, &module);
  tabs->ScreenToClient(&module);
  EXPECT_EQ(module, CRect(0, 0, area.Width(), area.Height() - 32));
}

// Pumps the thread's messages until a WM_QUIT leaves the queue.
bool PumpUntilQuit(DWORD timeoutMs = 10000)
{
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT)
        return true;
      if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
    if (::GetTickCount() - start >= timeoutMs)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Every way out of the conference but the kick ends the message loop; the
// frame stays until the application destroys it after the loop, and then
// gives the data modules back.
struct QuitCase
{
  const char* name;
  const wchar_t* box;  // the question answered yes, or the notice
  std::function<void(CMainFrame&)> act;
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class QuitPaths : public MainFrameWindow, public ::testing::WithParamInterface<QuitCase>
{
};

TEST_P(QuitPaths, TheLoopEndsThenTheFrameGivesTheModulesBack)
{
  m_engine.modules = std::vector<bool>(6, true);
  Make(1600);
  std::vector<std::wstring> boxes;
  AfxSetMessageBoxHook([&](HWND, const CString& text, const CString&, UINT type) {
    boxes.push_back(text.GetString());
    return (type & MB_YESNO) != 0 ? IDYES : IDOK;
  });
  m_engine.calls.clear();
  GetParam().act(*m_frame);
  const bool quit = PumpUntilQuit();
  AfxSetMessageBoxHook(nullptr);
  ASSERT_TRUE(quit) << "the message loop goes on";
  EXPECT_EQ(boxes, std::vector<std::wstring>{GetParam().box});
  EXPECT_NE(m_frame->m_hWnd, nullptr);
  EXPECT_TRUE(m_engine.calls.empty());
  m_frame.reset();  // as the application does once its loop has ended
  EXPECT_EQ(m_engine.calls, (std::vector<std::string>{"destroy 0", "destroy 1", "destroy 2", "destroy 3", "destroy 4",
                                                      "destroy 5"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, QuitPaths,
    ::testing::Values(
        QuitCase{"Menu", L"您确定退出会议吗?", [](CMainFrame& f) { f.MenuBar()->SendMessage(WM_COMMAND, kCmdQuit); }},
        QuitCase{"TitleBar", L"您确定退出会议吗?",
                 [](CMainFrame& f) {
                   f.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TITLE_CLOSE, BN_CLICKED),
                                            reinterpret_cast<LPARAM>(::GetDlgItem(f.TitleBar().m_hWnd, IDC_TITLE_CLOSE)));
                 }},
        QuitCase{"Disconnected", L"很抱歉,网络连接已经断开!",
                 [](CMainFrame& f) { f.ControlPanelDlg()->SendMessage(WM_MCU_DISCONNECTED); }},
        QuitCase{"MeetingOver", L"会议已经结束!",
                 [](CMainFrame& f) { f.ControlPanelDlg()->SendMessage(WM_MEETING_OVER); }}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return info.param.name; });

// The conference ends while a full-screen view runs its modal loop: that
// loop ends first, and the frame (with the data tabs or the video panel
// the view shows) is still whole when it has.
struct ModalCase
{
  const char* name;
  std::function<void(CMainFrame&)> open;           // returns once the view's loop has ended
  std::function<CFullScreenDialog*(CMainFrame&)> view;
  std::function<void(CMainFrame&)> end;
};

void PrintTo(const ModalCase& c, std::ostream* out) { *out << c.name; }

struct ModalProbe
{
  CMainFrame* frame = nullptr;
  const ModalCase* c = nullptr;
  HWND frameWindow = nullptr;
  bool ended = false;
  bool frameGoneUnderTheView = false;
};
ModalProbe g_modal;

void CALLBACK EndWhileModal(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_modal.ended) {
    CFullScreenDialog* view = g_modal.c->view(*g_modal.frame);
    if (view == nullptr || !::IsWindowVisible(view->m_hWnd))
      return;
    g_modal.ended = true;
    g_modal.c->end(*g_modal.frame);
    return;
  }
  // The frame destroyed under the view: nothing else would end its loop.
  if (!g_modal.frameGoneUnderTheView && !::IsWindow(g_modal.frameWindow)) {
    g_modal.frameGoneUnderTheView = true;
    ::PostQuitMessage(0);
  }
}

class ModalViews : public MainFrameWindow, public ::testing::WithParamInterface<ModalCase>
{
};

TEST_P(ModalViews, TheViewsLoopEndsBeforeTheFrameGoes)
{
  m_engine.modules = std::vector<bool>(6, true);
  Make(1600);
  ASSERT_TRUE(m_frame->VideoPanel()->ChangeLayout(2));  // the panel's own full screen needs a grid
  MessageBoxRecorder boxes;
  g_modal = ModalProbe();
  g_modal.frame = m_frame.get();
  g_modal.c = &GetParam();
  g_modal.frameWindow = m_frame->m_hWnd;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &EndWhileModal);
  GetParam().open(*m_frame);
  const bool frameWhole = ::IsWindow(g_modal.frameWindow) != FALSE;
  ::KillTimer(nullptr, timer);
  const bool quit = PumpUntilQuit();
  m_frame->SetQuitOnDestroy(false);
  ASSERT_TRUE(g_modal.ended);
  EXPECT_TRUE(frameWhole) << "the frame went while the view's loop ran";
  EXPECT_FALSE(g_modal.frameGoneUnderTheView);
  EXPECT_TRUE(quit) << "the message loop goes on";
  if (frameWhole) {
    EXPECT_EQ(GetParam().view(*m_frame), nullptr);
    EXPECT_EQ(m_engine.calls.end(), std::find(m_engine.calls.begin(), m_engine.calls.end(), "destroy 0"));
  }
}

CFullScreenDialog* DataView(CMainFrame& f) { return f.DataTabs()->FullScreen(); }
CFullScreenDialog* PanelView(CMainFrame& f) { return f.VideoPanel()->FullScreenLayout(); }
void OpenDataView(CMainFrame& f)
{
  f.DataTabs()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TAB_FULL_SCREEN, BN_CLICKED), 0);
}
void OpenPanelView(CMainFrame& f) { f.VideoPanel()->OpenFullScreenLayout(true); }
void MeetingOver(CMainFrame& f) { f.ControlPanelDlg()->SendMessage(WM_MEETING_OVER); }
void Disconnected(CMainFrame& f) { f.ControlPanelDlg()->SendMessage(WM_MCU_DISCONNECTED); }
// The system closes the client's own frame (the task bar, another program).
void ClosedFromOutside(CMainFrame& f)
{
  f.SetQuitOnDestroy(true);
  f.PostMessage(WM_CLOSE);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ModalViews,
    ::testing::Values(ModalCase{"DataTabsMeetingOver", OpenDataView, DataView, MeetingOver},
                      ModalCase{"DataTabsDisconnected", OpenDataView, DataView, Disconnected},
                      ModalCase{"DataTabsClosedFromOutside", OpenDataView, DataView, ClosedFromOutside},
                      ModalCase{"VideoPanelMeetingOver", OpenPanelView, PanelView, MeetingOver}),
    [](const ::testing::TestParamInfo<ModalCase>& info) { return info.param.name; });

// Escape in a data module or on a tab button closes the data tabs' full
// screen, though the tabs keep Escape from ending them otherwise.
TEST_F(MainFrameWindow, EscapeInsideTheDataTabsClosesTheirFullScreen)
{
  m_engine.modules = std::vector<bool>(6, true);
  Make(1600);
  CTabDlg* tabs = m_frame->DataTabs();
  const auto open = [&] { OpenDataView(*m_frame); };
  const auto view = [&] { return tabs->FullScreen() != nullptr ? tabs->FullScreen()->m_hWnd : nullptr; };
  const HWND whiteboard = m_engine.made.front()->window;
  ASSERT_EQ(::GetParent(whiteboard), tabs->m_hWnd);
  const HWND home = ::GetParent(tabs->m_hWnd);
  for (HWND focus : {whiteboard, ::GetDlgItem(tabs->m_hWnd, IDC_TAB_BROWSING)}) {
    EXPECT_TRUE(KeyInFocusClosesView(open, view, [focus] { return focus; }, VK_ESCAPE));
    EXPECT_EQ(tabs->FullScreen(), nullptr);
    EXPECT_EQ(::GetParent(tabs->m_hWnd), home);
  }
}

// The data pane resized while the data tabs fill the screen (the chat
// collapsed, the work area changed): the tabs stay on the screen and go
// back over the whole pane at its new size once their view closes.
struct PaneResizeProbe
{
  CMainFrame* frame = nullptr;
  HWND pane = nullptr;
  bool resized = false;
  CRect paneDuring;
  bool insideDuring = false;
};
PaneResizeProbe g_paneResize;

void CALLBACK ResizePaneWhileFullScreen(HWND, UINT, UINT_PTR id, DWORD)
{
  CFullScreenDialog* view = g_paneResize.frame->DataTabs()->FullScreen();
  if (view == nullptr || !::IsWindowVisible(view->m_hWnd))
    return;
  ::KillTimer(nullptr, id);
  g_paneResize.frame->MainView()->SetChatCollapsed(true);
  g_paneResize.resized = true;
  ::GetClientRect(g_paneResize.pane, &g_paneResize.paneDuring);
  g_paneResize.insideDuring = ::IsChild(view->m_hWnd, g_paneResize.frame->DataTabs()->m_hWnd) != FALSE;
  view->PostMessage(WM_CLOSE);
}

TEST_F(MainFrameWindow, TheDataTabsGoBackOverTheResizedPaneAfterTheirFullScreen)
{
  Make(1600);
  CTabDlg* tabs = m_frame->DataTabs();
  g_paneResize = PaneResizeProbe();
  g_paneResize.frame = m_frame.get();
  g_paneResize.pane = ::GetParent(tabs->m_hWnd);
  CRect before;
  ::GetClientRect(g_paneResize.pane, &before);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, ResizePaneWhileFullScreen);
  OpenDataView(*m_frame);  // returns once the view closed
  ::KillTimer(nullptr, timer);
  ASSERT_TRUE(g_paneResize.resized);
  ASSERT_NE(g_paneResize.paneDuring.Height(), before.Height());  // the pane did change
  EXPECT_TRUE(g_paneResize.insideDuring);
  EXPECT_EQ(tabs->FullScreen(), nullptr);
  ASSERT_EQ(::GetParent(tabs->m_hWnd), g_paneResize.pane);
  CRect pane, at;
  ::GetClientRect(g_paneResize.pane, &pane);
  tabs->GetWindowRect(&at);
  ::MapWindowPoints(nullptr, g_paneResize.pane, reinterpret_cast<POINT*>(&at), 2);
  EXPECT_EQ(at, pane) << at.Width() << " x " << at.Height() << " in a pane of " << pane.Width() << " x " << pane.Height();
  EXPECT_TRUE(tabs->IsWindowVisible());
}

// The right docking bar resized while the video panel fills the screen
// (the left bar hidden, the work area changed): the panel stays on the
// screen and goes back to the bar at the place the bar's new size gives
// it, the place it takes when the bar is resized without a full screen.
struct BarResizeProbe
{
  CMainFrame* frame = nullptr;
  bool resized = false;
  CRect panelDuring;
};
BarResizeProbe g_barResize;

void CALLBACK HideLeftBarWhileFullScreen(HWND, UINT, UINT_PTR id, DWORD)
{
  CFullScreenDialog* view = g_barResize.frame->VideoPanel()->FullScreenLayout();
  if (view == nullptr || !::IsWindowVisible(view->m_hWnd))
    return;
  ::KillTimer(nullptr, id);
  g_barResize.frame->ShowLeftBar(false);
  g_barResize.resized = true;
  g_barResize.frame->VideoPanel()->GetWindowRect(&g_barResize.panelDuring);
  view->PostMessage(WM_CLOSE);
}

TEST_F(MainFrameWindow, TheVideoPanelGoesBackToTheResizedBarAfterItsFullScreen)
{
  Make(1600);
  CVideoPanelDlg* panel = m_frame->VideoPanel();
  ASSERT_TRUE(panel->ChangeLayout(2));
  const HWND bar = ::GetParent(panel->m_hWnd);
  auto placeInBar = [&] {
    CRect r;
    panel->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const CRect before = placeInBar();
  // Where the panel goes with the left bar hidden, no full screen open.
  m_frame->ShowLeftBar(false);
  const CRect wanted = placeInBar();
  ASSERT_NE(wanted, before);
  m_frame->ShowLeftBar(true);
  ASSERT_EQ(placeInBar(), before);

  g_barResize = BarResizeProbe();
  g_barResize.frame = m_frame.get();
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, HideLeftBarWhileFullScreen);
  ASSERT_TRUE(panel->OpenFullScreenLayout(true));  // returns once the view closed
  ::KillTimer(nullptr, timer);
  ASSERT_TRUE(g_barResize.resized);
  EXPECT_EQ(g_barResize.panelDuring, CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
  EXPECT_EQ(panel->FullScreenLayout(), nullptr);
  ASSERT_EQ(::GetParent(panel->m_hWnd), bar);
  const CRect after = placeInBar();
  EXPECT_EQ(after, wanted) << after.left << "," << after.top << " " << after.Width() << " x " << after.Height()
                           << ", wanted " << wanted.left << "," << wanted.top << " " << wanted.Width() << " x "
                           << wanted.Height();
  EXPECT_TRUE(panel->IsWindowVisible());
}

// The meeting ends while the notice of a refused tab change is open (the
// system's own box and loop): the box ends with the loop, and the data tabs
// that asked for it are still there when it returns.
TEST_F(MainFrameWindow, TheMeetingEndsWhileTheLayoutNoticeIsOpen)
{
  Make(1600);
  m_engine.allowed = false;
  m_engine.dataLayout = 0;
  const HWND frameWindow = m_frame->m_hWnd;
  CControlPanelDlg* panel = m_frame->ControlPanelDlg();
  std::vector<std::wstring> boxes;
  AfxSetMessageBoxHook([&](HWND owner, const CString& text, const CString& caption, UINT type) {
    boxes.push_back(text.GetString());
    if (text != CString(L"主席同步模式下不允许修改会议布局!"))
      return IDOK;
    panel->PostMessage(WM_MEETING_OVER);
    return ::MessageBoxW(owner, text, caption, type);
  });
  m_frame->DataTabs()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TAB_BROWSING, BN_CLICKED), 0);
  const bool frameWhole = ::IsWindow(frameWindow) != FALSE;
  const bool quit = PumpUntilQuit();
  AfxSetMessageBoxHook(nullptr);
  EXPECT_TRUE(frameWhole) << "the frame went while the notice's loop ran";
  EXPECT_TRUE(quit) << "the message loop goes on";
  EXPECT_EQ(boxes, (std::vector<std::wstring>{L"主席同步模式下不允许修改会议布局!", L"会议已经结束!"}));
}

// Once the frame is gone, the application's main window is no longer it:
// a notice shown while leaving the conference has no owner to read.
TEST_F(MainFrameWindow, TheMainWindowPointerGoesWithTheFrame)
{
  std::unique_ptr<CWinApp> ownApp;
  if (AfxGetApp() == nullptr)
    ownApp = std::make_unique<CWinApp>();
  ASSERT_NE(AfxGetApp(), nullptr);
  CWnd* const saved = AfxGetApp()->m_pMainWnd;
  for (bool windowFirst : {true, false}) {
    Make(1600);
    AfxGetApp()->m_pMainWnd = m_frame.get();
    if (windowFirst) {
      m_frame->DestroyWindow();  // the window alone, the object stays with the application
      EXPECT_EQ(AfxGetMainWnd(), nullptr) << "after the window";
    }
    m_frame.reset();
    EXPECT_EQ(AfxGetMainWnd(), nullptr) << "after the object, window first " << windowFirst;
  }
  AfxGetApp()->m_pMainWnd = saved;
}

TEST_F(MainFrameWindow, TheColumnLayoutAtCreationStopsPollingAndTellsTheEngine)
{
  // Joining while the chairman steers the layout: no notice at start-up.
  m_engine.allowed = false;
  MessageBoxRecorder boxes;
  Make(1600);
  EXPECT_TRUE(boxes.texts.empty());
  // The frame's change to the column is the first layout change: polling
  // stops (2043 reaches the control panel) and the engine hears of it.
  ASSERT_TRUE(PumpUntil([&] {
    return std::count(m_engine.calls.begin(), m_engine.calls.end(), "polling 0") == 1;
  }));
  EXPECT_EQ(std::count(m_engine.calls.begin(), m_engine.calls.end(), "layout 8"), 1);
  EXPECT_EQ(m_frame->VideoPanel()->LayoutMode(), 8);
  // Another mode stops polling again; the same one does not.
  m_engine.allowed = true;
  m_engine.calls.clear();
  ASSERT_TRUE(m_frame->VideoPanel()->ChangeLayout(2));
  ASSERT_TRUE(m_frame->VideoPanel()->ChangeLayout(2));
  ASSERT_TRUE(m_frame->VideoPanel()->ChangeLayout(8));
  PumpUntil(nullptr, 50);
  EXPECT_EQ(m_engine.calls, (std::vector<std::string>{"layout 2", "layout 2", "layout 8", "polling 0", "polling 0"}));
}

// The folders' settings are texts of the ANSI code page: a Chinese folder
// name is made and opened as such.

std::wstring TestFolder(const wchar_t* name)
{
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"客户端测试\\" + name;
}

TEST_F(MainFrameWindow, MenuOpensChineseFoldersOfTheSettings)
{
  Make(1600);
  const std::wstring recording = TestFolder(L"会议录像");
  const std::wstring download = TestFolder(L"下载文件");
  clientpaths::DeleteFolder(recording);
  clientpaths::DeleteFolder(download);
  m_engine.recordingFolder = clientpaths::WideToSetting(recording);
  m_engine.downloadFolder = clientpaths::WideToSetting(download);
  void (*saved)(HWND, const wchar_t*) = CMenuDlg::ShellOpen;
  CMenuDlg::ShellOpen = RecordShellOpen;
  g_shellOpened.clear();
  m_frame->MenuBar()->SendMessage(WM_COMMAND, kCmdRecordingFolder);
  m_frame->MenuBar()->SendMessage(WM_COMMAND, kCmdDownloadFolder);
  CMenuDlg::ShellOpen = saved;
  EXPECT_TRUE(clientpaths::IsFolder(recording));
  EXPECT_TRUE(clientpaths::IsFolder(download));
  EXPECT_EQ(g_shellOpened, (std::vector<std::wstring>{recording, download}));

  // Folders that are there with more attributes than the folder one alone
  // open as they are.
  ASSERT_NE(MarkFolder(recording), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  ASSERT_NE(MarkFolder(download), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  g_shellOpened.clear();
  CMenuDlg::ShellOpen = RecordShellOpen;
  m_frame->MenuBar()->SendMessage(WM_COMMAND, kCmdRecordingFolder);
  m_frame->MenuBar()->SendMessage(WM_COMMAND, kCmdDownloadFolder);
  CMenuDlg::ShellOpen = saved;
  EXPECT_EQ(g_shellOpened, (std::vector<std::wstring>{recording, download}));
  clientpaths::DeleteFolder(recording);
  clientpaths::DeleteFolder(download);
  EXPECT_FALSE(clientpaths::IsFolder(recording));
}

// The user manual the build puts beside the program opens in the shell;
// without it the user is told so instead of nothing happening.
TEST_F(MainFrameWindow, MenuOpensTheManualOrSaysItIsMissing)
{
  Make(1600);
  const std::wstring manual = clientpaths::ProgramFolder() + L"KIV视频会议软件终端使用手册1.0.chm";
  ASSERT_NE(::GetFileAttributesW(manual.c_str()), INVALID_FILE_ATTRIBUTES) << "the build makes the manual";
  struct Box {
    std::wstring text, caption;
    UINT type;
  };
  std::vector<Box> boxes;
  AfxSetMessageBoxHook([&](HWND, const CString& text, const CString& caption, UINT type) {
    boxes.push_back({text.GetString(), caption.GetString(), type});
    return IDOK;
  });
  void (*saved)(HWND, const wchar_t*) = CMenuDlg::ShellOpen;
  CMenuDlg::ShellOpen = RecordShellOpen;
  g_shellOpened.clear();
  m_frame->MenuBar()->SendMessage(WM_COMMAND, kCmdManual);
  EXPECT_EQ(g_shellOpened, std::vector<std::wstring>{manual});
  EXPECT_TRUE(boxes.empty());

  // Moved aside for the second command, and back whatever happens.
  const std::wstring aside = manual + L".aside";
  ::DeleteFileW(aside.c_str());
  ASSERT_TRUE(::MoveFileW(manual.c_str(), aside.c_str())) << ::GetLastError();
  struct PutBack {
    const std::wstring &from, &to;
    ~PutBack() { ::MoveFileW(from.c_str(), to.c_str()); }
  } putBack{aside, manual};
  g_shellOpened.clear();
  m_frame->MenuBar()->SendMessage(WM_COMMAND, kCmdManual);
  CMenuDlg::ShellOpen = saved;
  AfxSetMessageBoxHook(nullptr);
  EXPECT_TRUE(g_shellOpened.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"提示");
  EXPECT_EQ(boxes[0].text, L"用户手册文件不存在, 请您重新安装本软件!");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
}

std::vector<std::wstring> g_diskAsked;
bool LowDisk(const wchar_t* folder, unsigned long long* bytes)
{
  g_diskAsked.push_back(folder);
  unsigned long long real = 0;
  if (!::GetDiskFreeSpaceExW(folder, nullptr, nullptr, reinterpret_cast<PULARGE_INTEGER>(&real)))
    return false;
  *bytes = 100ull << 20;  // 100 MiB left
  return true;
}

TEST_F(MainFrameWindow, TheRecordingStopsWhenTheChineseRecordingFolderRunsOutOfSpace)
{
  Make(1600);
  const std::wstring recording = TestFolder(L"会议录像");
  ASSERT_TRUE(clientpaths::MakeFolder(recording));
  m_engine.recordingFolder = clientpaths::WideToSetting(recording);
  m_engine.recording = true;
  CControlPanelDlg* panel = m_frame->ControlPanelDlg();
  panel->SendMessage(WM_RECORDING_STARTED);
  EXPECT_EQ(WindowText(::GetDlgItem(panel->m_hWnd, IDC_PANEL_RECORD)), L" 停止录制");
  bool (*saved)(const wchar_t*, unsigned long long*) = CControlPanelDlg::FreeDiskBytes;
  CControlPanelDlg::FreeDiskBytes = LowDisk;
  g_diskAsked.clear();
  MessageBoxRecorder boxes;
  panel->SendMessage(WM_TIMER, CControlPanelDlg::kDiskTimer);
  CControlPanelDlg::FreeDiskBytes = saved;
  EXPECT_EQ(g_diskAsked, std::vector<std::wstring>{recording});
  EXPECT_EQ(boxes.texts, std::vector<std::wstring>{L"由于可用的磁盘空间太低，会议录制已经自动停止!"});
  EXPECT_EQ(std::count(m_engine.calls.begin(), m_engine.calls.end(), "stop recording"), 1);
  EXPECT_EQ(WindowText(::GetDlgItem(panel->m_hWnd, IDC_PANEL_RECORD)), L" 开始录制");
  clientpaths::DeleteFolder(recording);
}

// A chairman's layout lands only after the full-screen views it closes are
// gone: the column layout waits for the videos, the others for the data tabs.
class LayoutAfterFullScreen : public MainFrameWindow
{
protected:
  static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
  {
    if (message == WM_PREPARE_SYNC_LAYOUT) {
      s_self->m_order.push_back("2037");
      return s_self->m_frame->ControlPanelDlg()->SendMessage(message, wParam, lParam);
    }
    if (message == WM_SYNC_LAYOUT) {
      s_self->m_inbox.Take<VideoLayoutRecord>(message, wParam);
      const bool open = s_self->m_frame->VideoPanel()->FullScreenLayout() != nullptr ||
                        s_self->m_frame->DataTabs()->FullScreen() != nullptr;
      s_self->m_order.push_back(open ? "2034 while full screen" : "2034");
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  void SetUp() override
  {
    MainFrameWindow::SetUp();
    s_self = this;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &PanelProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ClientLayoutWaitPanel";
    ::RegisterClassW(&wc);
    m_panel = ::CreateWindowW(wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    m_inbox.Open(m_panel);
    SetClientEventSink(&m_sink);
  }
  void TearDown() override
  {
    if (m_worker.joinable())
      m_worker.join();
    SetClientEventSink(nullptr);
    m_inbox.Close();
    ::DestroyWindow(m_panel);
    MainFrameWindow::TearDown();
  }
  // The sink's targets: the recording panel above, the frame's own view.
  void Target()
  {
    CProtocolCallback::Targets targets;
    targets.controlPanel = m_panel;
    targets.mainView = m_frame->MainView()->m_hWnd;
    m_sink.SetTargets(targets);
  }
  // Once the view is open, the engine's thread brings the chairman's layout.
  static void CALLBACK WhenOpen(HWND, UINT, UINT_PTR id, DWORD)
  {
    CFullScreenDialog* open = s_self->m_mode == 8 ? s_self->m_frame->VideoPanel()->FullScreenLayout()
                                                  : s_self->m_frame->DataTabs()->FullScreen();
    if (open == nullptr || !::IsWindowVisible(open->m_hWnd))
      return;
    ::KillTimer(nullptr, id);
    s_self->m_worker = std::thread([] {
      VideoLayoutRecord layout;
      layout.layoutMode = s_self->m_mode;
      for (int i = 0; i < VideoLayoutRecord::kEntryCount; ++i) {
        layout.memberIds[i] = -1;
        layout.streams[i] = -1;
      }
      s_self->m_sink.OnVideoLayoutSync(layout);
    });
  }
  static LayoutAfterFullScreen* s_self;
  HWND m_panel = nullptr;
  CRecordInbox m_inbox;
  int m_mode = 8;
  std::thread m_worker;
  std::vector<std::string> m_order;
};
LayoutAfterFullScreen* LayoutAfterFullScreen::s_self = nullptr;

TEST_F(LayoutAfterFullScreen, TheColumnWaitsForTheVideoPanelsFullScreen)
{
  Make(1600);
  Target();
  ASSERT_TRUE(m_frame->VideoPanel()->ChangeLayout(2));
  m_mode = 8;
  ::SetTimer(nullptr, 0, 20, &WhenOpen);
  ASSERT_TRUE(m_frame->VideoPanel()->OpenFullScreenLayout(true));  // returns once 2037 closed it
  ASSERT_TRUE(PumpUntil([&] { return m_order.size() == 2; }));
  EXPECT_EQ(m_order, (std::vector<std::string>{"2037", "2034"}));
}

TEST_F(LayoutAfterFullScreen, OtherLayoutsWaitForTheDataTabsFullScreen)
{
  Make(1600);
  Target();
  m_mode = 2;
  ::SetTimer(nullptr, 0, 20, &WhenOpen);
  m_frame->DataTabs()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TAB_FULL_SCREEN, BN_CLICKED), 0);  // modal
  ASSERT_TRUE(PumpUntil([&] { return m_order.size() == 1; }));
  EXPECT_EQ(m_frame->DataTabs()->FullScreen(), nullptr);
  EXPECT_EQ(m_order, (std::vector<std::string>{"2034"}));  // 2037 went to the view
}

// The chairman's layout with empty places: the member shown is closed, and
// no video of a member 0 is asked for.
TEST_F(MainFrameWindow, EmptyPlacesOfTheChairmansLayoutStayEmpty)
{
  Make(1600);
  m_engine.memberNames[0] = "零号";
  m_engine.memberNames[100] = "Alice";
  CVideoPanelDlg* panel = m_frame->VideoPanel();
  ASSERT_TRUE(panel->ChangeLayout(2));
  auto open = std::make_unique<PStringArray>();
  for (const char* item : {"100", "0", "0", "0"})
    open->AppendString(item);
  SendRecord(m_frame->ControlPanelDlg()->m_hWnd, WM_OPEN_MEMBER_VIDEO, std::move(open));
  ASSERT_EQ(panel->WindowAt(0)->Caption(), CString(L"Alice"));
  m_engine.calls.clear();

  VideoLayoutRecord layout;
  layout.layoutMode = 2;
  for (int i = 0; i < VideoLayoutRecord::kEntryCount; ++i) {
    layout.memberIds[i] = -1;
    layout.streams[i] = -1;
  }
  std::thread engine([&] { m_sink.OnVideoLayoutSync(layout); });
  engine.join();
  ASSERT_TRUE(PumpUntil([&] { return panel->Table().Find(100, 0) < 0; }));
  PumpUntil(nullptr, 50);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(panel->WindowAt(i)->Caption(), CString(L"远程视频")) << i;
    EXPECT_EQ(panel->WindowAt(i)->MemberId(), -1) << i;
  }
  EXPECT_EQ(std::count(m_engine.calls.begin(), m_engine.calls.end(), "open 0/0"), 0);
}

// The layout picker while the chairman steers the layout: one notice, the
// layout stays.
TEST_F(MainFrameWindow, TheLayoutPickerIsRefusedWhileTheChairmanSteers)
{
  Make(1600);
  CConfLayoutSettingDlg* picker = m_frame->ControlPanelDlg()->LayoutPicker();
  ASSERT_NE(picker, nullptr);
  m_engine.allowed = false;
  m_engine.calls.clear();
  MessageBoxRecorder boxes;
  picker->ShowWindow(SW_SHOW);
  RECT rect;
  ::GetWindowRect(::GetDlgItem(picker->m_hWnd, IDC_LAYOUT_FIRST + 3), &rect);  // four windows
  POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ::ScreenToClient(picker->m_hWnd, &centre);
  picker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
  EXPECT_EQ(boxes.texts, std::vector<std::wstring>{L"主席同步或主讲模式下不允许修改布局!"});
  EXPECT_EQ(m_frame->VideoPanel()->LayoutMode(), 8);
  EXPECT_FALSE(::IsWindowVisible(picker->m_hWnd));
  EXPECT_TRUE(m_engine.calls.empty());
  // Allowed again: the same picture changes the layout.
  m_engine.allowed = true;
  picker->ShowWindow(SW_SHOW);
  picker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
  EXPECT_EQ(m_frame->VideoPanel()->LayoutMode(), 2);
}

}  // namespace
