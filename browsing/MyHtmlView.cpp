#include "MyHtmlView.h"

#include "MainFrame.h"
#include "MyTabView.h"
#include "PageHost.h"
#include "UrlFilter.h"

#include <exdisp.h>

namespace {

// The system control's automation object, AddRef'ed; nullptr for our host.
IWebBrowser2* ControlOf(CHtmlBrowser* pBrowser)
{
    IDispatch* pApp = pBrowser ? pBrowser->GetApplication() : nullptr;
    IWebBrowser2* pWeb = nullptr;
    if (pApp == nullptr || FAILED(pApp->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&pWeb))))
        return nullptr;
    return pWeb;
}

const UINT_PTR kUserClickTimer = 1;   // a click counts as asking for 10 s
const UINT_PTR kNavigatingTimer = 2;  // a navigation counts as running for 10 s
const UINT kTenSeconds = 10000;

}  // namespace

IMPLEMENT_DYNAMIC(CMyHtmlView, CHtmlView)

BEGIN_MESSAGE_MAP(CMyHtmlView, CHtmlView)
    ON_MESSAGE(WM_PARENTNOTIFY, &CMyHtmlView::OnParentNotify)
    ON_WM_TIMER()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CMyHtmlView::CMyHtmlView(CMainFrame* pFrame, CMyTabView* pTabView, uint32_t pageId)
    : m_pFrame(pFrame), m_pTabView(pTabView), m_pageId(pageId)
{
}

CHtmlBrowser* CMyHtmlView::CreateBrowser()
{
    return m_pFrame->CreatePageBrowser();
}

std::wstring CMyHtmlView::CurrentUrl() const
{
    if (!m_pendingUrl.empty())
        return m_pendingUrl;
    const CString location = GetLocationURL();
    return location.IsEmpty() ? m_loadedUrl : std::wstring(location);
}

void CMyHtmlView::OnBeforeNavigate2(LPCTSTR lpszURL, LPCTSTR lpszTargetFrameName, BOOL* pbCancel)
{
    m_navigating = true;
    SetSilent(TRUE);
    SetTimer(kNavigatingTimer, kTenSeconds, nullptr);
    ::OutputDebugString(lpszURL);
    m_loadedUrl = lpszURL;
    // A page another member steered may only go to web pages, whatever the
    // page itself tries on the way (redirects, scripts, refreshes).
    if (m_received && !m_send.userStarted && !IsShareableUrl(lpszURL)) {
        *pbCancel = TRUE;
        return;
    }
    CHtmlView::OnBeforeNavigate2(lpszURL, lpszTargetFrameName, pbCancel);
}

void CMyHtmlView::OnNavigateComplete2(LPCTSTR strURL)
{
    if (m_send.userStarted)
        m_received = false;  // from now on this terminal leads the page
    if (m_pFrame->Session().OnNavigateComplete(m_send, m_pageId, strURL) && m_pTabView->GetActivePage() == this)
        m_pFrame->SetAddressText(strURL);
    CHtmlView::OnNavigateComplete2(strURL);
}

void CMyHtmlView::OnTitleChange(LPCTSTR lpszText)
{
    m_pTabView->SetPageText(this, ShortenTabText(lpszText).c_str());
    CHtmlView::OnTitleChange(lpszText);
}

void CMyHtmlView::OnNewWindow2(IDispatch** ppDisp, BOOL* Cancel)
{
    if (!m_send.userStarted) {
        *Cancel = TRUE;  // pop-ups the user did not ask for stay closed
        return;
    }
    uint32_t pageId = 0;
    if (!m_pFrame->NewLocalPageId(&pageId))
        return;
    CMyHtmlView* pPage = m_pTabView->NavigateOrCreate(pageId, std::wstring(), false);
    *ppDisp = pPage ? pPage->GetApplication() : nullptr;
    m_send.userStarted = false;
    if (*ppDisp == nullptr)
        *Cancel = TRUE;
}

LRESULT CMyHtmlView::OnParentNotify(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (LOWORD(wParam) == WM_LBUTTONDOWN) {
        m_send.userStarted = true;
        if (m_navigating)
            SetTimer(kUserClickTimer, kTenSeconds, nullptr);
    }
    return Default();
}

void CMyHtmlView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kUserClickTimer)
        m_send.userStarted = false;
    else if (nIDEvent == kNavigatingTimer)
        m_navigating = false;
    else {
        CHtmlView::OnTimer(nIDEvent);
        return;
    }
    KillTimer(nIDEvent);
}

// The tab view owns its pages: a page told to close goes through it, so that
// the view forgets it (and deletes this object with the window). Nothing is
// sent: a closed tab is not a page the user closed.
void CMyHtmlView::OnClose()
{
    m_pTabView->Close(m_pageId);
}

BOOL CMyHtmlView::PreTranslateMessage(MSG* pMsg)
{
    // The browser's context menu would offer what the others cannot follow.
    if (pMsg->message == WM_RBUTTONDOWN || pMsg->message == WM_RBUTTONDBLCLK)
        return TRUE;
    return CHtmlView::PreTranslateMessage(pMsg);
}

void CMyHtmlView::SaveAs()
{
    if (auto* pHost = dynamic_cast<CPageHostCommands*>(GetBrowser())) {
        pHost->SaveAs(this);
    } else if (IWebBrowser2* pWeb = ControlOf(GetBrowser())) {
        pWeb->ExecWB(OLECMDID_SAVEAS, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
        pWeb->Release();
    }
}

void CMyHtmlView::GoSearch()
{
    if (auto* pHost = dynamic_cast<CPageHostCommands*>(GetBrowser())) {
        pHost->GoSearch();
    } else if (IWebBrowser2* pWeb = ControlOf(GetBrowser())) {
        pWeb->GoSearch();
        pWeb->Release();
    }
}
