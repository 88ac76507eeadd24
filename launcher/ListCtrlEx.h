// The conference list: an owner-drawn report list whose rows are drawn in
// "宋体" at a set height, with the self-painted header CHeaderCtrlCl.
#pragma once

#include <afxcmn.h>

#include "HeaderCtrlCl.h"

class CListCtrlEx : public CListCtrl
{
public:
  CListCtrlEx();

  CHeaderCtrlCl m_Header;

  // Appends the title to the header, '0' (left) to the alignment string
  // and inserts a left-aligned report column.
  int InsertColumn(LPCTSTR title, int index, int width);
  using CListCtrl::InsertColumn;

  // 0: the system's row height. The list measures its rows again at once.
  void SetRowHeight(int height);
  int GetRowHeight() const { return m_nRowHeight; }
  void SetFontHW(int height, int width) { m_fontHeight = height; m_fontWith = width; }
  void SetTextColor(COLORREF color) { m_color = color; }

  // The header's look (CHeaderCtrlCl).
  void SetHeaderHeight(float factor) { m_Header.SetHeight(factor); }
  void SetHeaderFontHW(int height, int width) { m_Header.SetFontHW(height, width); }
  void SetHeaderTextColor(COLORREF color) { m_Header.SetTextColor(color); }
  void SetHeaderBKColor(int r, int g, int b, int gradient)
  {
    m_Header.SetBkColor(r, g, b);
    m_Header.SetGradient(gradient);
  }

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

protected:
  void PreSubclassWindow() override;
  DECLARE_MESSAGE_MAP()

private:
  int m_nRowHeight;
  int m_fontHeight;
  int m_fontWith;
  COLORREF m_color;
};
