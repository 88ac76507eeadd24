/*
 * Draws the whiteboard's shapes, text and drag image on a GDI device context. The constructor
 * selects the stock black pen and null brush, keeping whatever was selected before, and the
 * destructor selects those back. SelectTools replaces the process-wide pen and brush from an
 * object's fields before it draws. SelectDotted uses a dotted pen made once and kept. The shape
 * calls draw with whatever is currently selected, while Text and DragImage restore the state they
 * change.
 */
#include "GdiCanvas.h"

namespace {

// The process's one drawing pen and brush (the window thread is the only
// one that draws).
HPEN g_pen = nullptr;
HBRUSH g_brush = nullptr;
HPEN g_dotted = nullptr;

} // namespace

CGdiCanvas::CGdiCanvas(HDC dc) : m_dc(dc)
{
  m_oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  m_oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
}

CGdiCanvas::~CGdiCanvas()
{
  ::SelectObject(m_dc, m_oldPen);
  ::SelectObject(m_dc, m_oldBrush);
}

void CGdiCanvas::SelectDotted()
{
  // Made on first use and reused by every canvas afterwards; nothing here deletes it.
  if (!g_dotted)
    g_dotted = ::CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  ::SelectObject(m_dc, g_dotted);
  ::SelectObject(m_dc, ::GetStockObject(NULL_BRUSH));
}

void CGdiCanvas::SelectTools(const plax::Fields& f)
{
  ::SelectObject(m_dc, ::GetStockObject(BLACK_PEN));
  ::SelectObject(m_dc, ::GetStockObject(NULL_BRUSH));
  // The stock objects selected just above mean the old pen and brush are no longer selected in
  // this DC when they are deleted.
  if (g_pen)
    ::DeleteObject(g_pen);
  if (g_brush)
    ::DeleteObject(g_brush);
  LOGPEN pen = {};
  pen.lopnStyle = f[plax::kPenStyle];
  pen.lopnWidth.x = LONG(f[plax::kPenWidthX]);
  pen.lopnWidth.y = LONG(f[plax::kPenWidthY]);
  pen.lopnColor = f[plax::kPenColour];
  g_pen = ::CreatePenIndirect(&pen);
  // Only solid and hollow brushes are ever made: a hatch value is a handle
  // or a pointer for other styles.
  LOGBRUSH brush = {};
  brush.lbStyle = f[plax::kBrushStyle] == plax::kBrushHollow ? BS_HOLLOW : BS_SOLID;
  brush.lbColor = f[plax::kBrushColour];
  g_brush = ::CreateBrushIndirect(&brush);
  ::SelectObject(m_dc, g_pen);
  ::SelectObject(m_dc, g_brush);
}

void CGdiCanvas::MoveTo(int32_t x, int32_t y)
{
  ::MoveToEx(m_dc, x, y, nullptr);
}

void CGdiCanvas::LineTo(int32_t x, int32_t y)
{
  ::LineTo(m_dc, x, y);
}

void CGdiCanvas::Rectangle(const plax::Rect& r)
{
  ::Rectangle(m_dc, r.left, r.top, r.right, r.bottom);
}

void CGdiCanvas::RoundRect(const plax::Rect& r, int32_t cx, int32_t cy)
{
  ::RoundRect(m_dc, r.left, r.top, r.right, r.bottom, cx, cy);
}

void CGdiCanvas::Ellipse(const plax::Rect& r)
{
  ::Ellipse(m_dc, r.left, r.top, r.right, r.bottom);
}

void CGdiCanvas::Text(const std::u16string& text, const plax::Rect& box, uint32_t colour)
{
  // A transparent background keeps the text from painting a box behind it. The old mode and colour
  // are put back after drawing.
  const int oldMode = ::SetBkMode(m_dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(m_dc, colour);
  // With format 0, DrawTextW aligns the text to the box's top left, breaks it only at its own line
  // breaks and clips it to the box. The cast relies on wchar_t being 16 bits on Windows.
  RECT r = {box.left, box.top, box.right, box.bottom};
  ::DrawTextW(m_dc, reinterpret_cast<const wchar_t*>(text.c_str()), int(text.size()), &r, 0);
  ::SetTextColor(m_dc, oldColour);
  ::SetBkMode(m_dc, oldMode);
}

void CGdiCanvas::DragImage(void* image, int32_t x, int32_t y)
{
  const Image* img = static_cast<const Image*>(image);
  // A null image or one without a bitmap draws nothing.
  if (!img || !img->bitmap)
    return;
  HDC mem = ::CreateCompatibleDC(m_dc);
  // TransparentBlt copies the bitmap unscaled at (x, y) and skips its pure white pixels, so the
  // board shows through them. The memory DC gets its old bitmap back before it is deleted.
  HGDIOBJ old = ::SelectObject(mem, img->bitmap);
  ::TransparentBlt(m_dc, x, y, img->width, img->height, mem, 0, 0, img->width, img->height,
                   RGB(255, 255, 255));
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
}
