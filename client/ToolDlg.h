// The spacer band (dialog 190) above and below the menu bar: 10 x 2 pixels
// in the bands' blue.
#pragma once

#include <afxwin.h>

#include "resource.h"

class CToolDlg : public CDialog
{
public:
  enum { IDD = IDD_TOOL_SPACER };
  explicit CToolDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
