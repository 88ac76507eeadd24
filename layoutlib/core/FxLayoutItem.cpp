/*
 * Sizes one leaf of the layout tree. The constructor fixes the preferred and minimum sizes, taking
 * them as requested for a spacer or from the control's measured text or window size. The
 * constraint queries report these sizes to the containers according to the resize mode, and a
 * control in keep-size mode reports its live size from the manager instead. The setters clamp new
 * sizes to the limits, turn a greedy item absolute once it gets a real size, and re-measure a
 * text-sized control after its width changes. resizeTo hands the final rectangle to the manager.
 */
#include "FxLayoutItem.h"

#include "FxLayoutCore.h"

#include <algorithm>

namespace {
constexpr int kLeastGreedy = 5; // the fewest pixels a greedy item takes
}

int CFxLayoutItem::LinesFor(int textWidth, int width)
{
    // A zero or negative width cannot be divided by and counts as one line.
    if (width <= 0)
        return 1;
    // integer part of (TW / W + 1.5), without floating point
    long long twice = (2LL * textWidth + 3LL * width) / (2LL * width);
    return LaySat(std::max(1LL, twice));
}

CFxLayoutItem::CFxLayoutItem(CFxLayoutCore* manager, const LayControlFacts& control, LAYRESIZEMODE mode,
                             int group, int equality, int sizeX, int sizeY, int minX, int minY)
    : CFxLayoutBase(manager, 1, mode, group, equality),
      m_window(control.window),
      m_isCombo(control.isCombo),
      m_textSized(control.textSized && control.window)
{
    m_reqSizeX = sizeX;
    m_reqSizeY = sizeY;
    m_reqMinX = minX;
    m_reqMinY = minY;
    m_maxX = m_maxY = -1;
    // A spacer (no window) takes the requested values unchanged, including 0 and -1.
    if (!m_window) {
        m_sizeX = sizeX;
        m_sizeY = sizeY;
        m_minX = minX;
        m_minY = minY;
        return;
    }
    m_text = control.text;
    LaySize box = control.windowSize;
    // A control not sized by its text uses the size the manager first recorded, when there is one,
    // rather than its current window size.
    if (!m_textSized && control.hasSavedSize)
        box = control.savedSize;
    const long long tw = control.textSize.cx, th = control.textSize.cy;

    int lines = 1;
    if (sizeX != 0) {
        m_sizeX = sizeX;
        if (m_textSized && tw > sizeX)
            lines = LinesFor(control.textSize.cx, sizeX);
    } else {
        // The text width plus a tenth plus 20: TW 100 gives 130.
        m_sizeX = m_textSized ? LaySat(tw + tw / 10 + 20) : box.cx;
        m_centreText = control.isStatic;
    }
    // -1 means no requested minimum, so the minimum equals the preferred text size, or else the
    // window width.
    m_minX = minX == -1 ? (m_textSized ? m_sizeX : box.cx) : minX;

    if (sizeY != 0)
        m_sizeY = sizeY;
    else
        m_sizeY = m_textSized ? LaySat(th * lines + 12) : box.cy;
    m_minY = minY == -1 ? (m_textSized ? m_sizeY : box.cy) : minY;
}

LaySize CFxLayoutItem::CurrentSize() const
{
    LaySize size;
    m_manager->GetControlSize(m_window, size);
    return size;
}

int CFxLayoutItem::getConstrainHorz(int parentLength)
{
    // In keep-size mode the manager is asked for the control's current size on every query;
    // nothing is cached.
    if (KeepsSize())
        return CurrentSize().cx;
    if (IsAbsoluteHorz())
        return m_sizeX;
    if (IsRelativeHorz())
        return LayMulDiv(parentLength, m_sizeX, 100);
    return -1;
}

int CFxLayoutItem::getConstrainVert(int parentLength)
{
    if (KeepsSize())
        return CurrentSize().cy;
    if (IsAbsoluteVert())
        return m_sizeY;
    if (IsRelativeVert())
        return LayMulDiv(parentLength, m_sizeY, 100);
    return -1;
}

int CFxLayoutItem::getMinConstrainHorz()
{
    if (KeepsSize())
        return CurrentSize().cx;
    // A greedy item never asks for less than kLeastGreedy pixels, whatever its minimum.
    return IsAbsoluteHorz() ? m_sizeX : std::max(m_minX, kLeastGreedy);
}

int CFxLayoutItem::getMaxConstrainHorz()
{
    if (KeepsSize())
        return CurrentSize().cx;
    return IsAbsoluteHorz() ? m_sizeX : -1;
}

int CFxLayoutItem::getMinConstrainVert()
{
    if (KeepsSize())
        return CurrentSize().cy;
    return IsAbsoluteVert() ? m_sizeY : std::max(m_minY, kLeastGreedy);
}

int CFxLayoutItem::getMaxConstrainVert()
{
    if (KeepsSize())
        return CurrentSize().cy;
    return IsAbsoluteVert() ? m_sizeY : -1;
}

void CFxLayoutItem::setSizeX(int x)
{
    if (IsAbsoluteHorz()) {
        // A value not above the minimum, or not below a set maximum, falls back to the minimum.
        m_sizeX = (x > m_minX && (m_maxX == -1 || x < m_maxX)) ? x : m_minX;
    } else if (IsRelativeHorz()) {
        // Only 1 to 99 percent is accepted; any other value leaves the size as it was.
        if (x >= 1 && x <= 99)
            m_sizeX = x;
    } else if (x > std::max(m_minX, kLeastGreedy) && (m_maxX == -1 || x < m_maxX)) {
        // Measured against the least a greedy item takes: a spacer made
        // with size 0 stays greedy instead of freezing at no width.
        m_sizeX = x;
        // Once it has a real size, a greedy item becomes absolute and keeps that size on later
        // queries.
        m_modeResize |= ABSOLUTE_HORZ;
    }
    // The height of a text-sized control follows the new width; setSizeY has no such step.
    UpdateTextItemSize();
}

void CFxLayoutItem::setSizeY(int y)
{
    if (IsAbsoluteVert()) {
        m_sizeY = (y > m_minY && (m_maxY == -1 || y < m_maxY)) ? y : m_minY;
    } else if (IsRelativeVert()) {
        if (y >= 1 && y <= 99)
            m_sizeY = y;
    } else if (y > std::max(m_minY, kLeastGreedy) && (m_maxY == -1 || y < m_maxY)) {
        m_sizeY = y;
        m_modeResize |= ABSOLUTE_VERT;
    }
}

void CFxLayoutItem::setupSizeMinMax()
{
    // Runs the current sizes through the setters so that their clamping and mode rules apply, then
    // passes -1, the value that means no maximum, for both maxima.
    setSizeX(m_sizeX);
    setSizeY(m_sizeY);
    setSizeMaxX(-1);
    setSizeMaxY(-1);
}

void CFxLayoutItem::UpdateTextItemSize()
{
    if (!m_textSized)
        return;
    LaySize text;
    int lineFeeds = 0;
    if (!m_manager->MeasureControlText(m_window, text, lineFeeds))
        return; // the control is gone
    // Text that fits on one line and has no line feeds keeps the height set by the constructor.
    if (text.cx <= m_sizeX && lineFeeds == 0)
        return;
    long long lines = LinesFor(text.cx, m_sizeX);
    // Each line feed past the first adds one line. Text 150 wide in width 100 with two feeds gives
    // 3 + 1 = 4 lines, so the height and minimum both become 4 * TH + 12.
    if (lineFeeds >= 1)
        lines += lineFeeds - 1;
    m_sizeY = m_minY = LaySat(static_cast<long long>(text.cy) * lines + 12);
}

bool CFxLayoutItem::resizeTo(LayRect& rect, void* deferHandle)
{
    // A spacer has no control to place and still reports success.
    if (m_window)
        m_manager->PlaceControl(m_window, rect, (m_modeResize & KEEP_SIZE) != 0, deferHandle);
    return true;
}
