/*
 * Two layout hosts that work together. The property page records its controls' first sizes, builds
 * its tree and, on every activation, re-lays itself out, has the sheet's tab control sized around
 * it and triggers the sheet's Resize. The sheet builds its own tree from the tab control, an
 * optional wizard line, a row of the standard buttons and an optional status bar. It also loads
 * and saves its placement, and its Resize re-lays everything out and places the active page. In a
 * wizard the page's position lock (m_bLocked) makes Resize and FitSheetToPage the only code that
 * moves or sizes it, since each unlocks it first and locks it again afterwards.
 */
#include "FxLayoutSheet.h"

#include "Language.h"
#include "LayoutHostRules.h"

#include <cstdlib>

// ---- CFxLayoutPropertyPage ---------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFxLayoutPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CFxLayoutPropertyPage, CPropertyPage)
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFxLayoutPropertyPage::CFxLayoutPropertyPage() : CFxLayoutManager(this) {}

CFxLayoutPropertyPage::CFxLayoutPropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : CPropertyPage(nIDTemplate, nIDCaption), CFxLayoutManager(this)
{
}

CFxLayoutPropertyPage::CFxLayoutPropertyPage(const wchar_t* templateName, UINT nIDCaption)
    : CPropertyPage(templateName, nIDCaption), CFxLayoutManager(this)
{
}

// FromHandlePermanent yields only a CWnd attached for good, never a temporary wrapper, and the
// dynamic_cast yields null for a parent of any other class, so callers must handle null.
CFxLayoutPropertySheet* CFxLayoutPropertyPage::GetLayoutSheet() const
{
    // The parent is used only when it really is a layout sheet.
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    return dynamic_cast<CFxLayoutPropertySheet*>(parent);
}

BOOL CFxLayoutPropertyPage::OnInitDialog()
{
    // The sizes are recorded before the base initialisation and before CreateLayout builds the
    // tree, so the tree starts from the controls' first sizes.
    SaveOriginalCtrlSize();
    CPropertyPage::OnInitDialog();
    CreateLayout();
    CFxLayoutPropertySheet* sheet = GetLayoutSheet();
    // A wizard page is locked from here on; only FitSheetToPage and the sheet's Resize unlock it,
    // briefly.
    if (sheet && sheet->IsWizard())
        m_bLocked = true;
    // TRUE whatever the base returned, so the default focus is set.
    return TRUE;
}

void CFxLayoutPropertyPage::OnWindowPosChanging(WINDOWPOS* pos)
{
    // Stripping both flags cancels any move or resize, whoever asks for it, while the page is
    // locked.
    if (m_bLocked)
        pos->flags |= SWP_NOSIZE | SWP_NOMOVE;
    CPropertyPage::OnWindowPosChanging(pos);
}

void CFxLayoutPropertyPage::OnWindowPosChanged(WINDOWPOS* pos)
{
    CPropertyPage::OnWindowPosChanged(pos);
    if (!IsWindowVisible()) {
        // The buddy refresh is put off while hidden and runs once, at the first position change
        // after the page is visible again.
        m_bBuddyRefreshPending = true;
    } else if (m_bBuddyRefreshPending) {
        RefreshUpDownBuddies(m_hWnd);
        m_bBuddyRefreshPending = false;
    }
}

BOOL CFxLayoutPropertyPage::OnSetActive()
{
    // The page and the sheet are fitted before the base activation, so the page shows at its new
    // size.
    FitSheetToPage();
    return CPropertyPage::OnSetActive();
}

void CFxLayoutPropertyPage::FitSheetToPage()
{
    CFxLayoutPropertySheet* sheet = GetLayoutSheet();
    const bool wizard = sheet && sheet->IsWizard();
    if (wizard) {
        // Unlocked while the page takes its place and its own size; the
        // sheet's moves in between go through Resize, which locks it again.
        m_bLocked = false;
        CRect page = sheet->GetPageRect();
        SetWindowPos(nullptr, page.left, page.top, page.Width(), page.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CTabCtrl* tab = sheet ? sheet->GetTabControl() : nullptr;
    // The row count before the layout, or 0 without a live tab control; both calls below compare
    // against it.
    const int formerRows = tab && tab->m_hWnd ? static_cast<int>(tab->SendMessage(TCM_GETROWCOUNT)) : 0;
    UpdateLayout();
    if (sheet && tab && tab->m_hWnd) {
        CRect window;
        GetWindowRect(&window);
        CFxLayoutWrapper root = GetRoot();
        const int extra = root.IsValid() ? root->GetExtraBorder() : 0;
        const int title = root.IsValid() ? root->GetTitleBorder() : 0;
        const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;
        // The first pass passes the old count as the new one and an item height of 0, giving a
        // provisional tab size; setting that size lets the tab control wrap its items into rows.
        FxPageActivation first = FxActivatePage(ToLay(window), extra, title, formerRows, formerRows, 0);
        tab->SetWindowPos(nullptr, 0, 0, first.tabFirst.cx, first.tabFirst.cy, flags);
        CRect item(0, 0, 0, 0);
        tab->GetItemRect(0, &item);
        const int rows = static_cast<int>(tab->SendMessage(TCM_GETROWCOUNT));
        // The second pass uses the real row count and item height after wrapping, giving the final
        // tab size and how far the page must move.
        FxPageActivation sized = FxActivatePage(ToLay(window), extra, title, formerRows, rows, item.Height());
        tab->SetWindowPos(nullptr, 0, 0, sized.tabFinal.cx, sized.tabFinal.cy, flags);
        if (sized.pageShift != 0) {
            CRect page = window;
            ::MapWindowPoints(nullptr, sheet->m_hWnd, reinterpret_cast<POINT*>(&page), 2);
            SetWindowPos(nullptr, page.left, page.top + sized.pageShift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // Any nonzero pair passes Resize's guard; (0,0) would do nothing.
        sheet->Resize(1, 1);
    }
    if (wizard)
        m_bLocked = true;
}

void CFxLayoutPropertyPage::OnDestroy()
{
    // The tree is dropped before the controls go away with the window.
    DropRoot();
    CPropertyPage::OnDestroy();
}

BOOL CFxLayoutPropertyPage::OnEraseBkgnd(CDC* pDC)
{
    EraseBkgnd(pDC);
    return TRUE;
}

// ---- CFxLayoutPropertySheet --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFxLayoutPropertySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CFxLayoutPropertySheet, CPropertySheet)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFxLayoutPropertySheet::CFxLayoutPropertySheet(UINT nIDCaption, CWnd* pParent, UINT selectPage,
                                               const wchar_t* placementSection, bool statusBar, bool updateParent)
    : CPropertySheet(nIDCaption, pParent, selectPage), CFxLayoutManager(this), m_bUpdateParent(updateParent)
{
    Init(placementSection, statusBar);
}

CFxLayoutPropertySheet::CFxLayoutPropertySheet(const wchar_t* caption, CWnd* pParent, UINT selectPage,
                                               const wchar_t* placementSection, bool statusBar, bool updateParent)
    : CPropertySheet(caption, pParent, selectPage), CFxLayoutManager(this), m_bUpdateParent(updateParent)
{
    Init(placementSection, statusBar);
}

CFxLayoutPropertySheet::CFxLayoutPropertySheet(bool updateParent)
    : CPropertySheet(static_cast<const wchar_t*>(nullptr)), CFxLayoutManager(this), m_bUpdateParent(updateParent)
{
    Init(nullptr, false);
}

int CFxLayoutPropertySheet::OnCreate(LPCREATESTRUCT create)
{
    if (CPropertySheet::OnCreate(create) == -1)
        return -1;
    CLanguage::TranslatePropertySheet(this);
    return 0;
}

void CFxLayoutPropertySheet::Init(const wchar_t* placementSection, bool statusBar)
{
    // A null section becomes empty, and an empty section makes OnInitDialog skip Load and
    // OnDestroy skip Save.
    m_placementSection = placementSection ? placementSection : L"";
    m_bStatusBar = statusBar;
    // By default neither the sheet nor its pages are deleted in PostNcDestroy.
    m_bAutoDestroy = m_bAutoDestroyPages = m_bModelessWithButtons = false;
}

BOOL CFxLayoutPropertySheet::OnInitDialog()
{
    BOOL result = CPropertySheet::OnInitDialog();
    CLanguage::TranslatePropertySheet(this);
    CLanguage::TranslateDialog(m_hWnd, L"System");
    // m_initialRect is taken before the layout or a loaded placement changes the window.
    GetWindowRect(&m_initialRect);

    CreateRoot(VERTICAL, 0, 10, 0, LaySize{10, 10});
    setRootBorders(5, 2);
    CFxLayoutWrapper root = GetRoot();
    CTabCtrl* tab = GetTabControl();
    // m_mainArea is kept so that OnDestroy can release it along with the root.
    m_mainArea = item(tab, KEEP_SIZE, -1, EQUAL_BOTH);
    AddMainArea(root, m_mainArea);
    if (IsWizard()) {
        if (tab)
            tab->ShowWindow(SW_HIDE);
        // The wizard line joins the tree only if the sheet has that control.
        if (::GetDlgItem(m_hWnd, kFxIdWizardLine))
            root << item(kFxIdWizardLine, ABSOLUTE_VERT, -1, EQUAL_BOTH);
    }
    // The sheet counts as modal whenever PSH_MODELESS is not set; a modeless sheet gets buttons
    // only with m_bModelessWithButtons.
    const bool modal = (m_psh.dwFlags & PSH_MODELESS) == 0;
    if (IsWizard() || modal || m_bModelessWithButtons) {
        // The button row is right-aligned, with spacing 0 in a wizard and 5 otherwise.
        CFxLayoutWrapper buttons = pane(HORIZONTAL, ABSOLUTE_HORZ | ABSOLUTE_VERT | ALIGN_RIGHT, -1, EQUAL_BOTH,
                                        IsWizard() ? 0 : 5, 0);
        AddButtons(buttons);
        // A row that received no items is left out of the tree.
        if (!buttons->GetChildren().empty())
            root << buttons;
    }
    if (m_bStatusBar) {
        // An empty item with sizeY 2 goes in as the status bar's entry in the tree; a failed
        // status bar only shows a message box.
        root << CFxLayoutManager::item(LayControlFacts{}, ABSOLUTE_VERT, -1, EQUAL_BOTH, 0, 2);
        if (!FxCreateHostStatusBar(this, m_statusBar))
            ::MessageBoxW(m_hWnd, L"Error - Statusbar", nullptr, MB_OK);
    }
    // The buttons' same-size group needs its graph: the tree was built
    // here, not through CreateLayout.
    DeleteGraph();
    // The old graph is dropped before the graph is rebuilt for the tree just made.
    GreateGraph();
    if (!m_placementSection.IsEmpty())
        Load(m_placementSection);
    // The loaded placement is applied first, then the layout runs once at that size.
    Resize(1, 1);
    // The first page was activated before the sheet had its tree: it sizes
    // the tab control around itself now.
    if (auto* first = dynamic_cast<CFxLayoutPropertyPage*>(GetActivePage()))
        first->FitSheetToPage();
    CRect window;
    GetWindowRect(&window);
    MoveWindow(&window);
    return result;
}

void CFxLayoutPropertySheet::AddMainArea(CFxLayoutWrapper pane, CFxLayoutBaseWrapper node)
{
    pane << node;
}

namespace {

// The callback FxSheetButtons uses to ask whether the sheet, passed as a void* handle, has a
// button of that identifier.
bool SheetButtonExists(unsigned id, void* sheet)
{
    return ::GetDlgItem(static_cast<HWND>(sheet), static_cast<int>(id)) != nullptr;
}

}  // namespace

void CFxLayoutPropertySheet::AddButtons(CFxLayoutWrapper pane)
{
    // A greedy spacer first, so that the buttons sit at the right.
    pane << CFxLayoutManager::item(LayControlFacts{}, 0, -1, EQUAL_BOTH, 0, 0, -1, -1);
    FxSheetStyle style;
    style.wizard = IsWizard();
    style.hasFinish = (m_psh.dwFlags & PSH_WIZARDHASFINISH) != 0;
    style.hasHelp = (m_psh.dwFlags & PSH_HASHELP) != 0;
    style.noApply = (m_psh.dwFlags & PSH_NOAPPLYNOW) != 0;
    for (const FxSheetButton& button : FxSheetButtons(style, SheetButtonExists, m_hWnd)) {
        if (button.id == 0) {
            // An entry with identifier 0 is a fixed gap of width 12 between buttons, not a
            // control.
            pane << CFxLayoutManager::item(LayControlFacts{}, ABSOLUTE_HORZ | ABSOLUTE_VERT, -1, EQUAL_BOTH, 12, 0);
            continue;
        }
        ::ShowWindow(::GetDlgItem(m_hWnd, static_cast<int>(button.id)), SW_SHOW);
        // Group 100 makes all the buttons one size.
        pane << item(button.id, ABSOLUTE_HORZ | ABSOLUTE_VERT, 100, EQUAL_BOTH, 0, 0, -1, -1);
    }
}

void CFxLayoutPropertySheet::Resize(int cx, int cy)
{
    // With ints, |cx|+|cy| < 1 only when both are 0; a sheet without a root is also left as it is.
    if (std::abs(cx) + std::abs(cy) < 1 || !GetRoot().IsValid())
        return;
    UpdateLayout();
    const bool wizard = IsWizard();
    // Without PSH_WIZARDHASFINISH, Finish takes Next's rectangle, so the two share one place.
    if (wizard && !(m_psh.dwFlags & PSH_WIZARDHASFINISH)) {
        HWND finish = ::GetDlgItem(m_hWnd, kFxIdFinish), next = ::GetDlgItem(m_hWnd, kFxIdNext);
        if (finish && next) {
            CRect r;
            ::GetWindowRect(next, &r);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
            ::SetWindowPos(finish, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            ::InvalidateRect(finish, nullptr, TRUE);
        }
    }
    if (m_bStatusBar && m_statusBar.m_hWnd)
        RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    CPropertyPage* active = GetActivePage();
    CTabCtrl* tab = GetTabControl();
    if (active && active->m_hWnd && tab && tab->m_hWnd) {
        CRect page;
        tab->GetWindowRect(&page);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&page), 2);
        // A wizard page reaches 5 pixels below the hidden tab control, while a tabbed sheet's page
        // fills the tab's display area from AdjustRect.
        if (wizard)
            page.bottom += 5;
        else
            tab->AdjustRect(FALSE, &page);
        m_pageRect = page;
        // Only a layout page is placed: a page of another kind is its
        // maker's to place.
        auto* layoutPage = dynamic_cast<CFxLayoutPropertyPage*>(active);
        if (layoutPage && wizard) {
            // The page is unlocked, or its OnWindowPosChanging would cancel this move.
            layoutPage->SetPositionLock(false);
            layoutPage->SetWindowPos(nullptr, page.left, page.top, page.Width(), page.Height(),
                                     SWP_NOZORDER | SWP_NOACTIVATE);
            layoutPage->SetPositionLock(true);
        }
    }
    // A hidden sheet is not repainted; its first showing paints it.
    if (IsWindowVisible()) {
        Invalidate();
        UpdateWindow();
        if (!wizard && tab && tab->m_hWnd) {
            tab->Invalidate();
            tab->UpdateWindow();
        }
    }
    // The parent's layout follows, when the parent is a layout dialog;
    // any other parent is left alone.
    if (m_bUpdateParent) {
        // The parent is cast only when it is a permanently attached layout dialog.
        auto* parent = dynamic_cast<CFxLayoutDialog*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
        if (parent)
            parent->UpdateLayout();
    }
}

void CFxLayoutPropertySheet::OnDestroy()
{
    // The placement is saved while the window still exists, before the tree is dropped.
    if (!m_placementSection.IsEmpty())
        Save(m_placementSection);
    DropRoot();
    m_mainArea = CFxLayoutBaseWrapper();
    CPropertySheet::OnDestroy();
}

BOOL CFxLayoutPropertySheet::OnEraseBkgnd(CDC* pDC)
{
    EraseBkgnd(pDC);
    return TRUE;
}

void CFxLayoutPropertySheet::PostNcDestroy()
{
    // The pages are deleted only when m_bAutoDestroyPages is set, and before the base cleanup.
    if (m_bAutoDestroyPages)
        for (int i = 0; i < GetPageCount(); ++i)
            delete GetPage(i);
    CPropertySheet::PostNcDestroy();
    // This comes last, so no member is touched after the delete.
    if (m_bAutoDestroy)
        delete this;
}
