/*
 * Owner-draws a report list. PreSubclassWindow forces LVS_OWNERDRAWFIXED and attaches the list's
 * header to m_Header. InsertColumn keeps the header's titles and alignment string in step with the
 * columns, and DrawItem paints each cell using the header's alignment. The row height is answered
 * in the reflected WM_MEASUREITEM, which SetRowHeight prompts by sending WM_WINDOWPOSCHANGED with
 * the current size.
 */
#include "ListCtrlEx.h"

BEGIN_MESSAGE_MAP(CListCtrlEx, CListCtrl)
  ON_WM_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

CListCtrlEx::CListCtrlEx()
  : m_nRowHeight(0), m_fontHeight(12), m_fontWith(0), m_color(RGB(0, 0, 0))
{
}

void CListCtrlEx::PreSubclassWindow()
{
  // Set before the base subclassing, so the list draws rows through DrawItem and asks MeasureItem
  // for their height.
  ModifyStyle(0, LVS_OWNERDRAWFIXED);
  CListCtrl::PreSubclassWindow();
  CHeaderCtrl* header = GetHeaderCtrl();
  // Without a header window, m_Header stays unattached and its own painting is never used.
  if (header != nullptr && header->m_hWnd != nullptr)
    m_Header.SubclassWindow(header->m_hWnd);
}

int CListCtrlEx::InsertColumn(LPCTSTR title, int index, int width)
{
  m_Header.m_titles.push_back(title);
  // Every column added here is aligned '0' (left), for both the header title and the row text.
  m_Header.m_format += L"0";
  return CListCtrl::InsertColumn(index, title, LVCFMT_LEFT, width);
}

void CListCtrlEx::SetRowHeight(int height)
{
  m_nRowHeight = height;
  // A list measures its owner-drawn rows when its size changes.
  CRect rect;
  GetWindowRect(&rect);
  WINDOWPOS position;
  position.hwnd = m_hWnd;
  position.hwndInsertAfter = nullptr;
  position.x = 0;
  position.y = 0;
  // The position is left alone; only the size fields carry the list's current size.
  position.cx = rect.Width();
  position.cy = rect.Height();
  position.flags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOOWNERZORDER | SWP_NOZORDER;
  SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

void CListCtrlEx::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
  // With a height of 0, the height set by the system is left untouched.
  if (m_nRowHeight > 0)
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(m_nRowHeight);
}

void CListCtrlEx::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  const int item = static_cast<int>(lpDrawItemStruct->itemID);
  const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;

  CFont font;
  font.CreateFont(m_fontHeight, m_fontWith, 0, 0, FW_NORMAL, FALSE, FALSE, 0, DEFAULT_CHARSET,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                  L"宋体");
  CFont* oldFont = pDC->SelectObject(&font);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = pDC->GetTextColor();

  CHeaderCtrl* header = GetHeaderCtrl();
  // Columns are counted from the header, so with no header nothing is drawn.
  const int columns = header != nullptr ? header->GetItemCount() : 0;
  for (int column = 0; column < columns; ++column) {
    // Text beyond 512 characters is cut, and the extra slot keeps a terminating zero.
    TCHAR text[513] = {0};
    GetItemText(item, column, text, 512);
    CRect rect;
    GetSubItemRect(item, column, LVIR_LABEL, rect);
    // Extends column 0's fill two pixels left of its label rectangle.
    if (column == 0)
      rect.left -= 2;

    if (selected) {
      pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_HIGHLIGHT));
      pDC->SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      pDC->FillSolidRect(&rect, GetBkColor());
      pDC->SetTextColor(m_color);
    }

    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    // Uses the header's alignment string, so a cell lines up with its column title; a missing
    // character means centred.
    const TCHAR align = column < m_Header.m_format.GetLength() ? m_Header.m_format[column] : L'1';
    if (align == L'0')
      format |= DT_LEFT;
    else if (align == L'2')
      format |= DT_RIGHT;
    else
      format |= DT_CENTER;
    CRect textRect = rect;
    // The text is inset 5 pixels from the fill's left edge.
    textRect.left += 5;
    pDC->DrawText(text, -1, &textRect, format);
  }

  // The DC belongs to the list, so its text colour, background mode and font are put back.
  pDC->SetTextColor(oldColor);
  pDC->SetBkMode(oldMode);
  pDC->SelectObject(oldFont);
}
