/*
 * Lets the user pick a window of the current layout and a time per member, then asks the control
 * panel to start video polling. OnInitDialog fills the window list with 1..windowCount and the
 * interval list with six 10-second steps, selecting the first entry of each. OnStart checks the
 * choice and the engine's permission before sending the request and closing.
 */
#include "VideoPollingDlg.h"

#include "ClientMessages.h"
#include "KIVProtocol.h"

BEGIN_MESSAGE_MAP(CVideoPollingDlg, CDialog)
  ON_BN_CLICKED(IDC_POLLING_START, &CVideoPollingDlg::OnStart)
  ON_BN_CLICKED(IDC_POLLING_CANCEL, &CVideoPollingDlg::OnCancelButton)
END_MESSAGE_MAP()

CVideoPollingDlg::CVideoPollingDlg(CKIVProtocol* engine, int windowCount, HWND controlPanel, CWnd* pParent)
  : CDialog(IDD, pParent), m_engine(engine), m_windowCount(windowCount), m_controlPanel(controlPanel)
{
}

BOOL CVideoPollingDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  CString text;
  // Entries are labelled from 1, but the zero-based selection index is what OnStart sends.
  for (int i = 1; i <= m_windowCount; ++i) {
    text.Format(L"%d", i);
    SendDlgItemMessage(IDC_POLLING_WINDOW, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
  }
  // Six entries: 10, 20, 30, 40, 50 and 60 seconds.
  for (int seconds = 10; seconds <= 60; seconds += 10) {
    text.Format(L"%d秒", seconds);
    SendDlgItemMessage(IDC_POLLING_INTERVAL, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
  }
  SendDlgItemMessage(IDC_POLLING_WINDOW, CB_SETCURSEL, 0);
  SendDlgItemMessage(IDC_POLLING_INTERVAL, CB_SETCURSEL, 0);
  return TRUE;
}

void CVideoPollingDlg::OnStart()
{
  const int window = static_cast<int>(SendDlgItemMessage(IDC_POLLING_WINDOW, CB_GETCURSEL));
  const int interval = static_cast<int>(SendDlgItemMessage(IDC_POLLING_INTERVAL, CB_GETCURSEL));
  // No entry chosen (a layout without windows) counts as out of range too.
  if (window < 0 || window >= m_windowCount) {
    MessageBox(L"轮询窗口不能大于当前模板窗口总数", L"提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (m_engine == nullptr || !m_engine->IsLayoutChangeAllowed()) {
    MessageBox(L"主席同步或主讲模式下不允许视频轮询!", L"提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (m_controlPanel != nullptr)
    ::SendMessageW(m_controlPanel, WM_START_VIDEO_POLLING, static_cast<WPARAM>(window),
                   static_cast<LPARAM>((interval < 0 ? 0 : interval) * 10 + 10));
  EndDialog(IDOK);
}

void CVideoPollingDlg::OnCancelButton()
{
  EndDialog(IDCANCEL);
}
