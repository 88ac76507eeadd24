// The tab-strip kit: tabs, layout, the tab windows and the mouse. The looks
// are drawn in TabCtrlDraw.cpp.
#include "TabCtrlItem.h"

#include <algorithm>

using namespace tabctrl;

TabCtrl::TabCtrl() = default;

TabCtrl::~TabCtrl() = default;

// The window does not exist yet, so each Update returns at once and only the flags are set; Create
// lays the row out later.
TabCtrlComplex::TabCtrlComplex()
{
    ShowButtonScroll(true);
    ShowButtonMenu(true);
    ShowButtonClose(true);
}

BOOL TabCtrl::Create(CWnd* pParentWnd, DWORD dwStyle, const RECT& rect, UINT nID)
{
    LPCTSTR lpszClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    // WS_CLIPCHILDREN keeps the strip's painting off its child windows.
    if (!CWnd::Create(lpszClass, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN, rect, pParentWnd, nID))
        return FALSE;
    // Sets m_nRowHeight and the tab and button rectangles, which GetWindowsArea, TabsRight and the
    // hit tests read.
    RecalcLayout();
    return TRUE;
}

void TabCtrl::SetTabStyle(TabCtrlStyle style)
{
    m_style = style;
    Update();
}

void TabCtrl::SetImageLists(CImageList* pTabImages, CImageList* pButtonImages)
{
    m_pTabImages = pTabImages;
    m_pButtonImages = pButtonImages;
    Update();
}

void TabCtrl::ShowButtonScroll(bool bShow)
{
    // Both scroll buttons are shown or hidden together.
    m_bShow[ButtonScrollLeft] = m_bShow[ButtonScrollRight] = bShow;
    Update();
}

void TabCtrl::ShowButtonMenu(bool bShow)
{
    m_bShow[ButtonMenu] = bShow;
    Update();
}

void TabCtrl::ShowButtonClose(bool bShow)
{
    m_bShow[ButtonClose] = bShow;
    Update();
}

void TabCtrl::ShowTabCloseMark(bool bShow)
{
    m_bCloseMark = bShow;
    Update();
}

bool TabCtrl::IsButtonVisible(Button button) const
{
    // The range is checked first, so an out-of-range value does not index m_bShow.
    return button >= 0 && button < ButtonCount && m_bShow[button];
}

bool TabCtrl::IsButtonEnabled(Button button) const
{
    if (!IsButtonVisible(button))
        return false;
    // Scroll left is enabled while tabs are scrolled out at the left; scroll right while the last
    // tab's right edge passes the tab area, e.g. a last tab ending at 320 with TabsRight at 261.
    if (button == ButtonScrollLeft)
        return m_nFirst > 0;
    if (button == ButtonScrollRight)
        return !m_tabs.empty() && m_tabs.back()->rect.right > TabsRight();
    return true;
}

CRect TabCtrl::GetButtonRect(Button button) const
{
    return IsButtonVisible(button) ? m_rcButtons[button] : CRect();
}

// ---- Tabs -----------------------------------------------------------------------

HTAB TabCtrl::Add(HWND hWnd, LPCTSTR lpszText, int nImage)
{
    return Insert(nullptr, hWnd, lpszText, nImage);
}

HTAB TabCtrl::Insert(HTAB hBefore, HWND hWnd, LPCTSTR lpszText, int nImage)
{
    auto item = std::make_unique<TabCtrlItem>();
    // Handles come from a counter of this control, incremented on each insert, and mean nothing to
    // other controls.
    item->handle = reinterpret_cast<HTAB>(++m_nLastHandle);
    item->text = lpszText ? lpszText : L"";
    item->image = nImage;
    item->hWnd = hWnd;
    const HTAB hTab = item->handle;
    // A null or unknown hBefore gives -1, and the tab is appended.
    const int nBefore = hBefore ? GetIndex(hBefore) : -1;
    if (nBefore >= 0) {
        m_tabs.insert(m_tabs.begin() + nBefore, std::move(item));
        // E.g. inserting at index 1 while m_nFirst is 3 moves m_nFirst to 4, since every tab from
        // index 1 on shifted right by one.
        if (nBefore < m_nFirst)
            ++m_nFirst;  // the tabs in view stay in view
    } else {
        m_tabs.push_back(std::move(item));
    }
    // The first tab added to an empty strip becomes selected; later inserts leave the selection
    // alone.
    if (!m_hSel)
        m_hSel = hTab;
    Update();
    return hTab;
}

void TabCtrl::Delete(HTAB hTab)
{
    if (!IsExist(hTab))
        return;
    // The notification comes before anything changes, so the owner still sees the tab, its window
    // and its data.
    if (m_pNotify)
        m_pNotify->OnTabPreDestroy(this, hTab);
    // The owner may have deleted it from the notification.
    const int nIndex = GetIndex(hTab);
    if (nIndex < 0)
        return;
    const HWND hWnd = m_tabs[static_cast<size_t>(nIndex)]->hWnd;
    // Clearing press and hover here keeps mouse handling and drawing from using the erased handle.
    if (m_pressed.hTab == hTab)
        m_pressed = Hit();
    if (m_hover.hTab == hTab)
        m_hover = Hit();
    m_tabs.erase(m_tabs.begin() + nIndex);
    // The selection moves to the tab now at the erased index, or to the new last tab: deleting
    // index 2 of three tabs leaves two, and min(2, 1) picks index 1.
    if (m_hSel == hTab) {
        if (m_tabs.empty())
            m_hSel = nullptr;
        else
            m_hSel = m_tabs[std::min<size_t>(static_cast<size_t>(nIndex), m_tabs.size() - 1)]->handle;
    }
    if (nIndex < m_nFirst)
        --m_nFirst;
    // Tabs may share a window; it is hidden only when no remaining tab uses it.
    const bool bShownElsewhere = std::any_of(m_tabs.begin(), m_tabs.end(), [hWnd](const auto& t) { return t->hWnd == hWnd; });
    if (hWnd && !bShownElsewhere && ::IsWindow(hWnd))
        ::ShowWindow(hWnd, SW_HIDE);
    // The new selection is scrolled into view before Update places the windows.
    if (m_hSel)
        EnsureVisible(m_hSel);
    Update();
}

void TabCtrl::DeleteAll()
{
    // back() is read again on each pass, since a OnTabPreDestroy handler may remove tabs itself.
    while (!m_tabs.empty())
        Delete(m_tabs.back()->handle);
}

HTAB TabCtrl::GetTab(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_tabs[static_cast<size_t>(nIndex)]->handle : nullptr;
}

int TabCtrl::GetIndex(HTAB hTab) const
{
    for (size_t i = 0; hTab && i < m_tabs.size(); ++i)
        if (m_tabs[i]->handle == hTab)
            return static_cast<int>(i);
    return -1;
}

TabCtrlItem* TabCtrl::Find(HTAB hTab) const
{
    const int nIndex = GetIndex(hTab);
    return nIndex >= 0 ? m_tabs[static_cast<size_t>(nIndex)].get() : nullptr;
}

// Does not notify m_pNotify; OnLButtonDown sends OnTabSelected after calling this.
void TabCtrl::SetSel(HTAB hTab)
{
    if (!IsExist(hTab))
        return;
    m_hSel = hTab;
    EnsureVisible(hTab);
    Update();
}

void TabCtrl::EnsureVisible(HTAB hTab)
{
    const int nIndex = GetIndex(hTab);
    if (nIndex < 0)
        return;
    if (nIndex < m_nFirst)
        m_nFirst = nIndex;
    RecalcLayout();
    // A tab right of the view is brought in one tab at a time, relaying out each step, until its
    // right edge fits or it is the first tab; a tab wider than the tab area ends first and
    // clipped.
    while (m_nFirst < nIndex && m_tabs[static_cast<size_t>(nIndex)]->rect.right > TabsRight()) {
        ++m_nFirst;
        RecalcLayout();
    }
}

void TabCtrl::SetTabText(HTAB hTab, LPCTSTR lpszText)
{
    if (TabCtrlItem* pTab = Find(hTab)) {
        pTab->text = lpszText ? lpszText : L"";
        Update();
    }
}

CString TabCtrl::GetTabText(HTAB hTab) const
{
    const TabCtrlItem* pTab = Find(hTab);
    return pTab ? pTab->text : CString();
}

void TabCtrl::SetTabImage(HTAB hTab, int nImage)
{
    if (TabCtrlItem* pTab = Find(hTab)) {
        pTab->image = nImage;
        Update();
    }
}

int TabCtrl::GetTabImage(HTAB hTab) const
{
    const TabCtrlItem* pTab = Find(hTab);
    return pTab ? pTab->image : -1;
}

void TabCtrl::SetTabWnd(HTAB hTab, HWND hWnd)
{
    if (TabCtrlItem* pTab = Find(hTab)) {
        pTab->hWnd = hWnd;
        Update();
    }
}

HWND TabCtrl::GetTabWnd(HTAB hTab) const
{
    const TabCtrlItem* pTab = Find(hTab);
    return pTab ? pTab->hWnd : nullptr;
}

void TabCtrl::SetTabData(HTAB hTab, DWORD_PTR data)
{
    // No Update, since the data plays no part in layout or drawing.
    if (TabCtrlItem* pTab = Find(hTab))
        pTab->data = data;
}

DWORD_PTR TabCtrl::GetTabData(HTAB hTab) const
{
    const TabCtrlItem* pTab = Find(hTab);
    return pTab ? pTab->data : 0;
}

CRect TabCtrl::GetTabRect(HTAB hTab) const
{
    const TabCtrlItem* pTab = Find(hTab);
    return pTab ? pTab->rect : CRect();
}

bool TabCtrl::IsTabVisible(HTAB hTab) const
{
    const int nIndex = GetIndex(hTab);
    // A tab cut by the tab area's right end counts as not visible.
    return nIndex >= 0 && nIndex >= m_nFirst && m_tabs[static_cast<size_t>(nIndex)]->rect.right <= TabsRight();
}

HTAB TabCtrl::HitTest(CPoint point) const
{
    return HitTestAll(point).hTab;
}

CRect TabCtrl::GetWindowsArea() const
{
    CRect rect;
    if (m_hWnd)
        GetClientRect(&rect);
    // min keeps top from passing bottom, so a client shorter than the row gives an empty area.
    rect.top = std::min(static_cast<int>(rect.bottom), m_nRowHeight);
    return rect;
}

void TabCtrl::Update(BOOL bRedraw)
{
    if (!m_hWnd)
        return;
    // The scroll is clamped first, since the layout and the window placement depend on m_nFirst.
    ClampScroll();
    RecalcLayout();
    PlaceWindows();
    if (bRedraw)
        Invalidate(FALSE);
}

// ---- Layout ------------------------------------------------------------------------

HFONT TabCtrl::Font() const
{
    return m_hFont ? m_hFont : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// The right end of the part of the row that shows tabs (the buttons follow it).
int TabCtrl::TabsRight() const
{
    // Reads m_rcButtons, so it is current only after RecalcLayout; with a 300-wide client and
    // buttons starting at 281 and 264, it is min(297, 278, 261) = 261.
    int right = GetWindowsArea().right - kRowMargin;
    for (int i = 0; i < ButtonCount; ++i)
        if (m_bShow[i])
            right = std::min(right, static_cast<int>(m_rcButtons[i].left) - kRowMargin);
    return right;
}

void TabCtrl::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    HGDIOBJ hOldFont = dc.SelectObject(Font());
    TEXTMETRIC tm = {};
    dc.GetTextMetrics(&tm);
    int imageCx = 0, imageCy = 0;
    if (m_pTabImages && m_pTabImages->GetSafeHandle())
        ImageList_GetIconSize(m_pTabImages->GetSafeHandle(), &imageCx, &imageCy);
    // E.g. 13-pixel text and no images: max(13, 0, 16) = 16, plus 3 and 6 gives 25.
    m_nRowHeight = std::max({static_cast<int>(tm.tmHeight), imageCy, kButtonSize}) + kTabTop + 6;

    CRect client;
    GetClientRect(&client);
    int x = client.right - kRowMargin;
    // Centres the buttons between the tab top and the bottom line: with a row of 25, 3 + (25 - 1 -
    // 3 - 16) / 2 = 5.
    const int buttonTop = kTabTop + (m_nRowHeight - 1 - kTabTop - kButtonSize) / 2;
    // Buttons go from the right end leftwards, the highest enum value rightmost, 16 wide with a
    // 1-pixel gap; hidden ones get empty rectangles.
    for (int i = ButtonCount - 1; i >= 0; --i) {
        if (!m_bShow[i]) {
            m_rcButtons[i].SetRectEmpty();
            continue;
        }
        m_rcButtons[i].SetRect(x - kButtonSize, buttonTop, x, buttonTop + kButtonSize);
        x -= kButtonSize + 1;
    }

    for (auto& tab : m_tabs) {
        // E.g. 50-pixel text, a 16-pixel icon and the close mark give 16 + 50 + 16 + 4 + 16 = 102,
        // then clamped to 30..200.
        int width = 2 * kTextPad + dc.GetTextExtent(tab->text).cx;
        if (tab->image >= 0 && imageCx > 0)
            width += imageCx + kIconGap;
        if (m_bCloseMark)
            width += kCloseMark;
        tab->width = std::clamp(width, kMinTabWidth, kMaxTabWidth);
    }
    dc.SelectObject(hOldFont);

    // Tabs before m_nFirst lie left of the margin at negative x, so the first tab in view starts
    // at kRowMargin.
    int left = kRowMargin;
    for (int i = 0; i < m_nFirst && i < GetCount(); ++i)
        left -= m_tabs[static_cast<size_t>(i)]->width;
    for (auto& tab : m_tabs) {
        // Tabs end at m_nRowHeight - 1, leaving the bottom pixel row for the line under the row.
        tab->rect.SetRect(left, kTabTop, left + tab->width, m_nRowHeight - 1);
        left += tab->width;
    }
}

// Scrolls back as far as the tabs still fill the row, so that no room is
// wasted at the right once tabs were deleted or the strip grew.
void TabCtrl::ClampScroll()
{
    m_nFirst = std::clamp(m_nFirst, 0, std::max(0, GetCount() - 1));
    RecalcLayout();
    if (m_tabs.empty())
        return;
    // Steps back while the tab before m_nFirst would still fit: a last tab ending at 180 and a
    // previous tab 70 wide give 250 <= 261, so it scrolls back one.
    while (m_nFirst > 0 && m_tabs.back()->rect.right + m_tabs[static_cast<size_t>(m_nFirst - 1)]->width <= TabsRight()) {
        --m_nFirst;
        RecalcLayout();
    }
}

// The selected tab's window fills the area under the row; the windows of the
// other tabs are hidden.
void TabCtrl::PlaceWindows()
{
    // With no selection GetTabWnd gives nullptr, and every tab window is hidden.
    const HWND hSelWnd = GetTabWnd(m_hSel);
    for (const auto& tab : m_tabs)
        if (tab->hWnd && tab->hWnd != hSelWnd && ::IsWindow(tab->hWnd) && ::IsWindowVisible(tab->hWnd))
            ::ShowWindow(tab->hWnd, SW_HIDE);
    if (hSelWnd && ::IsWindow(hSelWnd)) {
        const CRect area = GetWindowsArea();
        ::SetWindowPos(hSelWnd, nullptr, area.left, area.top, area.Width(), area.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

TabCtrl::Hit TabCtrl::HitTestAll(CPoint point) const
{
    Hit hit;
    for (int i = 0; i < ButtonCount; ++i)
        if (m_bShow[i] && m_rcButtons[i].PtInRect(point)) {
            hit.button = i;
            return hit;
        }
    // Points outside the tab area miss all tabs, including scrolled-out ones at negative x.
    if (point.x < kRowMargin || point.x >= TabsRight())
        return hit;
    for (int i = m_nFirst; i < GetCount(); ++i) {
        const TabCtrlItem& tab = *m_tabs[static_cast<size_t>(i)];
        if (tab.rect.PtInRect(point)) {
            hit.hTab = tab.handle;
            break;
        }
    }
    return hit;
}

// ---- Messages --------------------------------------------------------------------------

void TabCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // Drawn off screen first, so that the row does not flicker while tabs change.
    CDC memDC;
    memDC.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    // Draw fills the whole bitmap, and one BitBlt replaces the client area; the old bitmap is
    // selected back before the CBitmap is destroyed.
    CBitmap* pOld = memDC.SelectObject(&bitmap);
    Draw(&memDC);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memDC, 0, 0, SRCCOPY);
    memDC.SelectObject(pOld);
}

BOOL TabCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;  // OnPaint covers the whole client area
}

LRESULT TabCtrl::OnPrintClient(WPARAM wParam, LPARAM)
{
    // Draws straight into the caller's DC, without the off-screen bitmap.
    Draw(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    return 0;
}

void TabCtrl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // Keeps the selected tab in view as the strip narrows, before Update clamps the scroll.
    if (m_hSel)
        EnsureVisible(m_hSel);
    Update();
}

void TabCtrl::OnLButtonDown(UINT, CPoint point)
{
    const Hit hit = HitTestAll(point);
    if (hit.button < 0 && !hit.hTab)
        return;
    // A disabled button takes no press, so it neither highlights nor captures the mouse.
    if (hit.button >= 0 && !IsButtonEnabled(static_cast<Button>(hit.button)))
        return;
    m_pressed = hit;
    // With the capture, OnLButtonUp arrives even when the button is released outside the strip.
    SetCapture();
    Invalidate(FALSE);
    // Tabs are selected on press, and the owner hears OnTabSelected only when the selection
    // changes.
    if (hit.hTab && hit.hTab != m_hSel) {
        SetSel(hit.hTab);
        if (m_pNotify)
            m_pNotify->OnTabSelected(this, hit.hTab);
    }
}

void TabCtrl::OnLButtonUp(UINT, CPoint point)
{
    // The press is copied and cleared first, so a notification that opens a menu sees no pressed
    // state.
    const Hit pressed = m_pressed;
    m_pressed = Hit();
    if (GetCapture() == this)
        ::ReleaseCapture();
    Invalidate(FALSE);
    const Hit hit = HitTestAll(point);
    if (pressed.button >= 0) {
        // A button acts only when released over the same button while it is still enabled.
        if (hit.button != pressed.button || !IsButtonEnabled(static_cast<Button>(hit.button)))
            return;
        const CRect rcButton = m_rcButtons[pressed.button];
        switch (pressed.button) {
        case ButtonScrollLeft:
            // Update clamps the new m_nFirst and lays out again.
            --m_nFirst;
            Update();
            break;
        case ButtonScrollRight:
            ++m_nFirst;
            Update();
            break;
        case ButtonMenu:
            if (m_pNotify)
                m_pNotify->OnButtonMenuClicked(this, rcButton);
            break;
        case ButtonClose:
            if (m_pNotify)
                m_pNotify->OnButtonCloseClicked(this, rcButton);
            break;
        default:
            break;
        }
    } else if (pressed.hTab && IsExist(pressed.hTab) && hit.hTab == pressed.hTab) {
        if (m_pNotify)
            m_pNotify->OnLButtonClick(this, pressed.hTab, point);
    }
}

void TabCtrl::OnMouseMove(UINT, CPoint point)
{
    const Hit hit = HitTestAll(point);
    if (hit.button != m_hover.button || hit.hTab != m_hover.hTab) {
        m_hover = hit;
        Invalidate(FALSE);
    }
    // Arms one WM_MOUSELEAVE; the flag stops re-arming on every move until OnMouseLeave clears it.
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme = {};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        m_bTracking = ::TrackMouseEvent(&tme) != FALSE;
    }
}

void TabCtrl::OnMouseLeave()
{
    m_bTracking = false;
    m_hover = Hit();
    Invalidate(FALSE);
}

void TabCtrl::OnCaptureChanged(CWnd*)
{
    // A message box or another capture took the mouse: the press is over.
    if (m_pressed.button >= 0 || m_pressed.hTab) {
        m_pressed = Hit();
        Invalidate(FALSE);
    }
}

LRESULT TabCtrl::OnSetFontMsg(WPARAM wParam, LPARAM lParam)
{
    m_hFont = reinterpret_cast<HFONT>(wParam);
    // The low word of lParam is WM_SETFONT's redraw flag; the layout is redone either way since
    // text widths change.
    Update(static_cast<BOOL>(LOWORD(lParam)));
    return 0;
}

LRESULT TabCtrl::OnGetFontMsg(WPARAM, LPARAM)
{
    // Gives null when no font was set, though drawing then uses the stock GUI font.
    return reinterpret_cast<LRESULT>(m_hFont);
}

BEGIN_MESSAGE_MAP(TabCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_CAPTURECHANGED()
    ON_MESSAGE(WM_SETFONT, &TabCtrl::OnSetFontMsg)
    ON_MESSAGE(WM_GETFONT, &TabCtrl::OnGetFontMsg)
    ON_MESSAGE(WM_PRINTCLIENT, &TabCtrl::OnPrintClient)
END_MESSAGE_MAP()
