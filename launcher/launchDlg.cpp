/*
 * Runs the login window. The constructor starts tracing, loads the skin, opens the ini file and
 * obtains the engine, and OnInitDialog fills the fields from the saved settings. Login checks the
 * fields, asks the engine to log in to the manager, saves the settings on success and creates the
 * conference list window; once that window exists, further Login calls return at once. Painting
 * draws the skin, the title and the label texts itself while the static controls stay empty. A
 * click in the 15-pixel top-right corner ends the dialog, and destroying the window logs out.
 */
#include "launchDlg.h"

#include "AboutDlg.h"
#include "ConfListDlg.h"
#include "LauncherText.h"

BEGIN_MESSAGE_MAP(ClaunchDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_MESSAGE(WM_PRINTCLIENT, &ClaunchDlg::OnPrintClient)
  ON_WM_QUERYDRAGICON()
  ON_WM_CTLCOLOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_BTN_LOGIN, &ClaunchDlg::OnBnClickedLogin)
  ON_BN_CLICKED(IDC_BTN_CANCEL, &ClaunchDlg::OnBnClickedCancel)
  ON_BN_CLICKED(IDC_BTN_CLOSE, &ClaunchDlg::OnBnClickedClose)
END_MESSAGE_MAP()

ClaunchDlg::ClaunchDlg(const LauncherEnvironment& environment, CWnd* pParent)
  : CDialog(IDD, pParent),
    m_environment(environment),
    m_hIcon(::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME))),
    m_hHand(nullptr),
    m_pConfig(nullptr),
    m_pProtocol(nullptr),
    m_pConfListDlg(nullptr)
{
  PTrace::Initialise(4, "DEBUGSTREAM", 11);
  m_skin.Load(m_environment.programFolder + L"skin\\login.jpg");
  m_whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
  const std::wstring ini = m_environment.programFolder + L"conference.ini";
  // CW2A turns the wide ini path into the ANSI code page, because PString is built from narrow
  // text; the same PConfig is read and written by m_settings.
  m_pConfig = new PConfig(PString(static_cast<LPSTR>(CW2A(ini.c_str()))), "PARAMS");
  // An engine brought by the environment is used as it is; only without one is an engine created
  // over this config.
  m_pProtocol = m_environment.engine != nullptr ? m_environment.engine : CreateKIVProtocol(m_pConfig);
}

// DestroyWindow runs OnDestroy, and so the logout, while the object is still whole. The list
// window's object is freed only afterwards, when its window has already gone with its owner. After
// DoModal has returned, m_hWnd is already null and the call is skipped.
ClaunchDlg::~ClaunchDlg()
{
  // The list window goes with this one; the engine has logged out by then.
  if (m_hWnd != nullptr)
    DestroyWindow();
  delete m_pConfListDlg;
}

// DDX_Control attaches the controls to their member wrappers on the first exchange, the one
// CDialog::OnInitDialog makes. The two strings move between the members and the edit boxes on
// every UpdateData.
void ClaunchDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COMBO_SERVER, m_cbServer);
  DDX_Text(pDX, IDC_EDIT_ACCOUNT, m_strAccount);
  DDX_Text(pDX, IDC_EDIT_PASSWORD, m_strPassword);
  DDX_Control(pDX, IDC_CHECK_REMEMBER, m_chkRemember);
  DDX_Control(pDX, IDC_BTN_LOGIN, m_btnLogin);
  DDX_Control(pDX, IDC_BTN_CANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_BTN_CLOSE, m_btnClose);
}

BOOL ClaunchDlg::OnInitDialog()
{
  CDialog::OnInitDialog();

  CMenu* systemMenu = GetSystemMenu(FALSE);
  if (systemMenu != nullptr) {
    wchar_t about[64] = {0};
    if (::LoadStringW(AfxGetResourceHandle(), IDS_ABOUTBOX, about, 64) > 0) {
      systemMenu->AppendMenu(MF_SEPARATOR);
      systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  m_settings.Load(*m_pConfig);
  for (const PString& server : m_settings.m_recentServers)
    m_cbServer.AddString(FromAnsi(server));
  // The recent servers are added in saved order and the first one is shown. With no saved servers
  // SetCurSel fails, the box stays blank, and Login then stops at the empty-server message.
  m_cbServer.SetCurSel(0);
  m_strAccount = FromAnsi(m_settings.m_account);
  m_chkRemember.SetCheck(m_settings.m_rememberPassword ? BST_CHECKED : BST_UNCHECKED);
  // A saved password is filled in only while remembering is on; otherwise the edit box starts
  // empty.
  if (m_settings.m_rememberPassword)
    m_strPassword = FromAnsi(m_settings.m_password);

  // This must come after the members are set above, because it copies m_strAccount and
  // m_strPassword into the edit boxes.
  UpdateData(FALSE);
  m_btnLogin.SetSkin(IDB_BUTTON_NORMAL, IDB_BUTTON_DOWN, IDB_BUTTON_DOWN, IDB_BUTTON_NORMAL, IDB_BUTTON_NORMAL);
  m_btnCancel.SetSkin(IDB_BUTTON_NORMAL, IDB_BUTTON_DOWN, IDB_BUTTON_DOWN, IDB_BUTTON_NORMAL, IDB_BUTTON_NORMAL);
  m_btnClose.SetSkin(IDB_CLOSE_NORMAL, IDB_CLOSE_DOWN, IDB_CLOSE_DOWN, IDB_CLOSE_DOWN, IDB_CLOSE_DOWN);
  // The close button stays hidden. DrawSkin paints the close mark instead, and OnLButtonDown
  // catches clicks on it.
  m_btnClose.ShowWindow(SW_HIDE);

  // This relies on IDs 1014 to 1017 being contiguous. The label texts are cleared here because
  // DrawSkin paints them over the skin; OnCtlColor uses the same range.
  for (int id = IDC_STATIC_SERVER; id <= IDC_STATIC_REMEMBER; ++id)
    SetDlgItemText(id, L"");
  SetWindowText(L"登录服务器");
  // OnSetCursor uses this cursor over the close corner. If loading fails the handle is null and
  // the default cursor stays.
  m_hHand = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_CURSOR_HAND));
  return TRUE;
}

BOOL ClaunchDlg::PreTranslateMessage(MSG* pMsg)
{
  // Only keys aimed at this window or its child controls are handled; keys for other windows pass
  // through. Escape is swallowed so it cannot end the dialog, and Enter logs in.
  if (pMsg->message == WM_KEYDOWN && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    if (pMsg->wParam == VK_ESCAPE)
      return TRUE;
    if (pMsg->wParam == VK_RETURN) {
      Login();
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void ClaunchDlg::OnOK()
{
  Login();
}

const wchar_t* ClaunchDlg::LoginErrorText(int result)
{
  switch (result) {
  case 2: return L"传输参数错误";
  case 4: return L"服务器拒绝登录";
  case 5: return L"软件版本过低，服务器拒绝登录";
  case 6: return L"账号或者密码不正确";
  case 7: return L"服务器链接过载";
  case 8: return L"账号已登录";
  case 9: return L"服务器内部错误";
  case 56: return L"账号已经被冻结";
  case 57: return L"服务器在线人数过载";
  case 58: return L"PC终端连接数量超出限制";
  default: return L"无法连接到目标服务器,请您检查网络!";
  }
}

void ClaunchDlg::Login()
{
  // Logged in already: the list window exists and owns the manager's events.
  if (m_pConfListDlg != nullptr)
    return;

  // UpdateData(TRUE) reads both edit boxes into the members. The server comes from the combo box's
  // text, so a typed address counts as much as a listed one.
  UpdateData(TRUE);
  CString server;
  m_cbServer.GetWindowText(server);

  // The fields are checked in order: server, account, password. The first empty one shows its
  // message and no login is tried.
  if (server.IsEmpty()) {
    MessageBox(L"服务器地址不能为空!", L"提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (m_strAccount.IsEmpty()) {
    MessageBox(L"登录账号不能为空!", L"提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (m_strPassword.IsEmpty()) {
    MessageBox(L"登录密码不能为空!", L"提示", MB_OK | MB_ICONINFORMATION);
    return;
  }

  const PString serverText = ToAnsi(server);
  const PString account = ToAnsi(m_strAccount);
  const PString password = ToAnsi(m_strPassword);
  const PString address = ManagerAddressFromServerText(serverText);

  // Blocks this thread until the engine has the manager's answer.
  const int result = m_pProtocol != nullptr ? m_pProtocol->LoginToManager(account, password, address) : 1;
  // Zero means success. With no engine the result is 1, which LoginErrorText maps to its default
  // connection message, as it does any unlisted code.
  if (result != 0) {
    MessageBox(LoginErrorText(result), L"提示", MB_OK | MB_ICONINFORMATION);
    return;
  }

  // Settings are saved only after a successful login, with the remember box's current state
  // deciding whether the password is kept.
  m_settings.SaveAfterLogin(*m_pConfig, serverText, account, password,
                            m_chkRemember.GetCheck() == BST_CHECKED);

  // The login window stays as the invisible owner of the list window.
  MoveWindow(0, 0, 0, 0);
  SetWindowText(L"KIV会议向导");

  // Setting this pointer also makes every later Login return at once. The list window is created
  // modeless, with this window as its parent.
  m_pConfListDlg = new CConfListDlg(m_pProtocol, m_environment, this);
  m_pConfListDlg->SetManagerAddress(serverText);
  m_pConfListDlg->Create(IDD_CONF_LIST, this);
  m_pConfListDlg->ShowWindow(SW_SHOW);
}

void ClaunchDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
  // The low four bits of a system command are reserved by Windows, so they are masked off before
  // comparing with IDM_ABOUTBOX (0x0010).
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
    return;
  }
  CDialog::OnSysCommand(nID, lParam);
}

void ClaunchDlg::OnPaint()
{
  if (PaintMinimisedIcon(m_hWnd, m_hIcon))
    return;

  CPaintDC dc(this);
  DrawSkin(dc);

  // The controls paint over the skin.
  InvalidateChildren(m_hWnd, {IDC_EDIT_ACCOUNT, IDC_EDIT_PASSWORD, IDC_BTN_LOGIN, IDC_BTN_CANCEL,
                              IDC_CHECK_REMEMBER, IDC_BTN_CLOSE});
}

LRESULT ClaunchDlg::OnPrintClient(WPARAM wParam, LPARAM)
{
  // For WM_PRINTCLIENT the wParam carries the target HDC. Only the skin layer is drawn into it;
  // the child controls print themselves.
  CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
  DrawSkin(*dc);
  return 0;
}

void ClaunchDlg::DrawSkin(CDC& dc)
{
  // The saved DC state is restored at the end, so the clipping from ExcludeChildWindows and the
  // font and colour changes do not outlive this call.
  const int saved = dc.SaveDC();
  ExcludeChildWindows(dc.m_hDC, m_hWnd, {IDC_STATIC_SERVER, IDC_STATIC_ACCOUNT, IDC_STATIC_PASSWORD,
                                         IDC_STATIC_REMEMBER});
  CRect client;
  GetClientRect(&client);
  m_skin.Draw(dc.m_hDC, client);
  ::DrawIconEx(dc.m_hDC, 2, 2, m_hIcon, 15, 15, 0, nullptr, DI_NORMAL);

  // A new font is made on each paint and deleted only after the old font is selected back.
  HFONT font = CreateIconTitleFont();
  HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 255));
  CString title = L"KIV视频会议系统";
  if (m_pProtocol != nullptr) {
    CString version;
    // The version is appended only when there is an engine. Its narrow text is widened with CA2W.
    version.Format(L" V%s", static_cast<LPCWSTR>(CA2W(m_pProtocol->GetVersion().GetPointer())));
    title += version;
  }
  // The title box starts at x = 20, just right of the 15-pixel icon drawn at (2, 2).
  CRect titleRect(20, 3, 200, 30);
  dc.DrawText(title, &titleRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

  struct Label { int id; const wchar_t* text; UINT align; };
  const Label labels[] = {{IDC_STATIC_SERVER, L"服务器", DT_RIGHT},
                          {IDC_STATIC_ACCOUNT, L"账号", DT_RIGHT},
                          {IDC_STATIC_PASSWORD, L"密码", DT_RIGHT},
                          {IDC_STATIC_REMEMBER, L"记住密码", DT_LEFT}};
  // Each label text is drawn in the screen rectangle of its empty static control, mapped into
  // client coordinates. A missing control is skipped.
  for (const Label& label : labels) {
    CWnd* item = GetDlgItem(label.id);
    if (item == nullptr)
      continue;
    CRect rect;
    item->GetWindowRect(&rect);
    ScreenToClient(&rect);
    dc.DrawText(label.text, -1, &rect, label.align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  ::SelectObject(dc.m_hDC, oldFont);
  ::DeleteObject(font);

  DrawCloseMark(dc.m_hDC, client, false);
  dc.RestoreDC(saved);
}

HCURSOR ClaunchDlg::OnQueryDragIcon()
{
  return static_cast<HCURSOR>(m_hIcon);
}

HBRUSH ClaunchDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  const int id = pWnd != nullptr ? pWnd->GetDlgCtrlID() : 0;
  // This uses the same label range as the clearing loop. A null brush with a transparent
  // background lets the painted skin and labels show through.
  if (id >= IDC_STATIC_SERVER && id <= IDC_STATIC_REMEMBER) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  if (id == IDC_EDIT_ACCOUNT || id == IDC_EDIT_PASSWORD) {
    pDC->SetBkColor(RGB(255, 255, 255));
    // The white brush is a member, so the handle stays valid for as long as the edit boxes use it.
    return static_cast<HBRUSH>(m_whiteBrush.GetSafeHandle());
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// The corner test: for a client width of 300, x must be at least 285 and y at most 15, which makes
// a 15-by-16-pixel area.
bool ClaunchDlg::InCloseArea(CPoint point) const
{
  CRect client;
  GetClientRect(&client);
  return point.x >= client.right - 15 && point.y <= 15;
}

void ClaunchDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (InCloseArea(point))
    EndDialog(IDOK);
  CDialog::OnLButtonDown(nFlags, point);
  StartCaptionDrag(m_hWnd, point);
}

BOOL ClaunchDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
  // The current cursor position is read here, because WM_SETCURSOR carries no coordinates.
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  if (m_hHand != nullptr && InCloseArea(point)) {
    ::SetCursor(m_hHand);
    return TRUE;
  }
  return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void ClaunchDlg::OnDestroy()
{
  // This logout runs on every destruction of the window: after EndDialog, and from the destructor.
  CDialog::OnDestroy();
  if (m_pProtocol != nullptr)
    m_pProtocol->LogoutFromManager();
}

void ClaunchDlg::OnBnClickedLogin()
{
  Login();
}

void ClaunchDlg::OnBnClickedCancel()
{
  // Both Cancel (IDCANCEL) and the close corner (IDOK) end the modal loop. InitInstance ignores
  // the result, so either one ends the program.
  EndDialog(IDCANCEL);
}

void ClaunchDlg::OnBnClickedClose()
{
  EndDialog(IDOK);
}
