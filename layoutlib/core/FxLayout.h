// CFxLayout: a pane that stacks its children side by side (horizontal) or
// one below the other (vertical), and CFxLayoutWrapper, the counted handle
// to a pane.
//
// Sharing a pane's length among its children (resizeTo): absolute and
// relative children first (percentages of the length to share), then every
// child is held to its maximum, then greedy children get their minimums
// plus a share of the rest in proportion to their minimums; what is left
// widens the gaps.
#pragma once

#include "FxLayoutBase.h"

#include <vector>

class CFxLayoutWrapper;
struct LayControlFacts;
class FxControlRef;

class CFxLayout : public CFxLayoutBase
{
public:
    CFxLayout(CFxLayoutCore* manager, LAYORIENTATION orientation, LAYRESIZEMODE mode, int group,
              int equality, int spacing, int extraBorder, int sizeX = 0, int sizeY = 0, int minX = -1,
              int minY = -1, int maxX = -1, int maxY = -1);

    FX_LAYOUT_NODE_QUERIES
    void setSizeX(int x) override;
    void setSizeY(int y) override;
    FX_LAYOUT_NODE_LIMITS
    void setupSizeMinMax() override;

    LAYORIENTATION getOrientation() const { return m_orientation; }
    int GetExtraBorder() const { return m_extraBorder; }
    int GetTitleBorder() const { return m_titleBorder; }
    void SetTitleBorder(int border) { m_titleBorder = border; }
    int GetSpacing() const { return m_spacing; }
    void SetSpacing(int spacing) { m_spacing = spacing; }
    const std::vector<CFxLayoutBaseWrapper>& GetChildren() const { return m_children; }
    // The minimum a same-size group gave this pane (-1 none): kept through
    // setupSizeMinMax, which would otherwise put the pane back to its
    // content's minimum and undo the group.
    void SetGroupMinimum(int width, int height) { m_groupMinX = width; m_groupMinY = height; }

    // Appends an item for a control (or a spacer when facts has no window),
    // entered into its same-size group.
    bool addItem(const LayControlFacts& control, LAYRESIZEMODE mode, int group, int equality,
                 int sizeX = 0, int sizeY = 0, int minX = -1, int minY = -1);
    bool addItemGrowing();
    bool addItemSpaceBetween(const LayRect& first, const LayRect& second);
    bool addItemSpaceLike(const LayRect& control);
    // The same with controls of the manager's window, given as window
    // objects or control identifiers; the manager finds them. A missing
    // control makes a spacer.
    bool addItem(const FxControlRef& control, LAYRESIZEMODE mode, int group, int equality, int sizeX = 0,
                 int sizeY = 0, int minX = -1, int minY = -1);
    bool addItemSpaceBetween(const FxControlRef& first, const FxControlRef& second);
    bool addItemSpaceLike(const FxControlRef& control);
    bool addPane(const CFxLayoutWrapper& pane, LAYRESIZEMODE mode = 0);
    bool addPane(const CFxLayoutBaseWrapper& node);

    int getMinCH();
    int getMinCV();
    int getMaxCH();
    int getMaxCV();

    void resizeToAbsoluteandRelative(long long& remaining, std::vector<int>& lengths);
    void resizeToRelativeAgain(long long& remaining, std::vector<int>& lengths);
    void resizeToGreedy2(long long& remaining, std::vector<int>& lengths);

protected:
    // Content minimum along or across the pane for one axis (horizontal:
    // widths).
    int ContentMin(bool horizontal);
    bool IsAlongMainAxis(bool horizontal) const { return (m_orientation == HORIZONTAL) == horizontal; }

    LAYORIENTATION m_orientation;
    std::vector<CFxLayoutBaseWrapper> m_children;
    int m_spacing;
    int m_extraBorder;
    int m_titleBorder = 0;
    int m_groupMinX = -1, m_groupMinY = -1;
};

// A counted handle to a pane.
class CFxLayoutWrapper
{
public:
    CFxLayoutWrapper() = default;
    explicit CFxLayoutWrapper(CFxLayout* pane) : m_base(pane) {}
    CFxLayoutWrapper(const CFxLayoutWrapper&) = default;
    CFxLayoutWrapper& operator=(const CFxLayoutWrapper&) = default;
    CFxLayoutWrapper& operator=(CFxLayout* pane) { m_base = CFxLayoutBaseWrapper(pane); return *this; }

    CFxLayout* operator->() const { return GetPane(); }
    CFxLayout* GetPane() const { return static_cast<CFxLayout*>(m_base.GetPaneBase()); }
    CFxLayoutBaseWrapper ConvertBase() const { return m_base; }
    bool IsValid() const { return m_base.IsValid(); }

    CFxLayoutWrapper& operator<<(const CFxLayoutWrapper& pane);
    CFxLayoutWrapper& operator<<(const CFxLayoutBaseWrapper& node);

private:
    CFxLayoutBaseWrapper m_base;
};
