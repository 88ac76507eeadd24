// Asks for a conference's password before the client is started.
#pragma once

#include <afxwin.h>
#include <xSkinButton.h>

#include <string>

#include "SkinPicture.h"
#include "SkinnedWindow.h"
#include "resource.h"

class CConfPswdDlg : public CDialog
{
public:
  enum { IDD = IDD_CONF_PSWD };

  // programFolder: where "skin\bkimage.jpg" is found (trailing backslash).
  CConfPswdDlg(const std::wstring& programFolder, CWnd* pParent = nullptr);

  // The entered password; read after the dialog ended with IDOK.
  CString m_strPassword;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnBnClickedOk();
  afx_msg void OnBnClickedCancel();
  DECLARE_MESSAGE_MAP()

private:
  void DrawSkin(CDC& dc);

  CxSkinButton m_btnOK;
  CxSkinButton m_btnCancel;
  CSkinPicture m_background;
};
