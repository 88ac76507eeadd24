// The band container of the main frame's bands: its one child fills it, it
// paints nothing itself, and Return and Escape never reach its bands.
#pragma once

#include <afxext.h>

class CMyReBar : public CReBar
{
public:
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
