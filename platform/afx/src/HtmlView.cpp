/*
 * Hosts the system web browser control in a view. CWebBrowserControl creates the browser object
 * and acts as its client site, in-place site and frame; it receives DWebBrowserEvents2 through
 * IDispatch::Invoke and passes selected events to a CHtmlBrowserEvents receiver. The view creates
 * it in OnCreate with itself as receiver, sizes it in OnSize, offers it keys in
 * PreTranslateMessage, and destroys and deletes it in OnDestroy or its destructor. Every browser
 * call checks its interface pointers and does nothing before Create succeeds or after Destroy.
 */
#include <afx/HtmlView.h>

#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <ole2.h>

namespace {

// A VARIANT argument of an event, looked through when passed by reference.
const VARIANT* Deref(const VARIANT* v)
{
    // Follows nested by-reference VARIANTs to the value; null stays null.
    while (v && v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    return v;
}

// Accepts a direct or by-reference BSTR; null, other types and null strings give an empty string.
CString BstrArg(const VARIANT* v)
{
    v = Deref(v);
    if (v && v->vt == VT_BSTR && v->bstrVal)
        return CString(v->bstrVal);
    if (v && v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal && *v->pbstrVal)
        return CString(*v->pbstrVal);
    return CString();
}

// The pointer is nulled after Release, so a second call does nothing.
template <class T> void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// The container: the control's client site, its in-place site and frame,
// and the sink of its DWebBrowserEvents2. One object per control; the view
// owns it and the control holds references while it is attached.
class CWebBrowserControl : public CHtmlBrowser,
                           public IOleClientSite,
                           public IOleInPlaceSite,
                           public IOleInPlaceFrame,
                           public IDispatch {
public:
    // ---- CHtmlBrowser --------------------------------------------------------
    BOOL Create(HWND hWndParent, const RECT& rect, CHtmlBrowserEvents* pEvents) override
    {
        // Stored before creation because the control asks for the window and rectangle through
        // GetWindow and GetWindowContext while it activates.
        m_hWndParent = hWndParent;
        m_rect = rect;
        m_pEvents = pEvents;
        if (FAILED(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                      reinterpret_cast<void**>(&m_pOleObject))))
            return FALSE;
        // The client site is set before the control is activated.
        m_pOleObject->SetClientSite(static_cast<IOleClientSite*>(this));
        if (FAILED(m_pOleObject->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pBrowser)))) {
            Destroy();
            return FALSE;
        }
        IConnectionPointContainer* pContainer = nullptr;
        // Events are optional: without a connection point the browser still works and m_cookie
        // stays 0.
        if (SUCCEEDED(m_pOleObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&pContainer)))) {
            if (SUCCEEDED(pContainer->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_pConnection)))
                m_pConnection->Advise(static_cast<IDispatch*>(this), &m_cookie);
            pContainer->Release();
        }
        RECT pos = m_rect;
        // In-place activation makes the control call OnInPlaceActivate, which fetches
        // m_pInPlaceObject, and GetWindowContext for its rectangles.
        if (FAILED(m_pOleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0,
                                        m_hWndParent, &pos))) {
            Destroy();
            return FALSE;
        }
        return TRUE;
    }

    // Order: events are unadvised first so none arrive during teardown, then the control is
    // deactivated, the browser released, the object closed and its site dropped. Each pointer is
    // nulled, so calling again does nothing; clearing m_pEvents makes Invoke ignore late events.
    void Destroy() override
    {
        if (m_pConnection) {
            if (m_cookie)
                m_pConnection->Unadvise(m_cookie);
            m_cookie = 0;
            SafeRelease(m_pConnection);
        }
        if (m_pInPlaceObject) {
            m_pInPlaceObject->InPlaceDeactivate();
            SafeRelease(m_pInPlaceObject);
        }
        SafeRelease(m_pBrowser);
        if (m_pOleObject) {
            m_pOleObject->Close(OLECLOSE_NOSAVE);
            m_pOleObject->SetClientSite(nullptr);
            SafeRelease(m_pOleObject);
        }
        m_pEvents = nullptr;
    }

    // Null until the control is in-place active.
    HWND GetWindow() const override
    {
        HWND hWnd = nullptr;
        if (m_pInPlaceObject)
            m_pInPlaceObject->GetWindow(&hWnd);
        return hWnd;
    }

    // Kept even before activation; GetWindowContext hands it to the control later.
    void SetRect(const RECT& rect) override
    {
        m_rect = rect;
        if (m_pInPlaceObject)
            m_pInPlaceObject->SetObjectRects(&m_rect, &m_rect);
    }

    BOOL Navigate(LPCTSTR lpszURL) override
    {
        if (!m_pBrowser)
            return FALSE;
        // The empty VARIANTs leave flags, target frame, post data and headers unset.
        BSTR url = ::SysAllocString(lpszURL);
        VARIANT empty;
        ::VariantInit(&empty);
        const HRESULT hr = m_pBrowser->Navigate(url, &empty, &empty, &empty, &empty);
        ::SysFreeString(url);
        return SUCCEEDED(hr);
    }
    void Stop() override { if (m_pBrowser) m_pBrowser->Stop(); }
    void GoBack() override { if (m_pBrowser) m_pBrowser->GoBack(); }
    void GoForward() override { if (m_pBrowser) m_pBrowser->GoForward(); }
    void Refresh() override
    {
        if (!m_pBrowser)
            return;
        VARIANT level;
        ::VariantInit(&level);
        level.vt = VT_I4;
        // REFRESH_COMPLETELY asks for a full reload instead of a normal refresh.
        level.lVal = REFRESH_COMPLETELY;
        m_pBrowser->Refresh2(&level);
    }
    CString GetLocationURL() const override
    {
        return BrowserString(&IWebBrowser2::get_LocationURL);
    }
    CString GetLocationName() const override
    {
        return BrowserString(&IWebBrowser2::get_LocationName);
    }

    BOOL GetScrollOffset(POINT* pOffset) const override
    {
        // Document returns a referenced document that is released at the end.
        IHTMLDocument2* pDocument = Document();
        if (!pDocument)
            return FALSE;
        // The offset the receivers set through the document's window: the
        // root element's, or the body's in quirks mode.
        BOOL found = FALSE;
        long x = 0, y = 0;
        IHTMLDocument3* pDocument3 = nullptr;
        if (SUCCEEDED(pDocument->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(&pDocument3)))) {
            IHTMLElement* pRoot = nullptr;
            if (SUCCEEDED(pDocument3->get_documentElement(&pRoot)) && pRoot) {
                found = ElementScroll(pRoot, &x, &y);
                pRoot->Release();
            }
            pDocument3->Release();
        }
        // The body is tried when the root gave nothing or (0, 0); its value replaces the root's
        // only if the root failed or the body's is non-zero. Example: root (0, 0) and body (0,
        // 120) give (0, 120).
        if (!found || (x == 0 && y == 0)) {
            IHTMLElement* pBody = nullptr;
            long bx = 0, by = 0;
            if (SUCCEEDED(pDocument->get_body(&pBody)) && pBody) {
                if (ElementScroll(pBody, &bx, &by) && (!found || bx != 0 || by != 0)) {
                    x = bx;
                    y = by;
                    found = TRUE;
                }
                pBody->Release();
            }
        }
        pDocument->Release();
        // On failure pOffset is left as it was.
        if (found) {
            pOffset->x = x;
            pOffset->y = y;
        }
        return found;
    }

    BOOL ScrollTo(int x, int y) override
    {
        IHTMLDocument2* pDocument = Document();
        if (!pDocument)
            return FALSE;
        IHTMLWindow2* pWindow = nullptr;
        // Succeeds only if the window is found and scrolls; the window is released on every path.
        const BOOL ok = SUCCEEDED(pDocument->get_parentWindow(&pWindow)) && pWindow && SUCCEEDED(pWindow->scrollTo(x, y));
        SafeRelease(pWindow);
        pDocument->Release();
        return ok;
    }

    void SetSilent(BOOL bSilent) override
    {
        if (m_pBrowser)
            m_pBrowser->put_Silent(bSilent ? VARIANT_TRUE : VARIANT_FALSE);
    }

    IDispatch* GetApplication() const override
    {
        // Returned without an added reference.
        return m_pBrowser ? static_cast<IDispatch*>(m_pBrowser) : nullptr;
    }

    BOOL TranslateAccelerator(MSG* pMsg) override
    {
        if (!m_pBrowser)
            return FALSE;
        IOleInPlaceActiveObject* pActive = nullptr;
        BOOL done = FALSE;
        if (SUCCEEDED(m_pBrowser->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&pActive)))) {
            // Only S_OK means the control used the key; S_FALSE leaves it for normal handling.
            done = pActive->TranslateAccelerator(pMsg) == S_OK;
            pActive->Release();
        }
        return done;
    }

    // ---- IUnknown: the object lives as long as the view keeps it -------------
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown maps to the IOleClientSite base so every query for it gives the same pointer;
        // DWebBrowserEvents2 is answered with IDispatch so the connection point accepts this
        // object as sink.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *ppv = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
            *ppv = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame)
            *ppv = static_cast<IOleInPlaceFrame*>(this);
        else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2)
            *ppv = static_cast<IDispatch*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // The count starts at 1 and Release never frees the object; CHtmlView deletes it.
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }

    // ---- IOleClientSite ---------------------------------------------------------
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** ppmk) override { *ppmk = nullptr; return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** ppContainer) override { *ppContainer = nullptr; return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // ---- IOleWindow (for the site and the frame alike) ----------------------------
    STDMETHODIMP GetWindow(HWND* phwnd) override { *phwnd = m_hWndParent; return S_OK; }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // ---- IOleInPlaceSite ------------------------------------------------------------
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    // The in-place object is fetched once on activation and released in OnInPlaceDeactivate.
    STDMETHODIMP OnInPlaceActivate() override
    {
        if (m_pOleObject && !m_pInPlaceObject)
            m_pOleObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject));
        return S_OK;
    }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                  LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) override
    {
        *ppFrame = static_cast<IOleInPlaceFrame*>(this);
        // The frame pointer is handed out with a reference, which the control releases.
        AddRef();
        *ppDoc = nullptr;
        *lprcPosRect = m_rect;
        *lprcClipRect = m_rect;
        // No MDI frame and no accelerators are offered.
        lpFrameInfo->fMDIApp = FALSE;
        lpFrameInfo->hwndFrame = m_hWndParent;
        lpFrameInfo->haccel = nullptr;
        lpFrameInfo->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { SafeRelease(m_pInPlaceObject); return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT lprcPosRect) override
    {
        // The control's requested rectangle is stored and applied at once.
        m_rect = *lprcPosRect;
        if (m_pInPlaceObject)
            m_pInPlaceObject->SetObjectRects(&m_rect, &m_rect);
        return S_OK;
    }

    // ---- IOleInPlaceUIWindow, IOleInPlaceFrame: no menus or tool space to give ----
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE: the container has no accelerators of its own.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // ---- IDispatch: DWebBrowserEvents2 ----------------------------------------------
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override { *pctinfo = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override { *ppTInfo = nullptr; return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // After Destroy, or without arguments, events are acknowledged and ignored.
        if (!m_pEvents || !p)
            return S_OK;
        // Arguments arrive last first.
        const VARIANT* a = p->rgvarg;
        switch (dispIdMember) {
        case DISPID_BEFORENAVIGATE2:
            if (p->cArgs == 7 && a[0].vt == (VT_BYREF | VT_BOOL)) {
                BOOL cancel = *a[0].pboolVal != VARIANT_FALSE;
                m_pEvents->OnBrowserBeforeNavigate(BstrArg(&a[5]), BstrArg(&a[3]), &cancel);
                *a[0].pboolVal = cancel ? VARIANT_TRUE : VARIANT_FALSE;
            }
            break;
        case DISPID_NAVIGATECOMPLETE2:
            // For NavigateComplete2, a[0] is the URL.
            if (p->cArgs == 2)
                m_pEvents->OnBrowserNavigateComplete(BstrArg(&a[0]));
            break;
        case DISPID_DOCUMENTCOMPLETE:
            if (p->cArgs == 2)
                m_pEvents->OnBrowserDocumentComplete(BstrArg(&a[0]));
            break;
        case DISPID_TITLECHANGE:
            if (p->cArgs == 1)
                m_pEvents->OnBrowserTitleChange(BstrArg(&a[0]));
            break;
        case DISPID_NEWWINDOW2:
            // For NewWindow2, a[1] receives the dispatch of the window to use and a[0] is the
            // cancel flag; the receiver may supply one or leave it null.
            if (p->cArgs == 2 && a[1].vt == (VT_BYREF | VT_DISPATCH) && a[0].vt == (VT_BYREF | VT_BOOL)) {
                BOOL cancel = *a[0].pboolVal != VARIANT_FALSE;
                IDispatch* pDisp = nullptr;
                m_pEvents->OnBrowserNewWindow(&pDisp, &cancel);
                if (pDisp) {
                    pDisp->AddRef();  // the control takes this reference
                    *a[1].ppdispVal = pDisp;
                }
                *a[0].pboolVal = cancel ? VARIANT_TRUE : VARIANT_FALSE;
            }
            break;
        default:
            break;
        }
        return S_OK;
    }

    // Destroy runs again here, doing nothing if it already ran.
    ~CWebBrowserControl() override { Destroy(); }

private:
    CString BrowserString(HRESULT (STDMETHODCALLTYPE IWebBrowser2::*get)(BSTR*)) const
    {
        CString text;
        BSTR value = nullptr;
        // A null BSTR left by a failed call gives an empty string.
        if (m_pBrowser && SUCCEEDED((m_pBrowser->*get)(&value)) && value)
            text = value;
        ::SysFreeString(value);
        return text;
    }

    IHTMLDocument2* Document() const
    {
        if (!m_pBrowser)
            return nullptr;
        IDispatch* pDisp = nullptr;
        IHTMLDocument2* pDocument = nullptr;
        if (SUCCEEDED(m_pBrowser->get_Document(&pDisp)) && pDisp) {
            // A failed query leaves pDocument null.
            pDisp->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&pDocument));
            pDisp->Release();
        }
        return pDocument;
    }

    static BOOL ElementScroll(IHTMLElement* pElement, long* x, long* y)
    {
        IHTMLElement2* p2 = nullptr;
        if (FAILED(pElement->QueryInterface(IID_IHTMLElement2, reinterpret_cast<void**>(&p2))))
            return FALSE;
        const BOOL ok = SUCCEEDED(p2->get_scrollLeft(x)) && SUCCEEDED(p2->get_scrollTop(y));
        p2->Release();
        return ok;
    }

    // The initial 1 stands for the view's hold on the object.
    ULONG m_refs = 1;
    HWND m_hWndParent = nullptr;
    RECT m_rect = {};
    CHtmlBrowserEvents* m_pEvents = nullptr;
    IOleObject* m_pOleObject = nullptr;
    IOleInPlaceObject* m_pInPlaceObject = nullptr;
    IWebBrowser2* m_pBrowser = nullptr;
    IConnectionPoint* m_pConnection = nullptr;
    DWORD m_cookie = 0;
};

}  // namespace

// The caller owns the object and deletes it after Destroy.
CHtmlBrowser* AfxCreateWebBrowserControl()
{
    return new CWebBrowserControl();
}

// ---- CHtmlView ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CHtmlView, CView)

BEGIN_MESSAGE_MAP(CHtmlView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CHtmlView::~CHtmlView()
{
    // A browser still held when the view is deleted is torn down here; OnDestroy otherwise has
    // already cleared it.
    if (m_pBrowser) {
        m_pBrowser->Destroy();
        delete m_pBrowser;
    }
}

int CHtmlView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    m_pBrowser = CreateBrowser();
    // On failure the browser is deleted and -1 makes the view's creation fail.
    if (!m_pBrowser || !m_pBrowser->Create(m_hWnd, client, this)) {
        delete m_pBrowser;
        m_pBrowser = nullptr;
        return -1;
    }
    return 0;
}

void CHtmlView::OnDestroy()
{
    if (m_pBrowser) {
        m_pBrowser->Destroy();
        delete m_pBrowser;
        m_pBrowser = nullptr;
    }
    CView::OnDestroy();
}

void CHtmlView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // The browser always fills the view's client area.
    if (m_pBrowser)
        m_pBrowser->SetRect(CRect(0, 0, cx, cy));
}

BOOL CHtmlView::OnEraseBkgnd(CDC* pDC)
{
    // The browser covers the whole view.
    (void)pDC;
    return TRUE;
}

void CHtmlView::OnPaint()
{
    // Nothing of the view itself shows; validate what the browser did not paint.
    Default();
}

BOOL CHtmlView::Navigate2(LPCTSTR lpszURL)
{
    // FALSE without a browser or a URL.
    return m_pBrowser && lpszURL ? m_pBrowser->Navigate(lpszURL) : FALSE;
}

// By default the navigation goes ahead with the cancel flag as the browser set it.
void CHtmlView::OnBeforeNavigate2(LPCTSTR lpszURL, LPCTSTR lpszTargetFrameName, BOOL* pbCancel)
{
    (void)lpszURL;
    (void)lpszTargetFrameName;
    (void)pbCancel;
}

BOOL CHtmlView::PreTranslateMessage(MSG* pMsg)
{
    if (CView::PreTranslateMessage(pMsg))
        return TRUE;
    // Keys for the page's own fields and accelerators.
    if (m_pBrowser && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return m_pBrowser->TranslateAccelerator(pMsg);
    return FALSE;
}
