// The frame's view: a tab strip with one page per tab, and the ids of every
// page this view ever held.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>
#include <afxext.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PageIdSet.h"

class CMainFrame;
class CMyHtmlView;
class CMyTabView;

// The strip of page tabs; a press on a tab's close mark closes the page
// (after asking) instead of selecting the tab.
class CBrovixTabStrip : public CTabCtrl {
public:
    CMyTabView* m_pView = nullptr;

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CMyTabView : public CView {
    DECLARE_DYNAMIC(CMyTabView)

public:
    explicit CMyTabView(CMainFrame* pFrame) : m_pFrame(pFrame) {}

    // The smallest unused id with this terminal's prefix, while a page may open.
    bool NewPageId(uint32_t* pageId) const;
    // Loads url in page pageId, creating the page when missing; the load
    // happens once the page is in front and the view visible. nullptr when
    // no page could be made.
    CMyHtmlView* NavigateOrCreate(uint32_t pageId, const std::wstring& url, bool received);
    bool Activate(uint32_t pageId);
    bool Close(uint32_t pageId);

    CMyHtmlView* GetActivePage() const;
    CMyHtmlView* FindPage(uint32_t pageId) const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CTabCtrl& GetTabStrip() { return m_tab; }
    // A press at point of the strip: true when it was on a close mark.
    bool OnTabStripPress(CPoint point);
    void SetPageText(CMyHtmlView* pPage, LPCTSTR lpszText);
    const CPageIdSet& UsedIds() const { return m_ids; }

    // The close mark of a tab: its last 16 pixels.
    static CRect CloseMarkRect(const CRect& tab) { return CRect(tab.right - 16, tab.top - 3, tab.right, tab.bottom); }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDraw(CDC* pDC) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void PostNcDestroy() override {}  // the frame owns the view

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    int IndexOf(const CMyHtmlView* pPage) const;
    void ShowActivePage();
    void LayoutPages();

    CMainFrame* m_pFrame;
    CBrovixTabStrip m_tab;
    CFont m_font;
    std::vector<CMyHtmlView*> m_pages;  // in tab order
    CPageIdSet m_ids;
};
