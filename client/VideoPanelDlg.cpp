/*
 * Owns a fixed set of video windows and a telescopic bar, and mirrors into them whatever the
 * layout table decides. Every change goes through the same steps: the table changes first, then
 * ShowContent copies a table entry's member, stream, flag and caption into its window, and
 * PlaceWindow moves or hides that window by the current plan. Requests the table returns are
 * turned into records for the control panel. Layout changes are reported to the engine through
 * ReportLayout. Most entry points do nothing before OnInitDialog has built the windows.
 */
#include "VideoPanelDlg.h"

#include <ptlib.h>

#include <memory>
#include <string>

#include "ClientColours.h"
#include "ClientMessages.h"
#include "FullScreenDialog.h"
#include "KIVProtocol.h"
#include "RecordInbox.h"
#include "TelescopicBar.h"
#include "VideoRenderDlg.h"

BEGIN_MESSAGE_MAP(CVideoPanelDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_NCHITTEST()
END_MESSAGE_MAP()

namespace {

// ScreenWidth points here by default and can be replaced, so the layout and side-bar code never
// call GetSystemMetrics directly.
int SystemScreenWidth() { return ::GetSystemMetrics(SM_CXSCREEN); }

// Converts to the ANSI code page. The first call measures the length including the terminator, and
// the trailing terminator is cut off afterwards. For L"ab", n = 3, the buffer holds 3 bytes, and
// the result has 2. If the conversion fails, a 1-byte buffer shrinks to an empty string.
std::string Ansi(const std::wstring& text)
{
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 1u, '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

PString Number(int value) { return PString(std::to_string(value).c_str()); }

}  // namespace

int (*CVideoPanelDlg::ScreenWidth)() = SystemScreenWidth;

CVideoPanelDlg::CVideoPanelDlg(CKIVProtocol* engine, CWnd* pParent) : CDialog(IDD, pParent), m_engine(engine)
{
}

CVideoPanelDlg::~CVideoPanelDlg()
{
  // Destroys the dialog window only while it still exists, so a panel whose window is already gone
  // is left alone.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    DestroyWindow();
}

void CVideoPanelDlg::SetControlPanel(HWND panel)
{
  m_controlPanel = panel;
  // Windows already created get the new handle at once; ones made later get it in OnInitDialog.
  for (auto& window : m_windows)
    if (window)
      window->SetControlPanel(panel);
}

BOOL CVideoPanelDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  // The windows are stored by identity, not by position. Creating a window whose template fails
  // ends OnInitDialog with FALSE, leaving m_initialised false.
  for (int i = 0; i < videolayout::kWindowCount; ++i) {
    auto window = std::make_unique<CVideoRenderDlg>(m_engine, this);
    if (!window->Create(CVideoRenderDlg::IDD, this))
      return FALSE;
    window->SetControlPanel(m_controlPanel);
    // A dragged video reports screen points, and the panel turns them into a swap of the two
    // windows under them.
    window->onSwap = [this](POINT from, POINT to) { return SwapWindowsAt(from, to); };
    window->ShowCaptionStrip(true);
    // Member -1 marks a free window: its picture is hidden and the blank skin is drawn instead.
    window->SetMember(-1);
    window->SetCaption(videolayout::kFreeCaption);
    window->ShowWindow(SW_HIDE);
    m_windows[static_cast<size_t>(i)] = std::move(window);
  }
  m_bar = std::make_unique<CTelescopicBar>(2, 3);
  CRect client;
  GetClientRect(&client);
  m_bar->Create(this, CRect(0, 0, 6, client.Height()));
  // Set last, so ArrangeVideoWindows, SynchroniseLayout and OnSize act only once every window and
  // the bar exist.
  m_initialised = true;
  return TRUE;
}

BOOL CVideoPanelDlg::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

CVideoRenderDlg* CVideoPanelDlg::WindowAt(int index) const
{
  if (index < 0 || index >= videolayout::kWindowCount)
    return nullptr;
  // A position maps to an identity through the table. After a swap, the same position yields a
  // different window object.
  return m_windows[static_cast<size_t>(m_table.At(index).identity)].get();
}

void CVideoPanelDlg::ShowContent(int index)
{
  CVideoRenderDlg* window = WindowAt(index);
  const videolayout::Window& state = m_table.At(index);
  window->SetStream(state.stream);
  // SetMember is skipped when nothing changed, because it ends any drag, resets the overlay flags
  // and asks the engine for video info again.
  if (window->MemberId() != state.memberId)
    window->SetMember(state.memberId);
  window->SetOccupied(state.occupied);
  if (window->Caption() != CString(state.caption.c_str()))
    window->SetCaption(state.caption.c_str());
}

void CVideoPanelDlg::PlaceWindow(int index)
{
  CVideoRenderDlg* window = WindowAt(index);
  const videolayout::Plan& plan = m_table.CurrentPlan();
  // A window is placed only if the table shows it and the plan has a cell for its index; all
  // others are hidden.
  const bool visible = m_table.IsVisible(index) && index < static_cast<int>(plan.cells.size());
  if (CFullScreenDialog* full = window->FullScreen()) {
    // A full-screen video keeps the screen; its new place is where it goes
    // back to. One that leaves the layout leaves the screen too. A view
    // that has given the window back already, but whose modal loop has not
    // returned (another view opened over it), holds nothing: the window is
    // placed here like any other.
    window->SetStripAfterFullScreen(plan.captionStrips);
    if (visible) {
      const videolayout::Rect& r = plan.cells[static_cast<size_t>(index)];
      // When MoveHome takes the rectangle, the full-screen view keeps the window and returns it
      // there later, so the normal move below is skipped.
      if (full->MoveHome(CRect(r.x, r.y, r.x + r.width, r.y + r.height), true))
        return;
    } else {
      window->CloseFullScreen();
    }
  }
  if (visible) {
    const videolayout::Rect& r = plan.cells[static_cast<size_t>(index)];
    window->ShowCaptionStrip(plan.captionStrips);
    window->MoveWindow(r.x, r.y, r.width, r.height, TRUE);
    window->ShowWindow(SW_SHOW);
  } else {
    window->ShowWindow(SW_HIDE);
  }
}

void CVideoPanelDlg::Place()
{
  // Content comes before placement for each window, so a window is shown with its new member and
  // caption.
  for (int i = 0; i < videolayout::kWindowCount; ++i) {
    ShowContent(i);
    PlaceWindow(i);
  }
  const videolayout::Plan& plan = m_table.CurrentPlan();
  if (m_bar) {
    if (plan.barShown) {
      m_bar->MoveWindow(plan.bar.x, plan.bar.y, plan.bar.width, plan.bar.height, TRUE);
      m_bar->ShowWindow(SW_SHOW);
    } else {
      m_bar->ShowWindow(SW_HIDE);
    }
  }
}

void CVideoPanelDlg::Update(std::initializer_list<int> indexes)
{
  for (int i : indexes) {
    ShowContent(i);
    PlaceWindow(i);
  }
}

void CVideoPanelDlg::Send(const std::vector<videolayout::Request>& requests, bool post)
{
  // Without a control panel there is nobody to open or close videos, so requests are dropped.
  if (m_controlPanel == nullptr)
    return;
  for (const videolayout::Request& r : requests) {
    auto items = std::make_unique<PStringArray>();
    items->AppendString(Number(r.memberId));
    items->AppendString(Number(r.stream));
    // The record is member, stream, then the window index only for opens, and finally the force
    // flag as "1" or "0".
    if (r.kind == videolayout::Request::Open)
      items->AppendString(Number(r.windowIndex));
    items->AppendString(r.force ? "1" : "0");
    const UINT message = r.kind == videolayout::Request::Open ? WM_OPEN_MEMBER_VIDEO : WM_CLOSE_MEMBER_VIDEO;
    // Posting leaves the control panel's work for later; sending waits until it has handled each
    // record.
    if (post)
      PostRecord(m_controlPanel, message, std::move(items));
    else
      SendRecord(m_controlPanel, message, std::move(items));
  }
}

bool CVideoPanelDlg::ArrangeVideoWindows(int mode, bool force, bool compact)
{
  if (!m_initialised)
    return false;
  // Every full-screen view, visible or not, is closed before the table rearranges, so no view
  // holds a window that is about to move.
  for (auto& window : m_windows)
    window->CloseFullScreen();
  CRect client;
  GetClientRect(&client);
  std::vector<videolayout::Request> requests;
  if (!m_table.Arrange(mode, client.Width(), client.Height(), ScreenWidth(), force, compact, requests))
    return false;
  Place();
  // The control panel closes each video and releases its window here.
  Send(requests, false);
  return true;
}

bool CVideoPanelDlg::AssignWindow(int index, int memberId, int stream, const CString& caption)
{
  int at = -1;
  // The table returns the position it actually used in at, which is the only window that needs
  // updating.
  if (!m_table.Assign(index, memberId, stream, caption.GetString(), &at))
    return false;
  Update({at});
  return true;
}

bool CVideoPanelDlg::ReleaseWindow(int memberId, int stream)
{
  int at = -1;
  if (!m_table.Release(memberId, stream, &at))
    return false;
  // A released window may still be shown full screen; closing it first lets Update place it
  // normally.
  WindowAt(at)->CloseFullScreen();
  Update({at});
  return true;
}

bool CVideoPanelDlg::MakeRoom()
{
  videolayout::Request close;
  // When the table finds a video to give up, a single close request goes synchronously to the
  // control panel.
  if (!m_table.MakeRoom(close))
    return false;
  Send({close}, false);
  return true;
}

bool CVideoPanelDlg::GetWindowMember(int index, int& memberId, int& stream, CString& caption) const
{
  if (index < 0 || index >= videolayout::kWindowCount)
    return false;
  const videolayout::Window& w = m_table.At(index);
  memberId = w.memberId;
  stream = w.stream;
  caption = w.caption.c_str();
  // The outputs are filled even for a free window; only the return value says whether it is
  // occupied.
  return w.occupied;
}

HWND CVideoPanelDlg::FindPicture(int memberId, int stream) const
{
  const int i = m_table.Find(memberId, stream);
  // A negative index from Find means no window shows that member's stream.
  return i < 0 ? nullptr : WindowAt(i)->Picture();
}

bool CVideoPanelDlg::SwapWindows(int i, int j)
{
  if (!m_table.Swap(i, j))
    return false;
  Update({i, j});
  return true;
}

bool CVideoPanelDlg::SwapWindowsAt(POINT first, POINT second)
{
  // The points arrive in screen coordinates from CVideoRenderDlg::OnLButtonUp and are turned into
  // this panel's client coordinates before the table hit test.
  ScreenToClient(&first);
  ScreenToClient(&second);
  const int i = m_table.WindowAt(first.x, first.y);
  const int j = m_table.WindowAt(second.x, second.y);
  if (!SwapWindows(i, j))
    return false;
  // Only a swap that succeeded is reported to the engine.
  ReportLayout();
  return true;
}

void CVideoPanelDlg::BuildLayoutRecord(VideoLayoutRecord& record) const
{
  record.layoutMode = m_table.Mode();
  for (int i = 0; i < videolayout::kWindowCount; ++i) {
    const videolayout::Window& w = m_table.At(i);
    record.memberIds[i] = w.memberId;
    record.streams[i] = w.stream;
    // Captions are stored wide and sent to the engine in the ANSI code page.
    record.captions[i] = PString(Ansi(w.caption).c_str());
  }
}

void CVideoPanelDlg::ReportLayout()
{
  if (m_engine == nullptr)
    return;
  VideoLayoutRecord record;
  BuildLayoutRecord(record);
  m_engine->SetVideoLayout(record);
}

void CVideoPanelDlg::SetCaptionColour(COLORREF colour)
{
  for (int i = 0; i < videolayout::kWindowCount; ++i) {
    CVideoRenderDlg* window = WindowAt(i);
    window->SetCaptionColour(colour);
    if (m_table.At(i).occupied)
      window->Invalidate();
  }
}

bool CVideoPanelDlg::OpenFullScreenLayout(bool open)
{
  if (!open) {
    if (m_fullScreen != nullptr)
      m_fullScreen->SendMessage(WM_CLOSE);
    return true;
  }
  // There is no full-screen layout for the default mode, and a second view is refused while one is
  // open.
  if (m_table.Mode() == videolayout::kDefaultMode || m_fullScreen != nullptr)
    return false;
  for (int i = 0; i < m_table.Count(); ++i)
    if (m_table.IsVisible(i))
      WindowAt(i)->CloseFullScreen();
  // DoModal blocks until the view closes, so m_fullScreen points at this stack object only while
  // it exists.
  CFullScreenDialog dialog(this);
  m_fullScreen = &dialog;
  dialog.DoModal();
  m_fullScreen = nullptr;
  return true;
}

void CVideoPanelDlg::CloseAllFullScreen()
{
  for (int i = 0; i < m_table.Count(); ++i)
    if (m_table.IsVisible(i))
      WindowAt(i)->CloseFullScreen();
  // Posted rather than sent, unlike OpenFullScreenLayout, so the view closes after the current
  // message returns.
  if (m_fullScreen != nullptr)
    m_fullScreen->PostMessage(WM_CLOSE);
}

bool CVideoPanelDlg::ChangeLayout(int mode, bool asked)
{
  if (!videolayout::IsKnownMode(mode))
    return false;
  // With no engine, the change is refused with the same notice as when the engine forbids it.
  if (m_engine == nullptr || (asked && !m_engine->IsLayoutChangeAllowed())) {
    MessageBox(L"主席同步或主讲模式下不允许修改布局!", L"提示", MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // The side columns are resized first, so the arrangement below reads the client size after that
  // change.
  if (onSideBars)
    onSideBars(framegeometry::SideBarsForMode(mode, ScreenWidth()));
  if (!ArrangeVideoWindows(mode, false, true))
    return false;
  // Polling stops only when the mode really changes. Since m_layoutMode starts at 0, the first
  // change always posts the stop.
  if (mode != m_layoutMode) {
    m_layoutMode = mode;
    if (m_controlPanel != nullptr)
      ::PostMessageW(m_controlPanel, WM_STOP_VIDEO_POLLING, 0, 0);
  }
  // Reached only after a successful arrangement, so the engine never hears of a layout that was
  // not applied.
  ReportLayout();
  return true;
}

bool CVideoPanelDlg::SynchroniseLayout(const VideoLayoutRecord& record)
{
  // A layout number the panel does not know changes nothing at all.
  if (!m_initialised || !videolayout::IsKnownMode(record.layoutMode))
    return false;
  if (onSideBars)
    onSideBars(framegeometry::SideBarsForMode(record.layoutMode, ScreenWidth()));
  videolayout::SyncLayout sync;
  sync.mode = record.layoutMode;
  for (int i = 0; i < videolayout::kWindowCount; ++i) {
    sync.memberIds[static_cast<size_t>(i)] = record.memberIds[i];
    sync.streams[static_cast<size_t>(i)] = record.streams[i];
  }
  // Full-screen views close only when the mode changes; the same mode keeps them.
  if (sync.mode != m_table.Mode())
    for (auto& window : m_windows)
      window->CloseFullScreen();
  CRect client;
  GetClientRect(&client);
  std::vector<videolayout::Request> requests;
  if (!m_table.Synchronise(sync, client.Width(), client.Height(), ScreenWidth(), requests))
    return false;
  Place();
  // Posted, so the control panel's opens and closes run after this synchronisation returns.
  Send(requests, true);
  // Unlike ChangeLayout, no stop-polling message is posted here.
  m_layoutMode = record.layoutMode;
  return true;
}

void CVideoPanelDlg::OnSize(UINT nType, int cx, int cy)
{
  CDialog::OnSize(nType, cx, cy);
  // An ordinary resize reuses the current mode without force or compaction.
  if (m_initialised)
    ArrangeVideoWindows(m_table.Mode(), false, false);
}

BOOL CVideoPanelDlg::OnEraseBkgnd(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, clientcolours::kHoverBlue);
  return TRUE;
}

void CVideoPanelDlg::OnPaint()
{
  // Constructing the paint DC validates the area; all drawing comes from the erase and the child
  // windows.
  CPaintDC dc(this);
}

LRESULT CVideoPanelDlg::OnNcHitTest(CPoint point)
{
  // Hits on the client area or caption become transparent, so the mouse goes to the window beneath
  // instead; borders keep their normal results.
  const LRESULT hit = CDialog::OnNcHitTest(point);
  // The mouse goes through the panel's own area to what lies beneath.
  return hit == HTCLIENT || hit == HTCAPTION ? HTTRANSPARENT : hit;
}
