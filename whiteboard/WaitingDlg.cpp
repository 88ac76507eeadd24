#include "WaitingDlg.h"

#include "MainFrame.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CWaitingDlg, CDialogEx)
  ON_BN_CLICKED(IDC_WAIT_CANCEL, &CWaitingDlg::OnCancelButton)
  ON_WM_CLOSE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {
const UINT_PTR kStallTimer = 1;
}  // namespace

CWaitingDlg::CWaitingDlg(CWnd* frame) : CDialogEx(IDD_WAITING, frame) {}

BOOL CWaitingDlg::OnInitDialog()
{
  CDialogEx::OnInitDialog();
  // Light blue behind transparent controls.
  SetBackgroundColor(RGB(0x87, 0xBD, 0xFE));
  EnableCancel(false);
  SetTimer(kStallTimer, m_stallMs, nullptr);
  CenterWindow(CWnd::GetDesktopWindow());
  // The frame starts the print once the dialog is there to show it.
  if (m_pParentWnd && m_pParentWnd->GetSafeHwnd())
    ::PostMessageW(m_pParentWnd->GetSafeHwnd(), WM_PLAX_START_PRINT, 0, 0);
  return TRUE;
}

BOOL CWaitingDlg::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CWaitingDlg::NoteProgress()
{
  if (GetSafeHwnd())
    SetTimer(kStallTimer, m_stallMs, nullptr);
}

// A print that tells nothing for so long may never end by itself (its
// document program may wait for an answer nobody can give, hidden): the
// user may give it up.
void CWaitingDlg::OnTimer(UINT_PTR id)
{
  if (id != kStallTimer)
    return;
  KillTimer(kStallTimer);
  EnableCancel(true);
}

void CWaitingDlg::EnableCancel(bool enable)
{
  if (CWnd* button = GetDlgItem(IDC_WAIT_CANCEL))
    button->EnableWindow(enable ? TRUE : FALSE);
}

void CWaitingDlg::SetText(const wchar_t* text)
{
  SetDlgItemText(IDC_WAIT_TEXT, text);
}

CString CWaitingDlg::GetText() const
{
  CString text;
  GetDlgItemText(IDC_WAIT_TEXT, text);
  return text;
}

void CWaitingDlg::OnCancelButton()
{
  SetText(L"正在取消打印任务...");
  EndDialog(IDCANCEL);
}

// Only the cancel button and the frame end the dialog.
void CWaitingDlg::OnCancel() {}

void CWaitingDlg::OnClose()
{
  EndDialog(IDCANCEL);
}
