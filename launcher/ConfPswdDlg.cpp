/*
 * Shows a skinned modal dialog that asks for a conference password. The constructor loads the
 * background picture. OnPaint and WM_PRINTCLIENT both paint through DrawSkin, which draws the
 * picture and then the prompt text over the static control. OnCtlColor keeps that control
 * transparent so the painted prompt stays visible. OK copies the edit box into m_strPassword
 * before ending the dialog.
 */
#include "ConfPswdDlg.h"

BEGIN_MESSAGE_MAP(CConfPswdDlg, CDialog)
  ON_WM_PAINT()
  ON_MESSAGE(WM_PRINTCLIENT, &CConfPswdDlg::OnPrintClient)
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_BTN_OK, &CConfPswdDlg::OnBnClickedOk)
  ON_BN_CLICKED(IDC_BTN_CANCEL, &CConfPswdDlg::OnBnClickedCancel)
END_MESSAGE_MAP()

CConfPswdDlg::CConfPswdDlg(const std::wstring& programFolder, CWnd* pParent)
  : CDialog(IDD, pParent)
{
  m_background.Load(programFolder + L"skin\\bkimage.jpg");
}

void CConfPswdDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_EDIT_CONF_PASSWORD, m_strPassword);
  DDX_Control(pDX, IDC_BTN_OK, m_btnOK);
  DDX_Control(pDX, IDC_BTN_CANCEL, m_btnCancel);
}

BOOL CConfPswdDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_btnOK.SetSkin(IDB_BUTTON_NORMAL, IDB_BUTTON_DOWN, IDB_BUTTON_DOWN, IDB_BUTTON_NORMAL, IDB_BUTTON_NORMAL);
  m_btnCancel.SetSkin(IDB_BUTTON_NORMAL, IDB_BUTTON_DOWN, IDB_BUTTON_DOWN, IDB_BUTTON_NORMAL, IDB_BUTTON_NORMAL);
  // The control's own text is cleared because DrawSkin draws the prompt in the control's
  // rectangle; otherwise both texts would show.
  SetDlgItemText(IDC_STATIC_PROMPT, L"");
  return TRUE;
}

void CConfPswdDlg::OnPaint()
{
  CPaintDC dc(this);
  DrawSkin(dc);
}

LRESULT CConfPswdDlg::OnPrintClient(WPARAM wParam, LPARAM)
{
  DrawSkin(*CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
  return 0;
}

void CConfPswdDlg::DrawSkin(CDC& dc)
{
  const int saved = dc.SaveDC();
  // Child windows other than the prompt are clipped out so the background does not paint over
  // them. The prompt stays inside the clip because its text is drawn here.
  ExcludeChildWindows(dc.m_hDC, m_hWnd, {IDC_STATIC_PROMPT});
  CRect client;
  GetClientRect(&client);
  m_background.Draw(dc.m_hDC, client);

  CRect prompt;
  GetDlgItem(IDC_STATIC_PROMPT)->GetWindowRect(&prompt);
  // GetWindowRect gives screen coordinates, and drawing needs client coordinates.
  ScreenToClient(&prompt);
  HFONT font = CreateIconTitleFont();
  HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.DrawText(L"请您输入会议密码", -1, &prompt, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc.m_hDC, oldFont);
  ::DeleteObject(font);
  // Restores the clip region narrowed by ExcludeChildWindows, together with the rest of the saved
  // DC state.
  dc.RestoreDC(saved);
}

HBRUSH CConfPswdDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  if (pWnd != nullptr && pWnd->GetDlgCtrlID() == IDC_STATIC_PROMPT) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    // A null brush keeps the control from erasing its background, so the skin drawn by DrawSkin
    // shows through.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CConfPswdDlg::OnBnClickedOk()
{
  // UpdateData(TRUE) runs DoDataExchange, copying the edit box into m_strPassword before the
  // dialog closes.
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CConfPswdDlg::OnBnClickedCancel()
{
  EndDialog(IDCANCEL);
}
