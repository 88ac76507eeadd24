/*
 * Builds and runs the layout tree of one host window. Factory methods create panes, items and
 * spacers bound to this manager, and grouped items are recorded by group number. CreateLayout
 * rebuilds a graph whose vertices are groups and whose counters link each nested group to the
 * groups enclosing it, then runs UpdateLayout. Layout sizes the host from the root's minimum,
 * opens a placement batch, lets the tree place its controls through PlaceControl, and closes the
 * batch. SetTheSameSize runs before the tree's minimums are read, so groups are equalised
 * innermost first.
 */
#include "FxLayoutCore.h"

#include "FxDebug.h"

#include <algorithm>

CFxLayoutCore::CFxLayoutCore() = default;

CFxLayoutCore::~CFxLayoutCore()
{
    // The graph tables are cleared explicitly; the other members are released by their own
    // destructors.
    DeleteGraph();
}

// These defaults serve a manager without windows: an empty rectangle, spacer facts, no control to
// read, a thumb height of 0, and a batch handed back unchanged. With them, placement computes but
// moves nothing.
LayRect CFxLayoutCore::GetLayoutRect()
{
    return LayRect{};
}

LayControlFacts CFxLayoutCore::ControlFacts(const FxControlRef&)
{
    return LayControlFacts{};
}

LayRect CFxLayoutCore::ControlRect(const FxControlRef&)
{
    return LayRect{};
}

// Returning false makes PlaceControl skip every control and return the batch untouched.
bool CFxLayoutCore::ReadPlacedControl(void*, LayPlacedControl&)
{
    return false;
}

int CFxLayoutCore::MoveTrackBar(void*, const LayRect&, LayRect&)
{
    return 0;
}

// Handing the batch back unchanged tells PlaceControl that the position was added.
void* CFxLayoutCore::DeferPosition(void* batch, void*, const LayRect&)
{
    return batch;
}

void* CFxLayoutCore::PlaceControl(void* window, const LayRect& cell, bool keepSize, void* deferHandle)
{
    // The manager's own batch while it lays out, null once a position
    // failed (the batch is gone with it); else the batch a program placing
    // a node gave (none: nothing moves).
    void* batch = m_ownBatch ? m_deferHandle : deferHandle;
    LayPlacedControl control;
    // A null or vanished window adds nothing and leaves the batch as it is.
    if (!window || !ReadPlacedControl(window, control))
        return batch;
    const LayRect current = control.current;
    // The present size is used by drop-down combos, by keepSize and by the simple combo's second
    // position.
    const int width = current.Width(), height = current.Height();
    LayRect target = cell;
    LayRect now = current;
    if (control.dropDownCombo)
        target.bottom = LaySat(static_cast<long long>(target.top) + height);  // a drop-down combo keeps its height
    // keepSize moves the control to the cell's top-left corner at its present size. For example, a
    // 75 x 23 control given a cell at (10, 40) gets (10, 40, 85, 63).
    if (keepSize) {
        target.right = LaySat(static_cast<long long>(target.left) + width);
        target.bottom = LaySat(static_cast<long long>(target.top) + height);
    } else if (control.horizontalTrackBar) {
        // Centred in a taller cell at its thumb's height and a little more.
        const long long wanted = static_cast<long long>(MoveTrackBar(window, target, now)) + 4;
        // MoveTrackBar has already moved the control, so now holds its new rectangle for the
        // comparison below. Example: a 40-high cell and a thumb of 18 give wanted 22, so top moves
        // down by 9 and bottom becomes top plus 22. A cell no taller than wanted keeps its edges.
        if (target.Height() > wanted) {
            target.top = LaySat(target.top + (target.Height() - wanted) / 2);
            target.bottom = LaySat(target.top + wanted);
        }
    }
    // Nothing is deferred when the control already sits on its target or there is no batch to add
    // to.
    if (target == now || !batch)
        return batch;
    void* next = DeferPosition(batch, window, target);
    // A simple combo box with an integral height would round its list to
    // whole lines of the cell: a second position keeps its own height.
    if (next && control.simpleComboWithList) {
        LayRect again = target;
        again.bottom = LaySat(static_cast<long long>(target.top) + height);
        next = DeferPosition(next, window, again);
    }
    // Storing the result keeps the running layout's batch current, including null after a failure,
    // so later controls stop adding to it.
    if (m_ownBatch)
        m_deferHandle = next;
    return next;
}

bool CFxLayoutCore::GetControlSize(void* window, LaySize& size)
{
    // Reports the first size recorded by SaveControlSize for the window, not a size read from the
    // window.
    return GetSavedCtlSize(window, size);
}

bool CFxLayoutCore::MeasureControlText(void*, LaySize&, int&)
{
    return false;
}

// Called when a full layout's batch could not be begun or ended.
void CFxLayoutCore::ReportPlacementFailure()
{
    FxDebugLine(L"layout", 0, "deferwindowpos failed!");
}

CFxLayoutWrapper CFxLayoutCore::pane(LAYORIENTATION orientation, LAYRESIZEMODE mode, int group, int equality,
                                        int spacing, int extraBorder, int sizeX, int sizeY, int minX, int minY,
                                        int maxX, int maxY)
{
    // Each factory allocates its node with this manager as owner and returns it inside a wrapper.
    return CFxLayoutWrapper(new CFxLayout(this, orientation, mode, group, equality, spacing, extraBorder, sizeX,
                                          sizeY, minX, minY, maxX, maxY));
}

CFxLayoutWrapper CFxLayoutCore::paneCtrl(void* frame, LAYORIENTATION orientation, LAYRESIZEMODE mode, int group,
                                            int equality, int spacing, int extraBorder, int titleBorder,
                                            int captionWidth, int sizeX, int sizeY, int minX, int minY, int maxX,
                                            int maxY)
{
    return CFxLayoutWrapper(new CFxLayoutCtrl(this, frame, orientation, mode, group, equality, spacing, extraBorder,
                                              titleBorder, captionWidth, sizeX, sizeY, minX, minY, maxX, maxY));
}

CFxLayoutWrapper CFxLayoutCore::paneTab(void* tab, const LayRect& tabFrame, LAYORIENTATION orientation,
                                           LAYRESIZEMODE mode, int group, int equality, int spacing, int extraBorder,
                                           int sizeX, int sizeY, int minX, int minY, int maxX, int maxY)
{
    return CFxLayoutWrapper(new CFxLayoutTab(this, tab, tabFrame, orientation, mode, group, equality, spacing,
                                             extraBorder, sizeX, sizeY, minX, minY, maxX, maxY));
}

CFxLayoutBaseWrapper CFxLayoutCore::item(const LayControlFacts& control, LAYRESIZEMODE mode, int group,
                                            int equality, int sizeX, int sizeY, int minX, int minY)
{
    // Of the factories here, only item records its node in a same-size group. A static control
    // that wants centred text is given that style first.
    auto* made = new CFxLayoutItem(this, control, mode, group, equality, sizeX, sizeY, minX, minY);
    CFxLayoutBaseWrapper node(made);
    if (made->WantsCentredText() && made->GetWindow())
        CentreControlText(made->GetWindow());
    AddInSameSizeGroup(node, group, equality);
    return node;
}

CFxLayoutBaseWrapper CFxLayoutCore::itemGrowing(LAYORIENTATION orientation)
{
    // Greedy along the pane, at least 5 pixels (the least a greedy item
    // takes), no thickness across it.
    LAYRESIZEMODE mode = (orientation & VERTICAL) ? ABSOLUTE_HORZ : ABSOLUTE_VERT;
    return CFxLayoutBaseWrapper(new CFxLayoutItem(this, LayControlFacts{}, mode, -1, EQUAL_BOTH, 0, 0, -10, -10));
}

// Builds a fixed spacer as long, along the pane, as the gap between two controls less 20; a gap
// under 20 falls back to the distance between their leading edges. Vertical example: first bottom
// 50 and second top 80 give 10; first top 30, bottom 50 and second top 60 give 30.
CFxLayoutBaseWrapper CFxLayoutCore::itemSpaceBetween(LAYORIENTATION orientation, const LayRect& first,
                                                        const LayRect& second)
{
    long long distance;
    if (orientation & VERTICAL) {
        distance = static_cast<long long>(second.top) - first.bottom - 20;
        if (distance < 0)
            distance = static_cast<long long>(second.top) - first.top;
    } else {
        distance = static_cast<long long>(second.left) - first.right - 20;
        if (distance < 0)
            distance = static_cast<long long>(second.left) - first.left;
    }
    // The 64-bit difference is saturated into an int; the length across the pane is 0.
    int length = LaySat(distance);
    bool vertical = (orientation & VERTICAL) != 0;
    return CFxLayoutBaseWrapper(new CFxLayoutItem(this, LayControlFacts{}, ABSOLUTE_HORZ | ABSOLUTE_VERT, -1,
                                                  EQUAL_BOTH, vertical ? 0 : length, vertical ? length : 0, -1, -1));
}

// Builds a fixed spacer as long, along the pane, as the given rectangle, with 0 across it.
CFxLayoutBaseWrapper CFxLayoutCore::itemSpaceLike(LAYORIENTATION orientation, const LayRect& control)
{
    bool vertical = (orientation & VERTICAL) != 0;
    return CFxLayoutBaseWrapper(new CFxLayoutItem(this, LayControlFacts{}, ABSOLUTE_HORZ | ABSOLUTE_VERT, -1,
                                                  EQUAL_BOTH, vertical ? 0 : control.Width(),
                                                  vertical ? control.Height() : 0, -1, -1));
}

CFxLayoutWrapper CFxLayoutCore::CreateRoot(LAYORIENTATION orientation, int titleHeight, int spacing,
                                              int extraBorder, LaySize rootBorders)
{
    m_rootBorders = rootBorders;
    // The former root is dropped before the new nodes are built.
    m_root = CFxLayoutWrapper();
    CFxLayoutWrapper inner = pane(orientation, 0, -1, EQUAL_BOTH, spacing, extraBorder);
    // Without a title, the inner pane is the root itself.
    if (titleHeight == 0) {
        m_root = inner;
        return m_root;
    }
    // With a title, a vertical root holds a fixed-height band above the inner pane. The band is
    // the title height less the vertical root border, never negative; for example, title 24 and
    // border 7 give 17.
    m_root = pane(VERTICAL, 0, -1, EQUAL_BOTH, 4, 0);
    m_root->SetTitleBorder(titleHeight);
    int band = std::max(0, LaySat(static_cast<long long>(titleHeight) - rootBorders.cy));
    CFxLayoutWrapper title = pane(HORIZONTAL, ABSOLUTE_VERT, -1, EQUAL_BOTH, 0, 0, 0, band);
    m_root << title << inner;
    // The caller fills the inner pane, while m_root stays the outer one.
    return inner;
}

void CFxLayoutCore::CreateLayout()
{
    // Group records are cleared before SelfhoodLayout so that the nodes it builds register afresh.
    // The graph is then deleted and rebuilt, since GreateGraph does nothing while vertices remain.
    m_groups.clear();
    SelfhoodLayout();
    DeleteGraph();
    GreateGraph();
    UpdateLayout();
}

void CFxLayoutCore::LayoutIn(LayRect& rect)
{
    if (rect.Width() != 0 && rect.Height() != 0 && m_root.IsValid())
        m_root->resizeTo(rect, m_deferHandle);
}

LaySize CFxLayoutCore::ComputeHostSize(LaySize nonClient)
{
    if (!m_root.IsValid())
        return LaySize{};
    SetTheSameSize();
    m_root->setupSizeMinMax();
    // Example: a root minimum of 300, a root border of 7 and a non-client width of 16 give 300 +
    // 14 + 16 = 330.
    long long w = static_cast<long long>(m_root->getMinConstrainHorz()) + 2LL * m_rootBorders.cx + nonClient.cx;
    long long h = static_cast<long long>(m_root->getMinConstrainVert()) + 2LL * m_rootBorders.cy + nonClient.cy;
    return LaySize{LaySat(w), LaySat(h)};
}

void CFxLayoutCore::Layout()
{
    if (!m_root.IsValid())
        return;
    LayRect client = GetLayoutRect();
    LaySize window = GetHostWindowSize();
    // The non-client size is the window size less the client size, measured before the host is
    // resized.
    LaySize nonClient{LaySat(static_cast<long long>(window.cx) - client.Width()),
                      LaySat(static_cast<long long>(window.cy) - client.Height())};
    ResizeHost(ComputeHostSize(nonClient));

    // The client rectangle is read again after the resize, then inset by the root borders on every
    // side.
    LayRect r = GetLayoutRect();
    r.left = LaySat(static_cast<long long>(r.left) + m_rootBorders.cx);
    r.right = LaySat(static_cast<long long>(r.right) - m_rootBorders.cx);
    r.top = LaySat(static_cast<long long>(r.top) + m_rootBorders.cy);
    r.bottom = LaySat(static_cast<long long>(r.bottom) - m_rootBorders.cy);

    m_deferHandle = BeginPlacement(CountHostChildren());
    // While m_ownBatch is set, every PlaceControl from the tree uses m_deferHandle and stores its
    // result back, so a failed position stops the rest.
    m_ownBatch = true;
    if (m_deferHandle && r.Width() != 0 && r.Height() != 0)
        m_root->resizeTo(r, m_deferHandle);
    // ended is false when the batch never began, when a position failed and nulled the handle, or
    // when ending failed; each case is reported once.
    bool ended = m_deferHandle && EndPlacement(m_deferHandle);
    // Both are reset so that PlaceControl calls outside a full layout use the batch their caller
    // gives.
    m_ownBatch = false;
    m_deferHandle = nullptr;
    if (!ended)
        ReportPlacementFailure();
}

void CFxLayoutCore::UpdateLayout()
{
    if (m_root.IsValid())
        Layout();
    // AfterLayout runs even without a root.
    AfterLayout();
}

void CFxLayoutCore::UpdateLayout(CFxLayoutWrapper root)
{
    // Replaces the root and lays the new one out.
    m_root = root;
    UpdateLayout();
}

void CFxLayoutCore::SaveControlSize(void* window, LaySize size)
{
    m_savedSizes.emplace(window, size); // the first size stays
}

bool CFxLayoutCore::GetSavedCtlSize(void* window, LaySize& size) const
{
    auto it = m_savedSizes.find(window);
    if (it == m_savedSizes.end())
        return false;
    size = it->second;
    return true;
}

void CFxLayoutCore::AddInSameSizeGroup(CFxLayoutBaseWrapper node, int group, int)
{
    // equality is not used here; each member's own mode is read when groups are equalised. A node
    // added twice appears twice in its group.
    if (group == -1 || !node.IsValid())
        return;
    CFxArray& record = m_groups[group];
    record.m_exists = 1;
    record.m_members.push_back(node);
}

void CFxLayoutCore::GreateGraph()
{
    // Vertices follow the map's ascending group order. In the n x n matrix, a row is a nested
    // group and a column is a group enclosing it.
    int n = static_cast<int>(m_groups.size());
    // An empty group map, or a graph not yet deleted, leaves the tables as they are.
    if (n == 0 || !m_vertices.empty())
        return;
    m_vexCount = n;
    m_vertices.clear();
    for (const auto& g : m_groups)
        m_vertices.push_back(g.first);
    m_matrix.assign(static_cast<size_t>(n) * n, 0);
}

void CFxLayoutCore::DeleteGraph()
{
    m_vertices.clear();
    m_matrix.clear();
}

// Linear search; returns -1 for a group with no vertex.
int CFxLayoutCore::LocateVex(int group) const
{
    for (size_t i = 0; i < m_vertices.size(); ++i)
        if (m_vertices[i] == group)
            return static_cast<int>(i);
    return -1;
}

// Counts one edge from group to every enclosing group on the stack, outermost first. An unknown
// group adds nothing, and the loop stops at the first unknown stack entry.
void CFxLayoutCore::SetGraph(const std::vector<int>& stack, int group)
{
    int from = LocateVex(group);
    if (from < 0)
        return;
    for (int outer : stack) {
        int to = LocateVex(outer);
        if (to < 0)
            return;
        m_matrix[static_cast<size_t>(from) * m_vertices.size() + to] += 1;
    }
}

// Walks the tree depth first, with the stack holding the groups of the panes that enclose the
// current node. A grouped pane is linked to those groups and pushed for its children, an ungrouped
// pane leaves the stack alone, and a grouped item only gets edges.
void CFxLayoutCore::ReadTree(std::vector<int>& stack, CFxLayout* pane)
{
    if (!pane)
        return;
    for (const auto& child : pane->GetChildren()) {
        CFxLayoutBase* node = child.GetPaneBase();
        int group = node->GetSameSizeGroup();
        if (node->IsPane()) {
            CFxLayout* inner = static_cast<CFxLayout*>(node);
            if (group != -1) {
                SetGraph(stack, group);
                stack.push_back(group);
                ReadTree(stack, inner);
                stack.pop_back();
            } else {
                ReadTree(stack, inner);
            }
        } else if (group != -1) {
            SetGraph(stack, group);
        }
    }
}

// A column's in-degree counts the distinct groups nested in it, not the edge totals. degrees must
// hold one entry per vertex.
void CFxLayoutCore::FindInDegree(int* degrees) const
{
    const size_t n = m_vertices.size();
    for (size_t j = 0; j < n; ++j) {
        degrees[j] = 0;
        for (size_t i = 0; i < n; ++i)
            if (m_matrix[i * n + j] != 0)
                ++degrees[j];
    }
}

// A stack-based topological sort: groups with nothing nested inside come first, and an enclosing
// group is released once all its nested groups are written. order must hold one entry per vertex.
// Example: group 2 inside group 1 gives edge 2 to 1, so the order is 2, 1.
bool CFxLayoutCore::TopologiclSort(int* order)
{
    const size_t n = m_vertices.size();
    if (n == 0)
        return false;
    std::vector<int> degrees(n);
    FindInDegree(degrees.data());
    std::vector<size_t> stack;
    for (size_t i = 0; i < n; ++i)
        if (degrees[i] == 0)
            stack.push_back(i);
    size_t written = 0;
    while (!stack.empty()) {
        size_t v = stack.back();
        stack.pop_back();
        order[written++] = m_vertices[v];
        for (size_t j = 0; j < n; ++j)
            if (m_matrix[v * n + j] != 0 && --degrees[j] == 0)
                stack.push_back(j);
    }
    // Groups that contain each other (a cycle) never reach in-degree 0:
    // they follow in the vertex table's order, so that every group is
    // still equalised once.
    for (size_t i = 0; i < n && written < n; ++i)
        if (degrees[i] > 0)
            order[written++] = m_vertices[i];
    return true;
}

void CFxLayoutCore::SetTheSameSize()
{
    if (m_vertices.empty() || !m_root.IsValid())
        return;
    // Edges are recounted from the present tree on every call, so the tree is read as it is now.
    std::fill(m_matrix.begin(), m_matrix.end(), 0);
    std::vector<int> stack;
    ReadTree(stack, m_root.GetPane());
    std::vector<int> order(m_vertices.size());
    // Fails only when there are no vertices.
    if (!TopologiclSort(order.data()))
        return;

    // Every group works on current minimums: panes forget what a former
    // layout's groups gave them, and after each group the tree's minimums
    // are taken again, so that a group of panes sees the sizes the groups
    // inside it have just given their members.
    for (auto& group : m_groups)
        for (auto& member : group.second.m_members)
            if (member->IsPane())
                static_cast<CFxLayout*>(member.GetPaneBase())->SetGroupMinimum(-1, -1);
    m_root->setupSizeMinMax();

    for (int group : order) {
        auto it = m_groups.find(group);
        if (it == m_groups.end())
            continue;
        // The target is the largest preferred size among fixed members and the largest minimum
        // among flexible ones. For example, members 80 and 120 wide give 120 to every member equal
        // horizontally.
        int widest = 0, highest = 0;
        for (auto& member : it->second.m_members) {
            CFxLayoutBase* m = member.GetPaneBase();
            widest = std::max(widest, m->IsAbsoluteHorz() ? m->getConstrainHorz(0) : m->getMinConstrainHorz());
            highest = std::max(highest, m->IsAbsoluteVert() ? m->getConstrainVert(0) : m->getMinConstrainVert());
        }
        for (auto& member : it->second.m_members) {
            CFxLayoutBase* m = member.GetPaneBase();
            const int equality = m->GetEqualityMode();
            if (m->IsPane()) {
                // A pane is also told the group's sizes in its equal directions, and -1 in the
                // others.
                static_cast<CFxLayout*>(m)->SetGroupMinimum((equality & EQUAL_HORZ) ? widest : -1,
                                                            (equality & EQUAL_VERT) ? highest : -1);
            }
            // A fixed member takes the width as its size, a flexible one as its minimum.
            if (equality & EQUAL_HORZ) {
                if (m->IsAbsoluteHorz())
                    m->setSizeX(widest);
                else
                    m->setSizeMinX(widest);
            }
            if (equality & EQUAL_VERT) {
                if (m->IsAbsoluteVert())
                    m->setSizeY(highest);
                else
                    m->setSizeMinY(highest);
            }
        }
        // Minimums are recomputed before the next group, so an enclosing group measures members
        // already equalised.
        m_root->setupSizeMinMax();
    }
}
