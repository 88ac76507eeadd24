/*
 * Draws a list header on its own, off screen when it can: each column is painted on a stretched
 * bar picture, or a plain fill when the picture is missing, with a sort-mark picture or a drawn
 * triangle at the sorted column's right edge, and the column under an unpressed cursor is painted
 * hot. Mouse handlers keep the hot column, the column under the cursor and the pressed flag, and
 * OnPaint draws from that state. Dividers of locked columns refuse drags and show an arrow cursor.
 * Column widths round-trip through a vector of count followed by widths.
 */
#include "SortHeaderCtrl.h"

#include "ClientColours.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CSortHeaderCtrl, CHeaderCtrl)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_CANCELMODE()
  ON_WM_SETCURSOR()
  ON_MESSAGE(HDM_LAYOUT, &CSortHeaderCtrl::OnLayout)
END_MESSAGE_MAP()

namespace {

// Font enumeration callback: the first face that matches sets the flag, and returning 0 ends the
// enumeration there.
int CALLBACK HasFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Loads at the resource's own size; a missing resource gives null, which StretchPicture turns into
// a fallback fill.
HBITMAP LoadPicture(UINT id)
{
  return static_cast<HBITMAP>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
}

bool FontInstalled(const wchar_t* face)
{
  LOGFONTW lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  wcsncpy_s(lf.lfFaceName, face, _TRUNCATE);
  // Stays false when no family of that exact name is enumerated.
  bool found = false;
  HDC dc = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(dc, &lf, HasFace, reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, dc);
  return found;
}

}  // namespace

CSortHeaderCtrl::CSortHeaderCtrl()
  : m_face(::GetSysColor(COLOR_BTNFACE)), m_shadow(::GetSysColor(COLOR_BTNSHADOW)),
    m_highlight(::GetSysColor(COLOR_BTNHIGHLIGHT)), m_darkShadow(::GetSysColor(COLOR_3DDKSHADOW)),
    m_light(::GetSysColor(COLOR_3DLIGHT)), m_frame(::GetSysColor(COLOR_WINDOWFRAME)),
    m_text(::GetSysColor(COLOR_BTNTEXT))
{
  m_faceBrush.CreateSolidBrush(m_face);
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // Starts from the system message font, then takes the charset of the screen's DC.
  LOGFONTW lf = metrics.lfMessageFont;
  HDC dc = ::GetDC(nullptr);
  lf.lfCharSet = static_cast<BYTE>(::GetTextCharset(dc));
  ::ReleaseDC(nullptr, dc);
  // Only for these charsets is the face replaced, by the first name when it is installed and
  // otherwise by the second; other charsets keep the message font's face.
  if (lf.lfCharSet == ANSI_CHARSET || lf.lfCharSet == DEFAULT_CHARSET || lf.lfCharSet == SYMBOL_CHARSET)
    wcsncpy_s(lf.lfFaceName, FontInstalled(L"Tahoma") ? L"Tahoma" : L"MS Sans Serif", _TRUNCATE);
  m_font.CreateFontIndirect(&lf);
  m_itemPicture = LoadPicture(IDB_BAR_TILE);
  m_upPicture = LoadPicture(IDB_SORT_UP);
  m_downPicture = LoadPicture(IDB_SORT_DOWN);
}

CSortHeaderCtrl::~CSortHeaderCtrl()
{
  // The three bitmaps are owned here, and a failed load leaves null, which is skipped.
  for (HBITMAP picture : {m_itemPicture, m_upPicture, m_downPicture})
    if (picture != nullptr)
      ::DeleteObject(picture);
}

bool CSortHeaderCtrl::StretchPicture(CDC* pDC, HBITMAP picture, const CRect& rect)
{
  // False tells the caller to fill the area itself, either because the picture failed to load or
  // because the area is empty.
  if (picture == nullptr || rect.IsRectEmpty())
    return false;
  BITMAP info = {};
  ::GetObjectW(picture, sizeof info, &info);
  HDC memory = ::CreateCompatibleDC(pDC->m_hDC);
  HGDIOBJ old = ::SelectObject(memory, picture);
  // COLORONCOLOR drops pixels instead of blending them when shrinking. The old mode is restored
  // afterwards so later drawing on this DC is unaffected.
  const int mode = ::SetStretchBltMode(pDC->m_hDC, COLORONCOLOR);
  ::StretchBlt(pDC->m_hDC, rect.left, rect.top, rect.Width(), rect.Height(), memory, 0, 0, info.bmWidth,
               info.bmHeight, SRCCOPY);
  ::SetStretchBltMode(pDC->m_hDC, mode);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  return true;
}

// Clearing first keeps at most one marked column. The window check allows a call before the header
// exists.
void CSortHeaderCtrl::SetSortMark(int column, int mark)
{
  m_sortMarks.clear();
  m_sortMarks[column] = mark;
  if (m_hWnd != nullptr)
    Invalidate();
}

int CSortHeaderCtrl::SortMark(int column) const
{
  auto it = m_sortMarks.find(column);
  return it == m_sortMarks.end() ? 0 : it->second;
}

// Appends and does not clear: three columns of 80, 120 and 60 add {3, 80, 120, 60} after whatever
// is already in out.
void CSortHeaderCtrl::SaveWidths(std::vector<int>& out) const
{
  const int count = GetItemCount();
  out.push_back(count);
  for (int i = 0; i < count; ++i) {
    HDITEMW item = {};
    item.mask = HDI_WIDTH;
    GetItem(i, &item);
    out.push_back(item.cxy);
  }
}

bool CSortHeaderCtrl::LoadWidths(const std::vector<int>& widths)
{
  // The vector must hold exactly count plus one values and start with the header's own count. With
  // three columns, {3, 80, 120} is rejected.
  if (widths.empty() || widths[0] != GetItemCount() || static_cast<int>(widths.size()) != widths[0] + 1) {
    ::OutputDebugStringW(L"Different number of columns in registry.");
    return false;
  }
  for (int i = 0; i < widths[0]; ++i) {
    HDITEMW item = {};
    item.mask = HDI_WIDTH;
    item.cxy = widths[static_cast<size_t>(i) + 1];
    SetItem(i, &item);
  }
  return true;
}

// -1 when the point lies in the empty area right of the last column, or when there are no columns.
int CSortHeaderCtrl::ColumnAt(CPoint point) const
{
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    CRect rect;
    GetItemRect(i, &rect);
    if (rect.PtInRect(point))
      return i;
  }
  return -1;
}

bool CSortHeaderCtrl::OnLockedDivider(CPoint point) const
{
  HDHITTESTINFO hit = {};
  hit.pt = point;
  // HDM_HITTEST returns the item whose right divider is hit. With two locked columns, only the
  // dividers of items 0 and 1 count, and a count of 0 locks nothing.
  const int item = static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  return (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0 && item >= 0 && item < m_lockedColumns;
}

void CSortHeaderCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
  // Not passing the press on means the control never starts a resize drag here.
  if (OnLockedDivider(point))
    return;  // a locked column keeps its width
  m_leftPressed = true;
  CHeaderCtrl::OnLButtonDown(nFlags, point);
}

void CSortHeaderCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
  m_leftPressed = false;
  CHeaderCtrl::OnLButtonUp(nFlags, point);
}

// The column under the cursor is always tracked. The hot column changes only while the button is
// up, so a press or drag keeps the highlight where it began.
void CSortHeaderCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
  m_columnUnderCursor = ColumnAt(point);
  if ((nFlags & MK_LBUTTON) == 0) {
    m_leftPressed = false;
    if (m_hotColumn != m_columnUnderCursor) {
      m_hotColumn = m_columnUnderCursor;
      Invalidate();
    }
    // WM_MOUSELEAVE is requested once per entry. OnMouseLeave clears the flag, so the next move
    // arms tracking again.
    if (!m_tracking) {
      TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hWnd, 0};
      m_tracking = ::TrackMouseEvent(&track) != FALSE;
    }
  }
  CHeaderCtrl::OnMouseMove(nFlags, point);
}

void CSortHeaderCtrl::OnMouseLeave()
{
  m_tracking = false;
  m_hotColumn = -1;
  Invalidate();
}

void CSortHeaderCtrl::OnCancelMode()
{
  m_hotColumn = -1;
  m_leftPressed = false;
  Invalidate();
  CHeaderCtrl::OnCancelMode();
}

// WM_SETCURSOR carries no point, so the cursor position is read and turned into client
// coordinates.
BOOL CSortHeaderCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  // An arrow instead of the resize cursor over a locked divider. Returning TRUE keeps the base
  // class from setting its own cursor.
  if (OnLockedDivider(point)) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
  }
  return CHeaderCtrl::OnSetCursor(pWnd, nHitTest, message);
}

LRESULT CSortHeaderCtrl::OnLayout(WPARAM wParam, LPARAM lParam)
{
  if (m_layoutExtension) {
    auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
    // Widens the layout rectangle before the default handler places the header, so it reaches past
    // the right edge by two border widths; a 1-pixel border gives 2 pixels.
    layout->prc->right += 2 * ::GetSystemMetrics(SM_CXBORDER);
  }
  return DefWindowProc(HDM_LAYOUT, wParam, lParam);
}

void CSortHeaderCtrl::DrawHeaderItem(CDC* pDC, const CRect& itemRect, int index, bool pressed)
{
  CRect rect = itemRect;
  // A pressed item gets a flat shadow frame and its contents shift one pixel right and down, so it
  // looks sunken.
  if (pressed) {
    pDC->Draw3dRect(&rect, m_shadow, m_shadow);
    rect.OffsetRect(1, 1);
  } else {
    pDC->Draw3dRect(&rect, m_highlight, m_shadow);
  }
  CRect content = rect;
  content.DeflateRect(1, 1);
  const int mark = index >= 0 ? SortMark(index) : 0;
  CRect markRect;
  // The mark takes a square at the content's right end. For content 100 wide and 20 high, the mark
  // covers the last 20 pixels and the text keeps 80.
  if (mark != 0) {
    markRect = CRect(content.right - content.Height(), content.top, content.right, content.bottom);
    content.right = markRect.left;
  }
  // The item's face: the bar picture, the splitter blue while hot (and the
  // plain blue should the picture be missing).
  if (index >= 0 && index == m_hotColumn)
    pDC->FillSolidRect(&content, clientcolours::kSplitterBlue);
  else if (!StretchPicture(pDC, m_itemPicture, content))
    pDC->FillSolidRect(&content, clientcolours::kHoverBlue);
  // Without the mark picture, a white triangle is drawn on blue with no outline. It points up,
  // apex 3 pixels above centre, for ascending and down for descending.
  if (mark != 0 && !StretchPicture(pDC, mark > 0 ? m_upPicture : m_downPicture, markRect)) {
    pDC->FillSolidRect(&markRect, clientcolours::kHoverBlue);
    CBrush white(RGB(255, 255, 255));
    CBrush* old = pDC->SelectObject(&white);
    const int cx = markRect.CenterPoint().x;
    const int cy = markRect.CenterPoint().y;
    POINT up[3] = {{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 3}};
    POINT down[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 3}};
    pDC->SelectStockObject(NULL_PEN);
    pDC->Polygon(mark > 0 ? up : down, 3);
    pDC->SelectObject(old);
  }
  // Index -1 is the filler right of the last column: frame and face, but no text.
  if (index < 0)
    return;
  wchar_t text[256] = {};
  HDITEMW item = {};
  item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
  item.pszText = text;
  // One character short of the buffer, so the text always ends in a zero.
  item.cchTextMax = 255;
  GetItem(index, &item);
  CRect textRect = content;
  // The item's image is drawn 1 pixel in and centred vertically, and the text starts 2 pixels past
  // it.
  if ((item.fmt & HDF_IMAGE) != 0) {
    if (CImageList* images = GetImageList()) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(images->m_hImageList, &cx, &cy);
      images->Draw(pDC, item.iImage, CPoint(textRect.left + 1, textRect.top + (textRect.Height() - cy) / 2),
                   ILD_TRANSPARENT);
      textRect.left += cx + 2;
    }
  }
  // After the image, a 5-pixel margin on each side; the header's own justification flag picks the
  // alignment.
  textRect.DeflateRect(5, 0);
  UINT align = DT_LEFT;
  if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
    align = DT_CENTER;
  else if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
    align = DT_RIGHT;
  // White, over the colour OnPaint set, since every face is the bar picture or one of the blues.
  pDC->SetTextColor(RGB(255, 255, 255));
  pDC->DrawText(text, -1, &textRect, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

void CSortHeaderCtrl::OnPaint()
{
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // Drawn off screen when a bitmap can be had, so the header never flickers.
  CDC memory;
  CBitmap bitmap;
  CDC* pDC = &paint;
  CBitmap* oldBitmap = nullptr;
  // If the memory DC or bitmap cannot be made, drawing goes straight to the paint DC.
  if (memory.CreateCompatibleDC(&paint) && bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height())) {
    oldBitmap = memory.SelectObject(&bitmap);
    pDC = &memory;
  }
  pDC->FillRect(&client, &m_faceBrush);
  CFont* oldFont = pDC->SelectObject(&m_font);
  pDC->SetTextColor(m_text);
  pDC->SetBkMode(TRANSPARENT);
  const int count = GetItemCount();
  int right = 0;
  for (int i = 0; i < count; ++i) {
    CRect rect;
    GetItemRect(i, &rect);
    // Each item is clipped to its own rectangle, so a stretched picture or long text cannot spill
    // onto its neighbours.
    CRgn clip;
    clip.CreateRectRgnIndirect(&rect);
    pDC->SelectClipRgn(&clip);
    // Only the column under the cursor looks pressed, and only while the left button is down.
    DrawHeaderItem(pDC, rect, i, m_leftPressed && i == m_columnUnderCursor);
    pDC->SelectClipRgn(nullptr);
    right = rect.right;
  }
  // Columns that end short of the client width leave a gap, which is filled with an empty item.
  if (right < client.right)
    DrawHeaderItem(pDC, CRect(right, 0, client.right, client.bottom), -1, false);
  pDC->SelectObject(oldFont);
  if (pDC == &memory) {
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The original bitmap is selected back before the memory DC and bitmap are destroyed at the
    // end of scope.
    memory.SelectObject(oldBitmap);
  }
}
