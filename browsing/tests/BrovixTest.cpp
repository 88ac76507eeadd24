// Two shared browsers in one process, joined by a relay that plays the
// engine: what one terminal opens, activates, navigates, scrolls and closes
// follows at the other; pages carry their creator's id; redirects and
// pop-ups nobody asked for stay local; addresses from the network must be
// web pages. The pages come from a test server on 127.0.0.1 through the
// module's own page host (this Wine's browser control shows no documents).
#include "BrovixFixture.h"

#include <afxext.h>

namespace {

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
    brovixtest::StartPage home(beta);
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

// The host's own frame: the conference client's frame class bears the
// same name as the module's.
class CMainFrame : public CFrameWnd {
};

TEST_F(BrovixTest, TheAddressBoxWorksInsideAHostsWindow)
{
    Ready();
    // Alice's browser sits in a window of the host's, as in the client's
    // data tabs: a child, whose top-level window is the host's frame.
    CMainFrame* host = new CMainFrame;
    ASSERT_TRUE(host->Create(nullptr, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 540, 780, 1000)));
    ::SetParent(a.frame, host->m_hWnd);
    const LONG_PTR style = ::GetWindowLongPtr(a.frame, GWL_STYLE);
    ::SetWindowLongPtr(a.frame, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION | WS_THICKFRAME)) | WS_CHILD);
    ::SetWindowPos(a.frame, nullptr, 0, 0, 760, 420, SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);

    a.Type(server.Url("/a.html"));
    const bool followed = PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Alpha page"}; });
    const std::vector<std::wstring> aliceTabs = a.Tabs();
    ::SetParent(a.frame, nullptr);
    host->DestroyWindow();   // the frame deletes itself
    ASSERT_TRUE(followed) << State();
    EXPECT_EQ(std::vector<std::wstring>{L"Alpha page"}, aliceTabs);
    EXPECT_TRUE(a.Sent(1, 0x70001, Narrow(server.Url("/a.html")))) << State();
    EXPECT_TRUE(boxes.empty());
}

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
