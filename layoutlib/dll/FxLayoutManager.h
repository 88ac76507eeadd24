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
// The library's declared interface is here in the layer's types: GetRect,
// Layout (CRect&) and SaveCtlSize (HWND, CSize) are the virtual operations
// a program overrides; the factories take controls as CWnd* or as control
// identifiers.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "FxLayoutCore.h"

class CFxLayoutManager : public CFxLayoutCore
{
public:
    explicit CFxLayoutManager(CWnd* host) : m_pHost(host) {}

    CWnd* GetHostWnd() const { return m_pHost; }

    // The host's client rectangle (a host whose usable area differs
    // overrides it).
    virtual CRect GetRect();
    using CFxLayoutCore::Layout;
    // Lays the tree out in the rectangle, in the running batch.
    virtual void Layout(CRect& rect);
    // Records the control's size unless it has one (the first size stays).
    virtual void SaveCtlSize(HWND window, CSize size);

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
    static BOOL CALLBACK SaveSingelCtrlSize(HWND window, LPARAM manager);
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
    void PlaceControl(void* window, const LayRect& cell, bool keepSize, void* deferHandle) override;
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

private:
    HDWP m_batch = nullptr;
};
