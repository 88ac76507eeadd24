// An HTML view: a view that holds a web browser filling its client area.
// The browser sits behind a small interface (CHtmlBrowser) so that a view
// can hold the system's web-browser control (an OLE container of our own,
// the default) or another page host that draws pages itself; either one
// reports its events to the view in the control's order: BeforeNavigate2
// (which may cancel), NavigateComplete2, TitleChange, DocumentComplete, and
// NewWindow2 when a page asks for a window of its own.
#pragma once
#include <afx/View.h>

struct IDispatch;

// The events a browser raises, on the thread that created it.
class CHtmlBrowserEvents {
public:
    virtual ~CHtmlBrowserEvents() = default;
    // *pbCancel := TRUE stops the navigation before anything is fetched.
    virtual void OnBrowserBeforeNavigate(LPCTSTR lpszURL, LPCTSTR lpszTargetFrameName, BOOL* pbCancel) = 0;
    virtual void OnBrowserNavigateComplete(LPCTSTR lpszURL) = 0;
    virtual void OnBrowserDocumentComplete(LPCTSTR lpszURL) = 0;
    virtual void OnBrowserTitleChange(LPCTSTR lpszText) = 0;
    // *ppDisp may be given a browser object to open the window in; *pbCancel
    // := TRUE refuses the window.
    virtual void OnBrowserNewWindow(IDispatch** ppDisp, BOOL* pbCancel) = 0;
};

// One browser inside a parent window.
class CHtmlBrowser {
public:
    virtual ~CHtmlBrowser() = default;
    // Creates the browser as a child of hWndParent covering rect.
    virtual BOOL Create(HWND hWndParent, const RECT& rect, CHtmlBrowserEvents* pEvents) = 0;
    virtual void Destroy() = 0;
    // The window that shows the page (for placing and focus), or nullptr.
    virtual HWND GetWindow() const = 0;
    virtual void SetRect(const RECT& rect) = 0;

    virtual BOOL Navigate(LPCTSTR lpszURL) = 0;
    virtual void Stop() = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Refresh() = 0;
    virtual CString GetLocationURL() const = 0;
    virtual CString GetLocationName() const = 0;
    // The document's scroll offsets in pixels; FALSE without a document.
    virtual BOOL GetScrollOffset(POINT* pOffset) const = 0;
    virtual BOOL ScrollTo(int x, int y) = 0;
    // No script-error dialogs.
    virtual void SetSilent(BOOL bSilent) = 0;
    // The browser's automation object (a new window opens in it), not AddRef'ed.
    virtual IDispatch* GetApplication() const = 0;
    // Keys the page wants (its own accelerators, Tab between its fields).
    virtual BOOL TranslateAccelerator(MSG* pMsg) { (void)pMsg; return FALSE; }
};

// The system's web-browser control in an OLE container of our own.
// FALSE from Create when the control is not installed.
CHtmlBrowser* AfxCreateWebBrowserControl();

class CHtmlView : public CView, protected CHtmlBrowserEvents {
    DECLARE_DYNAMIC(CHtmlView)

public:
    CHtmlView() = default;
    ~CHtmlView() override;

    CHtmlBrowser* GetBrowser() const { return m_pBrowser; }

    BOOL Navigate2(LPCTSTR lpszURL);
    void Stop() { if (m_pBrowser) m_pBrowser->Stop(); }
    void GoBack() { if (m_pBrowser) m_pBrowser->GoBack(); }
    void GoForward() { if (m_pBrowser) m_pBrowser->GoForward(); }
    void Refresh() { if (m_pBrowser) m_pBrowser->Refresh(); }
    CString GetLocationURL() const { return m_pBrowser ? m_pBrowser->GetLocationURL() : CString(); }
    CString GetLocationName() const { return m_pBrowser ? m_pBrowser->GetLocationName() : CString(); }
    BOOL GetScrollOffset(POINT* pOffset) const { return m_pBrowser ? m_pBrowser->GetScrollOffset(pOffset) : FALSE; }
    BOOL ScrollTo(int x, int y) { return m_pBrowser ? m_pBrowser->ScrollTo(x, y) : FALSE; }
    void SetSilent(BOOL bSilent) { if (m_pBrowser) m_pBrowser->SetSilent(bSilent); }
    IDispatch* GetApplication() const { return m_pBrowser ? m_pBrowser->GetApplication() : nullptr; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The events, as the view's own overridables.
    virtual void OnBeforeNavigate2(LPCTSTR lpszURL, LPCTSTR lpszTargetFrameName, BOOL* pbCancel);
    virtual void OnNavigateComplete2(LPCTSTR strURL) { (void)strURL; }
    virtual void OnDocumentComplete(LPCTSTR lpszURL) { (void)lpszURL; }
    virtual void OnTitleChange(LPCTSTR lpszText) { (void)lpszText; }
    virtual void OnNewWindow2(IDispatch** ppDisp, BOOL* Cancel) { (void)ppDisp; (void)Cancel; }

protected:
    // The browser the view holds, made when its window is created: the
    // system's control unless a derived view chooses another.
    virtual CHtmlBrowser* CreateBrowser() { return AfxCreateWebBrowserControl(); }

    void OnBrowserBeforeNavigate(LPCTSTR lpszURL, LPCTSTR lpszTargetFrameName, BOOL* pbCancel) override
    {
        OnBeforeNavigate2(lpszURL, lpszTargetFrameName, pbCancel);
    }
    void OnBrowserNavigateComplete(LPCTSTR lpszURL) override { OnNavigateComplete2(lpszURL); }
    void OnBrowserDocumentComplete(LPCTSTR lpszURL) override { OnDocumentComplete(lpszURL); }
    void OnBrowserTitleChange(LPCTSTR lpszText) override { OnTitleChange(lpszText); }
    void OnBrowserNewWindow(IDispatch** ppDisp, BOOL* pbCancel) override { OnNewWindow2(ppDisp, pbCancel); }

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CHtmlBrowser* m_pBrowser = nullptr;
};
