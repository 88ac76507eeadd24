// The frame's view: the tab strip with one page per tab, and the ids of
// every page this view ever held.
#pragma once
#include <afxwin.h>
#include <afxext.h>
#include <TabCtrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PageIdSet.h"

class CMainFrame;
class CMyHtmlView;

class CMyTabView : public CView, public TabCtrlNotify {
    DECLARE_DYNAMIC(CMyTabView)

public:
    explicit CMyTabView(CMainFrame* pFrame);
    ~CMyTabView() override;

    // The smallest unused id with this terminal's prefix.
    bool NewPageId(uint32_t* pageId) const;
    // The pages are at their limit: no page opens, asked for here or received.
    bool IsFull() const { return m_pages.size() >= kMaxOpenPages; }
    // Loads url in page pageId, creating the page when missing; the load
    // happens once the page is in front and the view visible. nullptr when
    // no page could be made.
    CMyHtmlView* NavigateOrCreate(uint32_t pageId, const std::wstring& url, bool received);
    bool Activate(uint32_t pageId);
    bool Close(uint32_t pageId);

    CMyHtmlView* GetActivePage() const;
    CMyHtmlView* FindPage(uint32_t pageId) const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    TabCtrl& GetTabStrip() { return m_tab; }
    void SetPageText(CMyHtmlView* pPage, LPCTSTR lpszText);
    const CPageIdSet& UsedIds() const { return m_ids; }

    // The close mark of a tab: its last 16 pixels, from 3 pixels above it.
    static CRect CloseMarkRect(const CRect& tab) { return CRect(tab.right - 16, tab.top - 3, tab.right, tab.bottom); }
    // Where the background picture goes in a view: centred in a dimension
    // where it is smaller than the view, stretched to the view where not.
    static CRect SkinRect(const CRect& view, CSize picture);
    // The background picture's size; (0, 0) without one.
    CSize SkinSize() const;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;
    void PostNcDestroy() override {}  // the frame owns the view

    // The strip's notifications.
    void OnTabSelected(TabCtrl* pCtrl, HTAB hTab) override;
    void OnLButtonClick(TabCtrl* pCtrl, HTAB hTab, CPoint point) override;
    void OnButtonMenuClicked(TabCtrl* pCtrl, const CRect& rcButton) override;
    void OnTabPreDestroy(TabCtrl* pCtrl, HTAB hTab) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    CMyHtmlView* PageOfTab(HTAB hTab) const;
    HTAB TabOf(const CMyHtmlView* pPage) const;

    struct Skin;
    CMainFrame* m_pFrame;
    std::unique_ptr<Skin> m_skin;  // "skin\\brovix.jpg" beside the program
    TabCtrlComplex m_tab;
    CImageList m_tabImages, m_buttonImages;
    CFont m_font;
    std::vector<CMyHtmlView*> m_pages;
    CPageIdSet m_ids;
    UINT m_nNextChildId = 1;  // pages are numbered in the order they came
};
