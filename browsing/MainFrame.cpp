/*
 * Runs the shared-browsing frame: a tab view of pages, a toolbar with an embedded address box, a
 * hidden status bar and a favourites pane. The engine talks to it only through posted messages.
 * Action records wait in the shared m_actions queue and are drained both on each wake-up message
 * and on the 300 ms timer, in arrival order. m_session holds the ready and operate-right states
 * and gets each scroll tick. Local commands and address entry act only while the session grants
 * the operate right, enforced through the update-UI handlers and GoToAddress.
 */
#include "MainFrame.h"

#include <afx/HtmlView.h>

#include <cstring>

#include "BrowseAction.h"
#include "FavoriteBar.h"
#include "MyHtmlView.h"
#include "MyTabView.h"
#include "PageHost.h"
#include "Resource.h"
#include "UrlFilter.h"

namespace {

// The only timer this frame sets; any other id goes to the base class.
const UINT_PTR kScrollTimer = 0;  // scroll synchronisation, every 300 ms

// The user's ANSI code page for the wire; characters it lacks are left to
// the caller (percent-encoded as UTF-8).
bool EncodeAnsi(char32_t c, std::string* out)
{
    // A code point above the BMP becomes a UTF-16 surrogate pair. For example, U+1F600 gives
    // 0xF600, then 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    wchar_t wide[2];
    int count = 1;
    if (c >= 0x10000) {
        wide[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
        wide[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        count = 2;
    } else {
        wide[0] = static_cast<wchar_t>(c);
    }
    char bytes[8];
    BOOL usedDefault = FALSE;
    // WC_NO_BEST_FIT_CHARS together with usedDefault rejects any character the code page would
    // replace by a look-alike or by the default character. That rejection is what sends it to the
    // caller's UTF-8 fallback. Eight bytes is more than any ANSI code page needs for one
    // character.
    const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, count, bytes, sizeof bytes, nullptr,
                                        &usedDefault);
    if (n <= 0 || usedDefault)
        return false;
    out->append(bytes, static_cast<size_t>(n));
    return true;
}

std::wstring FromAnsi(const std::string& text)
{
    // MultiByteToWideChar fails for a zero length, so empty text returns early.
    if (text.empty())
        return std::wstring();
    // The first call only measures the output; the second call converts into a buffer of exactly
    // that size.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

}  // namespace

BOOL CBrovixEdit::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
        // Enter navigates to the typed text. Returning TRUE keeps the key from any further
        // translation or dispatch.
        if (pMsg->wParam == VK_RETURN) {
            CString text;
            GetWindowText(text);
            m_pFrame->GoToAddress(text);
            return TRUE;
        }
        if (pMsg->wParam == VK_ESCAPE)
            return TRUE;
    }
    return CEdit::PreTranslateMessage(pMsg);
}

IMPLEMENT_DYNAMIC(CMainFrame, CFrameWndEx)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWndEx)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(USER_BROWSE_ACTION_MSG, &CMainFrame::OnBrowseAction)
    ON_MESSAGE(USER_BROWSE_READY_MSG, &CMainFrame::OnBrowseReady)
    ON_MESSAGE(USER_BROWSE_SCROLL_MSG, &CMainFrame::OnBrowseScroll)
    ON_MESSAGE(USER_BROWSE_RIGHT_MSG, &CMainFrame::OnBrowseRight)
    ON_MESSAGE(USER_BROWSE_RESYNC_MSG, &CMainFrame::OnBrowseResync)
    ON_COMMAND(ID_BROVIX_OPEN, &CMainFrame::OnOpen)
    ON_COMMAND(ID_BROVIX_BACK, &CMainFrame::OnBack)
    ON_COMMAND(ID_BROVIX_FORWARD, &CMainFrame::OnForward)
    ON_COMMAND(ID_BROVIX_STOP, &CMainFrame::OnStop)
    ON_COMMAND(ID_BROVIX_REFRESH, &CMainFrame::OnRefresh)
    ON_COMMAND(ID_BROVIX_HOME, &CMainFrame::OnHome)
    ON_COMMAND(ID_BROVIX_FAVORITES, &CMainFrame::OnFavorites)
    ON_COMMAND(ID_BROVIX_SAVEAS, &CMainFrame::OnSaveAs)
    ON_COMMAND(ID_BROVIX_SEARCH, &CMainFrame::OnSearch)
    ON_COMMAND(ID_BROVIX_HISTORY, &CMainFrame::OnNothing)
    ON_COMMAND(ID_BROVIX_FONT, &CMainFrame::OnNothing)
    ON_UPDATE_COMMAND_UI(ID_BROVIX_FAVORITES, &CMainFrame::OnUpdateFavorites)
    ON_UPDATE_COMMAND_UI_RANGE(ID_BROVIX_OPEN, ID_BROVIX_FONT, &CMainFrame::OnUpdateCommand)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : m_session(&EncodeAnsi) {}

// The tab view and the favourites pane are created with new in OnCreate and owned by the frame.
CMainFrame::~CMainFrame()
{
    delete m_pTabView;
    delete m_pFavoriteBar;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWndEx::OnCreate(lpCreateStruct) == -1)
        return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) ||
        !m_wndToolBar.LoadToolBar(IDR_BROVIX_TOOLBAR))
        return -1;
    // These commands keep their handlers but are never shown on the toolbar.
    for (UINT id : {ID_BROVIX_OPEN, ID_BROVIX_SAVEAS, ID_BROVIX_SEARCH, ID_BROVIX_HISTORY, ID_BROVIX_FONT})
        m_wndToolBar.HideButton(id);
    // The address box is a child of the toolbar and sits over the ID_BROVIX_ADDRESS button;
    // PlaceAddressBox sizes it.
    if (!m_wndAddress.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                               CRect(0, 0, 10, 10), &m_wndToolBar, ID_BROVIX_ADDRESS))
        return -1;
    m_wndAddress.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    static const UINT indicators[] = {ID_SEPARATOR};
    // The status bar is created for its indicator but kept hidden.
    if (m_wndStatusBar.Create(this) && m_wndStatusBar.SetIndicators(indicators, 1))
        m_wndStatusBar.ShowWindow(SW_HIDE);

    m_pTabView = new CMyTabView(this);
    // AFX_IDW_PANE_FIRST makes the tab view the pane that frame layout stretches over the client
    // area.
    if (!m_pTabView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                            this, AFX_IDW_PANE_FIRST))
        return -1;
    SetActiveView(m_pTabView, FALSE);
    m_pFavoriteBar = new CFavoriteBar(this);
    if (m_pFavoriteBar->Create(L"收藏夹", this, CRect(0, 0, 250, 250), TRUE, ID_BROVIX_FAVORITES,
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_LEFT)) {
        m_pFavoriteBar->EnableDocking(CBRS_ALIGN_ANY);
        DockPane(m_pFavoriteBar, AFX_IDW_DOCKBAR_LEFT);
        // The favourites pane starts hidden; OnFavorites shows it.
        m_pFavoriteBar->ShowPane(FALSE, FALSE, FALSE);
    }
    // Removes every extended style the frame had.
    ModifyStyleEx(GetExStyle(), 0);
    SetTimer(kScrollTimer, 300, nullptr);
    m_bCreated = true;
    RecalcLayout();
    return 0;
}

void CMainFrame::OnDestroy()
{
    KillTimer(kScrollTimer);
    CFrameWndEx::OnDestroy();
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CFrameWndEx::OnSize(nType, cx, cy);
    PlaceAddressBox();
}

// It starts 8 pixels past the address button's left edge and ends 12 pixels short of the client's
// right edge, measured in toolbar coordinates. For example, with button.left 200, client.right 800
// and bar.left 0, it spans 208 to 788, so it is 580 wide. When the toolbar is too narrow, the
// width clamps to 0.
void CMainFrame::PlaceAddressBox()
{
    if (!m_wndAddress.m_hWnd)
        return;
    const int index = m_wndToolBar.CommandToIndex(ID_BROVIX_ADDRESS);
    CRect button;
    m_wndToolBar.GetItemRect(index, &button);
    CRect client;
    GetClientRect(&client);
    CRect bar;
    m_wndToolBar.GetWindowRect(&bar);
    ScreenToClient(&bar);
    const int left = button.left + 8;
    const int right = client.right - 12 - bar.left;
    m_wndAddress.MoveWindow(left, 3, right > left ? right - left : 0, button.bottom - 6);
}

void CMainFrame::SetAddressText(LPCTSTR lpszURL)
{
    m_wndAddress.SetWindowText(lpszURL);
}

void CMainFrame::ShowNotReady()
{
    CString text, caption;
    text.LoadString(IDS_BROVIX_NOT_READY);
    caption.LoadString(IDS_BROVIX_CAPTION);
    MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
}

CHtmlBrowser* CMainFrame::CreatePageBrowser()
{
    return UsePageHost() ? CreatePageHost() : AfxCreateWebBrowserControl();
}

bool CMainFrame::NewLocalPageId(uint32_t* pageId)
{
    // The full-list message is shown only once the session is ready. Before that, every attempt
    // gets the not-ready message.
    if (m_session.Ready() && m_pTabView->IsFull()) {
        CString text, caption;
        text.Format(IDS_BROVIX_TOO_MANY_PAGES, static_cast<int>(kMaxOpenPages));
        caption.LoadString(IDS_BROVIX_CAPTION);
        MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!m_session.Ready() || !m_pTabView->NewPageId(pageId)) {
        ShowNotReady();
        return false;
    }
    return true;
}

void CMainFrame::OpenInNewPage(const std::wstring& url)
{
    uint32_t pageId = 0;
    if (NewLocalPageId(&pageId))
        m_pTabView->NavigateOrCreate(pageId, url, false);
}

// Without the operate right, typed or chosen addresses are ignored. With an active page, that page
// navigates in place; otherwise a new page is made.
void CMainFrame::GoToAddress(const CString& address)
{
    if (address.IsEmpty() || !m_session.OperateRight())
        return;
    if (CMyHtmlView* pPage = m_pTabView->GetActivePage())
        m_pTabView->NavigateOrCreate(pPage->GetPageId(), std::wstring(address), false);
    else
        OpenInNewPage(std::wstring(address));
}

LRESULT CMainFrame::OnBrowseAction(WPARAM, LPARAM)
{
    ApplyWaitingActions();
    return Default();
}

void CMainFrame::ApplyWaitingActions()
{
    // One wake-up may find several records, or none when an earlier one
    // took them; they are applied in the order they came.
    std::vector<uint8_t> record;
    // Pop fills record and returns false once the queue is empty.
    while (m_actions->Pop(&record))
        ApplyReceivedAction(record);
}

void CMainFrame::ApplyReceivedAction(const std::vector<uint8_t>& record)
{
    BrowseAction action;
    // A record that does not parse is dropped without effect.
    if (!ParseBrowseAction(record.data(), record.size(), &action))
        return;
    switch (action.command) {
    case BROWSE_NAVIGATE: {
        // An address that may not be opened here (another member's opened
        // file, a share) still makes its page, blank: every member's page
        // list holds the same pages, and that member's later records about
        // it find it. A page that showed something else goes blank too, as
        // it no longer shows what the member's page does.
        std::wstring url;
        if (!IsShareableUrl(FromAnsi(action.url), &url))
            url = L"about:blank";
        // Passing true marks the navigation as coming from a received record; local navigations
        // pass false.
        m_pTabView->NavigateOrCreate(action.pageId, url, true);
        break;
    }
    case BROWSE_ACTIVATE:
        // The received page id is passed through unchecked; what an unknown id does is up to the
        // tab view.
        m_pTabView->Activate(action.pageId);
        break;
    case BROWSE_CLOSE:
        m_pTabView->Close(action.pageId);
        break;
    default:
        break;
    }
}

LRESULT CMainFrame::OnBrowseReady(WPARAM, LPARAM)
{
    m_session.SetReady();
    return Default();
}

LRESULT CMainFrame::OnBrowseScroll(WPARAM wParam, LPARAM lParam)
{
    if (CMyHtmlView* pPage = m_pTabView->GetActivePage())
        pPage->ScrollTo(static_cast<int>(wParam), static_cast<int>(lParam));
    return Default();
}

LRESULT CMainFrame::OnBrowseRight(WPARAM wParam, LPARAM)
{
    const bool granted = wParam != 0;
    m_session.SetOperateRight(granted);
    // Taking the right away disables the pages and the address box and hides the favourites pane.
    // The toolbar is refreshed at once instead of at the next idle update.
    m_pTabView->EnableWindow(granted);
    m_wndAddress.EnableWindow(granted);
    if (!granted && m_pFavoriteBar->m_hWnd)
        m_pFavoriteBar->ShowPane(FALSE, FALSE, FALSE);
    m_wndToolBar.OnUpdateCmdUI(this, FALSE);
    return Default();
}

LRESULT CMainFrame::OnBrowseResync(WPARAM, LPARAM)
{
    CMyHtmlView* pPage = m_pTabView->GetActivePage();
    // Passes the active page's id, or nothing when no page is open.
    m_session.Resync(pPage ? std::optional<uint32_t>(pPage->GetPageId()) : std::nullopt);
    return Default();
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kScrollTimer) {
        CFrameWndEx::OnTimer(nIDEvent);
        return;
    }
    // Records whose wake-up could not be posted (the thread's queue full).
    ApplyWaitingActions();
    std::optional<ScrollOffset> offset;
    POINT point;
    if (CMyHtmlView* pPage = m_pTabView->GetActivePage())
        if (pPage->GetScrollOffset(&point))
            offset = ScrollOffset{point.x, point.y};
    // Called on every tick, with no offset when there is no active page or it has no scroll
    // offset.
    m_session.OnScrollTick(offset);
}

void CMainFrame::OnBack()
{
    if (CMyHtmlView* pPage = m_pTabView->GetActivePage()) {
        // The page is marked as user-started before the history step it then runs.
        pPage->SetUserStarted(true);
        pPage->GoBack();
    }
}

void CMainFrame::OnForward()
{
    if (CMyHtmlView* pPage = m_pTabView->GetActivePage()) {
        pPage->SetUserStarted(true);
        pPage->GoForward();
    }
}

void CMainFrame::OnStop()
{
    if (CMyHtmlView* pPage = m_pTabView->GetActivePage())
        pPage->Stop();
}

void CMainFrame::OnSaveAs()
{
    if (CMyHtmlView* pPage = m_pTabView->GetActivePage())
        pPage->SaveAs();
}

void CMainFrame::OnSearch()
{
    if (CMyHtmlView* pPage = m_pTabView->GetActivePage())
        pPage->GoSearch();
}

void CMainFrame::OnRefresh()
{
    if (CMyHtmlView* pPage = m_pTabView->GetActivePage())
        pPage->Refresh();
}

void CMainFrame::OnHome()
{
    wchar_t start[40] = {};  // 80 bytes
    // RegGetValue takes the buffer size in bytes. A start page of 40 or more characters does not
    // fit, fails the call and falls back to about:blank, as does an empty value.
    DWORD size = sizeof start;
    std::wstring url = L"about:blank";
    if (::RegGetValue(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\Main\\", L"Start Page",
                      RRF_RT_REG_SZ, nullptr, start, &size) == ERROR_SUCCESS && start[0] != 0)
        url = start;
    OpenInNewPage(url);
}

void CMainFrame::OnOpen()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY,
                       L"网页文件(*.html,*.htm,*.jsp,*.asp)|*.html;*.htm;*.jsp;*.asp|所有文件(*.*)|*.*||", this);
    if (dialog.DoModal() != IDOK)
        return;
    // The address box shows the chosen path even when GoToAddress then ignores it for lack of the
    // operate right.
    SetAddressText(dialog.GetPathName());
    GoToAddress(dialog.GetPathName());
}

void CMainFrame::OnFavorites()
{
    if (!m_pFavoriteBar->m_hWnd)
        return;
    // Toggles the pane. The tab view is repainted because the docked pane changes its area.
    m_pFavoriteBar->ShowPane(!m_pFavoriteBar->IsPaneVisible(), FALSE, FALSE);
    m_pTabView->Invalidate();
}

void CMainFrame::OnUpdateFavorites(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_session.OperateRight());
    // Checked only while the pane window exists and is visible.
    pCmdUI->SetCheck(m_pFavoriteBar->m_hWnd && m_pFavoriteBar->IsPaneVisible() ? 1 : 0);
}

void CMainFrame::OnUpdateCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_session.OperateRight());
}
