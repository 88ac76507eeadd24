// Applying for the chairman role with the chairman password (dialog 286).
#pragma once

#include <afxwin.h>

#include "DialogResources.h"

class CKIVProtocol;

class CApplyChairmanDlg : public CDialog
{
public:
  enum { IDD = IDD_APPLY_CHAIRMAN };

  CApplyChairmanDlg(CWnd* pParent, CKIVProtocol* engine);

  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  afx_msg void OnApply();
  afx_msg void OnCancelButton();
  DECLARE_MESSAGE_MAP()

private:
  CString m_password;
  CKIVProtocol* m_engine;
};
