// Two shared browsers in one process, joined by a relay that plays the
// engine: what one terminal opens, activates, navigates, scrolls and closes
// follows at the other; pages carry their creator's id; redirects and
// pop-ups nobody asked for stay local; addresses from the network must be
// web pages. The pages come from a test server on 127.0.0.1 through the
// module's own page host (this Wine's browser control shows no documents).
#include "TestWebServer.h"

#include <afxwin.h>
#include <afxres.h>
#include <TabCtrl.h>
#include <commctrl.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Screenshot.h"
#include "WebShare.h"
#include "WebShareCallback.h"

extern "C" __declspec(dllimport) CWebShare* KIV_CreateWebShare();
extern "C" __declspec(dllimport) void KIV_DestoryWebShare(CWebShare* webShare);
extern "C" __declspec(dllimport) bool BrovixPreTranslateMessage(MSG* pMsg);

namespace {

const uint32_t kConference = 3;
const uint32_t kMember7 = kConference << 16 | 7;
const uint32_t kMember5 = kConference << 16 | 5;

// A record as the documented layout has it: command, page id, URL.
struct Record {
    int32_t command;
    uint32_t pageId;
    std::string url;
};

uint32_t Le32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::vector<uint8_t> MakeRecord(int32_t command, uint32_t pageId, const char* url)
{
    std::vector<uint8_t> bytes(1032, 0);
    const uint32_t c = static_cast<uint32_t>(command);
    const uint8_t head[8] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24),
                             uint8_t(pageId), uint8_t(pageId >> 8), uint8_t(pageId >> 16), uint8_t(pageId >> 24)};
    std::memcpy(bytes.data(), head, 8);
    std::memcpy(bytes.data() + 8, url, strlen(url));
    return bytes;
}

// The engine between the terminals: records go to the other side; scroll
// positions only from the synchronising chairman.
class Relay : public CWebShareCallback {
public:
    CWebShare* peer = nullptr;
    bool chairman = false;
    std::vector<Record> sent;
    std::vector<std::pair<int, int>> scrolls;

    bool SendAction(const void* data, int length, int headerValue) override
    {
        EXPECT_EQ(1032, length);
        EXPECT_EQ(0, headerValue);
        const uint8_t* p = static_cast<const uint8_t*>(data);
        sent.push_back(Record{static_cast<int32_t>(Le32(p)), Le32(p + 4),
                              std::string(reinterpret_cast<const char*>(p + 8), strnlen(reinterpret_cast<const char*>(p + 8), 1024))});
        if (peer)
            peer->ReceiveAction(data, length);
        return true;
    }
    int SendScrollPosition(int x, int y) override
    {
        scrolls.emplace_back(x, y);
        if (peer && chairman)
            peer->SetScrollPosition(x, y);
        return 0;
    }
    bool CanBroadcast() override { return chairman; }
};

// Pumps this thread's messages as the client does (the module's
// pre-translation first) until done() holds.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000)
{
    const DWORD start = ::GetTickCount();
    while (!done()) {
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= timeoutMs)
            return done();
        MSG msg;
        if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!BrovixPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
        }
    }
    return true;
}

HWND FindDescendant(HWND parent, const std::function<bool(HWND)>& match)
{
    struct Search {
        const std::function<bool(HWND)>* match;
        HWND found;
    } search = {&match, nullptr};
    ::EnumChildWindows(parent, [](HWND hWnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        if ((*s->match)(hWnd)) {
            s->found = hWnd;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring ClassOf(HWND hWnd)
{
    wchar_t name[64] = {};
    ::GetClassName(hWnd, name, 64);
    return name;
}

std::wstring TextOf(HWND hWnd)
{
    wchar_t text[1100] = {};
    ::GetWindowText(hWnd, text, 1100);
    return text;
}

// One terminal: the module, its frame and the windows a person sees.
struct Terminal {
    CWebShare* share = nullptr;
    Relay relay;
    HWND frame = nullptr;

    void Create(uint32_t member, int x)
    {
        share = KIV_CreateWebShare();
        ASSERT_NE(nullptr, share);
        share->SetLocalId(static_cast<int>(member));
        share->SetCallback(&relay);
        frame = static_cast<HWND>(share->GetWindowHandle());
        ASSERT_TRUE(::IsWindow(frame));
        ::SetWindowPos(frame, nullptr, x, 10, 760, 520, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    void Destroy()
    {
        if (frame)
            ::DestroyWindow(frame);
        KIV_DestoryWebShare(share);
    }
    HWND AddressBox() const
    {
        return FindDescendant(frame, [](HWND h) { return ::GetDlgCtrlID(h) == 32782 && ClassOf(h) == L"Edit"; });
    }
    // The tab strip: control 1 of the frame's view.
    TabCtrl* Strip() const
    {
        HWND strip = FindDescendant(frame, [](HWND h) {
            return ::GetDlgCtrlID(h) == 1 && ::GetDlgCtrlID(::GetParent(h)) == AFX_IDW_PANE_FIRST;
        });
        return static_cast<TabCtrl*>(CWnd::FromHandlePermanent(strip));
    }
    int TabCount() const { return Strip()->GetCount(); }
    int ActiveTab() const { return Strip()->GetIndex(Strip()->GetSel()); }
    std::wstring TabText(int index) const { return std::wstring(Strip()->GetTabText(Strip()->GetTab(index))); }
    std::vector<std::wstring> Tabs() const
    {
        std::vector<std::wstring> tabs;
        for (int i = 0; i < TabCount(); ++i)
            tabs.push_back(TabText(i));
        return tabs;
    }
    // The page shown: the visible scrolled window inside the tab strip's view.
    HWND ShownPage() const
    {
        return FindDescendant(frame, [](HWND h) {
            return ::IsWindowVisible(h) && (::GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL) && ClassOf(h) != L"Edit";
        });
    }
    int PageScroll() const { return ::GetScrollPos(ShownPage(), SB_VERT); }
    // The person types an address and presses Enter.
    void Type(const std::wstring& url) const
    {
        HWND edit = AddressBox();
        ::SetWindowText(edit, url.c_str());
        ::PostMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
    }
    // The person clicks at a point of the strip.
    void Click(CPoint point) const
    {
        ::PostMessage(Strip()->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        ::PostMessage(Strip()->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    }
    // The person picks tab index.
    void PickTab(int index) const
    {
        const CRect tab = Strip()->GetTabRect(Strip()->GetTab(index));
        Click(CPoint(tab.left + 8, tab.CenterPoint().y));
    }
    // The person presses a tab's close mark.
    void PressCloseMark(int index) const
    {
        const CRect tab = Strip()->GetTabRect(Strip()->GetTab(index));
        Click(CPoint(tab.right - 8, tab.CenterPoint().y));
    }
    bool Sent(int32_t command, uint32_t pageId, const std::string& url = std::string()) const
    {
        for (const Record& r : relay.sent)
            if (r.command == command && r.pageId == pageId && r.url == url)
                return true;
        return false;
    }
};

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The user's home page for the time of a test.
class StartPage {
public:
    explicit StartPage(const std::wstring& url)
    {
        m_had = ::RegGetValue(HKEY_CURRENT_USER, kKey, L"Start Page", RRF_RT_REG_SZ, nullptr, m_old, &m_size) == ERROR_SUCCESS;
        ::RegSetKeyValue(HKEY_CURRENT_USER, kKey, L"Start Page", REG_SZ, url.c_str(),
                         static_cast<DWORD>((url.size() + 1) * sizeof(wchar_t)));
    }
    ~StartPage()
    {
        if (m_had)
            ::RegSetKeyValue(HKEY_CURRENT_USER, kKey, L"Start Page", REG_SZ, m_old, m_size);
        else
            ::RegDeleteKeyValue(HKEY_CURRENT_USER, kKey, L"Start Page");
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Internet Explorer\\Main";
    wchar_t m_old[1024] = {};
    DWORD m_size = sizeof m_old;
    bool m_had = false;
};

std::string LongPage()
{
    std::string page = "<html><head><title>Long page</title></head><body>";
    for (int i = 1; i <= 200; ++i)
        page += "<p>Line " + std::to_string(i) + " of a long page</p>";
    return page + "</body></html>";
}

class BrovixTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        m_previousHook = AfxSetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT) {
            boxes.push_back(std::wstring(caption) + L": " + std::wstring(text));
            return IDYES;
        });
        a.Create(kMember7, 0);
        b.Create(kMember5, 780);
        a.relay.peer = b.share;
        b.relay.peer = a.share;
        a.relay.chairman = true;  // the member who leads
    }
    void TearDown() override
    {
        a.Destroy();
        b.Destroy();
        AfxSetMessageBoxHook(m_previousHook);
        server.Stop();
    }
    // What both sides show, for a failure's message.
    std::string State() const
    {
        std::string text = "requests " + std::to_string(server.Requests());
        for (const Terminal* t : {&a, &b}) {
            text += t == &a ? "; A tabs:" : "; B tabs:";
            for (const std::wstring& tab : t->Tabs())
                text += " [" + Narrow(tab) + "]";
            text += " address [" + Narrow(TextOf(t->AddressBox())) + "] sent";
            for (const Record& r : t->relay.sent)
                text += " {" + std::to_string(r.command) + "," + std::to_string(r.pageId) + "," + r.url + "}";
        }
        return text;
    }
    void Ready()
    {
        a.share->SetReady();
        b.share->SetReady();
    }

    TestWebServer server{{
        {"/a.html", "<html><head><title>Alpha page</title></head><body><p>First page</p>"
                    "<a href=\"b.html\">to the second</a></body></html>"},
        {"/b.html", "<html><head><title>Beta page two</title></head><body><h1>Second page</h1></body></html>"},
        {"/long.html", LongPage()},
        {"/refresh.html", "<html><head><title>Moving on</title><meta http-equiv=\"refresh\" content=\"0; url=b.html\">"
                          "</head><body>moving</body></html>"},
        {"/popup.html", "<html><head><title>Popup page</title><script>window.open(\"a.html\")</script></head>"
                        "<body>pop</body></html>"},
    }};
    Terminal a, b;
    std::vector<std::wstring> boxes;
    AfxMessageBoxHook m_previousHook;
};

TEST_F(BrovixTest, PagesOpenActivateNavigateScrollAndCloseAlike)
{
    Ready();
    const std::wstring alpha = server.Url("/a.html"), beta = server.Url("/b.html"), longPage = server.Url("/long.html");
    // A typed address opens member 7's first page, here and there.
    a.Type(alpha);
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Alpha page"}; })) << State();
    EXPECT_TRUE(a.Sent(1, 0x70001, Narrow(alpha)));
    EXPECT_EQ(std::vector<std::wstring>{L"Alpha page"}, a.Tabs());
    EXPECT_EQ(alpha, TextOf(a.AddressBox()));
    EXPECT_EQ(alpha, TextOf(b.AddressBox()));

    // Home opens the home page as the second page (0x70002).
    StartPage home(beta);
    ::SendMessage(a.frame, WM_COMMAND, 32777, 0);
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Alpha page", L"Beta pag..."}; })) << State();
    EXPECT_TRUE(a.Sent(1, 0x70002, Narrow(beta)));
    EXPECT_EQ(1, b.ActiveTab());

    // The leader picks the first tab: the other side follows.
    a.PickTab(0);
    ASSERT_TRUE(PumpUntil([&] { return b.ActiveTab() == 0; })) << State();
    EXPECT_TRUE(a.Sent(2, 0x70001));
    EXPECT_EQ(alpha, TextOf(a.AddressBox()));

    // Scrolling down a long page, and back to the top, follows too.
    a.Type(longPage);
    ASSERT_TRUE(PumpUntil([&] { return b.TabText(0) == L"Long page"; })) << State();
    ::SendMessage(a.ShownPage(), WM_VSCROLL, SB_PAGEDOWN, 0);
    const int down = a.PageScroll();
    ASSERT_GT(down, 0);
    ASSERT_TRUE(PumpUntil([&] { return b.PageScroll() == down; })) << State();
    kivtest::SaveScreenshotPng(a.frame, L"brovix_two_tabs_scrolled.png");
    ::SendMessage(a.ShownPage(), WM_VSCROLL, SB_TOP, 0);
    ASSERT_TRUE(PumpUntil([&] { return b.PageScroll() == 0; })) << State();
    EXPECT_EQ((std::pair<int, int>(0, 0)), a.relay.scrolls.back());

    // Closing with the close mark, after the question: closed there, and the
    // page now in front is announced.
    a.PressCloseMark(1);
    ASSERT_TRUE(PumpUntil([&] { return b.TabCount() == 1; })) << State();
    EXPECT_EQ(std::vector<std::wstring>{L"提示: 您确定关闭此页面吗?"}, boxes);
    EXPECT_TRUE(a.Sent(3, 0x70002));
    EXPECT_EQ(std::vector<std::wstring>{L"Long page"}, b.Tabs());

    // A closed page's id is not given out again.
    ::SendMessage(a.frame, WM_COMMAND, 32777, 0);
    ASSERT_TRUE(PumpUntil([&] { return a.Sent(1, 0x70003, Narrow(beta)); })) << State();
    ASSERT_TRUE(PumpUntil([&] { return b.TabCount() == 2; })) << State();

    // Nothing came back: what a terminal received it does not send on.
    for (const Record& r : b.relay.sent)
        EXPECT_NE(1, r.command) << r.url;
}

TEST_F(BrovixTest, RedirectsAndUnaskedPopupsStayLocal)
{
    Ready();
    const std::wstring refresh = server.Url("/refresh.html"), popup = server.Url("/popup.html");
    a.Type(refresh);
    // The page moves itself on to the second page: shown here, not sent.
    ASSERT_TRUE(PumpUntil([&] { return a.Tabs() == std::vector<std::wstring>{L"Beta pag..."}; })) << State();
    EXPECT_TRUE(a.Sent(1, 0x70001, Narrow(refresh)));
    a.Type(popup);
    ASSERT_TRUE(PumpUntil([&] { return a.Sent(1, 0x70001, Narrow(popup)); })) << State();
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Popup page"}; })) << State();
    // A later marker: a typed address still goes out, and by then neither
    // the redirect's target nor a pop-up page appeared.
    a.Type(server.Url("/a.html"));
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Alpha page"}; })) << State();
    EXPECT_FALSE(a.Sent(1, 0x70001, Narrow(server.Url("/b.html"))));
    EXPECT_EQ(1, a.TabCount());
    for (const Record& r : a.relay.sent)
        EXPECT_NE(0x70002u, r.pageId) << r.url;
}

TEST_F(BrovixTest, OnlyWebPagesAreOpenedFromTheNetwork)
{
    // Before SetReady received records still make pages.
    struct Case {
        uint32_t pageId;
        const char* url;
        bool loads;
    };
    const std::string web = Narrow(server.Url("/a.html"));
    const Case cases[] = {
        {0x50001, "file:///C:/windows/win.ini", false},
        {0x50002, "C:\\windows\\win.ini", false},
        {0x50003, "\\\\server\\share\\x.html", false},
        {0x50004, "javascript:alert(1)", false},
        {0x50005, "about:config", false},
        {0x50006, web.c_str(), true},
    };
    const int requestsBefore = server.Requests();
    for (const Case& c : cases) {
        const std::vector<uint8_t> record = MakeRecord(1, c.pageId, c.url);
        b.share->ReceiveAction(record.data(), static_cast<int>(record.size()));
    }
    // Unknown commands, short records and ids without a page change nothing.
    const std::vector<uint8_t> unknown = MakeRecord(9, 0x50001, "");
    b.share->ReceiveAction(unknown.data(), 1032);
    const std::vector<uint8_t> shortRecord = MakeRecord(3, 0x50001, "");
    b.share->ReceiveAction(shortRecord.data(), 1031);
    const std::vector<uint8_t> closeNobody = MakeRecord(3, 0x90009, "");
    b.share->ReceiveAction(closeNobody.data(), 1032);
    // Only the web page loads, once it is in front.
    ASSERT_TRUE(PumpUntil([&] { return b.TabCount() == 6 && b.TabText(5) == L"Alpha page"; })) << State();
    for (int i = 0; i < 5; ++i) {
        b.PickTab(i);
        ASSERT_TRUE(PumpUntil([&] { return b.ActiveTab() == i; })) << State();
    }
    // A later marker: a last activation; by then nothing else was fetched.
    const std::vector<uint8_t> activate = MakeRecord(2, 0x50006, "");
    b.share->ReceiveAction(activate.data(), 1032);
    ASSERT_TRUE(PumpUntil([&] { return b.ActiveTab() == 5; })) << State();
    EXPECT_EQ(requestsBefore + 1, server.Requests());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(L"", b.TabText(i)) << i;
    // The not-leading member's tab picks were not sent.
    EXPECT_TRUE(b.relay.sent.empty());
}

TEST_F(BrovixTest, LocalPagesWaitForReadinessButTypingIntoAnOpenPageDoesNot)
{
    a.Type(server.Url("/a.html"));
    ASSERT_TRUE(PumpUntil([&] { return boxes.size() == 1; })) << State();
    EXPECT_EQ(L"提示: 系统还没有完成初始化工作,请稍后再试!", boxes[0]);
    EXPECT_EQ(0, a.TabCount());
    // A page another member opened takes a typed address before readiness.
    const std::vector<uint8_t> record = MakeRecord(1, 0x50001, Narrow(server.Url("/b.html")).c_str());
    a.share->ReceiveAction(record.data(), 1032);
    ASSERT_TRUE(PumpUntil([&] { return a.Tabs() == std::vector<std::wstring>{L"Beta pag..."}; })) << State();
    a.Type(server.Url("/a.html"));
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Alpha page"}; })) << State();
    EXPECT_TRUE(a.Sent(1, 0x50001, Narrow(server.Url("/a.html"))));
}

}  // namespace

namespace {

// A favourite of the user's own, in a folder of this test's name.
class Favourite {
public:
    Favourite(const std::wstring& name, const std::wstring& url)
    {
        wchar_t favorites[MAX_PATH] = {};
        ::SHGetSpecialFolderPath(nullptr, favorites, CSIDL_FAVORITES, TRUE);
        folder = std::wstring(favorites) + L"\\brovix" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectory(folder.c_str(), nullptr);
        file = folder + L"\\" + name + L".url";
        ::WritePrivateProfileString(L"InternetShortcut", L"URL", url.c_str(), file.c_str());
    }
    ~Favourite()
    {
        ::DeleteFile(file.c_str());
        ::RemoveDirectory(folder.c_str());
    }
    std::wstring folder, file;
};

std::wstring TreeText(HWND tree, HTREEITEM item)
{
    wchar_t text[260] = {};
    TVITEM tv = {};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 260;
    ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

HTREEITEM TreeChild(HWND tree, HTREEITEM parent, const std::wstring& text)
{
    for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item))
        if (TreeText(tree, item) == text)
            return item;
    return nullptr;
}

}  // namespace

TEST_F(BrovixTest, AFavouriteOpensInANewPageThatTheOthersFollow)
{
    const std::wstring alpha = server.Url("/a.html");
    Favourite favourite(L"Alpha.site", alpha);
    Terminal c;
    c.Create(kConference << 16 | 9, 0);
    c.relay.peer = b.share;
    c.share->SetReady();
    b.share->SetReady();
    ::SendMessage(c.frame, WM_COMMAND, 32779, 0);  // show the favourites
    HWND tree = FindDescendant(c.frame, [](HWND h) { return ::GetDlgCtrlID(h) == 310 && ClassOf(h) == WC_TREEVIEW; });
    ASSERT_NE(nullptr, tree);
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(tree) != FALSE; }));
    HTREEITEM root = TreeView_GetRoot(tree);
    EXPECT_EQ(L"收藏夹", TreeText(tree, root));
    HTREEITEM folder = TreeChild(tree, root, favourite.folder.substr(favourite.folder.rfind(L'\\') + 1));
    ASSERT_NE(nullptr, folder);
    TreeView_Expand(tree, folder, TVE_EXPAND);
    HTREEITEM item = TreeChild(tree, folder, L"Alpha.site");  // the name up to its last "."
    ASSERT_NE(nullptr, item);
    TreeView_EnsureVisible(tree, item);
    RECT rect;
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    ASSERT_TRUE(::SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
    POINT point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    POINT screen = point;
    ::ClientToScreen(tree, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessage(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    ::PostMessage(tree, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Alpha page"}; })) << State();
    EXPECT_TRUE(c.Sent(1, 0x90001, Narrow(alpha)));
    EXPECT_EQ(std::vector<std::wstring>{L"Alpha page"}, c.Tabs());
    kivtest::SaveScreenshotPng(c.frame, L"brovix_favourites.png");
    // The command hides the pane again.
    ::SendMessage(c.frame, WM_COMMAND, 32779, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindowVisible(tree); }));
    c.Destroy();
}
