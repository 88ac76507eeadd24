/*
 * Runs the joining dialog. OnInitDialog sets the icons and the waiting text and starts timer 0 at
 * one second, and the first tick makes the single blocking JoinConference call with the stored
 * arguments. A nonzero result swaps the text for the rule's message and holds it on screen before
 * OnOK ends the dialog. Succeeded then reports whether the result was zero. The background and
 * every control share one brush, created lazily and freed in the destructor.
 */
#include "LoginDlg.h"

#include "ClientPaths.h"
#include "ClientRules.h"
#include "KIVProtocol.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_CTLCOLOR()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(CKIVProtocol* engine, const JoinArguments& arguments, CWnd* pParent)
  : CDialog(IDD, pParent), m_engine(engine), m_arguments(arguments)
{
}

CLoginDlg::~CLoginDlg()
{
  // The brush exists only if a paint or colour message ran, so it may still be null here.
  if (m_brush != nullptr)
    ::DeleteObject(m_brush);
}

BOOL CLoginDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  SetWindowText(L"connect mcu ...");
  HICON big = static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_CONFERENCE), IMAGE_ICON,
                                              ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
  HICON small = static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_CONFERENCE), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  m_text = L"正在加入会议, 请您稍候 ...";
  SetDlgItemText(IDC_JOIN_TEXT, m_text);
  SetTimer(0, 1000, nullptr);
  return TRUE;
}

void CLoginDlg::OnTimer(UINT_PTR nIDEvent)
{
  CDialog::OnTimer(nIDEvent);
  if (nIDEvent != 0 || m_joined)
    return;
  // One attempt: the join blocks this thread, and a tick queued meanwhile
  // must not start a second one.
  m_joined = true;
  KillTimer(0);
  const JoinArguments& a = m_arguments;
  // With no engine the result is -1, which is treated as a refusal and shown with
  // JoinResultText(-1).
  const int result = m_engine == nullptr ? -1
      : m_engine->JoinConference(a.serverAddress, a.signalPort, a.videoPort, a.videoPort2, a.audioPort, a.memberId,
                                 a.userName, a.clusterMode, a.clusterAddress, a.clusterPort);
  m_success = result == 0 ? 1 : 0;
  PTRACE(3, "JoinConference returned " << result);
  if (result != 0) {
    m_text = clientpaths::Utf8ToWide(clientrules::JoinResultText(result)).c_str();
    SetDlgItemText(IDC_JOIN_TEXT, m_text);
    // Sleep pumps no messages, so the new text is painted by hand first; otherwise the old text
    // would stay on screen for the whole wait.
    UpdateWindow();
    if (HWND text = ::GetDlgItem(m_hWnd, IDC_JOIN_TEXT))
      ::UpdateWindow(text);
    ::Sleep(kNoticeMs);
  }
  // Reached on success and on refusal alike; the caller tells the two apart through Succeeded.
  OnOK();
}

BOOL CLoginDlg::OnEraseBkgnd(CDC* pDC)
{
  if (m_brush == nullptr)
    m_brush = ::CreateSolidBrush(RGB(186, 211, 252));
  CRect client;
  GetClientRect(&client);
  ::FillRect(pDC->GetSafeHdc(), &client, m_brush);
  return TRUE;
}

HBRUSH CLoginDlg::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
  if (m_brush == nullptr)
    m_brush = ::CreateSolidBrush(RGB(186, 211, 252));
  // Transparent text drawing lets the shared brush show behind each control's text.
  pDC->SetBkMode(TRANSPARENT);
  return m_brush;
}
