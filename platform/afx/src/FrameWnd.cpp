/*
 * A top-level frame window that is created with an optional menu resource and builds its first
 * view from the create context. Its layout runs RepositionBars under a re-entry guard; it creates
 * one dock bar per requested side and docks, floats and shows control bars, with a private tool
 * window that holds a floating bar. Commands go to the active view, then to the frame's own map,
 * then to the application. Destroying the main window's object posts WM_QUIT. GetParentFrame of
 * CWnd is also defined here.
 */
#include <afx/FrameWnd.h>

#include <afx/Menu.h>
#include <afx/View.h>
#include <afx/WinApp.h>

namespace {

struct DockSide {
    DWORD dwAlign;
    UINT nID;
};
// In this order, so that the top and bottom sides span the whole width.
const DockSide kDockSides[] = {
    {CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
    {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
    {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
    {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT},
};

}  // namespace

CFrameWnd* CWnd::GetParentFrame() const
{
    // Starts at the parent, so a frame never finds itself; only windows with a permanent object
    // count.
    for (HWND hWnd = ::GetParent(m_hWnd); hWnd; hWnd = ::GetParent(hWnd))
        if (CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(hWnd)))
            return pFrame;
    return nullptr;
}

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CFrameWndEx, CFrameWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_INITMENUPOPUP()
    ON_WM_SETFOCUS()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU hMenu = nullptr;
    if (lpszMenuName) {
        HINSTANCE hInstance = AfxFindResourceHandle(lpszMenuName, RT_MENU, AFX_CALLER_MODULE());
        hMenu = hInstance ? ::LoadMenu(hInstance, lpszMenuName) : nullptr;
        if (!hMenu)
            return FALSE;
    }
    // CW_USEDEFAULT in left means every coordinate defaults. Example: rectDefault lets the system
    // place and size the window; a rect of (10, 20, 410, 320) gives x 10, y 20 and a 400 by 300
    // window.
    const bool bDefault = rect.left == CW_USEDEFAULT;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, bDefault ? CW_USEDEFAULT : rect.top,
                  bDefault ? CW_USEDEFAULT : rect.right - rect.left, bDefault ? CW_USEDEFAULT : rect.bottom - rect.top,
                  pParentWnd ? pParentWnd->m_hWnd : nullptr, hMenu, pContext)) {
        // No window took the menu, so it is freed here.
        if (hMenu)
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // WS_CLIPCHILDREN keeps the frame's own painting off its bars and views.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    cs.style |= WS_CLIPCHILDREN;
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The create context arrives as lpCreateParams; returning -1 makes window creation fail.
    CCreateContext* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    return OnCreateClient(lpCreateStruct, pContext) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    // An object of the context's class that is not a window is deleted and no view is made.
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    CWnd* pView = dynamic_cast<CWnd*>(pObject);
    if (!pView) {
        delete pObject;
        return nullptr;
    }
    // Views delete themselves when their window goes; before that, we do.
    if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID, pContext)) {
        delete pView;
        return nullptr;
    }
    // The first view becomes active, with no activation notices sent.
    if (CView* pNewView = dynamic_cast<CView*>(pView))
        if (!m_pViewActive)
            SetActiveView(pNewView, FALSE);
    return pView;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    // Setting the same view does nothing; otherwise the old view is told before the new one.
    if (pViewNew == pViewOld)
        return;
    m_pViewActive = pViewNew;
    if (bNotify && pViewOld)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // RepositionBars resizes bars whose handlers can call RecalcLayout again; the flag stops that
    // nested pass.
    if (m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    // Every child id from 0 to 0xFFFF is laid out, and the window with AFX_IDW_PANE_FIRST gets the
    // space left over.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposDefault);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    for (const DockSide& side : kDockSides) {
        // A side that already has a dock bar is skipped. A dock bar that fails to create is
        // deleted here; after success m_bAutoDelete leaves its deletion to the dock bar.
        if (!(dwDockStyle & side.dwAlign) || GetControlBar(side.nID))
            continue;
        CDockBar* pDock = new CDockBar;
        pDock->m_bAutoDelete = TRUE;
        if (!pDock->Create(this, WS_CHILD | WS_VISIBLE | side.dwAlign, side.nID))
            delete pDock;
    }
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    HWND hWnd = ::GetDlgItem(m_hWnd, static_cast<int>(nID));
    return dynamic_cast<CControlBar*>(FromHandlePermanent(hWnd));
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT)
{
    CDockBar* pDock = nullptr;
    for (const DockSide& side : kDockSides) {
        // A non-zero nDockBarID picks only that side; zero picks the first side, in kDockSides
        // order, that the bar's style allows and the frame has. Example: a bar allowing left and
        // bottom docks at the bottom.
        if (nDockBarID ? side.nID != nDockBarID : !(pBar->m_dwDockStyle & side.dwAlign))
            continue;
        pDock = dynamic_cast<CDockBar*>(GetControlBar(side.nID));
        if (pDock)
            break;
    }
    // Without a matching dock bar nothing changes.
    if (!pDock)
        return;
    pBar->m_pDockSite = this;
    pDock->DockControlBar(pBar);
    RecalcLayout();
}

namespace {

// The tool window of a floating bar: the bar fills its client area; closing
// it hides the bar; it deletes itself when its window is gone.
class CMiniDockFrameWnd : public CWnd {
public:
    explicit CMiniDockFrameWnd(CControlBar* pBar) : m_pBar(pBar) {}

protected:
    void PostNcDestroy() override { delete this; }
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    CControlBar* m_pBar;
};

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

void CMiniDockFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (HWND bar = ::GetWindow(m_hWnd, GW_CHILD))
        ::MoveWindow(bar, 0, 0, cx, cy, TRUE);
}

void CMiniDockFrameWnd::OnClose()
{
    // While the bar is still inside this tool window, hiding goes through its frame so the layout
    // is updated; otherwise only the tool window hides.
    if (::GetParent(m_pBar->m_hWnd) == m_hWnd && m_pBar->m_pDockSite)
        m_pBar->m_pDockSite->ShowControlBar(m_pBar, FALSE, FALSE);
    else
        ShowWindow(SW_HIDE);
}

}  // namespace

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    CRect barRect;
    pBar->GetWindowRect(&barRect);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
    // The bar's window size becomes the client size. AdjustWindowRectEx grows the rect for caption
    // and borders, and the offset moves its outer top-left corner back to point.
    CRect frameRect(point, barRect.Size());
    ::AdjustWindowRectEx(&frameRect, style, FALSE, WS_EX_TOOLWINDOW);
    frameRect.OffsetRect(point.x - frameRect.left, point.y - frameRect.top);
    auto* pFloat = new CMiniDockFrameWnd(pBar);
    CString title;
    pBar->GetWindowText(title);
    if (!pFloat->CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), title,
                          style, frameRect, this, 0)) {
        delete pFloat;
        return;
    }
    // The bar leaves its dock bar before it is reparented. The style keeps its non-alignment bits,
    // takes its alignment from dwStyle and gains CBRS_FLOATING.
    if (pBar->m_pDockBar)
        static_cast<CDockBar*>(pBar->m_pDockBar)->RemoveControlBar(pBar);
    pBar->m_pDockSite = this;
    pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | (dwStyle & CBRS_ALIGN_ANY) | CBRS_FLOATING;
    ::SetParent(pBar->m_hWnd, pFloat->m_hWnd);
    CRect client;
    pFloat->GetClientRect(&client);
    pBar->MoveWindow(&client);
    pBar->ShowWindow(SW_SHOWNOACTIVATE);
    pFloat->ShowWindow(SW_SHOWNA);
    // The dock bar lost a bar, so the frame's layout is redone.
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    // A floating bar's tool window shows and hides with it.
    if (pBar->IsFloating())
        ::ShowWindow(::GetParent(pBar->m_hWnd), bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    // A bar in a dock bar changes the dock bar's depth.
    if (pBar->m_pDockBar)
        pBar->m_pDockBar->SendMessage(WM_SIZE);
    if (!bDelay)
        RecalcLayout();
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Order: active view, then the frame's own handlers, then the application.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Tool tips of tool-bar buttons: the text after "\n" of the command's string.
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (pNMHDR && pNMHDR->code == TTN_GETDISPINFOW) {
        NMTTDISPINFOW* pInfo = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        // idFrom holds a command id, or with TTF_IDISHWND a control's window, whose control id is
        // used.
        UINT nID = static_cast<UINT>(pNMHDR->idFrom);
        if (pInfo->uFlags & TTF_IDISHWND)
            nID = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(pNMHDR->idFrom)));
        CString text;
        if (nID && text.LoadString(nID)) {
            int newline = text.Find(L'\n');
            // Example: the string "Open a file\nOpen" gives "Open"; a string without a newline is
            // used whole. At most 79 characters plus the terminator fit szText.
            lstrcpynW(pInfo->szText, newline >= 0 ? text.Mid(newline + 1).GetString() : text.GetString(), 80);
            pInfo->lpszText = pInfo->szText;
            *pResult = 0;
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimized frame skips the layout pass.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnClose()
{
    DestroyWindow();
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    CWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    // The system menu gets no command updates.
    if (!bSysMenu)
        AfxUpdateMenuCommands(pPopupMenu, this, m_bAutoMenuEnable);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // Bars update themselves from WM_IDLEUPDATECMDUI sent to the descendants.
    return 0;
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    // Focus passes to the active view when it has a window.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::PostNcDestroy()
{
    CWinApp* pApp = AfxGetApp();
    // Only the application's main window ends the message loop; the pointer is cleared first so
    // nothing reaches the deleted frame.
    if (pApp && pApp->m_pMainWnd == this) {
        pApp->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    // The frame deletes itself, so it must be allocated with new.
    delete this;
}

void CFrameWndEx::ShowPane(CControlBar* pBar, BOOL bShow, BOOL bDelay, BOOL bActivate)
{
    ShowControlBar(pBar, bShow, bDelay);
    if (bShow && bActivate)
        pBar->SetFocus();
}
