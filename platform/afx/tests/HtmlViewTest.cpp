// HTML views: the system's web-browser control is created and activated in
// place inside the view, reports the address of a navigation before it
// starts and lets the view cancel it; a page host behind the same interface
// reaches the view's overridables in the control's order.
#include <afxwin.h>
#include <afx/HtmlView.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Records each navigation overridable as a prefixed string with its URL, and lets a test supply
// its own browser through pDouble.
class CRecordingHtmlView : public CHtmlView {
public:
    std::vector<std::wstring> events;
    std::wstring allowedPrefix;  // navigations starting otherwise are cancelled
    CHtmlBrowser* pDouble = nullptr;

protected:
    // CreateBrowser is the seam. A non-null pDouble replaces the system control, so it must be set
    // before CreateView.
    CHtmlBrowser* CreateBrowser() override { return pDouble ? pDouble : CHtmlView::CreateBrowser(); }
    void OnBeforeNavigate2(LPCTSTR lpszURL, LPCTSTR, BOOL* pbCancel) override
    {
        const std::wstring url = lpszURL;
        const bool refuse = !allowedPrefix.empty() && url.compare(0, allowedPrefix.size(), allowedPrefix) != 0;
        events.push_back((refuse ? L"cancel " : L"before ") + url);
        if (refuse)
            *pbCancel = TRUE;
    }
    void OnNavigateComplete2(LPCTSTR strURL) override { events.push_back(std::wstring(L"complete ") + strURL); }
    void OnDocumentComplete(LPCTSTR lpszURL) override { events.push_back(std::wstring(L"document ") + lpszURL); }
    void OnTitleChange(LPCTSTR lpszText) override { events.push_back(std::wstring(L"title ") + lpszText); }
    // The view is a fixture member, so destroying its window must not free it.
    void PostNcDestroy() override {}  // the test owns the object
};

bool Has(const std::vector<std::wstring>& events, const std::wstring& event)
{
    for (const std::wstring& e : events)
        if (e == event)
            return true;
    return false;
}

// Matches any event that starts with the 7 characters "cancel " and contains `part` anywhere,
// because the form in which the URL is reported can vary.
bool Cancelled(const std::vector<std::wstring>& events, const std::wstring& part)
{
    for (const std::wstring& e : events)
        if (e.compare(0, 7, L"cancel ") == 0 && e.find(part) != std::wstring::npos)
            return true;
    return false;
}

class HtmlViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The system control is an OLE control, so OLE must be initialised before any view is
        // created.
        ASSERT_TRUE(AfxOleInit());
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"html view test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20, 640,
                                    480, nullptr, nullptr));
        parent.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The view has no window if CreateView failed, so it is destroyed only when it has one.
        if (view.m_hWnd)
            view.DestroyWindow();
        parent.DestroyWindow();
    }
    BOOL CreateView()
    {
        return view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &parent, 1);
    }

    CWnd parent;
    CRecordingHtmlView view;
};

TEST_F(HtmlViewTest, TheSystemControlIsHostedInPlaceAndSeesNavigationsFirst)
{
    ASSERT_TRUE(CreateView());
    CHtmlBrowser* pBrowser = view.GetBrowser();
    ASSERT_NE(nullptr, pBrowser);
    // The double returns nullptr here, so a non-null application shows that the system control is
    // hosted.
    ASSERT_NE(nullptr, view.GetApplication());
    // Activated in place: the control's window lives inside the view and fills it.
    HWND hControl = pBrowser->GetWindow();
    ASSERT_NE(nullptr, hControl);
    EXPECT_TRUE(::IsChild(view.m_hWnd, hControl));
    // Resizing the view must resize the hosted control, and the test waits until the control's
    // window reports 500 by 300.
    view.MoveWindow(0, 0, 500, 300);
    ASSERT_TRUE(afxtest::PumpUntil([&] {
        RECT rc;
        ::GetWindowRect(hControl, &rc);
        return rc.right - rc.left == 500 && rc.bottom - rc.top == 300;
    }));

    // From here on, navigations are allowed only to addresses that begin with "http:".
    view.allowedPrefix = L"http:";
    ASSERT_TRUE(view.Navigate2(L"file:///C:/windows/win.ini"));
    // The control may show a local file as a path rather than a file: URL.
    ASSERT_TRUE(afxtest::PumpUntil([&] { return Cancelled(view.events, L"win.ini"); }, 20000));
    ASSERT_TRUE(view.Navigate2(L"http://127.0.0.1:9/page.html"));
    // The test waits only for the before-navigate event, not for the page to load.
    ASSERT_TRUE(afxtest::PumpUntil([&] { return Has(view.events, L"before http://127.0.0.1:9/page.html"); }, 60000));
    // The cancelled navigation went nowhere.
    for (const std::wstring& e : view.events)
        EXPECT_TRUE(e.find(L"win.ini") == std::wstring::npos || e.compare(0, 7, L"cancel ") == 0) << e;
    EXPECT_EQ(std::wstring::npos, std::wstring(view.GetLocationURL()).find(L"win.ini"));
}

// A page host that raises the control's events in its order, synchronously.
class CScriptedBrowser : public CHtmlBrowser {
public:
    // Set by Create and cleared by Destroy. Navigate calls through it, so Navigate needs a prior
    // Create.
    CHtmlBrowserEvents* pEvents = nullptr;
    HWND hWnd = nullptr;
    std::wstring location;
    POINT scroll = {0, 0};

    BOOL Create(HWND hWndParent, const RECT& rect, CHtmlBrowserEvents* events) override
    {
        pEvents = events;
        // A plain STATIC child sized to `rect` gives the test a real window for its IsChild and
        // client-rect checks.
        hWnd = ::CreateWindowEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, hWndParent, nullptr, nullptr, nullptr);
        return hWnd != nullptr;
    }
    void Destroy() override { pEvents = nullptr; }
    HWND GetWindow() const override { return hWnd; }
    void SetRect(const RECT& rect) override
    {
        ::MoveWindow(hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    }
    // Raises before-navigate first. If the view cancels, the location stays unchanged and no other
    // event is raised. Otherwise it raises complete, then the title "T:" + URL, then document
    // complete, all synchronously.
    BOOL Navigate(LPCTSTR lpszURL) override
    {
        BOOL cancel = FALSE;
        pEvents->OnBrowserBeforeNavigate(lpszURL, L"", &cancel);
        if (cancel)
            return TRUE;
        location = lpszURL;
        pEvents->OnBrowserNavigateComplete(lpszURL);
        pEvents->OnBrowserTitleChange((L"T:" + location).c_str());
        pEvents->OnBrowserDocumentComplete(lpszURL);
        return TRUE;
    }
    void Stop() override {}
    void GoBack() override {}
    void GoForward() override {}
    void Refresh() override {}
    CString GetLocationURL() const override { return CString(location.c_str()); }
    CString GetLocationName() const override { return CString(); }
    BOOL GetScrollOffset(POINT* pOffset) const override
    {
        *pOffset = scroll;
        // The offset counts as valid only after a navigation has set a location.
        return !location.empty();
    }
    BOOL ScrollTo(int x, int y) override
    {
        scroll = {x, y};
        return TRUE;
    }
    void SetSilent(BOOL) override {}
    IDispatch* GetApplication() const override { return nullptr; }
};

TEST_F(HtmlViewTest, AnotherPageHostReachesTheViewInTheControlsOrder)
{
    auto* pDouble = new CScriptedBrowser();  // the view deletes its browser
    view.pDouble = pDouble;
    view.allowedPrefix = L"http:";
    ASSERT_TRUE(CreateView());
    ASSERT_EQ(pDouble, view.GetBrowser());
    EXPECT_TRUE(::IsChild(view.m_hWnd, pDouble->hWnd));

    POINT offset;
    // No navigation has run yet, so the location is empty and the call fails.
    EXPECT_FALSE(view.GetScrollOffset(&offset));  // no document yet
    // The prefix refuses this address, so it adds only a cancel event.
    view.Navigate2(L"javascript:alert(1)");
    view.Navigate2(L"http://h/a");
    const std::vector<std::wstring> expected = {L"cancel javascript:alert(1)", L"before http://h/a",
                                                L"complete http://h/a", L"title T:http://h/a",
                                                L"document http://h/a"};
    EXPECT_EQ(expected, view.events);
    EXPECT_EQ(L"http://h/a", std::wstring(view.GetLocationURL()));
    // ScrollTo stores the point in the double, and GetScrollOffset returns it, giving y = 240.
    EXPECT_TRUE(view.ScrollTo(0, 240));
    ASSERT_TRUE(view.GetScrollOffset(&offset));
    EXPECT_EQ(240, offset.y);

    // Moving the view must pass its new client area to SetRect, so the test expects the static's
    // client rect to be 300 by 200.
    view.MoveWindow(0, 0, 300, 200);
    RECT rc;
    ::GetClientRect(pDouble->hWnd, &rc);
    EXPECT_EQ(300, rc.right);
    EXPECT_EQ(200, rc.bottom);
}

}  // namespace
