/*
 * Asks for the chairman password, passes it to the engine, shows the message text for the engine's
 * result code and then closes the dialog.
 */
#include "ApplyChairmanDlg.h"

#include "DialogRules.h"
#include "DialogSupport.h"
#include "KIVProtocol.h"

BEGIN_MESSAGE_MAP(CApplyChairmanDlg, CDialog)
  ON_BN_CLICKED(IDC_DLG_ACTION, &CApplyChairmanDlg::OnApply)
  ON_BN_CLICKED(IDC_DLG_CANCEL, &CApplyChairmanDlg::OnCancelButton)
END_MESSAGE_MAP()

CApplyChairmanDlg::CApplyChairmanDlg(CWnd* pParent, CKIVProtocol* engine)
  : CDialog(IDD, pParent), m_engine(engine)
{
}

BOOL CApplyChairmanDlg::PreTranslateMessage(MSG* pMsg)
{
  // Enter applies; Escape does nothing.
  if (dialogsupport::IsEnterOrEscape(pMsg)) {
    // Enter behaves like the action button, and Escape is swallowed, so only the two buttons close
    // the dialog.
    if (pMsg->wParam == VK_RETURN)
      OnApply();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CApplyChairmanDlg::OnApply()
{
  GetDlgItemText(IDC_APPLY_PASSWORD, m_password);
  // The password is converted to the ANSI code page before it reaches the engine.
  const int result = m_engine->ApplyForChairman(dialogsupport::ToAnsi(m_password.GetString()));
  dialogsupport::Inform(this, dialogrules::ApplyChairmanText(result).c_str());
  // Closes with IDOK whatever the engine returned, so the caller cannot tell from DoModal whether
  // the application succeeded.
  EndDialog(IDOK);
}

void CApplyChairmanDlg::OnCancelButton()
{
  EndDialog(IDCANCEL);
}
