/*
 * Gives lines, rectangles, rounded rectangles and ellipses their cloning, hit tests, drawing and
 * Shift-constrained dragging. CLine holds the shared parts: CloneAs serves every subclass,
 * HitTestBox serves both box shapes, and each subclass constructor restamps type and id over what
 * CLine wrote. Each hit test tries the end points first, then the shape's own geometry, and leaves
 * m_selected equal to its result. Drawing and hit testing read the current rectangle, so they work
 * in view coordinates.
 */
#include "DrawShapes.h"

#include <algorithm>
#include <cstdlib>

namespace plax {

CLine::CLine(CDrawHost* host, uint32_t objectId) : CDrawBase(host)
{
  Identify(kTypeLine, objectId);
}

template <class T> std::unique_ptr<CDrawBase> CLine::CloneAs() const
{
  // The clone gets a fresh id from the host and this object's pen and brush; its saved array is
  // then copied from its current one, so both start alike.
  auto copy = std::make_unique<T>(m_host, m_host->NewObjectId());
  copy->CopyToolFields(*this);
  copy->m_saved = copy->m_current;
  return copy;
}

std::unique_ptr<CDrawBase> CLine::Clone() const
{
  return CloneAs<CLine>();
}

bool CLine::HitTest(const Rect& area)
{
  m_selected = false;
  if (EndPointIn(area)) {
    m_selected = true;
    return true;
  }
  const Rect c = CurrentRect();
  // Only a level line gets a band one pixel tall: line (0,10)-(50,10) with pen width 3 gives the
  // polygon (0,10), (50,10), (53,11), (3,11).
  const int32_t e = c.top == c.bottom ? 1 : 0;
  m_selected = SegmentBandTouches(c.left, c.top, c.right, c.bottom,
                                  int32_t(m_current[kPenWidthX]), e, Normalized(area));
  return m_selected;
}

void CLine::Draw(CDrawCanvas& canvas)
{
  CDrawBase::Draw(canvas);
  const Rect c = CurrentRect();
  canvas.MoveTo(c.left, c.top);
  canvas.LineTo(c.right, c.bottom);
}

void CLine::OnMouseMove(uint32_t flags, int32_t x, int32_t y)
{
  if (flags & kMouseShift) {
    // Nearly upright or level lines snap to it.
    const Rect c = CurrentRect();
    // Each axis snaps on its own within 10 units of the anchor corner: anchor (100,50) and mouse
    // (105,200) give (100,200).
    if (std::abs(int64_t(x) - c.left) < 10)
      x = c.left;
    if (std::abs(int64_t(y) - c.top) < 10)
      y = c.top;
  }
  CDrawBase::OnMouseMove(flags, x, y);
}

bool CLine::HitTestBox(const Rect& area)
{
  m_selected = false;
  if (EndPointIn(area)) {
    m_selected = true;
    return true;
  }
  Rect inside;
  const Rect a = Normalized(area);
  // An overlap equal to the area means the area lies wholly inside the box: area (5,5)-(8,8) in
  // box (0,0)-(20,20) misses a hollow box but hits a filled one.
  if (Intersect(a, Normalized(CurrentRect()), &inside)) {
    // A hollow shape is touched only at its border, not from inside.
    m_selected = m_current[kBrushStyle] != kBrushHollow || !(inside == a);
  }
  return m_selected;
}

CRectangle::CRectangle(CDrawHost* host, uint32_t objectId) : CLine(host, objectId)
{
  Identify(kTypeRectangle, objectId);
}

std::unique_ptr<CDrawBase> CRectangle::Clone() const
{
  return CloneAs<CRectangle>();
}

void CRectangle::Draw(CDrawCanvas& canvas)
{
  CDrawBase::Draw(canvas);
  canvas.Rectangle(Normalized(CurrentRect()));
}

void CRectangle::OnMouseMove(uint32_t flags, int32_t x, int32_t y)
{
  CDrawBase::OnMouseMove(flags, x, y);
}

CRoundRect::CRoundRect(CDrawHost* host, uint32_t objectId) : CLine(host, objectId)
{
  Identify(kTypeRoundRect, objectId);
}

std::unique_ptr<CDrawBase> CRoundRect::Clone() const
{
  return CloneAs<CRoundRect>();
}

void CRoundRect::Draw(CDrawCanvas& canvas)
{
  CDrawBase::Draw(canvas);
  canvas.RoundRect(Normalized(CurrentRect()), 20, 20);
}

void CRoundRect::OnMouseMove(uint32_t flags, int32_t x, int32_t y)
{
  CDrawBase::OnMouseMove(flags, x, y);
}

CCircle::CCircle(CDrawHost* host, uint32_t objectId) : CLine(host, objectId)
{
  Identify(kTypeEllipse, objectId);
}

std::unique_ptr<CDrawBase> CCircle::Clone() const
{
  return CloneAs<CCircle>();
}

bool CCircle::HitTest(const Rect& area)
{
  m_selected = false;
  if (EndPointIn(area)) {
    m_selected = true;
    return true;
  }
  const Rect box = Normalized(CurrentRect());
  const Rect a = Normalized(area);
  bool hit = EllipseTouches(box, a);
  if (hit && m_current[kBrushStyle] == kBrushHollow) {
    // The inner box is shrunk by the pen width plus one on each side; an area wholly inside its
    // ellipse misses, and a box too small to shrink leaves every touch a hit.
    const Rect inner = Inflated(box, -(int32_t(m_current[kPenWidthX]) + 1),
                                -(int32_t(m_current[kPenWidthY]) + 1));
    hit = inner.IsEmpty() || !EllipseContains(inner, a);
  }
  m_selected = hit;
  return hit;
}

void CCircle::Draw(CDrawCanvas& canvas)
{
  CDrawBase::Draw(canvas);
  canvas.Ellipse(Normalized(CurrentRect()));
}

void CCircle::OnMouseMove(uint32_t flags, int32_t x, int32_t y)
{
  if (flags & kMouseShift) {
    // A circle: the shorter side wins, each sign follows the mouse.
    const Rect c = CurrentRect();
    // Corner (10,10) and mouse (40,-5) give dx 30, dy -15 and d 15, so the point becomes (25,-5).
    const int64_t dx = int64_t(x) - c.left, dy = int64_t(y) - c.top;
    const int64_t d = std::min(std::abs(dx), std::abs(dy));
    x = int32_t(c.left + (dx < 0 ? -d : d));
    y = int32_t(c.top + (dy < 0 ? -d : d));
  }
  CDrawBase::OnMouseMove(flags, x, y);
}

} // namespace plax
