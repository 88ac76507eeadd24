// The countdown shown when the chairman removed this member (dialog 293):
// five seconds, then the client ends.
#pragma once

#include <afxwin.h>

#include "DialogResources.h"

class CExitConferenceDlg : public CDialog
{
public:
  enum { IDD = IDD_EXIT_CONFERENCE };

  explicit CExitConferenceDlg(CWnd* pParent);
  ~CExitConferenceDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int SecondsLeft() const { return m_secondsLeft; }

protected:
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

private:
  void ShowCount();

  int m_secondsLeft = 5;
  CString m_text;
  HBRUSH m_brush;
};
