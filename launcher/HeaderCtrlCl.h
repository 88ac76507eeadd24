// The conference list's column header, painted by itself: each item a
// gradient (one colour row per pixel, darkened by the gradient step) with
// its title in "宋体"; the header is the system's height times a factor.
#pragma once

#include <afxcmn.h>

#include <vector>

class CHeaderCtrlCl : public CHeaderCtrl
{
public:
  CHeaderCtrlCl();

  // Column titles in column order, and one alignment character per column:
  // '0' left, '1' centre, '2' right (the list's rows share the string).
  std::vector<CString> m_titles;
  CString m_format;

  void SetBkColor(int r, int g, int b) { m_R = r; m_G = g; m_B = b; }
  void SetGradient(int step) { m_Gradient = step; }
  void SetHeight(float factor) { m_Height = factor; }
  void SetFontHW(int height, int width) { m_fontHeight = height; m_fontWith = width; }
  void SetTextColor(COLORREF color) { m_color = color; }

  int m_R;
  int m_G;
  int m_B;
  int m_Gradient;     // per pixel row, each channel, kept at 0 or above
  float m_Height;     // factor on the system's header height
  int m_fontHeight;
  int m_fontWith;
  COLORREF m_color;

  // The colour of pixel row 'row' (0 at the top) of an item.
  COLORREF RowColor(int row) const;

protected:
  afx_msg void OnPaint();
  afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  void FillGradient(CDC* pDC, const CRect& rect) const;
  void Draw(CDC& dc);
};
