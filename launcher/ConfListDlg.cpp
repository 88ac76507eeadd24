/*
 * Runs the conference list window. Engine callbacks arrive on another thread and are turned into
 * ManagerEvent entries under m_eventLock, posted as WM_KIV_MANAGER_EVENT and drained on the window
 * thread, which alone touches the list control and the kept records. A join, whether by selection,
 * invitation or crash restart, ends in StartConferenceClient, which builds the command line with
 * CClientCommandLine and starts the process. Three timers drive the server probing, the delayed
 * start after an invitation and the polling for a crashed client to go away. m_window is set in
 * OnInitDialog before the callback is registered and cleared in OnDestroy before it is removed.
 */
#include "ConfListDlg.h"

#include <utility>

#include "ClientCommandLine.h"
#include "ClientProcess.h"
#include "ConfPswdDlg.h"
#include "LauncherText.h"

// The close button and the exit button share one handler. WM_PRINTCLIENT paints only the skin, for
// callers that render the window into their own DC.
BEGIN_MESSAGE_MAP(CConfListDlg, CDialog)
  ON_WM_PAINT()
  ON_MESSAGE(WM_PRINTCLIENT, &CConfListDlg::OnPrintClient)
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_WM_HOTKEY()
  ON_WM_COPYDATA()
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_BTN_JOIN, &CConfListDlg::OnBnClickedJoin)
  ON_BN_CLICKED(IDC_BTN_EXIT, &CConfListDlg::OnBnClickedExit)
  ON_BN_CLICKED(IDC_BTN_CLOSE, &CConfListDlg::OnBnClickedExit)
  ON_NOTIFY(NM_DBLCLK, IDC_LIST_CONFERENCE, &CConfListDlg::OnNMDblclkList)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST_CONFERENCE, &CConfListDlg::OnLvnItemchangedList)
  ON_MESSAGE(WM_KIV_MANAGER_EVENT, &CConfListDlg::OnManagerEvent)
END_MESSAGE_MAP()

namespace {

CString Decimal(long value)
{
  CString text;
  text.Format(L"%ld", value);
  return text;
}

}  // namespace

// m_prober gets the address of m_blocks, which has to be built first; the member declaration order
// guarantees this. The icon is loaded through the resource handle when no CWinApp exists.
CConfListDlg::CConfListDlg(CKIVProtocol* engine, const LauncherEnvironment& environment, CWnd* pParent)
  : CDialog(IDD, pParent),
    m_engine(engine),
    m_environment(environment),
    m_hIcon(AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(IDR_MAINFRAME)
                                   : ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME))),
    m_hHand(nullptr),
    m_blocks(environment.blocks),
    m_prober(&m_blocks)
{
  m_skin.Load(m_environment.programFolder + L"skin\\conf_list.jpg");
}

CConfListDlg::~CConfListDlg()
{
  // Stops probing again in case the window was never created or destroyed.
  m_prober.StopProbing();
}

void CConfListDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST_CONFERENCE, m_listConf);
  DDX_Control(pDX, IDC_BTN_JOIN, m_btnJoin);
  DDX_Control(pDX, IDC_BTN_EXIT, m_btnExit);
  DDX_Control(pDX, IDC_BTN_CLOSE, m_btnClose);
}

BOOL CConfListDlg::OnInitDialog()
{
  CDialog::OnInitDialog();

  m_listConf.SetRowHeight(20);
  m_listConf.SetHeaderHeight(1.2f);
  m_listConf.SetHeaderFontHW(13, 0);
  m_listConf.SetHeaderTextColor(RGB(0, 0, 0));
  m_listConf.SetHeaderBKColor(150, 230, 255, 0);
  m_listConf.SetFontHW(13, 0);
  m_listConf.SetBkColor(RGB(255, 255, 255));

  // ShowConferences and ShowOnlineCount write by column index, so these indices 0–7 must stay in
  // step with them. Column 6 is the online count.
  m_listConf.InsertColumn(L"会议ID", 0, 50);
  m_listConf.InsertColumn(L"会议名称", 1, 140);
  m_listConf.InsertColumn(L"创建者", 2, 100);
  m_listConf.InsertColumn(L"会议带宽", 3, 100);
  m_listConf.InsertColumn(L"开始时间", 4, 150);
  m_listConf.InsertColumn(L"结束时间", 5, 150);
  m_listConf.InsertColumn(L"在线人数", 6, 64);
  m_listConf.InsertColumn(L"会议容量", 7, 64);
  m_listConf.SetExtendedStyle(m_listConf.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  m_btnJoin.SetSkin(IDB_BUTTON_NORMAL, IDB_BUTTON_DOWN, IDB_BUTTON_DOWN, IDB_BUTTON_NORMAL, IDB_BUTTON_NORMAL);
  m_btnExit.SetSkin(IDB_BUTTON_NORMAL, IDB_BUTTON_DOWN, IDB_BUTTON_DOWN, IDB_BUTTON_NORMAL, IDB_BUTTON_NORMAL);
  m_btnClose.SetSkin(IDB_CLOSE_NORMAL, IDB_CLOSE_DOWN, IDB_CLOSE_DOWN, IDB_CLOSE_DOWN, IDB_CLOSE_DOWN);
  // Closing goes through the painted close area, handled in OnLButtonDown, not through this
  // button.
  m_btnClose.ShowWindow(SW_HIDE);

  {
    // Until this point QueueEvent keeps waiting. Setting the handle before SetMGRCallback means no
    // event can be lost for want of a window.
    std::lock_guard<std::mutex> guard(m_eventLock);
    m_window = m_hWnd;
  }
  if (m_engine != nullptr)
    m_engine->SetMGRCallback(this);

  SetWindowText(L"KIV会议向导");
  m_hHand = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_CURSOR_HAND));

  // System-wide: Alt+F4 anywhere ends the launcher. Kept until the process ends.
  ::RegisterHotKey(m_hWnd, kHotKeyId, MOD_ALT, VK_F4);
  return TRUE;
}

BOOL CConfListDlg::PreTranslateMessage(MSG* pMsg)
{
  // Only keys aimed at this dialog or one of its children are caught. Escape is swallowed, and
  // Return joins rather than pressing a default button.
  if (pMsg->message == WM_KEYDOWN && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    if (pMsg->wParam == VK_ESCAPE)
      return TRUE;
    if (pMsg->wParam == VK_RETURN) {
      JoinSelectedConference();
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CConfListDlg::OnOK()
{
  JoinSelectedConference();
}

void CConfListDlg::OnCancel()
{
  // Escape and the dialog's own cancel do not close the list.
}

void CConfListDlg::OnPaint()
{
  if (PaintMinimisedIcon(m_hWnd, m_hIcon))
    return;

  CPaintDC dc(this);
  DrawSkin(dc);

  // The children paint over the skin.
  InvalidateChildren(m_hWnd, {IDC_LIST_CONFERENCE, IDC_BTN_JOIN, IDC_BTN_EXIT, IDC_BTN_CLOSE});
}

LRESULT CConfListDlg::OnPrintClient(WPARAM wParam, LPARAM)
{
  // WM_PRINTCLIENT carries the target HDC in wParam.
  CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
  DrawSkin(*dc);
  return 0;
}

void CConfListDlg::DrawSkin(CDC& dc)
{
  // SaveDC and RestoreDC undo the clip region and the text settings changed below.
  const int saved = dc.SaveDC();
  // The children are clipped out so that the skin does not paint over them.
  ExcludeChildWindows(dc.m_hDC, m_hWnd);
  CRect client;
  GetClientRect(&client);
  m_skin.Draw(dc.m_hDC, client);
  ::DrawIconEx(dc.m_hDC, 2, 2, m_hIcon, 15, 15, 0, nullptr, DI_NORMAL);

  // The font is made for each paint, deselected and then deleted, so it is never deleted while
  // still selected.
  HFONT font = CreateIconTitleFont();
  HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
  CString greeting = L"欢迎您, ";
  if (m_engine != nullptr)
    greeting += FromUtf8(m_engine->GetUserName());
  CRect title(20, 3, 200, 30);
  dc.DrawText(greeting, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc.m_hDC, oldFont);
  ::DeleteObject(font);

  DrawCloseMark(dc.m_hDC, client, true);
  dc.RestoreDC(saved);
}

void CConfListDlg::OnDestroy()
{
  {
    // Once m_destroyed is set, a QueueEvent waiting on another thread returns instead of looping
    // forever. Clearing m_window stops any further posts to the dead handle.
    std::lock_guard<std::mutex> guard(m_eventLock);
    m_destroyed = true;
    m_window = nullptr;
  }
  // No more manager events to a window that is gone.
  if (m_engine != nullptr)
    m_engine->SetMGRCallback(nullptr);
  KillTimer(kProbeTimer);
  KillTimer(kInviteTimer);
  KillTimer(kRestartTimer);
  m_prober.StopProbing();
  CDialog::OnDestroy();
}

// ---- Manager events (engine's message-processor thread) ----------------------

void CConfListDlg::QueueEvent(ManagerEvent event)
{
  // Events that come before the window exists are held on the engine thread, retried every 500 ms.
  // The event is moved only when it is actually queued.
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(m_eventLock);
      if (m_destroyed)
        return;
      if (m_window != nullptr) {
        // There is one post per event, but OnManagerEvent drains the whole queue, so later posts
        // can find it empty and do nothing.
        m_events.push_back(std::move(event));
        ::PostMessage(m_window, WM_KIV_MANAGER_EVENT, 0, 0);
        return;
      }
    }
    // The sleep happens outside the lock, so OnInitDialog can take it and set m_window.
    PThread::Sleep(PTimeInterval(500));
  }
}

void CConfListDlg::OnConferenceListUpdated(std::list<ConferenceRecord> conferences)
{
  ManagerEvent event;
  event.kind = ManagerEvent::ConferenceList;
  event.conferences = std::move(conferences);
  QueueEvent(std::move(event));
}

void CConfListDlg::OnConferenceOnlineNumsUpdated(int conferenceId, int onlineCount)
{
  ManagerEvent event;
  event.kind = ManagerEvent::OnlineCount;
  event.conferenceId = conferenceId;
  event.onlineCount = onlineCount;
  QueueEvent(std::move(event));
}

void CConfListDlg::OnMGROnlineMemberListUpdated(std::list<OnlineUserRecord> users)
{
  HWND window;
  {
    std::lock_guard<std::mutex> guard(m_eventLock);
    // Only the handle is read under the lock, so writing the users does not hold m_eventLock.
    window = m_window;
  }
  if (window != nullptr)
    m_blocks.WriteUsers(window, users);
}

void CConfListDlg::OnJoinConference(int conferenceId, const PString& password)
{
  ManagerEvent event;
  event.kind = ManagerEvent::Invitation;
  event.conferenceId = conferenceId;
  event.password = password;
  QueueEvent(std::move(event));
}

void CConfListDlg::OnClusterServerListUpdated(std::list<ServerRecord> servers)
{
  // Only a true result leads to probing, and StartProbing ignores repeats, so probing starts at
  // most once.
  if (m_prober.UpdateServerList(servers)) {
    // A window's timers belong to its thread: the window starts probing.
    ManagerEvent event;
    event.kind = ManagerEvent::StartProbing;
    QueueEvent(std::move(event));
  }
}

// ---- Window thread -------------------------------------------------------------

LRESULT CConfListDlg::OnManagerEvent(WPARAM, LPARAM)
{
  for (;;) {
    ManagerEvent event;
    {
      std::lock_guard<std::mutex> guard(m_eventLock);
      if (m_events.empty())
        break;
      // Each event is taken out under the lock and handled outside it. A handler that runs a modal
      // loop therefore never blocks QueueEvent on the engine thread.
      event = std::move(m_events.front());
      m_events.pop_front();
    }
    switch (event.kind) {
    case ManagerEvent::ConferenceList:
      // The rows are shown before the list is moved into m_conferences, because after the move
      // event.conferences is empty.
      ShowConferences(event.conferences);
      m_conferences = std::move(event.conferences);
      break;
    case ManagerEvent::OnlineCount:
      ShowOnlineCount(event.conferenceId, event.onlineCount);
      break;
    case ManagerEvent::Invitation:
      HandleInvitation(event.conferenceId, event.password);
      break;
    case ManagerEvent::StartProbing:
      StartProbing();
      break;
    }
  }
  return 0;
}

void CConfListDlg::ShowConferences(const std::list<ConferenceRecord>& conferences)
{
  m_listConf.DeleteAllItems();
  int row = 0;
  for (const ConferenceRecord& c : conferences) {
    m_listConf.InsertItem(row, Decimal(c.id));
    m_listConf.SetItemText(row, 1, FromUtf8(c.name));
    m_listConf.SetItemText(row, 2, FromAnsi(c.creator));
    m_listConf.SetItemText(row, 3, Decimal(c.bandwidth) + L" kbps");
    m_listConf.SetItemText(row, 4, FromAnsi(c.startTime));
    m_listConf.SetItemText(row, 5, FromAnsi(c.endTime));
    m_listConf.SetItemText(row, 6, Decimal(c.onlineCount));
    m_listConf.SetItemText(row, 7, Decimal(c.roomSize));
    // The id is stored as uint32_t and compared the same way, so a negative id survives the round
    // trip: -1 is stored as 0xFFFFFFFF and matches again.
    m_listConf.SetItemData(row, static_cast<DWORD_PTR>(static_cast<uint32_t>(c.id)));
    ++row;
  }
}

void CConfListDlg::ShowOnlineCount(int conferenceId, int onlineCount)
{
  // An id with no row is ignored.
  const int rows = m_listConf.GetItemCount();
  for (int row = 0; row < rows; ++row) {
    if (static_cast<uint32_t>(m_listConf.GetItemData(row)) == static_cast<uint32_t>(conferenceId)) {
      m_listConf.SetItemText(row, 6, Decimal(onlineCount));
      return;
    }
  }
}

void CConfListDlg::HandleInvitation(int conferenceId, const PString& password)
{
  const ConferenceRecord* conference = FindConference(conferenceId);
  // An invitation for a conference not in the kept list, or with a password that differs byte for
  // byte, is dropped without notice.
  if (conference == nullptr || conference->conferencePassword != password)
    return;
  m_invited = *conference;
  // Calling SetTimer again with the same id restarts it, so a second invitation within the second
  // replaces m_invited and delays the start again.
  SetTimer(kInviteTimer, 1000);
}

void CConfListDlg::StartProbing()
{
  if (m_probing)
    return;
  m_probing = true;
  // The first probe port comes from the environment, and the prober is then ticked by kProbeTimer.
  m_prober.StartProbing(m_environment.firstProbePort);
  SetTimer(kProbeTimer, CMediaServerProber::kProbeIntervalMs);
}

const ConferenceRecord* CConfListDlg::FindConference(int conferenceId) const
{
  // The pointer points into m_conferences and is valid only until the next ConferenceList event
  // replaces that list.
  for (const ConferenceRecord& c : m_conferences) {
    if (c.id == conferenceId)
      return &c;
  }
  return nullptr;
}

void CConfListDlg::StartConferenceClient(ConferenceRecord conference)
{
  if (m_engine == nullptr)
    return;
  const std::wstring program = m_environment.programFolder + m_environment.clientProgram;
  // The best server may be unknown, in which case ClusterFor falls back to the conference server.
  const ClusterServer best = m_prober.GetBestServer();
  const PString options = CClientCommandLine::BuildOptions(conference, m_engine->GetMGRUserId(),
                                                           m_engine->GetUserName(), m_managerAddress, best);
  // A client that cannot be started is not reported.
  if (!StartClientProcess(CClientCommandLine::Build(program, options)))
    PTRACE(2, "Cannot start the conference client, error " << ::GetLastError());
}

void CConfListDlg::JoinSelectedConference()
{
  // Only the first selected row is used.
  POSITION position = m_listConf.GetFirstSelectedItemPosition();
  if (position == nullptr)
    return;
  const int row = m_listConf.GetNextSelectedItem(position);
  const int conferenceId = static_cast<int>(static_cast<uint32_t>(m_listConf.GetItemData(row)));
  const ConferenceRecord* found = FindConference(conferenceId);
  if (found == nullptr)
    return;
  // A copy: the list may be replaced while the password dialog runs.
  const ConferenceRecord conference = *found;

  // A conference with an empty password starts straight away.
  if (!conference.conferencePassword.IsEmpty()) {
    CConfPswdDlg dialog(m_environment.programFolder, this);
    if (dialog.DoModal() != IDOK)
      return;
    // Byte for byte, as an invitation's password is compared: the manager's
    // texts other than names are in the ANSI code page.
    if (ToAnsi(dialog.m_strPassword) != conference.conferencePassword) {
      MessageBox(L"会议密码错误", L"提示", MB_OK | MB_ICONINFORMATION);
      return;
    }
  }
  StartConferenceClient(conference);
}

void CConfListDlg::RequestExit()
{
  if (MessageBox(L"您确定退出系统吗?", L"提示", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Exit is refused while a process with the client's name still runs. PostQuitMessage then ends
  // the launcher's message loop.
  if (IsProcessRunning(m_environment.clientProcessName)) {
    MessageBox(L"请您先关闭会议系统!", L"提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  ::PostQuitMessage(0);
}

void CConfListDlg::OnBnClickedJoin()
{
  JoinSelectedConference();
}

void CConfListDlg::OnBnClickedExit()
{
  RequestExit();
}

void CConfListDlg::OnNMDblclkList(NMHDR*, LRESULT* pResult)
{
  JoinSelectedConference();
  if (pResult != nullptr)
    *pResult = 0;
}

void CConfListDlg::OnLvnItemchangedList(NMHDR*, LRESULT* pResult)
{
  if (pResult != nullptr)
    *pResult = 0;
}

DWORD CConfListDlg::Now() const
{
  // With no clock given, the clock is GetTickCount.
  return m_environment.tickCount != nullptr ? m_environment.tickCount() : ::GetTickCount();
}

bool CConfListDlg::InCloseArea(CPoint point) const
{
  CRect client;
  GetClientRect(&client);
  // The close area is the rightmost 15 columns and the top 16 rows, both inclusive. For a client
  // area 600 wide that is x 586–600 and y 0–15.
  return point.x >= client.right - 14 && point.x <= client.right && point.y >= 0 && point.y <= 15;
}

bool CConfListDlg::InMinimiseArea(CPoint point) const
{
  CRect client;
  GetClientRect(&client);
  // For a client area 600 wide the minimise area is x 566–573.
  return point.x >= client.right - 34 && point.x < client.right - 26 && point.y >= 0 && point.y <= 15;
}

void CConfListDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (InCloseArea(point)) {
    RequestExit();
    return;
  }
  if (InMinimiseArea(point)) {
    if (CWnd* owner = GetOwner())
      owner->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return;
  }
  CDialog::OnLButtonDown(nFlags, point);
  // A press anywhere else drags the window.
  StartCaptionDrag(m_hWnd, point);
}

BOOL CConfListDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  // The hand cursor is shown only when it loaded and the pointer is over one of the two painted
  // areas.
  if (m_hHand != nullptr && (InCloseArea(point) || InMinimiseArea(point))) {
    ::SetCursor(m_hHand);
    return TRUE;
  }
  return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CConfListDlg::OnHotKey(UINT nHotKeyId, UINT, UINT)
{
  if (static_cast<int>(nHotKeyId) == kHotKeyId)
    ::PostQuitMessage(0);
}

BOOL CConfListDlg::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
  if (pCopyDataStruct != nullptr) {
    // cbData only selects the request; no payload is read. For cbData 0, a dwData of 0x00030007
    // gives conference 3 and user 7, the same packing as --usrid.
    const uint32_t data = static_cast<uint32_t>(pCopyDataStruct->dwData);
    if (pCopyDataStruct->cbData == 0) {
      // Invite that manager user into that conference.
      const int conferenceId = static_cast<int>(data >> 16);
      const int userId = static_cast<int>(data & 0xFFFF);
      const ConferenceRecord* conference = FindConference(conferenceId);
      // An unknown conference is invited with an empty password.
      const PString password = conference != nullptr ? conference->conferencePassword : PString();
      if (m_engine != nullptr)
        m_engine->InviteMember(userId, conferenceId, password);
    } else if (pCopyDataStruct->cbData == 1) {
      // The client crashed. The request is answered at once; the client is
      // started again once the crashed one is gone (its single-instance
      // mutex with it), and not before 3000 ms.
      const ConferenceRecord* conference = FindConference(static_cast<int>(data));
      if (conference != nullptr) {
        m_restart = *conference;
        m_restartRequested = Now();
        SetTimer(kRestartTimer, kRestartPollMs);
      }
    }
  }
  return CDialog::OnCopyData(pWnd, pCopyDataStruct);
}

void CConfListDlg::OnTimer(UINT_PTR nIDEvent)
{
  switch (nIDEvent) {
  case kProbeTimer:
    m_prober.Tick();
    break;
  case kInviteTimer:
    KillTimer(kInviteTimer);
    StartConferenceClient(m_invited);
    break;
  case kRestartTimer: {
    // The unsigned subtraction survives a tick-count wrap. A request at 0xFFFFFF00 and a current
    // count of 0x00000100 give an elapsed time of 512 ms.
    const DWORD elapsed = Now() - m_restartRequested;
    // Polling happens every 250 ms. The client restarts no earlier than 3000 ms after the request,
    // and only once its mutex is gone; after 30000 ms with the mutex still there the launcher
    // stops trying.
    if (elapsed < kRestartDelayMs)
      break;
    if (!NamedMutexExists(m_environment.clientMutexName)) {
      KillTimer(kRestartTimer);
      StartConferenceClient(m_restart);
    } else if (elapsed > kRestartGiveUpMs) {
      KillTimer(kRestartTimer);
      PTRACE(2, "The crashed conference client is still there; not started again");
    }
    break;
  }
  default:
    CDialog::OnTimer(nIDEvent);
    break;
  }
}
