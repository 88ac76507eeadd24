/*
 * Builds and drives the main frame. Create registers a window class carrying the icon. OnCreate
 * then builds the title bar, the four rebar bands, the CMainView in the pane slot and the two
 * docking side bars, and wires the panels to each other and to one toggle handler. It also hands
 * the event sink its target windows and starts the one-second frame timer. Each side column's
 * width lives in its bar's m_szVert.cx and takes effect on RecalcLayout, while m_leftShown,
 * m_rightShown and m_rightNarrow let FrameTick recompute the widths when the work area changes. On
 * teardown, OnDestroy detaches the sink and clears the menu handlers, and PostNcDestroy posts the
 * quit unless the destructor cleared m_quitOnDestroy.
 */
#include "MainFrame.h"

#include <ptlib.h>

#include "ChatDlg.h"
#include "ClientColours.h"
#include "ClientPaths.h"
#include "ControlPanelDlg.h"
#include "KIVProtocol.h"
#include "MainView.h"
#include "MenuDlg.h"
#include "ProtocolCallback.h"
#include "StatusDialog.h"
#include "TabDlg.h"
#include "TelescopicBar.h"
#include "ToolDlg.h"
#include "VideoPanelDlg.h"

namespace {

RECT SystemWorkArea()
{
  // If the query fails, the result stays an all-zero rectangle.
  RECT work = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

constexpr DWORD kFrameStyle = 0x100B0000;  // WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX
constexpr DWORD kTopBandStyle = 0x50002800;
constexpr DWORD kBottomBandStyle = 0x50008200;
constexpr DWORD kSideBarStyle = 0x50002800 | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;

}  // namespace

// The constructor copies this into m_workArea, so FrameTick moves the frame only once the area
// differs from that first reading.
RECT (*CMainFrame::WorkArea)() = SystemWorkArea;

void QuitConference()
{
  ::PostQuitMessage(0);
}

// The video panel's test seam wins when set, keeping both classes on the same width.
int CMainFrame::ScreenWidth()
{
  return CVideoPanelDlg::ScreenWidth != nullptr ? CVideoPanelDlg::ScreenWidth() : ::GetSystemMetrics(SM_CXSCREEN);
}

BEGIN_MESSAGE_MAP(CMainFrame, CExtFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

CMainFrame::CMainFrame(CKIVProtocol* engine, CProtocolCallback* sink)
  : m_engine(engine), m_sink(sink), m_workArea(WorkArea())
{
  // Zero sizes with LR_DEFAULTSIZE load the system's default icon size; the one handle serves as
  // both big and small icon and is destroyed in the destructor.
  m_icon = static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_CONFERENCE), IMAGE_ICON, 0, 0,
                                           LR_DEFAULTSIZE));
}

CMainFrame::~CMainFrame()
{
  // The application destroys the frame object while its window still exists; clearing the flag
  // first stops PostNcDestroy from posting a second quit.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
    m_quitOnDestroy = false;
    DestroyWindow();
  }
  if (m_icon != nullptr)
    ::DestroyIcon(m_icon);
}

void CMainFrame::PostNcDestroy()
{
  // The frame belongs to the application object, not to its window; but a
  // window opened after this one (a notice while leaving) must not find it
  // as its owner.
  if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this)
    app->m_pMainWnd = nullptr;
  // Cleared only by the destructor, so a window lost any other way ends the message loop.
  if (m_quitOnDestroy)
    ::PostQuitMessage(0);
}

void CMainFrame::OnClose()
{
  // Closed from outside (the task bar, another program) perhaps while a
  // modal view or notice runs: ended as every way out is, by the loop.
  if (m_quitOnDestroy) {
    QuitConference();
    return;
  }
  // Reached only after the destructor has cleared the flag; the default close destroys the window.
  CExtFrameWnd::OnClose();
}

BOOL CMainFrame::Create(const RECT& rect)
{
  // No background brush is given, so the class erases nothing itself.
  LPCTSTR windowClass =
    AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, m_icon);
  // Visible, system menu, minimise and maximise boxes: no sizing border, the
  // frame follows the work area itself.
  return CFrameWnd::Create(windowClass, L"KIV视频会议系统", kFrameStyle, rect);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CExtFrameWnd::OnCreate(lpCreateStruct) == -1)
    return -1;
  SetIcon(m_icon, TRUE);
  SetIcon(m_icon, FALSE);
  // Windows gives a top-level non-popup window a caption on creation, so it is removed here;
  // SWP_FRAMECHANGED makes the non-client area be recomputed without it.
  ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);

  if (!m_titleBar.Create(this))
    return -1;
  ConferenceRecord info;
  // On failure the title bar keeps whatever name it had.
  if (m_engine->GetConferenceInfo(&info) == 0)
    m_titleBar.SetConferenceName(clientpaths::Utf8ToWide(info.name).c_str());
  if (!CreateBands())
    return -1;
  // Undone in OnDestroy, because the handlers capture this frame.
  SetMenuHandlers(true);

  // The zero rectangle is corrected by RecalcLayout below. With AFX_IDW_PANE_FIRST the frame lays
  // the view over the space the bars leave, and because its parent is no splitter the view plays
  // the frame-view role.
  m_view = std::make_unique<CMainView>();
  m_view->SetEngine(m_engine);
  if (!m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this,
                      AFX_IDW_PANE_FIRST, nullptr))
    return -1;
  SetActiveView(m_view.get(), FALSE);

  // Must follow the view: the chat pane created with it is looked up here to wire its bar.
  if (!CreateSideBars())
    return -1;

  m_controlPanel->PlaceLocalVideo();
  // The column beside the data area, as a layout change (polling stops, the
  // engine is told), but no notice at start-up while the chairman steers.
  m_videoPanel->ChangeLayout(videolayout::kDefaultMode, false);
  RecalcLayout();

  if (m_sink != nullptr) {
    CProtocolCallback::Targets targets;
    // The chat may be missing, leaving its target null; the other three exist once creation got
    // this far.
    if (CChatDlg* chat = ChatWindow())
      targets.chatWindow = chat->m_hWnd;
    targets.controlPanel = m_controlPanel->m_hWnd;
    targets.statusBand = m_status->m_hWnd;
    targets.mainView = m_view->m_hWnd;
    m_sink->SetTargets(targets);
  }
  SetTimer(kFrameTimer, 1000, nullptr);
  // OnActivateApp checks this so it never restores a half-built frame.
  m_ready = true;
  return 0;
}

bool CMainFrame::CreateBands()
{
  // Bands 0 to 2 take the top style and band 3 the bottom style, with consecutive IDs from
  // AFX_IDW_REBAR.
  for (size_t i = 0; i < m_bands.size(); ++i)
    if (!m_bands[i].Create(this, 0, i < 3 ? kTopBandStyle : kBottomBandStyle, AFX_IDW_REBAR + static_cast<UINT>(i)))
      return false;
  m_spacerAbove = std::make_unique<CToolDlg>(&m_bands[0]);
  m_menu = std::make_unique<CMenuDlg>(m_engine, this);
  m_spacerBelow = std::make_unique<CToolDlg>(&m_bands[2]);
  m_status = std::make_unique<CStatusDialog>(&m_bands[3]);
  // The first failure stops the chain, and OnCreate then returns -1.
  if (!m_spacerAbove->Create(CToolDlg::IDD, &m_bands[0]) || !m_menu->Create(CMenuDlg::IDD, &m_bands[1]) ||
      !m_spacerBelow->Create(CToolDlg::IDD, &m_bands[2]) || !m_status->Create(CStatusDialog::IDD, &m_bands[3]))
    return false;
  // Only the height matters; the band stretches the width.
  m_status->SetWindowPos(nullptr, 0, 0, 600, CStatusDialog::kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_status->SetNetworkHandler([this] { OpenNetworkStatus(); });
  // Ordered to match m_bands index by index.
  CWnd* children[4] = {m_spacerAbove.get(), m_menu.get(), m_spacerBelow.get(), m_status.get()};
  for (size_t i = 0; i < m_bands.size(); ++i) {
    children[i]->ShowWindow(SW_SHOW);
    m_bands[i].AddBar(children[i], clientcolours::kPanelBlue, clientcolours::kPanelBlue, nullptr, RBBS_NOGRIPPER);
  }
  return true;
}

bool CMainFrame::CreateSideBars()
{
  EnableDocking(CBRS_ALIGN_ANY);
  const int screen = ScreenWidth();
  const CRect work(m_workArea);
  CNorvaBar* bars[2] = {&m_leftBar, &m_rightBar};
  // The left bar starts at its own creation width, the right at the column width, both as tall as
  // the work area.
  const int widths[2] = {framegeometry::LeftBarCreatedWidth(screen), framegeometry::ColumnWidth(screen)};
  const UINT ids[2] = {kLeftBarId, kRightBarId};
  const UINT sides[2] = {AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
  for (int i = 0; i < 2; ++i) {
    if (!bars[i]->Create(L"DockPageBar", this, CSize(widths[i], work.Height()), FALSE, ids[i], kSideBarStyle))
      return false;
    bars[i]->SetBarStyle(bars[i]->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    bars[i]->EnableDockingForBar();
    DockControlBar(bars[i], sides[i]);
  }
  // The bar takes ownership of the page and returns it, or null on failure.
  m_controlPanel = static_cast<CControlPanelDlg*>(
    m_leftBar.AddDialogPage(std::make_unique<CControlPanelDlg>(m_engine, &m_leftBar), CControlPanelDlg::IDD));
  m_videoPanel = static_cast<CVideoPanelDlg*>(
    m_rightBar.AddDialogPage(std::make_unique<CVideoPanelDlg>(m_engine, &m_rightBar), CVideoPanelDlg::IDD));
  if (m_controlPanel == nullptr || m_videoPanel == nullptr)
    return false;
  m_videoPanel->SetControlPanel(m_controlPanel->m_hWnd);
  m_controlPanel->SetVideoPanel(m_videoPanel);
  // The video panel reports the widths a layout wants through ApplySideBars.
  m_videoPanel->onSideBars = [this](const framegeometry::SideBars& bars) { ApplySideBars(bars); };
  // One handler serves all three telescopic bars; actions it does not know are ignored.
  auto toggle = [this](controlrules::BarAction action) {
    switch (action) {
    case controlrules::BarAction::CollapseLeft: ShowLeftBar(false); break;
    case controlrules::BarAction::ExpandLeft: ShowLeftBar(true); break;
    case controlrules::BarAction::CollapseRight: ShowRightBar(false); break;
    case controlrules::BarAction::ExpandRight: ShowRightBar(true); break;
    case controlrules::BarAction::CollapseChat: m_view->SetChatCollapsed(true); break;
    case controlrules::BarAction::ExpandChat: m_view->SetChatCollapsed(false); break;
    default: break;
    }
  };
  if (CTelescopicBar* bar = m_controlPanel->Bar())
    bar->onToggle = toggle;
  if (CTelescopicBar* bar = m_videoPanel->Bar())
    bar->onToggle = toggle;
  // The chat's bar moves the main view's split.
  if (CChatDlg* chat = ChatWindow(); chat != nullptr && chat->Bar() != nullptr)
    chat->Bar()->onToggle = toggle;
  m_leftBar.LayoutPages();
  m_rightBar.LayoutPages();
  return true;
}

// Without a video panel this answers 8, the mode in which the left column's width is not pushed
// onto the right.
int CMainFrame::CurrentLayoutMode() const { return m_videoPanel != nullptr ? m_videoPanel->LayoutMode() : 8; }

void CMainFrame::ApplySideBars(const framegeometry::SideBars& bars)
{
  // The right column is always shown at the given width; the left one changes only when showLeft
  // is set, otherwise keeping its width and shown flag.
  m_rightBar.m_szVert.cx = bars.rightWidth;
  m_rightShown = true;
  m_rightNarrow = bars.rightNarrow;
  if (bars.showLeft) {
    m_leftBar.m_szVert.cx = bars.leftWidth;
    m_leftShown = true;
  }
  // No recalculation while minimised.
  if (!IsIconic())
    RecalcLayout();
}

void CMainFrame::ShowLeftBar(bool show, bool recalc)
{
  const int screen = ScreenWidth();
  m_leftShown = show;
  m_leftBar.m_szVert.cx = show ? framegeometry::ColumnWidth(screen) : framegeometry::kLeftBarCollapsed;
  // In any mode but 8 the right column takes what the left leaves: on a 1920-pixel screen with a
  // 400-pixel left column it becomes 1520.
  if (CurrentLayoutMode() != 8)
    m_rightBar.m_szVert.cx = screen - m_leftBar.m_szVert.cx;
  if (recalc)
    RecalcLayout();
}

void CMainFrame::ShowRightBar(bool show, bool recalc)
{
  const int screen = ScreenWidth();
  m_rightShown = show;
  // Narrow or wide comes from the last ApplySideBars.
  m_rightBar.m_szVert.cx =
    show ? framegeometry::RightBarWidth(screen, m_rightNarrow) : framegeometry::kRightBarCollapsed;
  if (recalc)
    RecalcLayout();
}

void CMainFrame::FrameTick()
{
  const RECT work = WorkArea();
  // While minimised, m_workArea stays stale, so the change is picked up on the first tick after
  // restoring.
  if (!IsIconic() && !::EqualRect(&work, &m_workArea)) {
    m_workArea = work;
    // The frame overlaps the area by one pixel left and right, two above and one below: a
    // 0,0,1920,1040 area gives x -1, y -2, width 1922, height 1043.
    MoveWindow(work.left - 1, work.top - 2, work.right - work.left + 2, work.bottom - work.top + 3);
    const int screen = ScreenWidth();
    if (m_leftShown) {
      m_leftBar.m_szVert.cx = framegeometry::ColumnWidth(screen);
      if (CurrentLayoutMode() != 8)
        m_rightBar.m_szVert.cx = screen - m_leftBar.m_szVert.cx;
      RecalcLayout();
    }
    if (m_rightShown) {
      m_rightBar.m_szVert.cx = framegeometry::RightBarWidth(screen, m_rightNarrow);
      RecalcLayout();
    }
    // The split depends on the screen height, so it is recomputed too.
    if (m_view)
      m_view->ResetSplit();
  }
  PaintDecoration();
}

void CMainFrame::PaintDecoration()
{
  // A repaint request restarts the count: FillDecoration runs on this tick and the next two.
  if (m_repaint) {
    m_repaint = false;
    m_decorationTicks = 3;
  }
  if (m_decorationTicks > 0) {
    --m_decorationTicks;
    FillDecoration();
  }
  // Two strips fading downwards over the work area's last 19 lines, at the
  // left and right edges.
  HDC dc = ::GetDC(nullptr);
  const RECT work = m_workArea;
  for (int line = 0; line < 19; ++line) {
    const int y = work.bottom - 18 + line;
    const int r = std::max(150 - 3 * line, 0), g = std::max(230 - 3 * line, 0), b = std::max(255 - 3 * line, 0);
    HBRUSH brush = ::CreateSolidBrush(RGB(r, g, b));
    const RECT left = {work.left, y, work.left + 6, y + 1};
    const RECT right = {work.right - 5, y, work.right, y + 1};
    ::FillRect(dc, &left, brush);
    ::FillRect(dc, &right, brush);
    ::DeleteObject(brush);
  }
  ::ReleaseDC(nullptr, dc);
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent == kFrameTimer)
    FrameTick();
  // Every timer, this frame's included, also reaches the base class.
  CExtFrameWnd::OnTimer(nIDEvent);
}

void CMainFrame::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
  CExtFrameWnd::OnActivateApp(bActive, dwThreadID);
  // Coming back to the application while minimised restores the frame, but only once it is built.
  if (bActive && m_ready && IsIconic())
    SendMessage(WM_SYSCOMMAND, SC_RESTORE);
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  // The title bar's buttons first, then the frame's own route.
  if (m_titleBar.m_hWnd != nullptr && m_titleBar.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  return CExtFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::SetConferenceName(const CString& name)
{
  m_titleBar.SetConferenceName(name);
  // The name is stored even before the title bar has a window; it is drawn when one exists.
  if (m_titleBar.m_hWnd != nullptr)
    m_titleBar.Invalidate(FALSE);
}

HWND CMainFrame::ControlPanel() const
{
  // Null until the panel's window exists.
  return m_controlPanel != nullptr && m_controlPanel->m_hWnd != nullptr ? m_controlPanel->m_hWnd : nullptr;
}

CChatDlg* CMainFrame::ChatWindow() const { return m_view ? m_view->Chat() : nullptr; }

CTabDlg* CMainFrame::DataTabs() const { return m_view ? m_view->Tabs() : nullptr; }

void CMainFrame::OnDestroy()
{
  // No engine event may reach a window from here on.
  if (m_sink != nullptr)
    m_sink->Detach();
  // The timer stops first, so FrameTick never runs on a window being torn down.
  KillTimer(kFrameTimer);
  SetMenuHandlers(false);
  m_ready = false;
  CExtFrameWnd::OnDestroy();
}
