/*
 * Counts down once a second from dialogrules::kExitCountdownSeconds, showing the text
 * dialogrules::ExitCountdownText builds for each value, then ends the thread's message loop and
 * the dialog. OnInitDialog shows the first count and starts timer 0, and OnTimer steps it. Enter
 * and Escape are swallowed so the countdown cannot be dismissed, and every control is drawn on one
 * blue brush that the dialog owns.
 */
#include "ExitConferenceDlg.h"

#include "DialogRules.h"
#include "DialogSupport.h"

BEGIN_MESSAGE_MAP(CExitConferenceDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CExitConferenceDlg::CExitConferenceDlg(CWnd* pParent)
  : CDialog(IDD, pParent), m_secondsLeft(dialogrules::kExitCountdownSeconds),
    m_brush(::CreateSolidBrush(RGB(186, 211, 252)))
{
}

// The brush lives as long as the dialog because OnCtlColor hands out this one handle for every
// control.
CExitConferenceDlg::~CExitConferenceDlg()
{
  ::DeleteObject(m_brush);
}

BOOL CExitConferenceDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  ShowCount();
  SetTimer(0, 1000);
  return TRUE;
}

BOOL CExitConferenceDlg::PreTranslateMessage(MSG* pMsg)
{
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CExitConferenceDlg::ShowCount()
{
  m_text = dialogrules::ExitCountdownText(m_secondsLeft).c_str();
  SetDlgItemText(IDC_EXIT_TEXT, m_text);
}

void CExitConferenceDlg::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != 0)
    return;
  // With 5 seconds the ticks show 4, 3, 2 and 1, and the tick that reaches 1 falls through to the
  // end. A start of 1 or less ends on the first tick.
  if (m_secondsLeft > 1) {
    --m_secondsLeft;
    ShowCount();
    if (m_secondsLeft > 1)
      return;
  }
  // "1" stays up for its whole second before the program ends.
  KillTimer(0);
  ::UpdateWindow(m_hWnd);
  ::Sleep(1000);
  ::PostQuitMessage(0);
  EndDialog(IDOK);
}

HBRUSH CExitConferenceDlg::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
  pDC->SetBkMode(TRANSPARENT);
  return m_brush;
}
