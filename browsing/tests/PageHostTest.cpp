// Our own page host under Wine, on the window thread that made it: a server
// that keeps a page back never holds that thread up, whatever the page does
// next, and what a fetch brings once its host is gone goes with the host.
#include <afxwin.h>
#include <afx/HtmlView.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PageHost.h"
#include "PumpMessages.h"
#include "TestWebServer.h"

namespace {

class Events : public CHtmlBrowserEvents {
public:
    std::vector<std::wstring> completed;
    std::vector<std::wstring> titles;

    void OnBrowserBeforeNavigate(LPCTSTR, LPCTSTR, BOOL*) override {}
    void OnBrowserNavigateComplete(LPCTSTR url) override { completed.push_back(url); }
    void OnBrowserDocumentComplete(LPCTSTR) override {}
    void OnBrowserTitleChange(LPCTSTR text) override { titles.push_back(text); }
    void OnBrowserNewWindow(IDispatch**, BOOL* cancel) override { *cancel = TRUE; }
};

// A page host in a window of its own.
struct Host {
    HWND parent = nullptr;
    CHtmlBrowser* browser = nullptr;
    Events events;

    Host()
    {
        parent = ::CreateWindowExW(0, L"STATIC", L"pages", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr,
                                   nullptr, nullptr);
        browser = CreatePageHost();
        const RECT rect = {0, 0, 480, 360};
        EXPECT_TRUE(browser->Create(parent, rect, &events));
    }
    ~Host()
    {
        End();
        ::DestroyWindow(parent);
    }
    void End()
    {
        delete browser;
        browser = nullptr;
    }
    bool Completed(const std::wstring& url) const
    {
        for (const std::wstring& done : events.completed)
            if (done == url)
                return true;
        return false;
    }
};

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000)
{
    return PumpMessagesUntil(done, timeoutMs, nullptr);
}

class PageHost : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    void TearDown() override
    {
        server.Release();
        server.Stop();
    }

    TestWebServer server{{
        {"/a.html", "<html><head><title>Alpha page</title></head><body><p>First page</p></body></html>"},
        {"/slow.html", "<html><head><title>Slow page</title></head><body><p>late</p></body></html>"},
        {"/big.html", "<html><head><title>Big page</title></head><body><p>" + std::string(4u << 20, 'x') + "</p>"},
    }};
};

}  // namespace

// The server keeps the page back; the host's window thread goes on with what
// the person asked for next (the fetch gives up by itself only after 10 s,
// and the server sees the client give up then).
TEST_F(PageHost, ASlowServerNeverHoldsUpTheWindowThread)
{
    const std::wstring a = server.Url("/a.html"), slow = server.Url("/slow.html");
    const struct {
        const char* what;
        bool startAtA;  // a page shown before the slow one
        std::function<void(Host&)> next;
        std::wstring shown;  // the page that completes next; empty: none
    } cases[] = {
        {"another address", false, [&](Host& h) { h.browser->Navigate(a.c_str()); }, a},
        {"back", true, [&](Host& h) { h.browser->GoBack(); }, a},
        {"refresh", true, [&](Host& h) { h.browser->Refresh(); }, L""},
        {"the tab closed", false, [&](Host& h) { h.End(); }, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        if (c.startAtA) {
            host.browser->Navigate(a.c_str());
            ASSERT_TRUE(PumpUntil([&] { return host.Completed(a); }));
        }
        server.Hold("/slow.html");
        const int givenUp = server.GivenUp(), answered = server.AnsweredAfterHolding();
        host.browser->Navigate(slow.c_str());
        ASSERT_TRUE(PumpUntil([&] { return server.Waiting() == 1; }));

        c.next(host);
        EXPECT_EQ(server.Waiting(), 1) << "the window thread went on while the server kept the page back";
        EXPECT_EQ(server.GivenUp(), givenUp);
        const size_t before = host.events.completed.size();
        if (!c.shown.empty()) {
            EXPECT_TRUE(PumpUntil([&] { return host.events.completed.size() > before; }));
            EXPECT_EQ(host.events.completed.back(), c.shown);
        }

        // The late page, once the server lets it go, shows nowhere.
        server.Release();
        ASSERT_TRUE(PumpUntil([&] { return server.AnsweredAfterHolding() == answered + 1; }));
        if (host.browser) {
            // A page asked for after it completes after it too.
            host.browser->Navigate(a.c_str());
            const size_t count = host.events.completed.size();
            ASSERT_TRUE(PumpUntil([&] { return host.events.completed.size() > count; }));
            EXPECT_FALSE(host.Completed(slow));
        }
    }
}

// A fetch whose result is already on its way to the window when the tab
// closes: the result goes with the host (a page of 4 MiB each time; the
// process grows by far less than the pages together).
TEST_F(PageHost, AResultOnItsWayWhenTheHostEndsIsFreed)
{
    const std::wstring big = server.Url("/big.html");
    // The process's committed private memory (Wine leaves PrivateUsage 0).
    auto privateBytes = [] {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
        return counters.PagefileUsage;
    };
    auto round = [&] {
        Host host;
        HWND window = host.browser->GetWindow();
        host.browser->Navigate(big.c_str());
        // Wait for the result's message without handling it.
        MSG msg;
        const DWORD start = ::GetTickCount();
        while (!::PeekMessageW(&msg, window, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE) &&
               ::GetTickCount() - start < 30000)
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
        EXPECT_EQ(msg.hwnd, window);
        host.End();
    };
    round();  // the fetching machinery's own first allocations
    const SIZE_T before = privateBytes();
    const int rounds = 8;
    for (int i = 0; i < rounds; ++i)
        round();
    const SIZE_T grown = privateBytes() > before ? privateBytes() - before : 0;
    EXPECT_LT(grown, SIZE_T(rounds) * (4u << 20) / 2) << "grown by " << grown << " bytes";
}
