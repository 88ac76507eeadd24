/*
 * Implements the free-hand stroke. Mouse events collect screen points and grow the current
 * rectangle, and releasing the button turns those points into document points, the master copy
 * that records carry. Zoom rebuilds the screen points from the document ones. Moves shift the
 * document points at once and leave the screen points to FollowOrigin, which Draw calls to shift
 * them by however far the current rectangle's corner has moved since it was last recorded.
 */
#include "PlaxPen.h"

#include <algorithm>
#include <limits>

namespace plax {

CPlaxPen::CPlaxPen(CDrawHost* host, uint32_t objectId) : CDrawBase(host)
{
  Identify(kTypePen, objectId);
}

std::unique_ptr<CDrawBase> CPlaxPen::Clone() const
{
  // The saved array is left as made: a stroke's saved fields are written
  // only when it is finished.
  auto copy = std::make_unique<CPlaxPen>(m_host, m_host->NewObjectId());
  copy->CopyToolFields(*this);
  return copy;
}

bool CPlaxPen::HitTest(const Rect& area)
{
  // The flag is cleared first so that a miss unselects the stroke, and the loop stops at the first
  // segment hit. The test runs on the screen points, so `area` is in the same coordinates as the
  // current rectangle.
  m_selected = false;
  const Rect a = Normalized(area);
  const Rect c = CurrentRect();
  const int32_t e = c.top == c.bottom ? 1 : 0;
  const int32_t width = int32_t(m_current[kPenWidthX]);
  // Segments only: a stroke of one point has none and is never hit.
  for (size_t i = 1; i < m_screen.size(); ++i) {
    const Point& p = m_screen[i - 1];
    const Point& q = m_screen[i];
    if (Contains(a, p.x, p.y) || Contains(a, q.x, q.y) ||
        SegmentBandTouches(p.x, p.y, q.x, q.y, width, e, a)) {
      m_selected = true;
      break;
    }
  }
  return m_selected;
}

ActionBuffer CPlaxPen::Serialize(uint32_t operation)
{
  if (operation == kOpAdd) {
    StampCurrentPage();
    // The header is followed by 8 bytes per document point, x before y, each written as 32 bits; a
    // stroke of 3 points gives kHeaderSize + 24 bytes. The fields are the saved ones, so the
    // record carries document coordinates.
    ActionBuffer record(kHeaderSize + 8 * m_document.size());
    Fields f = m_saved;
    f[kOperation] = kOpAdd;
    WriteHeader(record.data(), f);
    uint8_t* p = record.data() + kHeaderSize;
    for (const Point& pt : m_document) {
      WriteU32(p, uint32_t(pt.x));
      WriteU32(p + 4, uint32_t(pt.y));
      p += 8;
    }
    return record;
  }
  if (operation == kOpChange || operation == kOpRemove)
    return HeaderRecord(operation);
  // Any other operation yields an empty buffer.
  return {};
}

bool CPlaxPen::Deserialize(const uint8_t* record, size_t length)
{
  if (!record || length < kHeaderSize)
    return false;
  // Saved and current fields start out equal; Zoom below turns the current rectangle into screen
  // values.
  m_saved = m_current = ReadHeader(record);
  std::vector<Point> points = ReadStrokePoints(record, length);
  // Example: points (5, 7) and (15, 20) with a saved top-left of (100, 200) become (100, 200) and
  // (110, 213). The sums are taken in 64 bits before the cast back. With no points the minima stay
  // at the int32 maximum and nothing is shifted.
  int32_t minX = std::numeric_limits<int32_t>::max(), minY = minX;
  for (const Point& p : points) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
  }
  // The stroke's top-left meets the record's rectangle.
  const Rect s = SavedRect();
  for (Point& p : points) {
    p.x = int32_t(int64_t(p.x) + s.left - minX);
    p.y = int32_t(int64_t(p.y) + s.top - minY);
  }
  // The points are appended to any screen points already held, and the whole list is then copied
  // as the document points.
  m_screen.insert(m_screen.end(), points.begin(), points.end());
  m_document = m_screen;
  Zoom(m_host->GetZoom());
  return true;
}

void CPlaxPen::FollowOrigin()
{
  const Rect c = CurrentRect();
  // Example: a corner recorded at (50, 60) that now sits at (80, 60) shifts every screen point 30
  // to the right, and (80, 60) is recorded.
  const int32_t dx = c.left - m_lastOrigin.x, dy = c.top - m_lastOrigin.y;
  if (dx || dy)
    for (Point& p : m_screen) {
      p.x += dx;
      p.y += dy;
    }
  m_lastOrigin = {c.left, c.top};
}

void CPlaxPen::Draw(CDrawCanvas& canvas)
{
  CDrawBase::Draw(canvas);
  // The points are shifted before they are drawn, so a move that changed only the current
  // rectangle still shows the stroke in its new place.
  FollowOrigin();
  if (m_screen.empty())
    return;
  canvas.MoveTo(m_screen.front().x, m_screen.front().y);
  for (size_t i = 1; i < m_screen.size(); ++i)
    canvas.LineTo(m_screen[i].x, m_screen[i].y);
}

void CPlaxPen::Zoom(float zoom)
{
  int32_t ox = 0, oy = 0;
  m_host->GetPageOrigin(ox, oy);
  m_screen = m_document;
  for (Point& p : m_screen)
    p = {ToScreen(p.x, zoom, ox), ToScreen(p.y, zoom, oy)};
  m_current = m_saved;
  const Rect s = SavedRect();
  SetCurrentRect({ToScreen(s.left, zoom, ox), ToScreen(s.top, zoom, oy),
                  ToScreen(s.right, zoom, ox), ToScreen(s.bottom, zoom, oy)});
  // Recording the corner Zoom just set keeps FollowOrigin from shifting the freshly rebuilt
  // points.
  m_lastOrigin = {int32_t(m_current[kLeft]), int32_t(m_current[kTop])};
}

void CPlaxPen::Offset(int32_t dx, int32_t dy)
{
  const float z = m_host->GetZoom();
  // The offset is a distance, not a position, so it is converted with origin 0.
  const int32_t ddx = ToDocument(dx, z, 0), ddy = ToDocument(dy, z, 0);
  for (Point& p : m_document) {
    p.x += ddx;
    p.y += ddy;
  }
  CDrawBase::Offset(dx, dy);
}

void CPlaxPen::ApplyFields(const Fields& values)
{
  const Rect s = SavedRect();
  // The document points and the saved rectangle move by the distance from the saved top-left to
  // the new one. A saved left of 100 and a new left of 130 move every point 30 to the right, and
  // the saved rectangle keeps its size whatever right and bottom the values hold.
  const int32_t dx = int32_t(values[kLeft]) - s.left, dy = int32_t(values[kTop]) - s.top;
  for (Point& p : m_document) {
    p.x += dx;
    p.y += dy;
  }
  SetSavedRect({s.left + dx, s.top + dy, s.right + dx, s.bottom + dy});
  // Apart from the moved rectangle, only fields kPenStyle through kBrushHatch reach the saved
  // copy; the current copy takes all the values.
  for (int i = kPenStyle; i <= kBrushHatch; ++i)
    m_saved[i] = values[i];
  m_current = values;
  // The screen points are not rebuilt here; the next Draw shifts them through FollowOrigin by the
  // change of the current corner.
  SetCurrentRect(ToScreenRect(Rect{int32_t(values[kLeft]), int32_t(values[kTop]),
                                   int32_t(values[kRight]), int32_t(values[kBottom])}));
}

bool CPlaxPen::FieldsFit(const Fields& values) const
{
  const Rect s = SavedRect();
  // The deltas are taken in 64 bits so that adding them cannot wrap; the new left and top are the
  // values themselves.
  const int64_t dx = int64_t(int32_t(values[kLeft])) - s.left, dy = int64_t(int32_t(values[kTop])) - s.top;
  if (!InCoordinateRange(s.right + dx) || !InCoordinateRange(s.bottom + dy))
    return false;
  for (const Point& p : m_document)
    if (!InCoordinateRange(p.x + dx) || !InCoordinateRange(p.y + dy))
      return false;
  return true;
}

void CPlaxPen::OnMouseDown(uint32_t flags, int32_t x, int32_t y)
{
  // Only the left button starts or extends a stroke.
  if (!(flags & kMouseLeft))
    return;
  CDrawBase::OnMouseDown(flags, x, y);
  m_screen.push_back({x, y});
}

void CPlaxPen::OnMouseMove(uint32_t flags, int32_t x, int32_t y)
{
  if (!(flags & kMouseLeft))
    return;
  const Rect c = CurrentRect();
  SetCurrentRect({std::min(c.left, x), std::min(c.top, y), std::max(c.right, x),
                  std::max(c.bottom, y)});
  // Growing the rectangle can move its top-left, so recording it keeps FollowOrigin from shifting
  // the points being drawn.
  m_lastOrigin = {int32_t(m_current[kLeft]), int32_t(m_current[kTop])};
  m_screen.push_back({x, y});
  m_host->Invalidate();
}

void CPlaxPen::OnMouseUp(uint32_t, int32_t, int32_t)
{
  m_lastOrigin = {int32_t(m_current[kLeft]), int32_t(m_current[kTop])};
  int32_t ox = 0, oy = 0;
  m_host->GetPageOrigin(ox, oy);
  const float z = m_host->GetZoom();
  // The screen points become the document points, converted with the zoom and page origin of this
  // moment. The saved fields and rectangle follow, and these are what Serialize(kOpAdd) sends.
  m_document = m_screen;
  for (Point& p : m_document)
    p = {ToDocument(p.x, z, ox), ToDocument(p.y, z, oy)};
  m_saved = m_current;
  SetSavedRect(ToDocumentRect(CurrentRect()));
}

} // namespace plax
