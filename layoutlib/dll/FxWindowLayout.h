// CFxWindowLayout: the layout manager over real windows. The window-free
// CFxLayoutManager computes the tree, the same-size groups and the host's
// smallest size; this half measures the controls' texts, records their
// first sizes, resizes the host, moves the controls in one deferred batch,
// erases the background around them and keeps the window placement in the
// application's profile. The layout hosts (dialogs, dialog bars, form
// views, property pages and sheets) and the message boxes derive from it
// beside their window class and pass themselves as the host.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "FxLayoutManager.h"

class CFxWindowLayout : public CFxLayoutManager
{
public:
    explicit CFxWindowLayout(CWnd* host) : m_pHost(host) {}

    CWnd* GetHostWnd() const { return m_pHost; }

    // Factories over windows; controls given by identifier are looked up in
    // the host. A missing control makes a spacer.
    using CFxLayoutManager::item;
    using CFxLayoutManager::itemSpaceBetween;
    using CFxLayoutManager::itemSpaceLike;
    using CFxLayoutManager::paneCtrl;
    using CFxLayoutManager::paneTab;
    CFxLayoutBaseWrapper item(CWnd* control, LAYRESIZEMODE mode, int group = -1, int equality = EQUAL_BOTH,
                              int sizeX = 0, int sizeY = 0, int minX = -1, int minY = -1);
    CFxLayoutBaseWrapper item(UINT controlId, LAYRESIZEMODE mode, int group = -1, int equality = EQUAL_BOTH,
                              int sizeX = 0, int sizeY = 0, int minX = -1, int minY = -1);
    CFxLayoutBaseWrapper itemSpaceBetween(LAYORIENTATION orientation, UINT first, UINT second);
    CFxLayoutBaseWrapper itemSpaceLike(LAYORIENTATION orientation, UINT control);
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

    LayRect GetRect() override;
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
    CWnd* m_pHost;

private:
    HDWP m_batch = nullptr;
};
