// Views: the windows in a frame's (or a splitter's) panes. A view draws in
// OnDraw and is the first to be offered the frame's commands. A scroll view
// scrolls a larger drawing; a form view is a dialog template as a view.
#pragma once
#include <afx/Wnd.h>

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)

public:
    // Draws the view (from WM_PAINT, with the view's DC prepared).
    virtual void OnDraw(CDC* pDC);
    virtual void OnPrepareDC(CDC* pDC) { (void)pDC; }
    // After creation, when the frame shows the view the first time.
    virtual void OnInitialUpdate();
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    // Views are made with new (by run-time class) and go with their window.
    void PostNcDestroy() override;
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)

public:
    static const SIZE sizeDefault;
    // The drawing's size (MM_TEXT: pixels), a page and a line of scrolling.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault, const SIZE& sizeLine = sizeDefault);
    CPoint GetScrollPosition() const;
    void ScrollToPosition(POINT pt);
    CSize GetTotalSize() const { return m_totalLog; }
    void OnPrepareDC(CDC* pDC) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateBars();
    void Scroll(int nBar, UINT nSBCode);
    CSize m_totalLog = CSize(0, 0);
    CSize m_pageDev = CSize(0, 0);
    CSize m_lineDev = CSize(0, 0);
};

// A form view scrolls over its template's size when it is made smaller.
class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)

public:
    explicit CFormView(UINT nIDTemplate) : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)) {}
    explicit CFormView(LPCTSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName) {}
    // The template becomes the view's window (a child dialog).
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LPCTSTR m_lpszTemplateName;
};
