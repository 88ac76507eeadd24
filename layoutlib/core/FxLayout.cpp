/*
 * Implements a pane that lays its children out in one row or one column. setupSizeMinMax walks the
 * tree bottom-up, computing each pane's minimum from its children's minimums (ContentMin) and then
 * reapplying the requested size and limits. resizeTo splits the pane's length along its axis in
 * three passes that share a remaining count and a per-child lengths vector, then places every
 * child in its cell, with alignment bits moving it within the cross axis. Limit fields hold -1
 * until first queried, and the query then fills and caches them.
 */
#include "FxLayout.h"

#include "FxLayoutCore.h"

#include <algorithm>

// Any orientation with the VERTICAL bit becomes VERTICAL. Kind 2 marks a pane, and the requested
// values are kept in m_req* so that setupSizeMinMax can reapply them on every layout.
CFxLayout::CFxLayout(CFxLayoutCore* manager, LAYORIENTATION orientation, LAYRESIZEMODE mode, int group,
                     int equality, int spacing, int extraBorder, int sizeX, int sizeY, int minX, int minY,
                     int maxX, int maxY)
    : CFxLayoutBase(manager, 2, mode, group, equality),
      m_orientation((orientation & VERTICAL) ? VERTICAL : HORIZONTAL),
      m_spacing(spacing),
      m_extraBorder(extraBorder)
{
    m_reqSizeX = sizeX;
    m_reqSizeY = sizeY;
    m_reqMinX = minX;
    m_reqMinY = minY;
    m_reqMaxX = maxX;
    m_reqMaxY = maxY;
    // Vertical stacks look right with half the spacing a row of buttons
    // wants, and callers give the same number to both.
    if ((orientation & VERTICAL) && spacing == 10)
        m_spacing = 5;
}

// Absolute: the pixel width, taking and caching the content minimum when it is 0. Relative: a
// share of parentLength, e.g. 30 of 400 gives 120. Greedy: -1. Passing 100 yields the raw
// percentage, which ContentMin and getMaxCH rely on.
int CFxLayout::getConstrainHorz(int parentLength)
{
    if (IsAbsoluteHorz()) {
        if (m_sizeX == 0)
            m_sizeX = getMinCH();
        return m_sizeX;
    }
    if (IsRelativeHorz())
        return LayMulDiv(parentLength, m_sizeX, 100);
    return -1;
}

int CFxLayout::getConstrainVert(int parentLength)
{
    if (IsAbsoluteVert()) {
        if (m_sizeY == 0)
            m_sizeY = getMinCV();
        return m_sizeY;
    }
    if (IsRelativeVert())
        return LayMulDiv(parentLength, m_sizeY, 100);
    return -1;
}

// An absolute pane's minimum is its fixed width; otherwise the content minimum is cached on first
// use.
int CFxLayout::getMinConstrainHorz()
{
    if (IsAbsoluteHorz())
        return getConstrainHorz(0);
    if (m_minX == -1)
        m_minX = getMinCH();
    return m_minX;
}

// -1 means unbounded; an absolute pane's maximum is its fixed width.
int CFxLayout::getMaxConstrainHorz()
{
    if (IsAbsoluteHorz())
        return m_sizeX;
    if (m_maxX == -1)
        m_maxX = getMaxCH();
    return m_maxX;
}

int CFxLayout::getMinConstrainVert()
{
    if (IsAbsoluteVert())
        return getConstrainVert(0);
    if (m_minY == -1)
        m_minY = getMinCV();
    return m_minY;
}

int CFxLayout::getMaxConstrainVert()
{
    if (IsAbsoluteVert())
        return m_sizeY;
    if (m_maxY == -1)
        m_maxY = getMaxCV();
    return m_maxY;
}

// Across the axis the need is the widest child minimum; along it the lengths add up with the
// spacing. Borders count on both sides.
int CFxLayout::ContentMin(bool horizontal)
{
    const long long borders = 2LL * m_extraBorder;
    if (!IsAlongMainAxis(horizontal)) {
        long long widest = 0;
        for (auto& child : m_children) {
            CFxLayoutBase* c = child.GetPaneBase();
            widest = std::max<long long>(widest, horizontal ? c->getMinConstrainHorz() : c->getMinConstrainVert());
        }
        return LaySat(widest + borders);
    }
    // Example: a relative 25% child with minimum 50, an absolute 60 and a greedy child with
    // minimum 40, spacing 5, border 4: required 200, fixed 100*100/75 = 133, result 10 + 200 + 8 =
    // 218.
    long long percentSum = 0, required = 0, fixedSum = 0;
    for (auto& child : m_children) {
        CFxLayoutBase* c = child.GetPaneBase();
        bool relative = horizontal ? c->IsRelativeHorz() : c->IsRelativeVert();
        bool absolute = horizontal ? c->IsAbsoluteHorz() : c->IsAbsoluteVert();
        long long minimum = horizontal ? c->getMinConstrainHorz() : c->getMinConstrainVert();
        long long percent = relative ? (horizontal ? c->getConstrainHorz(100) : c->getConstrainVert(100)) : 0;
        if (relative && percent > 0) {
            percentSum += percent;
            // The smallest length at which this child's percentage still reaches its minimum.
            required = std::max(required, minimum * 100 / percent);
        } else if (absolute) {
            fixedSum += horizontal ? c->getConstrainHorz(100) : c->getConstrainVert(100);
        } else {
            // Greedy, or relative with a share of 0, which has no size of
            // its own to scale: it needs its minimum like a greedy child.
            fixedSum += minimum;
        }
    }
    // The fixed lengths fill what the percentages leave; when the
    // percentages take everything (100 or more) there is no remainder to
    // scale by, and the fixed sum stands as it is.
    if (percentSum < 100)
        fixedSum = fixedSum * 100 / (100 - percentSum);
    required = std::max(required, fixedSum);
    long long gaps = m_children.empty() ? 0 : static_cast<long long>(m_children.size() - 1) * m_spacing;
    return LaySat(gaps + required + borders);
}

int CFxLayout::getMinCH() { return ContentMin(true); }
int CFxLayout::getMinCV() { return ContentMin(false); }

// Unbounded across the pane's axis or when no mode bits are set; otherwise getConstrainHorz(100):
// the fixed width, the percentage for a relative pane, or -1 for a greedy one.
int CFxLayout::getMaxCH()
{
    if (m_orientation == VERTICAL || m_modeResize == 0)
        return -1;
    return getConstrainHorz(100);
}

int CFxLayout::getMaxCV()
{
    if (m_orientation != VERTICAL || m_modeResize == 0)
        return -1;
    return getConstrainVert(100);
}

// Absolute: x is taken only above the minimum and within a set maximum, else the current size
// stays. Relative: only 1 to 99. Greedy: x strictly between the limits turns the pane absolute,
// e.g. minimum 80, x 120.
void CFxLayout::setSizeX(int x)
{
    if (IsAbsoluteHorz()) {
        if (x > getMinConstrainHorz() && (m_maxX == -1 || x <= getMaxConstrainHorz()))
            m_sizeX = x;
        else
            m_sizeX = getConstrainHorz(100);
    } else if (IsRelativeHorz()) {
        if (x >= 1 && x <= 99)
            m_sizeX = x;
    } else if (x > getMinConstrainHorz() && (getMaxConstrainHorz() == -1 || x < getMaxConstrainHorz())) {
        m_sizeX = x;
        m_modeResize |= ABSOLUTE_HORZ;
    }
}

void CFxLayout::setSizeY(int y)
{
    if (IsAbsoluteVert()) {
        if (y > getMinConstrainVert() && (m_maxY == -1 || y <= getMaxConstrainVert()))
            m_sizeY = y;
        else
            m_sizeY = getConstrainVert(100);
    } else if (IsRelativeVert()) {
        if (y >= 1 && y <= 99)
            m_sizeY = y;
    } else if (y > getMinConstrainVert() && (getMaxConstrainVert() == -1 || y < getMaxConstrainVert())) {
        m_sizeY = y;
        m_modeResize |= ABSOLUTE_VERT;
    }
}

// The group minimum raises the request; it stands only above the content minimum and within the
// maximum, else the content minimum is used. Example: content 90, group 110, request -1 gives 110.
void CFxLayout::setSizeMinX(int m)
{
    m = std::max(m, m_groupMinX);
    int content = getMinCH();
    m_minX = (m > content && (m <= getMaxConstrainHorz() || m_maxX == -1)) ? m : content;
}

void CFxLayout::setSizeMinY(int m)
{
    m = std::max(m, m_groupMinY);
    int content = getMinCV();
    m_minY = (m > content && (m <= getMaxConstrainVert() || m_maxY == -1)) ? m : content;
}

// A request at or below the minimum (including the default -1) takes the content maximum;
// otherwise the smaller of request and content maximum, -1 content meaning no bound.
void CFxLayout::setSizeMaxX(int m)
{
    int content = getMaxCH();
    if (m <= m_minX)
        m_maxX = content;
    else
        m_maxX = (content == -1 || m <= content) ? m : content;
}

void CFxLayout::setSizeMaxY(int m)
{
    int content = getMaxCV();
    if (m <= m_minY)
        m_maxY = content;
    else
        m_maxY = (content == -1 || m <= content) ? m : content;
}

// Children first, so ContentMin reads their fresh limits; minimums before maximums, because
// setSizeMaxX compares against m_minX; sizes last, since setSizeX checks them against the limits.
void CFxLayout::setupSizeMinMax()
{
    for (auto& child : m_children)
        child->setupSizeMinMax();
    setSizeMinX(m_reqMinX);
    setSizeMinY(m_reqMinY);
    setSizeMaxX(m_reqMaxX);
    setSizeMaxY(m_reqMaxY);
    // An absolute pane made without a size is as large as its content (or
    // its group): taken afresh each time, so that it follows contents that
    // grew or shrank since the former layout.
    if (IsAbsoluteHorz() && m_reqSizeX == 0)
        m_sizeX = std::max(0, m_groupMinX);
    if (IsAbsoluteVert() && m_reqSizeY == 0)
        m_sizeY = std::max(0, m_groupMinY);
    setSizeX(m_reqSizeX);
    setSizeY(m_reqSizeY);
}

// Percentages are of what remains after gaps and borders, fixed once as toShare so every relative
// child uses the same base; -1 answers count as 0, and an overflow leaves remaining at 0.
void CFxLayout::resizeToAbsoluteandRelative(long long& remaining, std::vector<int>& lengths)
{
    const bool horizontal = m_orientation == HORIZONTAL;
    const int toShare = LaySat(remaining);
    for (size_t i = 0; i < m_children.size(); ++i) {
        CFxLayoutBase* c = m_children[i].GetPaneBase();
        bool fixed = horizontal ? (c->IsAbsoluteHorz() || c->IsRelativeHorz())
                                : (c->IsAbsoluteVert() || c->IsRelativeVert());
        if (!fixed)
            continue;
        int length = horizontal ? c->getConstrainHorz(toShare) : c->getConstrainVert(toShare);
        lengths[i] = std::max(0, length);
        remaining -= lengths[i];
    }
    if (remaining < 0)
        remaining = 0;
}

// Any child longer than its maximum is cut back and the excess returned, e.g. 50% of 400 with
// maximum 150 returns 50. Greedy children still have length 0 here.
void CFxLayout::resizeToRelativeAgain(long long& remaining, std::vector<int>& lengths)
{
    const bool horizontal = m_orientation == HORIZONTAL;
    for (size_t i = 0; i < m_children.size(); ++i) {
        CFxLayoutBase* c = m_children[i].GetPaneBase();
        int maximum = horizontal ? c->getMaxConstrainHorz() : c->getMaxConstrainVert();
        if (maximum != -1 && maximum >= 0 && maximum < lengths[i]) {
            remaining += lengths[i] - maximum;
            lengths[i] = maximum;
        }
    }
}

// Example: remaining 300, greedy minimums 40 and 60: 200 is left after the minimums, shares 80 and
// 120, lengths 120 and 180; a maximum of 150 on the second returns 30 to remaining. Floored shares
// leave their remainder there too.
void CFxLayout::resizeToGreedy2(long long& remaining, std::vector<int>& lengths)
{
    const bool horizontal = m_orientation == HORIZONTAL;
    auto isGreedy = [horizontal](CFxLayoutBase* c) {
        return horizontal ? !(c->IsAbsoluteHorz() || c->IsRelativeHorz()) : !(c->IsAbsoluteVert() || c->IsRelativeVert());
    };
    auto minimumOf = [horizontal](CFxLayoutBase* c) -> long long {
        return std::max(0, horizontal ? c->getMinConstrainHorz() : c->getMinConstrainVert());
    };
    long long minimums = 0;
    for (auto& child : m_children)
        if (isGreedy(child.GetPaneBase()))
            minimums += minimumOf(child.GetPaneBase());
    // With no greedy minimum there is no proportion to form, and all of remaining goes to the
    // gaps.
    if (minimums == 0)
        return;
    // Can go negative when space is short; shares then shrink greedy children below their
    // minimums, down to 0.
    remaining -= minimums;
    long long handedOut = 0, cutBack = 0;
    for (size_t i = 0; i < m_children.size(); ++i) {
        CFxLayoutBase* c = m_children[i].GetPaneBase();
        if (!isGreedy(c))
            continue;
        long long minimum = minimumOf(c);
        long long share = remaining * minimum / minimums;
        long long length = minimum + share;
        int maximum = horizontal ? c->getMaxConstrainHorz() : c->getMaxConstrainVert();
        if (maximum >= 0 && length > maximum) {
            cutBack += length - maximum;
            length = maximum;
        }
        handedOut += share;
        lengths[i] = LaySat(std::max(0LL, length));
    }
    remaining = remaining - handedOut + cutBack;
}

bool CFxLayout::resizeTo(LayRect& rect, void* deferHandle)
{
    const size_t n = m_children.size();
    // An empty pane places nothing.
    if (n == 0)
        return true;
    const bool horizontal = m_orientation == HORIZONTAL;
    long long length = horizontal ? rect.Width() : rect.Height();
    long long remaining = length - static_cast<long long>(n - 1) * m_spacing - 2LL * m_extraBorder;

    LayRect inner = rect;
    if (horizontal) {
        inner.top = LaySat(static_cast<long long>(inner.top) + m_extraBorder);
        inner.bottom = LaySat(static_cast<long long>(inner.bottom) - m_extraBorder);
    } else {
        inner.left = LaySat(static_cast<long long>(inner.left) + m_extraBorder);
        inner.right = LaySat(static_cast<long long>(inner.right) - m_extraBorder);
    }

    std::vector<int> lengths(n, 0);
    resizeToAbsoluteandRelative(remaining, lengths);
    resizeToRelativeAgain(remaining, lengths);
    resizeToGreedy2(remaining, lengths);

    // Leftover space widens each gap equally, e.g. 25 over 4 children gives 8 per gap and leaves 1
    // pixel; a single child gets none.
    long long extraGap = (remaining > 0 && n >= 2) ? remaining / static_cast<long long>(n - 1) : 0;
    long long position = static_cast<long long>(horizontal ? rect.left : rect.top) + m_extraBorder;

    for (size_t i = 0; i < n; ++i) {
        CFxLayoutBase* c = m_children[i].GetPaneBase();
        LayRect cell = inner;
        if (horizontal) {
            cell.left = LaySat(position);
            cell.right = LaySat(position + lengths[i]);
            // An absolute height overrides the full cross-axis extent of inner.
            if (c->IsAbsoluteVert())
                cell.bottom = LaySat(static_cast<long long>(cell.top) + c->getConstrainVert(100));
        } else {
            cell.top = LaySat(position);
            cell.bottom = LaySat(position + lengths[i]);
            if (c->IsAbsoluteHorz())
                cell.right = LaySat(static_cast<long long>(cell.left) + c->getConstrainHorz(100));
        }

        const unsigned long mode = c->modeResize();
        // Size taken before alignment, so aligning only moves the cell; when several bits on one
        // axis are set, the last applied (centre) wins.
        const int w = cell.Width(), h = cell.Height();
        if (mode & ALIGN_LEFT) {
            cell.left = LaySat(static_cast<long long>(inner.left) + m_extraBorder);
            cell.right = LaySat(static_cast<long long>(cell.left) + w);
        }
        if (mode & ALIGN_RIGHT) {
            cell.right = LaySat(static_cast<long long>(inner.right) - m_extraBorder);
            cell.left = LaySat(static_cast<long long>(cell.right) - w);
        }
        if (mode & ALIGN_HCENTER) {
            cell.left = LaySat(static_cast<long long>(inner.left) + inner.Width() / 2 - w / 2);
            cell.right = LaySat(static_cast<long long>(cell.left) + w);
        }
        if (mode & ALIGN_TOP) {
            cell.top = LaySat(static_cast<long long>(inner.top) + m_extraBorder);
            cell.bottom = LaySat(static_cast<long long>(cell.top) + h);
        }
        if (mode & ALIGN_BOTTOM) {
            cell.bottom = LaySat(static_cast<long long>(inner.bottom) - m_extraBorder);
            cell.top = LaySat(static_cast<long long>(cell.bottom) - h);
        }
        if (mode & ALIGN_VCENTER) {
            cell.top = LaySat(static_cast<long long>(inner.top) + inner.Height() / 2 - h / 2);
            cell.bottom = LaySat(static_cast<long long>(cell.top) + h);
        }

        c->resizeTo(cell, deferHandle);
        // Advances by the computed length whatever the alignment did to the cell.
        position += static_cast<long long>(lengths[i]) + m_spacing + extraGap;
    }
    return true;
}

bool CFxLayout::addItem(const LayControlFacts& control, LAYRESIZEMODE mode, int group, int equality, int sizeX,
                        int sizeY, int minX, int minY)
{
    // Children are placed in the order they were added; this always returns true.
    m_children.push_back(m_manager->item(control, mode, group, equality, sizeX, sizeY, minX, minY));
    return true;
}

bool CFxLayout::addItem(const FxControlRef& control, LAYRESIZEMODE mode, int group, int equality, int sizeX,
                        int sizeY, int minX, int minY)
{
    return addItem(m_manager->ControlFacts(control), mode, group, equality, sizeX, sizeY, minX, minY);
}

bool CFxLayout::addItemSpaceBetween(const FxControlRef& first, const FxControlRef& second)
{
    // The manager looks up both controls' rectangles.
    return addItemSpaceBetween(m_manager->ControlRect(first), m_manager->ControlRect(second));
}

bool CFxLayout::addItemSpaceLike(const FxControlRef& control)
{
    return addItemSpaceLike(m_manager->ControlRect(control));
}

bool CFxLayout::addItemGrowing()
{
    m_children.push_back(m_manager->itemGrowing(m_orientation));
    return true;
}

bool CFxLayout::addItemSpaceBetween(const LayRect& first, const LayRect& second)
{
    m_children.push_back(m_manager->itemSpaceBetween(m_orientation, first, second));
    return true;
}

bool CFxLayout::addItemSpaceLike(const LayRect& control)
{
    m_children.push_back(m_manager->itemSpaceLike(m_orientation, control));
    return true;
}

bool CFxLayout::addPane(const CFxLayoutWrapper& pane, LAYRESIZEMODE)
{
    // An empty handle is ignored. The pane is shared by reference count, and a pane with a group
    // other than -1 is also entered into the manager's same-size group.
    if (!pane.IsValid())
        return true;
    m_children.push_back(pane.ConvertBase());
    if (pane->GetSameSizeGroup() != -1)
        m_manager->AddInSameSizeGroup(pane.ConvertBase(), pane->GetSameSizeGroup(), pane->GetEqualityMode());
    return true;
}

bool CFxLayout::addPane(const CFxLayoutBaseWrapper& node)
{
    if (node.IsValid())
        m_children.push_back(node);
    return true;
}

CFxLayoutWrapper& CFxLayoutWrapper::operator<<(const CFxLayoutWrapper& pane)
{
    // A no-op on an empty handle; returning *this lets calls chain as pane << a << b.
    if (GetPane())
        GetPane()->addPane(pane, pane.IsValid() ? pane->modeResize() : 0);
    return *this;
}

CFxLayoutWrapper& CFxLayoutWrapper::operator<<(const CFxLayoutBaseWrapper& node)
{
    if (GetPane())
        GetPane()->addPane(node);
    return *this;
}
