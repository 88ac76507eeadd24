// The geometry of drawing objects without GDI: rectangles as Win32 keeps
// them (right and bottom exclusive for containment and intersection), the
// hit-test shapes, and a region made of rectangles (the selection).
#pragma once

#include <cstdint>
#include <vector>

#include "BoardAction.h"

namespace plax {

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect& o) const
  {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

Rect Normalized(const Rect& r);
// PtInRect: left and top inside, right and bottom outside.
bool Contains(const Rect& r, int32_t x, int32_t y);
// IntersectRect: false (and an empty result) when they do not overlap.
bool Intersect(const Rect& a, const Rect& b, Rect* out);
Rect Inflated(const Rect& r, int32_t dx, int32_t dy);

// The band a line of the given pen width covers: the four-point polygon
// (x1, y1), (x2, y2), (x2 + w, y2 + e), (x1 + w, y1 + e), e being 1 for a
// horizontal line (else the polygon would be flat).
bool SegmentBandTouches(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                        int32_t e, const Rect& area);
// Whether the ellipse inscribed in `box` (normalised) and `area` overlap.
bool EllipseTouches(const Rect& box, const Rect& area);
// Whether `area` lies wholly inside the ellipse inscribed in `box`.
bool EllipseContains(const Rect& box, const Rect& area);

// A union of rectangles: the selection region.
class CRectRegion
{
public:
  bool IsEmpty() const;
  void Add(const Rect& r);
  bool Contains(int32_t x, int32_t y) const;
  void Offset(int32_t dx, int32_t dy);
  Rect Bounds() const;

private:
  std::vector<Rect> m_rects;
};

// Document <-> screen: computed in double precision, truncated toward zero.
int32_t ToScreen(int32_t doc, float zoom, int32_t origin);
int32_t ToDocument(int32_t screen, float zoom, int32_t origin);

} // namespace plax
