/*
 * Provides view windows that paint through OnDraw after OnPrepareDC, a scrolling view whose offset
 * is kept only in the window's own scroll bars, and a form view built from a dialog template.
 * After creation a view posts itself WM_INITIALUPDATE, so OnInitialUpdate runs from the message
 * queue once creation has returned. The form view's OnInitialUpdate then loads its controls
 * through UpdateData(FALSE). Mouse activation makes a view its frame's active view, and
 * destruction clears that again. The scroll view's OnPrepareDC shifts the viewport origin by the
 * position read back from the bars, so OnDraw can draw in whole-document coordinates.
 */
#include <afx/View.h>

#include <afx/FrameWnd.h>
#include <afx/StdControls.h>
#include <afx/WinApp.h>

#include "ModuleState.h"
#include "WndInternal.h"


// ---- CView ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class is supplied only when the caller gave none: one that takes double-clicks, has the
    // arrow cursor, and uses the window colour as background (system colour index plus one, as a
    // class brush expects).
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // Clipping siblings keeps the view's painting out of any overlapping sibling windows in the
    // same parent.
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // When the base creation fails, -1 aborts window creation and no initial update is posted.
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The first update comes once the frame has its layout.
    PostMessage(WM_INITIALUPDATE);
    return 0;
}

void CView::OnDestroy()
{
    // The frame's active view is cleared only when it is this view, so the frame never keeps a
    // pointer to a destroyed view; another active view is left alone.
    if (CFrameWnd* pFrame = GetParentFrame())
        if (pFrame->GetActiveView() == this)
            pFrame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

// Turns the posted WM_INITIALUPDATE into a call of the virtual OnInitialUpdate, so derived views
// override a plain method.
LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

// The default draws nothing; OnPaint reaches overrides with the DC already prepared.
void CView::OnDraw(CDC*)
{
}

void CView::OnInitialUpdate()
{
}

void CView::OnActivateView(BOOL, CView*, CView*)
{
}

void CView::OnPaint()
{
    // OnPrepareDC must run before OnDraw so a derived view, such as the scroll view, can move the
    // origin before anything is drawn.
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    // The base result is returned unchanged; only the active-view switch is added.
    int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // A click makes the view the one that is offered commands first.
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetActiveView(this);
    return nResult;
}

void CView::PostNcDestroy()
{
    // The view deletes itself once its window is gone, so it must be allocated with new and never
    // deleted elsewhere after creation.
    delete this;
}

// ---- CScrollView ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CScrollView, CView)

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

void CScrollView::SetScrollSizes(int, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    // The mapping-mode argument is ignored and sizes are used as device pixels; the page the bars
    // show is taken from the client size in UpdateBars.
    m_totalLog = sizeTotal;
    m_pageDev = sizePage;
    m_lineDev = sizeLine;
    UpdateBars();
}

CPoint CScrollView::GetScrollPosition() const
{
    // The scroll bars are the only record of the position, so there is no cached copy to keep in
    // step.
    return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

void CScrollView::ScrollToPosition(POINT pt)
{
    CPoint old = GetScrollPosition();
    ::SetScrollPos(m_hWnd, SB_HORZ, pt.x, TRUE);
    ::SetScrollPos(m_hWnd, SB_VERT, pt.y, TRUE);
    // The position is read back because SetScrollPos clamps to the bar's range; e.g. old y 40 and
    // requested 500 clamped to 300 scrolls the contents up by 260 pixels.
    CPoint now = GetScrollPosition();
    ::ScrollWindow(m_hWnd, old.x - now.x, old.y - now.y, nullptr, nullptr);
}

void CScrollView::OnPrepareDC(CDC* pDC)
{
    // At position (0,100) a point drawn at y=100 lands on the top row of the client area.
    CPoint pos = GetScrollPosition();
    ::SetViewportOrgEx(pDC->m_hDC, -pos.x, -pos.y, nullptr);
}

void CScrollView::UpdateBars()
{
    CRect client;
    GetClientRect(&client);
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_PAGE | SIF_RANGE;
    // The range is 0 to total-1 with the client size as page, so a bar hides once the client
    // covers the document, e.g. total width 800 in a 1000-pixel-wide client.
    info.nMax = m_totalLog.cx - 1;
    // Clamped at 0 so the cast to unsigned cannot wrap.
    info.nPage = static_cast<UINT>(std::max(0, client.Width()));
    ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
    info.nMax = m_totalLog.cy - 1;
    info.nPage = static_cast<UINT>(std::max(0, client.Height()));
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // Resizing changes the page, so the bars are recomputed after the base handler.
    UpdateBars();
}

void CScrollView::Scroll(int nBar, UINT nSBCode)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, nBar, &info);
    // A zero line size falls back to 16 device units.
    const int line = nBar == SB_HORZ ? (m_lineDev.cx ? m_lineDev.cx : 16) : (m_lineDev.cy ? m_lineDev.cy : 16);
    const int page = static_cast<int>(info.nPage);
    int pos = info.nPos;
    switch (nSBCode) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    // During a drag the bar's nPos has not moved yet, so the thumb codes use nTrackPos, which
    // SIF_ALL fetched.
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    case SB_TOP: pos = info.nMin; break;
    case SB_BOTTOM: pos = info.nMax; break;
    // Other codes, such as SB_ENDSCROLL, change nothing.
    default: return;
    }
    // Clamps to nMin..nMax-(page-1), the last place a full page still fits; e.g. range 0..999 with
    // page 200 allows at most 800.
    pos = std::max(info.nMin, std::min(pos, info.nMax - std::max(0, page - 1)));
    CPoint target = GetScrollPosition();
    (nBar == SB_HORZ ? target.x : target.y) = pos;
    ScrollToPosition(target);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    // Notifications from separate scroll-bar controls go to the base handler; only the window's
    // own bars, which pass a null pointer, scroll the view.
    if (pScrollBar)
        return CView::OnHScroll(nSBCode, 0, pScrollBar);
    Scroll(SB_HORZ, nSBCode);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar)
        return CView::OnVScroll(nSBCode, 0, pScrollBar);
    Scroll(SB_VERT, nSBCode);
}

// ---- CFormView ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BOOL CFormView::Create(LPCTSTR, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext*)
{
    // Loads the dialog template named by m_lpszTemplateName from the module found for it. If the
    // module, resource or load is missing, Create fails before any window exists. The class name,
    // window name and create context arguments are not used.
    HINSTANCE hInstance = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG, afx_internal::ModuleOfObject(this));
    HRSRC hResource = hInstance ? ::FindResource(hInstance, m_lpszTemplateName, RT_DIALOG) : nullptr;
    HGLOBAL hTemplate = hResource ? ::LoadResource(hInstance, hResource) : nullptr;
    if (!hTemplate)
        return FALSE;
    // The hook ties the new HWND to this object during creation; the check below treats a window
    // not bound to this object as failure.
    HHOOK hHook = AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParam(hInstance, static_cast<LPCDLGTEMPLATE>(::LockResource(hTemplate)),
                                            pParentWnd->m_hWnd, afx_internal::AfxDlgProc, 0);
    AfxUnhookWindowCreate(hHook);
    if (!hWnd || hWnd != m_hWnd)
        return FALSE;
    // The template's frame styles give way to the view's.
    ModifyStyle(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, (dwStyle & (WS_BORDER | WS_VISIBLE)) | WS_CHILD);
    ::SetParent(m_hWnd, pParentWnd->m_hWnd);
    ::SetWindowLongPtr(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(nID));
    // The template's window size, read before the move, becomes the scroll extent, so bars appear
    // when the view is smaller than the form.
    CRect templateRect;
    GetWindowRect(&templateRect);
    SetScrollSizes(MM_TEXT, templateRect.Size());
    MoveWindow(&rect);
    PostMessage(WM_INITIALUPDATE);
    return TRUE;
}

void CFormView::OnInitialUpdate()
{
    // Writes member values into the form's controls; the FALSE argument means that direction.
    UpdateData(FALSE);
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
    // Tab and the dialog keys move between the form's controls.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && ::IsDialogMessage(m_hWnd, pMsg))
        return TRUE;
    return CScrollView::PreTranslateMessage(pMsg);
}
