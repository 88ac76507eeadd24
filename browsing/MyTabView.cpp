#include "MyTabView.h"

#include "MainFrame.h"
#include "MyHtmlView.h"
#include "Resource.h"

namespace {

const UINT kTabStripId = 1;
const UINT_PTR kNavigateTimer = 1;  // pending loads start from here, once a second

}  // namespace

BEGIN_MESSAGE_MAP(CBrovixTabStrip, CTabCtrl)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CBrovixTabStrip::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pView && m_pView->OnTabStripPress(point))
        return;
    CTabCtrl::OnLButtonDown(nFlags, point);
}

IMPLEMENT_DYNAMIC(CMyTabView, CView)

BEGIN_MESSAGE_MAP(CMyTabView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_DRAWITEM()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CMyTabView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
    return CView::PreCreateWindow(cs);
}

int CMyTabView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_tab.m_pView = this;
    if (!m_tab.Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | TCS_OWNERDRAWFIXED | TCS_FIXEDWIDTH | TCS_FOCUSNEVER,
                      CRect(0, 0, 0, 0), this, kTabStripId))
        return -1;
    LOGFONT lf = {};
    CClientDC dc(this);
    lf.lfHeight = -MulDiv(85, dc.GetDeviceCaps(LOGPIXELSY), 720);  // 8.5 points
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpyn(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
    m_font.CreateFontIndirect(&lf);
    m_tab.SetFont(&m_font);
    m_tab.SetItemSize(CSize(120, 22));
    m_tab.ShowWindow(SW_HIDE);  // until the first page
    SetTimer(kNavigateTimer, 1000, nullptr);
    return 0;
}

bool CMyTabView::NewPageId(uint32_t* pageId) const
{
    return m_pages.size() < kMaxOpenPages && m_ids.NewPageId(m_pFrame->Session().LocalId(), pageId);
}

CMyHtmlView* CMyTabView::FindPage(uint32_t pageId) const
{
    for (CMyHtmlView* pPage : m_pages)
        if (pPage->GetPageId() == pageId)
            return pPage;
    return nullptr;
}

int CMyTabView::IndexOf(const CMyHtmlView* pPage) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == pPage)
            return static_cast<int>(i);
    return -1;
}

CMyHtmlView* CMyTabView::GetActivePage() const
{
    const int index = m_tab.GetCurSel();
    return index >= 0 && index < static_cast<int>(m_pages.size()) ? m_pages[static_cast<size_t>(index)] : nullptr;
}

CMyHtmlView* CMyTabView::NavigateOrCreate(uint32_t pageId, const std::wstring& url, bool received)
{
    CMyHtmlView* pPage = FindPage(pageId);
    if (pPage) {
        pPage->Stop();
    } else {
        if (m_pages.size() >= kMaxOpenPages)
            return nullptr;
        pPage = new CMyHtmlView(m_pFrame, this, pageId);
        if (!pPage->Create(nullptr, nullptr, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), this,
                           AFX_IDW_PANE_FIRST + 1 + static_cast<UINT>(m_pages.size()))) {
            delete pPage;
            return nullptr;
        }
        m_pages.push_back(pPage);
        m_tab.InsertItem(static_cast<int>(m_pages.size()) - 1, L"");
        m_tab.SetCurSel(static_cast<int>(m_pages.size()) - 1);
        m_tab.ShowWindow(SW_SHOW);
        m_ids.Add(pageId);
        LayoutPages();
        ShowActivePage();
    }
    pPage->SetUserStarted(!received);
    pPage->SetReceived(received);
    pPage->SetPendingUrl(url);
    SetPageText(pPage, ShortenTabText(url).c_str());
    return pPage;
}

bool CMyTabView::Activate(uint32_t pageId)
{
    CMyHtmlView* pPage = FindPage(pageId);
    if (!pPage)
        return false;
    m_tab.SetCurSel(IndexOf(pPage));
    ShowActivePage();
    m_pFrame->SetAddressText(pPage->CurrentUrl().c_str());
    return true;
}

bool CMyTabView::Close(uint32_t pageId)
{
    CMyHtmlView* pPage = FindPage(pageId);
    if (!pPage)
        return false;
    m_pFrame->SetActiveView(this, FALSE);
    const int index = IndexOf(pPage);
    m_tab.DeleteItem(index);
    m_pages.erase(m_pages.begin() + index);
    pPage->DestroyWindow();
    delete pPage;
    if (m_pages.empty()) {
        m_tab.ShowWindow(SW_HIDE);
        m_pFrame->SetAddressText(L"");
        Invalidate();
        return true;
    }
    if (m_tab.GetCurSel() < 0)
        m_tab.SetCurSel(index < static_cast<int>(m_pages.size()) ? index : index - 1);
    ShowActivePage();
    m_pFrame->SetAddressText(GetActivePage()->CurrentUrl().c_str());
    return true;
}

void CMyTabView::SetPageText(CMyHtmlView* pPage, LPCTSTR lpszText)
{
    const int index = IndexOf(pPage);
    if (index < 0)
        return;
    TCITEM item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPTSTR>(lpszText);
    m_tab.SetItem(index, &item);
    m_tab.Invalidate();
}

void CMyTabView::ShowActivePage()
{
    CMyHtmlView* pActive = GetActivePage();
    for (CMyHtmlView* pPage : m_pages)
        if (pPage != pActive)
            pPage->ShowWindow(SW_HIDE);
    if (pActive)
        pActive->ShowWindow(SW_SHOW);
    m_tab.Invalidate();
}

void CMyTabView::LayoutPages()
{
    CRect client;
    GetClientRect(&client);
    m_tab.MoveWindow(0, 0, client.Width(), client.Height());
    CRect display(client);
    m_tab.AdjustRect(FALSE, &display);
    for (CMyHtmlView* pPage : m_pages)
        pPage->SetWindowPos(&CWnd::wndTop, display.left, display.top, display.Width(), display.Height(),
                            SWP_NOACTIVATE);
}

void CMyTabView::OnDestroy()
{
    for (CMyHtmlView* pPage : m_pages) {
        pPage->DestroyWindow();
        delete pPage;
    }
    m_pages.clear();
    CView::OnDestroy();
}

void CMyTabView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_tab.m_hWnd)
        LayoutPages();
}

void CMyTabView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kNavigateTimer) {
        CView::OnTimer(nIDEvent);
        return;
    }
    // A page received while the shared-browsing tab is hidden loads once it shows.
    CMyHtmlView* pPage = GetActivePage();
    if (!pPage || !IsWindowVisible() || pPage->PendingUrl().empty())
        return;
    const std::wstring url = pPage->PendingUrl();
    pPage->SetPendingUrl(std::wstring());
    pPage->Navigate2(url.c_str());
    m_pFrame->SetAddressText(url.c_str());
}

BOOL CMyTabView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader->idFrom == kTabStripId && pHeader->code == TCN_SELCHANGE) {
        ShowActivePage();
        if (CMyHtmlView* pPage = GetActivePage()) {
            m_pFrame->SetAddressText(pPage->CurrentUrl().c_str());
            m_pFrame->Session().OnTabSelected(pPage->GetPageId());
        }
        *pResult = 0;
        return TRUE;
    }
    return CView::OnNotify(wParam, lParam, pResult);
}

bool CMyTabView::OnTabStripPress(CPoint point)
{
    TCHITTESTINFO hit = {};
    hit.pt = point;
    const int index = m_tab.HitTest(&hit);
    if (index < 0)
        return false;
    CRect tab;
    m_tab.GetItemRect(index, &tab);
    if (!CloseMarkRect(tab).PtInRect(point))
        return false;
    CString text, caption;
    text.LoadString(IDS_BROVIX_CLOSE_PAGE);
    caption.LoadString(IDS_BROVIX_CAPTION);
    if (MessageBox(text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    CMyHtmlView* pPage = m_pages[static_cast<size_t>(index)];
    const uint32_t closedId = pPage->GetPageId();
    Close(closedId);
    CMyHtmlView* pActive = GetActivePage();
    m_pFrame->Session().OnPageClosed(closedId, pActive ? std::optional<uint32_t>(pActive->GetPageId()) : std::nullopt);
    return true;
}

void CMyTabView::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (nIDCtl != static_cast<int>(kTabStripId))
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect rect(lpDrawItemStruct->rcItem);
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    pDC->FillSolidRect(&rect, selected ? RGB(255, 255, 255) : ::GetSysColor(COLOR_BTNFACE));
    const CString text = m_tab.GetItemText(static_cast<int>(lpDrawItemStruct->itemID));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    CRect textRect(rect.left + 4, rect.top, rect.right - 16, rect.bottom);
    pDC->DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The close mark.
    CRect mark(rect.right - 13, rect.top + (rect.Height() - 7) / 2, rect.right - 6, 0);
    mark.bottom = mark.top + 7;
    CPen pen(PS_SOLID, 1, RGB(120, 120, 120));
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(mark.left, mark.top);
    pDC->LineTo(mark.right + 1, mark.bottom + 1);
    pDC->MoveTo(mark.right, mark.top);
    pDC->LineTo(mark.left - 1, mark.bottom + 1);
    pDC->SelectObject(pOld);
}

BOOL CMyTabView::OnEraseBkgnd(CDC* pDC)
{
    (void)pDC;
    return TRUE;  // OnDraw covers everything
}

void CMyTabView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(255, 255, 255));
}
