/*
 * Adds button objects and embedded combo boxes on top of the plain tool bar control. Each bar
 * keeps one button object per control button in m_buttons, rebuilt by SyncButtons when the counts
 * differ. ReplaceButton swaps an entry for a copy of a given button; for a combo box it puts a
 * separator placeholder of the combo's width into the control and creates the combo window over
 * it. AdjustLayout moves the combos onto their placeholders after size and visibility changes, and
 * each bar registers itself per thread so GetComboByCmd can search all bars.
 */
#include <afx/MFCToolBar.h>

#include <afx/FrameWnd.h>
#include <afx/VisualManager.h>

#include <algorithm>

namespace {

// The feature-pack tool bars of this thread (the combo box lookup by command).
std::vector<CMFCToolBar*>& ThreadToolBars()
{
    // Thread-local, so GetComboByCmd never sees bars created on another thread; the constructor
    // adds entries and the destructor removes them.
    thread_local std::vector<CMFCToolBar*> bars;
    return bars;
}

}  // namespace

// ---- CMFCToolBarButton ------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMFCToolBarButton, CObject)

CMFCToolBarButton::CMFCToolBarButton(UINT uiID, int iImage, LPCTSTR lpszText)
    : m_nID(uiID), m_iImage(iImage), m_strText(lpszText ? lpszText : L"")
{
}

void CMFCToolBarButton::CopyFrom(const CMFCToolBarButton& src)
{
    m_nID = src.m_nID;
    m_iImage = src.m_iImage;
    m_strText = src.m_strText;
}

int CMFCToolBarButton::Index() const
{
    // A button not owned by a bar, or no longer in its list, has no index, and the callers below
    // treat it as absent.
    if (!m_pToolBar)
        return -1;
    const auto& buttons = m_pToolBar->m_buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

void CMFCToolBarButton::SetVisible(BOOL bShow)
{
    const int nIndex = Index();
    if (nIndex < 0)
        return;
    TBBUTTONINFO info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_BYINDEX | TBIF_STATE;
    m_pToolBar->SendMessage(TB_GETBUTTONINFO, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
    // Read-modify-write, so only the hidden bit changes and the other state bits are kept.
    info.fsState = static_cast<BYTE>(bShow ? (info.fsState & ~TBSTATE_HIDDEN) : (info.fsState | TBSTATE_HIDDEN));
    m_pToolBar->SendMessage(TB_SETBUTTONINFO, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
    // Hiding or showing shifts the later buttons, so the combo boxes are moved to their new
    // places.
    m_pToolBar->AdjustLayout();
}

BOOL CMFCToolBarButton::IsVisible() const
{
    const int nIndex = Index();
    if (nIndex < 0)
        return FALSE;
    TBBUTTON button = {};
    m_pToolBar->SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&button));
    return !(button.fsState & TBSTATE_HIDDEN);
}

CRect CMFCToolBarButton::Rect() const
{
    CRect rect;
    const int nIndex = Index();
    // Hidden or unknown buttons give an empty rectangle, which OnMove takes as the cue to hide the
    // combo.
    if (nIndex >= 0 && IsVisible())
        m_pToolBar->GetItemRect(nIndex, &rect);
    return rect;
}

// ---- CMFCToolBarComboBoxButton ---------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMFCToolBarComboBoxButton, CMFCToolBarButton)

CMFCToolBarComboBoxButton::CMFCToolBarComboBoxButton(UINT uiID, int iImage, DWORD dwStyle, int iWidth)
    : CMFCToolBarButton(uiID, iImage), m_dwStyle(dwStyle), m_iWidth(iWidth > 0 ? iWidth : static_cast<int>(defaultWidth))
{
}

CMFCToolBarComboBoxButton::~CMFCToolBarComboBoxButton()
{
    delete m_pWndCombo;
}

void CMFCToolBarComboBoxButton::CopyFrom(const CMFCToolBarButton& src)
{
    CMFCToolBarButton::CopyFrom(src);
    // The combo window itself is not copied; the copy gets its own when OnPlaced runs.
    if (const auto* pCombo = dynamic_cast<const CMFCToolBarComboBoxButton*>(&src)) {
        m_dwStyle = pCombo->m_dwStyle;
        m_iWidth = pCombo->m_iWidth;
        m_nDropDownHeight = pCombo->m_nDropDownHeight;
    }
}

CComboBox* CMFCToolBarComboBoxButton::CreateCombo(CWnd* pWndParent, const CRect& rect)
{
    auto* pCombo = new CComboBox;
    // The combo is a child of the tool bar and carries the button's command id, so its
    // notifications reach CMFCToolBar::OnCommand.
    if (!pCombo->Create(m_dwStyle | WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, rect, pWndParent, m_nID)) {
        delete pCombo;
        return nullptr;
    }
    return pCombo;
}

void CMFCToolBarComboBoxButton::OnPlaced()
{
    CRect rect = Rect();
    // The combo's height includes its drop-down list, so the window is made that tall rather than
    // the button's height.
    rect.bottom = rect.top + m_nDropDownHeight;
    m_pWndCombo = CreateCombo(m_pToolBar, rect);
    if (m_pWndCombo)
        m_pWndCombo->SetFont(m_pToolBar->GetFont(), FALSE);
    OnMove();
}

void CMFCToolBarComboBoxButton::OnMove()
{
    if (!m_pWndCombo || !m_pWndCombo->m_hWnd)
        return;
    const CRect rect = Rect();
    if (rect.IsRectEmpty()) {
        m_pWndCombo->ShowWindow(SW_HIDE);
        return;
    }
    // The closed box sits in the middle of its placeholder.
    CRect box;
    m_pWndCombo->GetWindowRect(&box);
    // Example: a 22 pixel placeholder and an 18 pixel closed box give top = rect.top + 2, and a
    // box taller than the slot is clamped to the top edge.
    const int top = rect.top + std::max(0, (rect.Height() - box.Height()) / 2);
    m_pWndCombo->SetWindowPos(nullptr, rect.left, top, rect.Width(), m_nDropDownHeight,
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CMFCToolBarComboBoxButton::SetDropDownHeight(int nHeight)
{
    m_nDropDownHeight = nHeight;
    OnMove();
}

INT_PTR CMFCToolBarComboBoxButton::AddItem(LPCTSTR lpszItem, DWORD_PTR dwData)
{
    if (!m_pWndCombo)
        return -1;
    const int nIndex = m_pWndCombo->AddString(lpszItem);
    // Negative results are combo box error codes, so data is only set for a real item.
    if (nIndex >= 0)
        m_pWndCombo->SetItemData(nIndex, dwData);
    return nIndex;
}

BOOL CMFCToolBarComboBoxButton::SelectItem(int iIndex, BOOL bNotify)
{
    if (!m_pWndCombo || m_pWndCombo->SetCurSel(iIndex) == CB_ERR)
        return FALSE;
    // Setting the selection in code raises no CBN_SELCHANGE, so one is sent to the tool bar by
    // hand, where OnCommand turns it into the button's command.
    if (bNotify && m_pToolBar)
        m_pToolBar->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, CBN_SELCHANGE), reinterpret_cast<LPARAM>(m_pWndCombo->m_hWnd));
    return TRUE;
}

int CMFCToolBarComboBoxButton::GetCurSel() const
{
    return m_pWndCombo ? m_pWndCombo->GetCurSel() : CB_ERR;
}

DWORD_PTR CMFCToolBarComboBoxButton::GetItemData(int iIndex) const
{
    if (!m_pWndCombo)
        return 0;
    // A negative index asks for the current selection, and no selection yields 0.
    const int nIndex = iIndex < 0 ? m_pWndCombo->GetCurSel() : iIndex;
    return nIndex < 0 ? 0 : m_pWndCombo->GetItemData(nIndex);
}

// ---- CMFCToolBar -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMFCToolBar, CToolBar)

BEGIN_MESSAGE_MAP(CMFCToolBar, CToolBar)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CMFCToolBar::CMFCToolBar()
{
    ThreadToolBars().push_back(this);
}

CMFCToolBar::~CMFCToolBar()
{
    auto& bars = ThreadToolBars();
    // Leaving the registry first keeps GetComboByCmd from returning a combo of a bar that is being
    // torn down.
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    // The combo boxes go with the tool bar's window.
    DestroyWindow();
}

BOOL CMFCToolBar::LoadToolBar(UINT uiResID, UINT, UINT, BOOL, UINT, UINT, UINT)
{
    // The extra parameters are ignored. Clearing forces SyncButtons to rebuild, because it
    // compares counts only and would otherwise keep the old wrappers when the new resource has as
    // many buttons.
    m_buttons.clear();
    const BOOL bLoaded = CToolBar::LoadToolBar(uiResID);
    SyncButtons();
    return bLoaded;
}

void CMFCToolBar::SyncButtons()
{
    const int count = CToolBar::GetCount();
    // Only the count is checked, so replaced buttons survive as long as the control's button count
    // still matches.
    if (static_cast<int>(m_buttons.size()) == count)
        return;
    // Buttons put in through the control (SetButtons) get plain button objects.
    m_buttons.clear();
    for (int i = 0; i < count; ++i) {
        TBBUTTON button = {};
        SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
        auto pButton = std::make_unique<CMFCToolBarButton>(static_cast<UINT>(button.idCommand),
                                                           (button.fsStyle & TBSTYLE_SEP) ? -1 : button.iBitmap);
        pButton->m_pToolBar = this;
        m_buttons.push_back(std::move(pButton));
    }
}

CMFCToolBarButton* CMFCToolBar::GetButton(int iIndex)
{
    SyncButtons();
    return iIndex >= 0 && iIndex < static_cast<int>(m_buttons.size()) ? m_buttons[static_cast<size_t>(iIndex)].get() : nullptr;
}

BOOL CMFCToolBar::RemoveButton(int iIndex)
{
    SyncButtons();
    if (!SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(iIndex)))
        return FALSE;
    // The wrapper is only erased after the control accepts the delete, which keeps both lists in
    // step.
    m_buttons.erase(m_buttons.begin() + iIndex);
    AdjustLayout();
    return TRUE;
}

int CMFCToolBar::ReplaceButton(UINT uiCmd, const CMFCToolBarButton& button, BOOL bAll)
{
    SyncButtons();
    int nReplaced = 0;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->m_nID != uiCmd || m_buttons[i]->m_iImage < 0)
            continue;
        // The runtime class makes a new object of the template button's own type, so that type
        // must support dynamic creation; if it cannot, replacement stops.
        std::unique_ptr<CMFCToolBarButton> pNew(static_cast<CMFCToolBarButton*>(button.GetRuntimeClass()->CreateObject()));
        if (!pNew)
            break;
        pNew->CopyFrom(button);
        pNew->m_pToolBar = this;
        // A control's button becomes a placeholder of the control's width.
        TBBUTTON tb = {};
        tb.idCommand = static_cast<int>(uiCmd);
        tb.fsState = TBSTATE_ENABLED;
        if (const auto* pCombo = dynamic_cast<const CMFCToolBarComboBoxButton*>(pNew.get())) {
            // In the tool bar control a separator's iBitmap is its width, which leaves an empty
            // slot for the combo window.
            tb.fsStyle = TBSTYLE_SEP;
            tb.iBitmap = pCombo->GetWidth();
        } else {
            tb.fsStyle = TBSTYLE_BUTTON;
            tb.iBitmap = pNew->m_iImage;
        }
        SendMessage(TB_DELETEBUTTON, i);
        SendMessage(TB_INSERTBUTTON, i, reinterpret_cast<LPARAM>(&tb));
        // The entry must be in m_buttons before OnPlaced, because Rect finds the button's index by
        // searching that list and would otherwise return an empty rectangle.
        m_buttons[i] = std::move(pNew);
        m_buttons[i]->OnPlaced();
        ++nReplaced;
        if (!bAll)
            break;
    }
    if (nReplaced) {
        // A new placeholder can change the bar's size, so the frame lays out its bars before the
        // combos are moved.
        if (CFrameWnd* pFrame = GetParentFrame())
            pFrame->RecalcLayout();
        AdjustLayout();
    }
    return nReplaced;
}

void CMFCToolBar::AdjustLayout()
{
    for (auto& pButton : m_buttons)
        pButton->OnMove();
}

CMFCToolBarComboBoxButton* CMFCToolBar::GetComboByCmd(UINT uiCmd)
{
    for (CMFCToolBar* pBar : ThreadToolBars())
        for (auto& pButton : pBar->m_buttons)
            if (auto* pCombo = dynamic_cast<CMFCToolBarComboBoxButton*>(pButton.get()); pCombo && pCombo->m_nID == uiCmd)
                return pCombo;
    return nullptr;
}

BOOL CMFCToolBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A new choice in a combo box is the button's command for the frame.
    if (HIWORD(wParam) == CBN_SELCHANGE && lParam) {
        const UINT nID = LOWORD(wParam);
        for (auto& pButton : m_buttons) {
            auto* pCombo = dynamic_cast<CMFCToolBarComboBoxButton*>(pButton.get());
            if (pCombo && pCombo->GetComboBox() && pCombo->GetComboBox()->m_hWnd == reinterpret_cast<HWND>(lParam)) {
                // The command goes out with notification code 0 and no control handle, so the
                // frame handles it like a click on a button with that id; returning TRUE keeps the
                // base class from seeing the notification.
                CWnd* pOwner = GetOwner() ? GetOwner() : GetParent();
                if (pOwner)
                    pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
                return TRUE;
            }
        }
    }
    return CToolBar::OnCommand(wParam, lParam);
}

void CMFCToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CToolBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    // A combo box is enabled as its command is.
    for (auto& pButton : m_buttons) {
        auto* pCombo = dynamic_cast<CMFCToolBarComboBoxButton*>(pButton.get());
        if (!pCombo || !pCombo->GetComboBox())
            continue;
        CCmdUI state;
        state.m_nID = pCombo->m_nID;
        // Pointing m_pOther at the combo makes the command's update handler act on the combo box
        // window.
        state.m_pOther = pCombo->GetComboBox();
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

void CMFCToolBar::OnSize(UINT nType, int cx, int cy)
{
    CToolBar::OnSize(nType, cx, cy);
    // The control rearranges its buttons on resize, so the combos are moved after it.
    AdjustLayout();
}

BOOL CMFCToolBar::OnEraseBkgnd(CDC* pDC)
{
    CRect client, clip;
    GetClientRect(&client);
    if (::GetClipBox(pDC->GetSafeHdc(), &clip) == ERROR)
        clip = client;
    CMFCVisualManager::GetInstance()->OnFillBarBackground(pDC, this, client, clip);
    return TRUE;
}
