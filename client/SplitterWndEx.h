// The main view's splitter: a 3-pixel gap in the splitter blue, no drawn
// bars, and a split that cannot be dragged below two thirds of the screen.
#pragma once

#include <afxext.h>

class CSplitterWndEx : public CSplitterWnd
{
public:
  CSplitterWndEx();
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // The screen height the drag limit is taken from (a seam for tests).
  static int (*ScreenHeight)();

protected:
  void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
