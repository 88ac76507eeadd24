/*
 * Lays out control bars inside a window and implements the bar types. RepositionBars sends
 * WM_SIZEPARENT to each child whose ID is in range; each visible, aligned bar takes its depth off
 * one side of a shared rectangle and queues its move in one deferred-positioning batch. The
 * leftover window then receives whatever rectangle remains. CControlBar also runs idle command-UI
 * updates and forwards commands and notifications it does not handle to its owner. CDockBar stacks
 * docked bars along one side, and CDialogBar builds a bar from a dialog template and refreshes its
 * buttons through the frame's update handlers.
 */
#include <afx/ControlBar.h>

#include <afx/DockContext.h>

#include <afx/FrameWnd.h>
#include <afx/WinApp.h>

#include "WndInternal.h"

// ---- Layout ------------------------------------------------------------------------

void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect)
{
    // A null batch means a query pass or an earlier positioning failure; sizes still shrink the
    // shared rectangle but nothing moves.
    if (!lpLayout->hDWP)
        return;
    // Positions are relative to the parent's client area.
    lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, hWnd, nullptr, lpRect->left, lpRect->top,
                                      lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                                      SWP_NOACTIVATE | SWP_NOZORDER);
}

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch)
{
    AFX_SIZEPARENTPARAMS layout = {};
    layout.bStretch = bStretch;
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    // reposNoPosLeftOver is ignored when deciding whether this is a query.
    const bool bQuery = (nFlags & ~reposNoPosLeftOver) == reposQuery;
    // Eight is only the starting capacity of the batch; DeferWindowPos grows it as needed.
    layout.hDWP = bQuery ? nullptr : ::BeginDeferWindowPos(8);
    HWND hWndLeftOver = nullptr;
    // Children are visited from the top of the Z order, so earlier children claim the outer edges
    // first.
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
        const UINT nID = static_cast<UINT>(::GetDlgCtrlID(hWndChild));
        if (nID == nIDLeftOver)
            hWndLeftOver = hWndChild;
        else if (nID >= nIDFirst && nID <= nIDLast)
            ::SendMessage(hWndChild, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    if (bQuery) {
        if (lpRectParam)
            *lpRectParam = layout.rect;
        return;
    }
    // With reposExtra, lpRectParam holds border widths to inset by; left 2 and right 4 move the
    // left edge in by 2 and the right edge in by 4.
    if ((nFlags & reposExtra) && lpRectParam) {
        layout.rect.left += lpRectParam->left;
        layout.rect.top += lpRectParam->top;
        layout.rect.right -= lpRectParam->right;
        layout.rect.bottom -= lpRectParam->bottom;
    }
    // The leftover window, such as the view, gets whatever the bars did not claim.
    if (hWndLeftOver && !(nFlags & reposNoPosLeftOver))
        AfxRepositionWindow(&layout, hWndLeftOver, &layout.rect);
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}

// ---- CControlBar -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CControlBar::~CControlBar()
{
    // The bar owns its dock context and deletes it with itself.
    delete m_pDockContext;
}

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, &CControlBar::OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

DWORD CControlBar::TakeBarStyle(DWORD dwStyle)
{
    // CBRS_ bits stay with the bar, and the remaining bits are returned for use as the window
    // style.
    m_dwStyle = dwStyle & CBRS_ALL;
    return dwStyle & ~CBRS_ALL;
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle;
    // An existing dock site is kept; the parent frame is only the default.
    if (!m_pDockSite)
        m_pDockSite = GetParentFrame();
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    return m_pDockSite ? m_pDockSite : GetParentFrame();
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CRect rect;
    GetWindowRect(&rect);
    CSize size = rect.Size();
    // A value of 32767 stands for "as long as the side allows", since OnSizeParent clamps it to
    // the space left.
    if (bStretch) {
        // A stretching bar covers its whole side; only its depth counts.
        if (bHorz)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD dwMode)
{
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    AFX_SIZEPARENTPARAMS* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // A hidden bar, or one with no alignment, takes no space.
    if (!(GetStyle() & WS_VISIBLE) || !(m_dwStyle & CBRS_ALIGN_ANY))
        return 0;
    CRect rect(lpLayout->rect);
    const BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    CSize size = CalcFixedLayout(lpLayout->bStretch, bHorz);
    // Clamping keeps a bar from claiming more than remains, so the shared rectangle never turns
    // inside out.
    size.cx = std::min<LONG>(size.cx, rect.Width());
    size.cy = std::min<LONG>(size.cy, rect.Height());
    // Example: with 0..500 left vertically and a top bar 30 high, the bar gets 0..30 and the
    // remaining top becomes 30. Any bar aligned to none of top, bottom or left goes to the right.
    if (m_dwStyle & CBRS_ALIGN_TOP) {
        rect.bottom = rect.top + size.cy;
        lpLayout->rect.top += size.cy;
    } else if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
        rect.top = rect.bottom - size.cy;
        lpLayout->rect.bottom -= size.cy;
    } else if (m_dwStyle & CBRS_ALIGN_LEFT) {
        rect.right = rect.left + size.cx;
        lpLayout->rect.left += size.cx;
    } else {
        rect.left = rect.right - size.cx;
        lpLayout->rect.right -= size.cx;
    }
    AfxRepositionWindow(lpLayout, m_hWnd, &rect);
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    CFrameWnd* pTarget = GetDockingFrame();
    if (!pTarget) {
        // A bar outside any frame asks its owner's handlers.
        CWnd* pOwner = GetOwner() ? GetOwner() : GetParent();
        // FromHandlePermanent only finds windows with a permanent CWnd, and dynamic_cast yields
        // null when the owner is not a frame, so then no update happens.
        pTarget = pOwner ? dynamic_cast<CFrameWnd*>(FromHandlePermanent(pOwner->m_hWnd)) : nullptr;
    }
    if (pTarget)
        OnUpdateCmdUI(pTarget, static_cast<BOOL>(wParam));
    return 0;
}

HBRUSH CControlBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC)
{
    return CWnd::OnEraseBkgnd(pDC);
}

BOOL CControlBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // Not the bar's own: the frame routes it (view, frame, application).
    CWnd* pOwner = GetOwner() ? GetOwner() : GetParent();
    if (!pOwner || !::IsWindow(pOwner->m_hWnd))
        return FALSE;
    ::SendMessage(pOwner->m_hWnd, WM_COMMAND, wParam, lParam);
    return TRUE;
}

BOOL CControlBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (CWnd::OnNotify(wParam, lParam, pResult))
        return TRUE;
    CWnd* pOwner = GetOwner() ? GetOwner() : GetParent();
    if (!pOwner || !::IsWindow(pOwner->m_hWnd))
        return FALSE;
    *pResult = ::SendMessage(pOwner->m_hWnd, WM_NOTIFY, wParam, lParam);
    return TRUE;
}

void CControlBar::PostNcDestroy()
{
    // This must be the last use of the object, since it deletes itself.
    if (m_bAutoDelete)
        delete this;
}

// ---- CDockBar -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CDockBar::Create(CFrameWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    DWORD dwWndStyle = TakeBarStyle(dwStyle);
    m_pDockSite = pParentWnd;
    return CWnd::CreateEx(0, nullptr, nullptr, dwWndStyle | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                          CRect(0, 0, 0, 0), pParentWnd, nID);
}

void CDockBar::DockControlBar(CControlBar* pBar)
{
    // A bar docked on another dock bar is first detached from it.
    if (pBar->m_pDockBar && pBar->m_pDockBar != this)
        static_cast<CDockBar*>(pBar->m_pDockBar)->RemoveControlBar(pBar);
    pBar->m_pDockBar = this;
    pBar->m_pDockSite = m_pDockSite;
    // The bar takes the side's alignment.
    pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | (m_dwStyle & CBRS_ALIGN_ANY);
    // The floating parent is read before SetParent, after which GetParent would return this dock
    // bar.
    const HWND floatingWindow = pBar->IsFloating() ? ::GetParent(pBar->m_hWnd) : nullptr;
    pBar->m_dwStyle &= ~CBRS_FLOATING;
    ::SetParent(pBar->m_hWnd, m_hWnd);
    // The tool window the bar floated in has nothing left to hold.
    if (floatingWindow)
        ::DestroyWindow(floatingWindow);
    // Later bars go after (right of, below) the earlier ones.
    ::SetWindowPos(pBar->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Rearranges all docked bars, including the new one.
    LayoutBars();
}

void CDockBar::RemoveControlBar(CControlBar* pBar)
{
    // This only clears the link when the bar is docked here, so stale calls leave other dock bars
    // alone.
    if (pBar->m_pDockBar == this)
        pBar->m_pDockBar = nullptr;
}

CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL)
{
    const BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    CSize size(0, 0);
    // Depth is the sum of the visible bars' depths, so two horizontal bars 26 and 30 high give 56;
    // the length always asks for the whole side.
    for (HWND hWnd = ::GetTopWindow(m_hWnd); hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
        CControlBar* pBar = dynamic_cast<CControlBar*>(FromHandlePermanent(hWnd));
        if (!pBar || !pBar->IsVisible())
            continue;
        CSize bar = pBar->CalcFixedLayout(bStretch, bHorz);
        if (bHorz)
            size.cy += bar.cy;
        else
            size.cx += bar.cx;
    }
    if (bHorz)
        size.cx = 32767;
    else
        size.cy = 32767;
    return size;
}

void CDockBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    // A resize re-stretches every docked bar to the new width or height.
    LayoutBars();
}

void CDockBar::LayoutBars()
{
    CRect client;
    GetClientRect(&client);
    const BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    int offset = 0;
    for (HWND hWnd = ::GetTopWindow(m_hWnd); hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
        CControlBar* pBar = dynamic_cast<CControlBar*>(FromHandlePermanent(hWnd));
        if (!pBar || !pBar->IsVisible())
            continue;
        // Each visible bar gets the full client length and its own depth, placed one after another
        // in Z order.
        CSize bar = pBar->CalcFixedLayout(TRUE, bHorz);
        if (bHorz) {
            ::MoveWindow(hWnd, 0, offset, client.Width(), bar.cy, TRUE);
            offset += bar.cy;
        } else {
            ::MoveWindow(hWnd, offset, 0, bar.cx, client.Height(), TRUE);
            offset += bar.cx;
        }
    }
}

// ---- CDialogBar ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BEGIN_MESSAGE_MAP(CDialogBar, CControlBar)
    ON_MESSAGE(WM_INITDIALOG, &CDialogBar::HandleInitDialog)
END_MESSAGE_MAP()

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID)
{
    // Only CBRS_ bits are kept; nStyle does not reach the window style, which comes from the
    // template.
    m_dwStyle = nStyle & CBRS_ALL;
    HINSTANCE hInstance = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG, AFX_CALLER_MODULE());
    HRSRC hResource = hInstance ? ::FindResource(hInstance, lpszTemplateName, RT_DIALOG) : nullptr;
    HGLOBAL hTemplate = hResource ? ::LoadResource(hInstance, hResource) : nullptr;
    if (!hTemplate)
        return FALSE;
    // The hook attaches this object to the window while it is being created, so m_hWnd is already
    // set; a handle that differs means the attach went elsewhere.
    HHOOK hHook = AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParam(hInstance, static_cast<LPCDLGTEMPLATE>(::LockResource(hTemplate)),
                                            pParentWnd->m_hWnd, afx_internal::AfxDlgProc, 0);
    AfxUnhookWindowCreate(hHook);
    if (!hWnd || hWnd != m_hWnd)
        return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(nID));
    CRect rect;
    GetWindowRect(&rect);
    // The template's size becomes the default that CalcFixedLayout reports.
    m_sizeDefault = rect.Size();
    // The template's WS_VISIBLE is not needed: the bar is shown by its style.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return TRUE;
}

LRESULT CDialogBar::HandleInitDialog(WPARAM, LPARAM)
{
    // Default runs the standard dialog initialization before OnInitDialog loads the data into the
    // controls.
    Default();
    return OnInitDialog();
}

BOOL CDialogBar::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (bStretch)
        return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
    return m_sizeDefault;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    // Buttons of the bar are enabled and checked by the frame's update handlers.
    CCmdUI state;
    for (HWND hWnd = ::GetTopWindow(m_hWnd); hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
        state.m_nID = static_cast<UINT>(::GetDlgCtrlID(hWnd));
        wchar_t className[16] = {};
        ::GetClassNameW(hWnd, className, 16);
        // Only buttons with a real ID take part; the class name is compared without regard to
        // case.
        if (lstrcmpiW(className, L"Button") != 0 || state.m_nID == 0 || state.m_nID == static_cast<UINT>(IDC_STATIC))
            continue;
        state.m_pOther = CWnd::FromHandle(hWnd);
        // Disable-if-no-handler applies only to controls that report themselves as buttons through
        // WM_GETDLGCODE.
        state.DoUpdate(pTarget, bDisableIfNoHndler && (::SendMessage(hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON));
    }
}
