// The header of the sortable list: each item drawn on the bar picture
// (bitmap 129) with the sort mark's picture (132 ascending, 131 descending)
// at the sorted column's right edge; columns below the locked count cannot
// be resized.
#pragma once

#include <afxcmn.h>

#include <map>
#include <vector>

class CSortHeaderCtrl : public CHeaderCtrl
{
public:
  CSortHeaderCtrl();
  ~CSortHeaderCtrl() override;

  // +1 ascending, -1 descending; clears every other mark.
  void SetSortMark(int column, int mark);
  int SortMark(int column) const;
  void SetLockedColumns(int count) { m_lockedColumns = count; }
  void SetLayoutExtension(bool on) { m_layoutExtension = on; }
  int HotColumn() const { return m_hotColumn; }

  // Column widths as count then each width (32-bit values).
  void SaveWidths(std::vector<int>& out) const;
  // Nothing changes when the count differs from the header's.
  bool LoadWidths(const std::vector<int>& widths);

protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnCancelMode();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  void DrawHeaderItem(CDC* pDC, const CRect& rect, int index, bool pressed);
  // Stretches the picture over the rectangle; false when it is missing.
  static bool StretchPicture(CDC* pDC, HBITMAP picture, const CRect& rect);
  int ColumnAt(CPoint point) const;
  bool OnLockedDivider(CPoint point) const;

  std::map<int, int> m_sortMarks;
  bool m_leftPressed = false;
  int m_hotColumn = -1;
  int m_columnUnderCursor = -1;
  int m_lockedColumns = 0;
  COLORREF m_face, m_shadow, m_highlight, m_darkShadow, m_light, m_frame, m_text;
  CFont m_font;
  CBrush m_faceBrush;
  HBITMAP m_itemPicture = nullptr;  // 129
  HBITMAP m_upPicture = nullptr;    // 132
  HBITMAP m_downPicture = nullptr;  // 131
  bool m_layoutExtension = false;
  bool m_tracking = false;
};
