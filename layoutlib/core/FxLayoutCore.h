// CFxLayoutCore: the window-free part of the layout manager, which owns
// the layout tree of one window. It makes panes, items and spacers, keeps
// the first size of every control, makes the members of same-size groups
// equally wide or high (innermost groups first, in the order a topological
// sort of nested groups gives), and computes the smallest window that
// shows every control.
//
// Every contact with windows goes through the virtual operations under
// "Windows" below, which Flexora.dll's CFxLayoutManager implements over
// Win32 (and tests implement with plain data); CFxLayoutManager also gives
// the library's declared interface in the layer's types (CWnd*, CRect,
// CSize, HWND).
#pragma once

#include "FxLayout.h"
#include "FxLayoutFrames.h"
#include "FxLayoutItem.h"

#include <map>
#include <vector>

// One same-size group: the int is 1 once the record exists; the members
// are handles to the nodes.
struct CFxArray {
    int m_exists = 0;
    std::vector<CFxLayoutBaseWrapper> m_members;
};

// What the window half reads of a control about to be placed.
struct LayPlacedControl {
    LayRect current;                   // its rectangle in its parent's client coordinates
    bool dropDownCombo = false;        // a combo box with a drop-down list (style bit 2)
    bool simpleComboWithList = false;  // a simple combo box with an integral height whose list (1000) exists
    bool horizontalTrackBar = false;   // "msctls_trackbar32" without the vertical style
};

class CFxLayoutCore
{
public:
    CFxLayoutCore();
    virtual ~CFxLayoutCore();
    CFxLayoutCore(const CFxLayoutCore&) = delete;
    CFxLayoutCore& operator=(const CFxLayoutCore&) = delete;

    // The host's client rectangle as the host defines it.
    virtual LayRect GetLayoutRect();
    virtual void UpdateLayout(CFxLayoutWrapper root);
    virtual void UpdateLayout();
    virtual void Layout();
    virtual void SelfhoodLayout() {}
    // Lays the tree out in the rectangle, in the running batch; nothing for
    // an empty rectangle or without a root.
    void LayoutIn(LayRect& rect);
    // Records a control's size unless it has one (the first size stays).
    void SaveControlSize(void* window, LaySize size);

    // Factories. A group of -1 is none; sizes of -1 are not given.
    CFxLayoutWrapper pane(LAYORIENTATION orientation, LAYRESIZEMODE mode, int group, int equality, int spacing,
                          int extraBorder, int sizeX = 0, int sizeY = 0, int minX = -1, int minY = -1,
                          int maxX = -1, int maxY = -1);
    CFxLayoutWrapper paneCtrl(void* frame, LAYORIENTATION orientation, LAYRESIZEMODE mode, int group, int equality,
                              int spacing, int extraBorder, int titleBorder, int captionWidth, int sizeX = 0,
                              int sizeY = 0, int minX = -1, int minY = -1, int maxX = -1, int maxY = -1);
    CFxLayoutWrapper paneTab(void* tab, const LayRect& tabFrame, LAYORIENTATION orientation, LAYRESIZEMODE mode,
                             int group, int equality, int spacing, int extraBorder, int sizeX = 0, int sizeY = 0,
                             int minX = -1, int minY = -1, int maxX = -1, int maxY = -1);
    CFxLayoutBaseWrapper item(const LayControlFacts& control, LAYRESIZEMODE mode, int group, int equality,
                              int sizeX = 0, int sizeY = 0, int minX = -1, int minY = -1);
    CFxLayoutBaseWrapper itemGrowing(LAYORIENTATION orientation);
    CFxLayoutBaseWrapper itemSpaceBetween(LAYORIENTATION orientation, const LayRect& first, const LayRect& second);
    CFxLayoutBaseWrapper itemSpaceLike(LAYORIENTATION orientation, const LayRect& control);

    CFxLayoutWrapper CreateRoot(LAYORIENTATION orientation, int titleHeight, int spacing, int extraBorder,
                                LaySize rootBorders);
    void setRootBorders(int width, int height) { m_rootBorders = LaySize{width, height}; }
    LaySize GetRootBorders() const { return m_rootBorders; }
    CFxLayoutWrapper GetRoot() const { return m_root; }
    void DropRoot() { m_root = CFxLayoutWrapper(); }
    void CreateLayout();

    void AddInSameSizeGroup(CFxLayoutBaseWrapper node, int group, int equality);
    bool GetSavedCtlSize(void* window, LaySize& size) const;

    // The group graph.
    void GreateGraph();
    void DeleteGraph();
    int LocateVex(int group) const;
    void SetGraph(const std::vector<int>& stack, int group);
    void ReadTree(std::vector<int>& stack, CFxLayout* pane);
    void FindInDegree(int* degrees) const;
    bool TopologiclSort(int* order);
    void SetTheSameSize();
    int GetVertexCount() const { return m_vexCount; }

    // The window size a full layout gives the host: the root's minimum plus
    // the root borders on both sides plus the host's non-client size. Runs
    // the same-size groups and the root's setupSizeMinMax first, as the
    // full layout does. (0, 0) without a root.
    LaySize ComputeHostSize(LaySize nonClient);

    // Windows. The defaults do nothing, so that a manager without a window
    // computes but moves nothing.
    virtual LaySize GetHostWindowSize() { LayRect r = GetLayoutRect(); return LaySize{r.Width(), r.Height()}; }
    virtual void ResizeHost(LaySize) {}
    virtual int CountHostChildren() { return 0; }
    // Begins a deferred batch for count windows; null when none could be
    // begun.
    virtual void* BeginPlacement(int) { return this; }
    virtual bool EndPlacement(void*) { return true; }
    // Gives a control its cell (with keepSize, only the cell's top-left
    // corner) in the manager's running batch, else in the batch given.
    // Returns the batch the next placement goes into (null once a batch
    // failed: nothing more goes into it).
    void* PlaceControl(void* window, const LayRect& cell, bool keepSize, void* deferHandle);
    // Reads the control about to be placed; false when it is gone.
    virtual bool ReadPlacedControl(void* window, LayPlacedControl& control);
    // Moves a track bar onto the cell at once and returns its thumb's
    // height; current becomes its rectangle after the move.
    virtual int MoveTrackBar(void* window, const LayRect& cell, LayRect& current);
    // Adds a position to a batch: the batch to go on with, null when the
    // position could not be added (the batch is then gone).
    virtual void* DeferPosition(void* batch, void* window, const LayRect& rect);
    // What the manager's window knows of a control a program names; a
    // spacer's facts (no window) when there is no such control.
    virtual LayControlFacts ControlFacts(const FxControlRef& control);
    // The control's window rectangle; empty when there is none.
    virtual LayRect ControlRect(const FxControlRef& control);
    // A static control made without a requested width is given the style
    // that centres its text vertically.
    virtual void CentreControlText(void*) {}
    // The control's current window size; false when it is gone.
    virtual bool GetControlSize(void* window, LaySize& size);
    // Measures a text-sized control's text again (extent and number of line
    // feeds); false when it is gone.
    virtual bool MeasureControlText(void* window, LaySize& textSize, int& lineFeeds);
    // After a layout: up-down controls follow their buddies, the host is
    // repainted.
    virtual void AfterLayout() {}
    // A batch that could not be begun or ended: the window half shows it in
    // a message box; without windows it is a debug line.
    virtual void ReportPlacementFailure();

protected:
    std::map<int, CFxArray> m_groups;
    std::vector<int> m_matrix;   // m_vexCount x m_vexCount counters
    std::vector<int> m_vertices; // group identifiers
    int m_vexCount = 0;
    void* m_deferHandle = nullptr;
    bool m_ownBatch = false;  // a full layout's batch runs (m_deferHandle, null once it failed)
    CFxLayoutWrapper m_root;
    std::map<void*, LaySize> m_savedSizes;
    LaySize m_rootBorders;
};
