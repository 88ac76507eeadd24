// The about box (dialog 289): who is signed in and the engine's version.
#pragma once

#include <afxwin.h>

#include "DialogResources.h"

class CKIVProtocol;

class CAboutDlg : public CDialog
{
public:
  enum { IDD = IDD_ABOUT };

  CAboutDlg(CWnd* pParent, CKIVProtocol* engine, const CString& userName);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

private:
  CString m_text;
  CKIVProtocol* m_engine;
  CString m_userName;
};
