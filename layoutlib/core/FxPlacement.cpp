/*
 * Converts a window placement to and from its 44-byte little-endian record, and moves a rectangle
 * that no monitor shows onto the primary work area. Writing always stores length 44 and either a
 * normal or a maximised show state. Reading rejects a buffer of any other size or length field,
 * and any empty or inverted rectangle; in those cases the output is left as it was.
 */
#include "FxPlacement.h"

#include <algorithm>

namespace {

void Put(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t Get(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

int GetInt(const uint8_t* p)
{
    // Reinterprets the 32 bits as signed, so a stored negative coordinate such as -8 comes back
    // negative.
    return static_cast<int>(static_cast<int32_t>(Get(p)));
}

bool Overlaps(const LayRect& a, const LayRect& b)
{
    // The comparisons are strict: rectangles that only share an edge do not overlap.
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

} // namespace

uint32_t FxShownState(uint32_t stored)
{
    return stored == kFxShowMaximized ? kFxShowMaximized : kFxShowNormal;
}

std::string FxWritePlacement(const FxPlacement& p)
{
    std::string out;
    out.reserve(kFxPlacementBytes);
    // Eleven fields of 4 bytes make the 44. The length is written as 44 whatever the placement's
    // own length field holds.
    Put(out, static_cast<uint32_t>(kFxPlacementBytes));
    Put(out, p.flags);
    Put(out, FxShownState(p.showCmd));
    for (int v : {p.minX, p.minY, p.maxX, p.maxY, p.normal.left, p.normal.top, p.normal.right, p.normal.bottom})
        Put(out, static_cast<uint32_t>(v));
    return out;
}

bool FxReadPlacement(const uint8_t* data, size_t size, FxPlacement& out)
{
    if (!data || size != kFxPlacementBytes || Get(data) != kFxPlacementBytes)
        return false;
    FxPlacement p;
    p.length = Get(data);
    p.flags = Get(data + 4);
    p.showCmd = Get(data + 8);
    p.minX = GetInt(data + 12);
    p.minY = GetInt(data + 16);
    p.maxX = GetInt(data + 20);
    p.maxY = GetInt(data + 24);
    p.normal = LayRect{GetInt(data + 28), GetInt(data + 32), GetInt(data + 36), GetInt(data + 40)};
    // Width and height are computed in 64 bits, so a rectangle from INT_MIN to INT_MAX is rejected
    // instead of wrapping.
    long long w = static_cast<long long>(p.normal.right) - p.normal.left;
    long long h = static_cast<long long>(p.normal.bottom) - p.normal.top;
    if (w <= 0 || h <= 0 || w > INT_MAX || h > INT_MAX)
        return false;
    out = p;
    return true;
}

bool FxKeepPlacementVisible(FxPlacement& placement, const std::vector<LayRect>& workAreas)
{
    if (workAreas.empty())
        return false;
    for (const LayRect& area : workAreas)
        if (Overlaps(placement.normal, area))
            return true;
    const LayRect& primary = workAreas.front();
    // Example: an 800 by 600 rectangle at 5000, 5000, with a primary area of 0, 0, 1920, 1040,
    // moves to 0, 0, 800, 600. A larger rectangle is cut to the area's size.
    int w = std::min(placement.normal.Width(), primary.Width());
    int h = std::min(placement.normal.Height(), primary.Height());
    placement.normal = LayRect{primary.left, primary.top, LaySat(static_cast<long long>(primary.left) + w),
                               LaySat(static_cast<long long>(primary.top) + h)};
    return true;
}
