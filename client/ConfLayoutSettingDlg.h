// The layout picker (dialog 273): nine pictures of the video layouts in a
// 3 x 3 grid; hovering marks a picture's corners, a click chooses its
// layout and hides the picker, as does leaving it.
#pragma once

#include <afxwin.h>

#include <functional>

#include "DialogResources.h"

class CConfLayoutSettingDlg : public CDialog
{
public:
  enum { IDD = IDD_LAYOUT_PICKER };

  // changeLayout: the video panel's layout switch.
  CConfLayoutSettingDlg(CWnd* pParent, std::function<void(int mode)> changeLayout);
  ~CConfLayoutSettingDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  bool IsHighlighted(int picture) const { return m_highlighted[picture] != 0; }

protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  DECLARE_MESSAGE_MAP()

private:
  int PictureAt(CPoint screenPoint) const;
  void DrawMarks(int picture, COLORREF colour);

  CStatic m_pictures[9];
  int m_highlighted[9] = {};
  std::function<void(int)> m_changeLayout;
  HBRUSH m_brush;
};
