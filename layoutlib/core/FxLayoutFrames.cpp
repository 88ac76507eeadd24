/*
 * Implements pane nodes drawn inside a control. The frame pane reserves a title band above its
 * children and a caption width; the tab pane surrounds its children with a frame rectangle. Each
 * size query adds that share to the inner pane's answer, and the frame pane's setters take it off
 * again, so the inner pane deals only with its children's space. Each resizeTo places the control
 * through the manager's PlaceControl, then lays out the children in what remains.
 */
#include "FxLayoutFrames.h"

#include "FxLayoutCore.h"

#include <algorithm>

namespace {
// A size of -1 (not given) stays -1; any other sum is saturated.
int Plus(int value, long long add)
{
    return value == -1 ? -1 : LaySat(value + add);
}
}

// A zero extra border becomes 5; negative title and caption values become 0.
CFxLayoutCtrl::CFxLayoutCtrl(CFxLayoutCore* manager, void* frame, LAYORIENTATION orientation, LAYRESIZEMODE mode,
                             int group, int equality, int spacing, int extraBorder, int titleBorder, int captionWidth,
                             int sizeX, int sizeY, int minX, int minY, int maxX, int maxY)
    : CFxLayout(manager, orientation, mode, group, equality, spacing, extraBorder == 0 ? 5 : extraBorder, sizeX, sizeY,
                minX, minY, maxX, maxY),
      m_frame(frame),
      m_frameTitle(std::max(0, titleBorder)),
      m_captionWidth(std::max(0, captionWidth))
{
}

void CFxLayoutCtrl::MeasureCaption(LaySize text, bool byIdentifier, bool captionEmpty, int& titleBorder,
                                   int& captionWidth)
{
    // A caption named by identifier but empty reserves half the text height and sets no caption
    // width.
    if (byIdentifier && captionEmpty) {
        titleBorder = std::max(titleBorder, text.cy / 2);
        return;
    }
    // Otherwise the title becomes at least the text height (by identifier), or the text height
    // when none was given. The width is the text width plus twice a tenth of its height plus 22;
    // for example, 60 x 16 gives 60 + 2 + 22 = 84.
    if (byIdentifier)
        titleBorder = std::max(titleBorder, text.cy);
    else if (titleBorder == 0)
        titleBorder = text.cy;
    captionWidth = LaySat(static_cast<long long>(text.cx) + (text.cy / 10) * 2 + 22);
}

int CFxLayoutCtrl::getConstrainHorz(int parentLength)
{
    int w = CFxLayout::getConstrainHorz(parentLength);
    // Only a fixed-width frame widens its preferred width to the caption.
    return IsAbsoluteHorz() ? std::max(w, m_captionWidth) : w;
}

int CFxLayoutCtrl::getMinConstrainHorz()
{
    return std::max(CFxLayout::getMinConstrainHorz(), m_captionWidth);
}

int CFxLayoutCtrl::getMaxConstrainHorz()
{
    return CFxLayout::getMaxConstrainHorz();
}

int CFxLayoutCtrl::getConstrainVert(int parentLength)
{
    int h = CFxLayout::getConstrainVert(parentLength);
    // The title height is added to every vertical query except a flexible frame's preferred
    // height; -1 maxima stay -1.
    return IsAbsoluteVert() ? Plus(h, m_frameTitle) : h;
}

int CFxLayoutCtrl::getMinConstrainVert()
{
    return Plus(CFxLayout::getMinConstrainVert(), m_frameTitle);
}

int CFxLayoutCtrl::getMaxConstrainVert()
{
    return Plus(CFxLayout::getMaxConstrainVert(), m_frameTitle);
}

// The setters undo the additions: widths never go below the caption, and heights are passed on
// less the title.
void CFxLayoutCtrl::setSizeX(int x) { CFxLayout::setSizeX(std::max(x, m_captionWidth)); }
void CFxLayoutCtrl::setSizeMinX(int m) { CFxLayout::setSizeMinX(std::max(m, m_captionWidth)); }

void CFxLayoutCtrl::setSizeMaxX(int m)
{
    // A maximum at or below the caption width is ignored.
    if (m == -1 || m > m_captionWidth)
        CFxLayout::setSizeMaxX(m);
}

void CFxLayoutCtrl::setSizeY(int y) { CFxLayout::setSizeY(LaySat(static_cast<long long>(y) - m_frameTitle)); }
void CFxLayoutCtrl::setSizeMinY(int m) { CFxLayout::setSizeMinY(m == -1 ? -1 : LaySat(static_cast<long long>(m) - m_frameTitle)); }
void CFxLayoutCtrl::setSizeMaxY(int m) { CFxLayout::setSizeMaxY(m == -1 ? -1 : LaySat(static_cast<long long>(m) - m_frameTitle)); }

bool CFxLayoutCtrl::resizeTo(LayRect& rect, void* deferHandle)
{
    // The children go into the batch as the frame's placement left it.
    if (m_frame)
        deferHandle = m_manager->PlaceControl(m_frame, rect, (m_modeResize & KEEP_SIZE) != 0, deferHandle);
    LayRect inside = rect;
    // Children are laid out below the title band; for example, a cell starting at 100 with a title
    // of 16 starts them at 116.
    inside.top = LaySat(static_cast<long long>(inside.top) + m_frameTitle);
    return CFxLayout::resizeTo(inside, deferHandle);
}

CFxLayoutTab::CFxLayoutTab(CFxLayoutCore* manager, void* tab, const LayRect& frame, LAYORIENTATION orientation,
                           LAYRESIZEMODE mode, int group, int equality, int spacing, int extraBorder, int sizeX,
                           int sizeY, int minX, int minY, int maxX, int maxY)
    : CFxLayout(manager, orientation, mode, group, equality, spacing, extraBorder, sizeX, sizeY, minX, minY, maxX,
                maxY),
      m_tab(tab),
      m_frame(frame)
{
}

int CFxLayoutTab::getConstrainHorz(int parentLength)
{
    int frame = m_frame.Width();
    // A tab frame wider than the offered length is its own preferred width.
    return frame > parentLength ? frame : CFxLayout::getConstrainHorz(parentLength);
}

int CFxLayoutTab::getConstrainVert(int parentLength)
{
    int frame = m_frame.Height();
    // A fixed-height tab adds its frame height to the inner height.
    if (IsAbsoluteVert())
        return LaySat(static_cast<long long>(frame) + CFxLayout::getConstrainVert(parentLength));
    return frame > parentLength ? frame : CFxLayout::getConstrainVert(parentLength);
}

// Minimums always add the frame; maxima keep -1.
int CFxLayoutTab::getMinConstrainHorz() { return LaySat(static_cast<long long>(CFxLayout::getMinConstrainHorz()) + m_frame.Width()); }
int CFxLayoutTab::getMinConstrainVert() { return LaySat(static_cast<long long>(CFxLayout::getMinConstrainVert()) + m_frame.Height()); }
int CFxLayoutTab::getMaxConstrainHorz() { return Plus(CFxLayout::getMaxConstrainHorz(), m_frame.Width()); }
int CFxLayoutTab::getMaxConstrainVert() { return Plus(CFxLayout::getMaxConstrainVert(), m_frame.Height()); }

bool CFxLayoutTab::resizeTo(LayRect& rect, void* deferHandle)
{
    if (m_tab)
        deferHandle = m_manager->PlaceControl(m_tab, rect, (m_modeResize & KEEP_SIZE) != 0, deferHandle);
    // The display area: the window rectangle less the frame around it.
    LayRect display{LaySat(static_cast<long long>(rect.left) - m_frame.left),
                    LaySat(static_cast<long long>(rect.top) - m_frame.top),
                    LaySat(static_cast<long long>(rect.right) - m_frame.right),
                    LaySat(static_cast<long long>(rect.bottom) - m_frame.bottom)};
    return CFxLayout::resizeTo(display, deferHandle);
}
