/*
 * Hosts layout trees in a dialog bar and in a form view. Each lays its controls out again on every
 * non-empty size change. The bar's layout rectangle depends on whether it floats. The view keeps
 * its scroll range equal to its client size and passes the tree's smallest and largest sizes, plus
 * the frame around it, to the tracking limits.
 */
#include "FxLayoutBarView.h"

#include "LayoutHostRules.h"

// ---- CFxLayoutDialogBar ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFxLayoutDialogBar, CDialogBar)

BEGIN_MESSAGE_MAP(CFxLayoutDialogBar, CDialogBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CFxLayoutDialogBar::CFxLayoutDialogBar() : CFxLayoutManager(this)
{
    // A bar's tree starts without root borders, so the controls reach the bar's edges.
    setRootBorders(0, 0);
}

BOOL CFxLayoutDialogBar::OnInitDialog()
{
    CDialogBar::OnInitDialog();
    Initialize();
    return TRUE;
}

CRect CFxLayoutDialogBar::GetRect()
{
    // Whether the bar floats or is docked changes the rectangle the tree is laid out in.
    return ToRect(FxDialogBarLayoutRect(ToLay(CFxLayoutManager::GetRect()), IsFloating() != FALSE));
}

CSize CFxLayoutDialogBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    return CDialogBar::CalcDynamicLayout(nLength, dwMode);
}

void CFxLayoutDialogBar::OnSize(UINT nType, int cx, int cy)
{
    CDialogBar::OnSize(nType, cx, cy);
    // Both sizes zero, as when the window is minimised, would squeeze every control to nothing, so
    // the layout is skipped then.
    if (cx != 0 || cy != 0)
        UpdateLayout();
    // Repositions any control bars inside this bar after its own controls have moved.
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
}

BOOL CFxLayoutDialogBar::OnEraseBkgnd(CDC* pDC)
{
    EraseBkgnd(pDC);
    return TRUE;
}

// ---- CFxLayoutFormView -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFxLayoutFormView, CFormView)

BEGIN_MESSAGE_MAP(CFxLayoutFormView, CFormView)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CFxLayoutFormView::CFxLayoutFormView(UINT nIDTemplate, const wchar_t* placementSection)
    : CFormView(nIDTemplate), CFxLayoutManager(this), m_placementSection(placementSection ? placementSection : L"")
{
}

// The tree lays the controls out in whatever the view has, so the view
// never scrolls: its scroll sizes follow its client size.
void CFxLayoutFormView::OnSize(UINT nType, int cx, int cy)
{
    // Setting the scroll sizes before the base handler means CFormView never finds its content
    // larger than its client area and never shows scroll bars.
    SetScrollSizes(MM_TEXT, CSize(cx, cy));
    CFormView::OnSize(nType, cx, cy);
    if (cx != 0 || cy != 0)
        UpdateLayout();
}

void CFxLayoutFormView::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CFxLayoutWrapper root = GetRoot();
    CWnd* parent = GetParent();
    if (!root.IsValid() || !parent)
        return;
    CRect outer, client;
    parent->GetWindowRect(&outer);
    GetClientRect(&client);
    // The frame is everything the parent adds around the view's client area; the tracking sizes
    // add it to the tree's limits.
    LaySize frame{outer.Width() - client.Width(), outer.Height() - client.Height()};
    FxTrackSizes sizes = FxFormViewTracking(LaySize{root->getMinConstrainHorz(), root->getMinConstrainVert()},
                                            LaySize{root->getMaxConstrainHorz(), root->getMaxConstrainVert()},
                                            frame, GetRootBorders());
    info->ptMinTrackSize = POINT{sizes.minTrack.cx, sizes.minTrack.cy};
    // The maximum is written only when the tree has one in that direction; otherwise the system's
    // own maximum stays.
    if (sizes.hasMaxWidth)
        info->ptMaxTrackSize.x = info->ptMaxSize.x = sizes.maxTrack.cx;
    if (sizes.hasMaxHeight)
        info->ptMaxTrackSize.y = info->ptMaxSize.y = sizes.maxTrack.cy;
}

BOOL CFxLayoutFormView::OnEraseBkgnd(CDC* pDC)
{
    EraseBkgnd(pDC);
    return TRUE;
}
