/*
 * Builds the about text from the signed-in user's name and the engine's version when the dialog
 * opens, and keeps Enter and Escape from reaching the dialog.
 */
#include "AboutDlg.h"

#include "DialogRules.h"
#include "DialogSupport.h"
#include "KIVProtocol.h"

CAboutDlg::CAboutDlg(CWnd* pParent, CKIVProtocol* engine, const CString& userName)
  : CDialog(IDD, pParent), m_engine(engine), m_userName(userName)
{
}

BOOL CAboutDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  const CString version = dialogsupport::FromAnsi(static_cast<const char*>(m_engine->GetVersion()));
  m_text = dialogrules::AboutText(m_userName.GetString(), version.GetString()).c_str();
  SetDlgItemText(IDC_ABOUT_TEXT, m_text);
  return TRUE;
}

BOOL CAboutDlg::PreTranslateMessage(MSG* pMsg)
{
  // Taking Enter and Escape here keeps CDialog::PreTranslateMessage from turning them into OK or
  // Cancel.
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}
