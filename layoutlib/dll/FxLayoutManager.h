// CFxLayoutManager: the layout manager over real windows, as Flexora.dll
// exports it. The window-free CFxLayoutCore computes the tree, the
// same-size groups and the host's smallest size; this half measures the
// controls' texts, records their first sizes, resizes the host, moves the
// controls in one deferred batch, erases the background around them and
// keeps the window placement in the application's profile. The layout
// hosts (dialogs, dialog bars, form views, property pages and sheets) and
// the message boxes derive from it beside their window class and pass
// themselves as the host; a program's own window may do the same.
//
// The library's declared interface is here in the layer's types: the
// virtual operations a program overrides (CFxLayoutOperations) and the
// factories that take controls as CWnd* or as control identifiers.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "FxLayoutCore.h"

// A window of the layer as a control a program names (FxControlRef): its
// handle.
inline void* FxControlHandle(const CWnd* window)
{
    return window ? window->m_hWnd : nullptr;
}

// The manager's virtual operations in the order of the library's published
// declaration: a program built against it calls them by slot, so they come
// first in the manager's table, ahead of the core's calls to the windows
// (the core is the manager's second base).
class CFxLayoutOperations
{
public:
    virtual ~CFxLayoutOperations() = default;
    virtual CRect GetRect() = 0;
    virtual void UpdateLayout(CFxLayoutWrapper root) = 0;
    virtual void UpdateLayout() = 0;
    virtual void Layout() = 0;
    virtual void Layout(CRect& rect) = 0;
    virtual void SelfhoodLayout() = 0;
    virtual void SaveCtlSize(HWND window, CSize size) = 0;
};

class CFxLayoutManager : public CFxLayoutOperations, public CFxLayoutCore
{
public:
    explicit CFxLayoutManager(CWnd* host) : m_pHost(host) {}

    // A null window: an item made with it is a spacer.
    static CWnd* const paneNull;

    CWnd* GetHostWnd() const { return m_pHost; }

    // The host's client rectangle (a host whose usable area differs
    // overrides it).
    CRect GetRect() override;
    // Lays the tree out again with a new root.
    void UpdateLayout(CFxLayoutWrapper root) override { CFxLayoutCore::UpdateLayout(root); }
    // The full layout, then up-down controls follow their buddies.
    void UpdateLayout() override { CFxLayoutCore::UpdateLayout(); }
    // Sizes the host to its tree and moves the controls in one batch.
    void Layout() override { CFxLayoutCore::Layout(); }
    // Lays the tree out in the rectangle, in the running batch.
    void Layout(CRect& rect) override;
    // Where a derived window builds its tree.
    void SelfhoodLayout() override {}
    // Records the control's size unless it has one (the first size stays).
    void SaveCtlSize(HWND window, CSize size) override;

    using CFxLayoutCore::CreateRoot;
    CFxLayoutWrapper CreateRoot(LAYORIENTATION orientation, int titleHeight, int spacing, int extraBorder,
                                CSize rootBorders);

    // Factories over windows; controls given by identifier are looked up in
    // the host. A missing control makes a spacer.
    using CFxLayoutCore::item;
    using CFxLayoutCore::itemSpaceBetween;
    using CFxLayoutCore::itemSpaceLike;
    using CFxLayoutCore::paneCtrl;
    using CFxLayoutCore::paneTab;
    CFxLayoutBaseWrapper item(CWnd* control, LAYRESIZEMODE mode, int group = -1, int equality = EQUAL_BOTH,
                              int sizeX = 0, int sizeY = 0, int minX = -1, int minY = -1);
    CFxLayoutBaseWrapper item(UINT controlId, LAYRESIZEMODE mode, int group = -1, int equality = EQUAL_BOTH,
                              int sizeX = 0, int sizeY = 0, int minX = -1, int minY = -1);
    CFxLayoutBaseWrapper itemSpaceBetween(LAYORIENTATION orientation, CWnd* first, CWnd* second);
    CFxLayoutBaseWrapper itemSpaceBetween(LAYORIENTATION orientation, UINT first, UINT second);
    CFxLayoutBaseWrapper itemSpaceLike(LAYORIENTATION orientation, CWnd* control);
    CFxLayoutBaseWrapper itemSpaceLike(LAYORIENTATION orientation, UINT control);
    CFxLayoutWrapper paneCtrl(CWnd* frame, LAYORIENTATION orientation, LAYRESIZEMODE mode, int group, int equality,
                              int spacing, int extraBorder, int titleBorder = 0, int sizeX = 0, int sizeY = 0,
                              int minX = -1, int minY = -1, int maxX = -1, int maxY = -1);
    CFxLayoutWrapper paneCtrl(UINT frameId, LAYORIENTATION orientation, LAYRESIZEMODE mode, int group, int equality,
                              int spacing, int extraBorder, int titleBorder = 0, int sizeX = 0, int sizeY = 0,
                              int minX = -1, int minY = -1, int maxX = -1, int maxY = -1);
    CFxLayoutWrapper paneTab(CTabCtrl* tab, LAYORIENTATION orientation, LAYRESIZEMODE mode, int group, int equality,
                             int spacing, int extraBorder, int sizeX = 0, int sizeY = 0, int minX = -1, int minY = -1,
                             int maxX = -1, int maxY = -1);

    static bool UseTextAsSize(CWnd* control);
    static void GetTextPixels(CWnd* control, SIZE& size);
    // Records the first size of every window below the host.
    void SaveOriginalCtrlSize();
    // Records the window's first size through the manager's SaveCtlSize,
    // then does the same for each of its own children; 1.
    static BOOL CALLBACK SaveSingelCtrlSize(HWND window, CFxLayoutManager* manager);
    void EraseBkgnd(CDC* dc);
    // The host's placement as the binary profile value "WindowPlacement".
    bool Save(const wchar_t* section);
    bool Load(const wchar_t* section);
    // Up-down controls aligned to a buddy follow it after the buddy moved.
    static void RefreshUpDownBuddies(HWND parent);

    LayRect GetLayoutRect() override;
    LaySize GetHostWindowSize() override;
    void ResizeHost(LaySize size) override;
    int CountHostChildren() override;
    void* BeginPlacement(int count) override;
    bool EndPlacement(void* batch) override;
    LayControlFacts ControlFacts(const FxControlRef& control) override;
    LayRect ControlRect(const FxControlRef& control) override;
    void CentreControlText(void* window) override;
    bool ReadPlacedControl(void* window, LayPlacedControl& control) override;
    int MoveTrackBar(void* window, const LayRect& cell, LayRect& current) override;
    void* DeferPosition(void* batch, void* window, const LayRect& rect) override;
    bool GetControlSize(void* window, LaySize& size) override;
    bool MeasureControlText(void* window, LaySize& textSize, int& lineFeeds) override;
    void AfterLayout() override;
    void ReportPlacementFailure() override;

    static LayRect ToLay(const RECT& r) { return LayRect{r.left, r.top, r.right, r.bottom}; }
    static CRect ToRect(const LayRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

protected:
    LayControlFacts FactsOf(CWnd* control);
    // The host's control of that identifier, null when there is none.
    CWnd* Control(UINT id) const;
    CFxLayoutWrapper MakeFramePane(CWnd* frame, bool byIdentifier, LAYORIENTATION orientation, LAYRESIZEMODE mode,
                                   int group, int equality, int spacing, int extraBorder, int titleBorder, int sizeX,
                                   int sizeY, int minX, int minY, int maxX, int maxY);
    CWnd* m_pHost;
};
