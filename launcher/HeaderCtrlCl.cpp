/*
 * Paints a header control itself. Each item is filled with a vertical gradient, one solid row per
 * pixel, and gets its title drawn with the alignment character taken from m_format. The space
 * right of the last item gets the same gradient. OnLayout lets the control compute its normal
 * layout, then scales the header height by m_Height and moves the remaining area down to match.
 */
#include "HeaderCtrlCl.h"

BEGIN_MESSAGE_MAP(CHeaderCtrlCl, CHeaderCtrl)
  ON_WM_PAINT()
  ON_MESSAGE(WM_PRINTCLIENT, &CHeaderCtrlCl::OnPrintClient)
  ON_MESSAGE(HDM_LAYOUT, &CHeaderCtrlCl::OnLayout)
END_MESSAGE_MAP()

CHeaderCtrlCl::CHeaderCtrlCl()
  : m_R(171), m_G(199), m_B(235), m_Gradient(8), m_Height(1.0f),
    m_fontHeight(15), m_fontWith(0), m_color(RGB(0, 0, 0))
{
}

COLORREF CHeaderCtrlCl::RowColor(int row) const
{
  // Each channel drops by m_Gradient per row and is clamped at 0. For example, 171,199,235 with
  // step 8 gives 147,175,211 at row 3, and red reaches 0 at row 22 (171 - 176 < 0).
  int r = m_R - row * m_Gradient;
  int g = m_G - row * m_Gradient;
  int b = m_B - row * m_Gradient;
  return RGB(r < 0 ? 0 : r, g < 0 ? 0 : g, b < 0 ? 0 : b);
}

void CHeaderCtrlCl::FillGradient(CDC* pDC, const CRect& rect) const
{
  for (int y = rect.top; y < rect.bottom; ++y) {
    CRect row(rect.left, y, rect.right, y + 1);
    pDC->FillSolidRect(&row, RowColor(y - rect.top));
  }
}

void CHeaderCtrlCl::OnPaint()
{
  CPaintDC dc(this);
  Draw(dc);
}

LRESULT CHeaderCtrlCl::OnPrintClient(WPARAM wParam, LPARAM)
{
  Draw(*CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
  return 0;
}

void CHeaderCtrlCl::Draw(CDC& dc)
{
  CFont font;
  font.CreateFont(m_fontHeight, m_fontWith, 0, 0, FW_NORMAL, FALSE, FALSE, 0, DEFAULT_CHARSET,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                  L"宋体");
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_color);

  TEXTMETRIC metric;
  dc.GetTextMetrics(&metric);
  const int count = GetItemCount();
  CRect item(0, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    GetItemRect(i, &item);
    // Starting one pixel to the right leaves the item's leftmost pixel column unpainted.
    CRect fill(item.left + 1, item.top, item.right, item.bottom);
    FillGradient(&dc, fill);

    // Items beyond the titles vector get only the gradient.
    if (i < static_cast<int>(m_titles.size())) {
      // A missing alignment character counts as '1', which is centred.
      const TCHAR align = i < m_format.GetLength() ? m_format[i] : L'1';
      UINT format = DT_SINGLELINE | DT_NOPREFIX;
      CRect text = item;
      // Centres a one-line box of the font's height. For example, item height 24 and tmHeight 15
      // give a top offset of 4 (9 / 2 in integer division).
      text.top = item.top + (item.Height() - metric.tmHeight) / 2;
      text.bottom = text.top + metric.tmHeight;
      if (align == L'0') {
        text.left += 3;
        format |= DT_LEFT;
      } else if (align == L'2') {
        text.right -= 3;
        format |= DT_RIGHT;
      } else {
        format |= DT_CENTER;
      }
      dc.DrawText(m_titles[i], &text, format);
    }
  }

  CRect client;
  GetClientRect(&client);
  // After the loop, item holds the last item's rectangle, so the fill starts one pixel past its
  // right edge. With no items, the whole client area is filled.
  const int right = count > 0 ? item.right + 1 : 0;
  if (right < client.right)
    FillGradient(&dc, CRect(right, client.top, client.right, client.bottom));
  dc.SelectObject(oldFont);
}

LRESULT CHeaderCtrlCl::OnLayout(WPARAM, LPARAM lParam)
{
  // Default computes the system layout first. For example, a system height of 20 with factor 1.5
  // gives 30, and the remaining rectangle's top becomes y + 30, so the list starts below the
  // taller header.
  LRESULT result = Default();
  HDLAYOUT& layout = *reinterpret_cast<HDLAYOUT*>(lParam);
  const int height = static_cast<int>(layout.pwpos->cy * m_Height);
  layout.pwpos->cy = height;
  layout.prc->top = layout.pwpos->y + height;
  return result;
}
