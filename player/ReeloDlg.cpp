/*
 * Hidden main dialog that owns a player object. OnInitDialog creates the player, shows its window
 * and starts a two-second timer; OnTimer ends the dialog once the player's window is no longer
 * visible, which ends the program. OnSize and OnWindowPosChanging keep the dialog itself hidden,
 * and the system menu gains an about entry.
 */
#include "ReeloDlg.h"

#include "AboutDlg.h"
#include "moviro.h"

namespace {

const UINT_PTR kCheckTimer = 0;
const UINT kCheckIntervalMs = 2000;

}  // namespace

BEGIN_MESSAGE_MAP(CReeloDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CReeloDlg::CReeloDlg(CWnd* pParent)
  : CDialog(IDD, pParent),
    m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)),
    m_pPlayer(nullptr)
{
}

BOOL CReeloDlg::OnInitDialog()
{
  CDialog::OnInitDialog();

  CMenu* pSysMenu = GetSystemMenu(FALSE);
  if (pSysMenu != nullptr) {
    CString strAboutMenu;
    strAboutMenu.LoadString(IDS_ABOUTBOX);
    if (!strAboutMenu.IsEmpty()) {
      pSysMenu->AppendMenu(MF_SEPARATOR);
      pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
    }
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  // A null player ends the dialog with IDABORT before the timer is set, so the application reports
  // its no-player exit code.
  m_pPlayer = KIV_CreateFFPlayer();
  if (m_pPlayer == nullptr) {
    // Nothing could ever end a hidden program without a player: end now.
    EndDialog(IDABORT);
    return TRUE;
  }
  ::ShowWindow(static_cast<HWND>(m_pPlayer->GetWindowHandle()), SW_SHOW);
  m_pPlayer->SetCallback(nullptr);

  // Every 2000 ms OnTimer checks whether the player's window is still visible.
  SetTimer(kCheckTimer, kCheckIntervalMs);
  ShowWindow(SW_HIDE);
  return TRUE;
}

void CReeloDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
  // The system uses the low four bits of system command ids, so they are masked before comparing.
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
    return;
  }
  CDialog::OnSysCommand(nID, lParam);
}

void CReeloDlg::OnPaint()
{
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  CRect rect;
  GetClientRect(&rect);
  // Centres the icon. A 36-pixel client with a 32-pixel icon gives (36 - 32 + 1) / 2 = 2.
  const int x = (rect.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (rect.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CReeloDlg::OnQueryDragIcon()
{
  return static_cast<HCURSOR>(m_hIcon);
}

void CReeloDlg::OnSize(UINT nType, int cx, int cy)
{
  CDialog::OnSize(nType, cx, cy);
  // Any size change, such as a restore, hides the dialog again.
  ShowWindow(SW_HIDE);
}

void CReeloDlg::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
  // The modal loop shows a dialog once its queue first goes idle, and a
  // restore from the task bar shows it too: the dialog stays hidden.
  lpwndpos->flags &= ~SWP_SHOWWINDOW;
  CDialog::OnWindowPosChanging(lpwndpos);
}

void CReeloDlg::OnTimer(UINT_PTR nIDEvent)
{
  // Hiding the player's window is what ends the dialog with IDOK, and so the program.
  if (m_pPlayer != nullptr && !::IsWindowVisible(static_cast<HWND>(m_pPlayer->GetWindowHandle())))
    EndDialog(IDOK);
  CDialog::OnTimer(nIDEvent);
}
