/*
 * Implements the rectangle helpers, the hit-test shapes, the rectangle-union region and the zoom
 * conversions between document and view coordinates. Line bands go through a separating-axis test
 * of a convex polygon, and ellipses through their unit-circle form, both in double precision on
 * integer rectangles.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>

namespace plax {

Rect Normalized(const Rect& r)
{
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

bool Contains(const Rect& r, int32_t x, int32_t y)
{
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool Intersect(const Rect& a, const Rect& b, Rect* out)
{
  Rect i{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // A non-overlap is reported as the all-zero rectangle, not the inverted one that max and min
  // produce.
  if (i.IsEmpty())
    i = Rect{};
  if (out)
    *out = i;
  return !i.IsEmpty();
}

Rect Inflated(const Rect& r, int32_t dx, int32_t dy)
{
  return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

namespace {

struct Vec {
  double x, y;
};

// Separating-axis test of a convex polygon against a rectangle (both as
// closed point sets of the pixel area the region covers).
bool ConvexTouches(const Vec* poly, int n, const Rect& area)
{
  const Vec box[4] = {{double(area.left), double(area.top)},
                      {double(area.right), double(area.top)},
                      {double(area.right), double(area.bottom)},
                      {double(area.left), double(area.bottom)}};
  // Projects both shapes onto the axis (ax, ay) and compares the intervals; the axis need not be
  // unit length, since only order matters.
  auto separated = [&](double ax, double ay) {
    double pmin = 1e300, pmax = -1e300, bmin = 1e300, bmax = -1e300;
    for (int i = 0; i < n; ++i) {
      const double d = poly[i].x * ax + poly[i].y * ay;
      pmin = std::min(pmin, d);
      pmax = std::max(pmax, d);
    }
    for (const Vec& v : box) {
      const double d = v.x * ax + v.y * ay;
      bmin = std::min(bmin, d);
      bmax = std::max(bmax, d);
    }
    // Touching edges do not count: a region and a rectangle meet only when
    // they share pixels.
    return pmax <= bmin || bmax <= pmin;
  };
  // The rectangle's own axes first, then each polygon edge's normal: for two convex shapes,
  // overlap on every such axis means they meet.
  if (separated(1, 0) || separated(0, 1))
    return false;
  for (int i = 0; i < n; ++i) {
    const Vec& a = poly[i];
    const Vec& b = poly[(i + 1) % n];
    const double ex = b.x - a.x, ey = b.y - a.y;
    // A zero-length line repeats its points, and their null edge gives no axis.
    if (ex == 0 && ey == 0)
      continue;
    if (separated(-ey, ex))
      return false;
  }
  return true;
}

} // namespace

bool SegmentBandTouches(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                        int32_t e, const Rect& area)
{
  if (area.IsEmpty())
    return false;
  const Vec poly[4] = {{double(x1), double(y1)},
                       {double(x2), double(y2)},
                       {double(x2) + width, double(y2) + e},
                       {double(x1) + width, double(y1) + e}};
  return ConvexTouches(poly, 4, area);
}

bool EllipseTouches(const Rect& box, const Rect& area)
{
  const Rect b = Normalized(box);
  if (b.IsEmpty() || area.IsEmpty())
    return false;
  const double cx = (double(b.left) + b.right) / 2, cy = (double(b.top) + b.bottom) / 2;
  const double rx = double(b.Width()) / 2, ry = double(b.Height()) / 2;
  // The area's point nearest the centre, in the ellipse's unit space.
  const double nx = std::clamp(cx, double(area.left), double(area.right));
  const double ny = std::clamp(cy, double(area.top), double(area.bottom));
  // Scaling by the radii makes the ellipse a unit circle: box (0,0)-(20,10) and area (18,4)-(30,6)
  // give centre (10,5), nearest point (18,5), dx 0.8 and dy 0, a hit.
  const double dx = (nx - cx) / rx, dy = (ny - cy) / ry;
  return dx * dx + dy * dy < 1.0;
}

bool EllipseContains(const Rect& box, const Rect& area)
{
  const Rect b = Normalized(box);
  if (b.IsEmpty())
    return false;
  const double cx = (double(b.left) + b.right) / 2, cy = (double(b.top) + b.bottom) / 2;
  const double rx = double(b.Width()) / 2, ry = double(b.Height()) / 2;
  // The ellipse is convex, so the area is inside when its four corners are; a corner on the rim
  // still counts.
  for (double x : {double(area.left), double(area.right)})
    for (double y : {double(area.top), double(area.bottom)}) {
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      if (dx * dx + dy * dy > 1.0)
        return false;
    }
  return true;
}

bool CRectRegion::IsEmpty() const
{
  return m_rects.empty();
}

void CRectRegion::Add(const Rect& r)
{
  // Empty rectangles are dropped, so IsEmpty tells whether any non-empty one was added.
  if (!r.IsEmpty())
    m_rects.push_back(r);
}

bool CRectRegion::Contains(int32_t x, int32_t y) const
{
  return std::any_of(m_rects.begin(), m_rects.end(),
                     [&](const Rect& r) { return plax::Contains(r, x, y); });
}

void CRectRegion::Offset(int32_t dx, int32_t dy)
{
  for (Rect& r : m_rects)
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

Rect CRectRegion::Bounds() const
{
  if (m_rects.empty())
    return Rect{};
  Rect b = m_rects.front();
  for (const Rect& r : m_rects)
    b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
         std::max(b.bottom, r.bottom)};
  return b;
}

namespace {

// A conversion never leaves the 32-bit range, whatever the zoom.
int32_t Truncated(double v)
{
  // NaN, as from zoom 0 with screen equal to origin, becomes 0; infinities clamp to the int32
  // ends.
  if (!(v == v))
    return 0;
  return int32_t(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)));
}

} // namespace

int32_t ToScreen(int32_t doc, float zoom, int32_t origin)
{
  return Truncated(double(doc) * double(zoom) + double(origin));
}

int32_t ToDocument(int32_t screen, float zoom, int32_t origin)
{
  // Truncation goes toward zero: screen 15 at zoom 2 and origin 0 gives 7, and -15 gives -7.
  return Truncated((double(screen) - double(origin)) / double(zoom));
}

} // namespace plax
