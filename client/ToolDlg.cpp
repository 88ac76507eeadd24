/*
 * A spacer dialog that shrinks itself to 10 by 2 pixels on start, paints all of itself in the
 * panel blue, and swallows Enter and Escape so they cannot close it.
 */
#include "ToolDlg.h"

#include "ClientColours.h"

BEGIN_MESSAGE_MAP(CToolDlg, CDialog)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CToolDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  // SWP_NOMOVE keeps the position from the template; only the size changes.
  SetWindowPos(nullptr, 0, 0, 10, 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CToolDlg::PreTranslateMessage(MSG* pMsg)
{
  // Handled before the dialog manager sees them, so neither key triggers OK or Cancel.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CToolDlg::OnEraseBkgnd(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, clientcolours::kPanelBlue);
  return TRUE;
}
