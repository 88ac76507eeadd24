// Two shared browsers in one process, joined by a relay that plays the
// engine: what one terminal opens, activates, navigates, scrolls and closes
// follows at the other; pages carry their creator's id; redirects and
// pop-ups nobody asked for stay local; addresses from the network must be
// web pages. The pages come from a test server on 127.0.0.1 through the
// module's own page host (this Wine's browser control shows no documents).
#include "BrovixFixture.h"

#include <afxext.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "ImportPatch.h"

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

// The engine may go once it has destroyed its share, while the client still
// holds the frame: the frame then calls the engine's callback no more.
TEST_F(BrovixTest, AFrameLeftAfterItsShareIsDestroyedCallsTheEngineNoMore)
{
    Ready();
    a.Type(server.Url("/long.html"));
    ASSERT_TRUE(PumpUntil([&] { return a.TabText(0) == L"Long page" && b.TabText(0) == L"Long page"; })) << State();
    a.relay.peer = nullptr;
    b.relay.peer = nullptr;
    KIV_DestoryWebShare(a.share);
    a.share = nullptr;
    a.relay.scrolls.clear();
    b.relay.scrolls.clear();
    ::SendMessage(a.ShownPage(), WM_VSCROLL, SB_PAGEDOWN, 0);
    ::SendMessage(b.ShownPage(), WM_VSCROLL, SB_PAGEDOWN, 0);
    ASSERT_GT(a.PageScroll(), 0);
    // The later marker: the other frame, whose timer started after this
    // one's, reports its new position twice.
    ASSERT_TRUE(PumpUntil([&] { return b.relay.scrolls.size() >= 1; })) << State();
    ::SendMessage(b.ShownPage(), WM_VSCROLL, SB_TOP, 0);
    ASSERT_TRUE(PumpUntil([&] { return b.relay.scrolls.size() >= 2; })) << State();
    EXPECT_TRUE(a.relay.scrolls.empty());
}

namespace {

// The frame's wake-up post fails as it does when the window thread's queue
// is full (Wine's queues never are).
using PostFunction = BOOL(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
PostFunction g_post = nullptr;
std::atomic<bool> g_wakeUpsFail{false};

BOOL WINAPI FailingWakeUps(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_wakeUpsFail && message == WM_USER + 100) {
        ::SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    return g_post(window, message, wParam, lParam);
}

} // namespace

// The posted-message limit is the whole window thread's: a record whose
// wake-up cannot be posted is applied all the same, by a wake-up still
// waiting or, with none, by the frame itself.
TEST_F(BrovixTest, ARecordWhoseWakeUpCannotBePostedIsAppliedAllTheSame)
{
    Ready();
    kivtest::ImportPatch patch(::GetModuleHandleW(L"Brovix.dll"), "user32.dll", "PostMessageW",
                               reinterpret_cast<void*>(&FailingWakeUps));
    ASSERT_TRUE(patch.Applied());
    g_post = reinterpret_cast<PostFunction>(patch.Original());
    const std::vector<uint8_t> first = MakeRecord(1, 0x50001, "about:blank");
    const std::vector<uint8_t> second = MakeRecord(1, 0x50002, "about:blank");
    const std::vector<uint8_t> third = MakeRecord(1, 0x50003, "about:blank");
    std::thread engine([&] {
        b.share->ReceiveAction(first.data(), 1032);  // its wake-up waits
        g_wakeUpsFail = true;
        b.share->ReceiveAction(second.data(), 1032);
        g_wakeUpsFail = false;
    });
    engine.join();
    ASSERT_TRUE(PumpUntil([&] { return b.TabCount() >= 2; })) << State();
    // No wake-up waits now.
    g_wakeUpsFail = true;
    std::thread([&] { b.share->ReceiveAction(third.data(), 1032); }).join();
    const bool thirdApplied = PumpUntil([&] { return b.TabCount() >= 3; });
    g_wakeUpsFail = false;
    ASSERT_TRUE(thirdApplied) << State();
    EXPECT_EQ(3, b.TabCount());
}

TEST_F(BrovixTest, RecordsAreAppliedWithoutTheOperateRightAndWhileItChanges)
{
    Ready();
    const std::wstring alpha = server.Url("/a.html"), beta = server.Url("/b.html"), longPage = server.Url("/long.html");
    // B may not browse: what A does still shows at B.
    b.share->SetOperateRight(false);
    a.Type(alpha);
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Alpha page"}; })) << State();
    EXPECT_FALSE(::IsWindowEnabled(b.AddressBox()));
    // The right comes and goes between A's records.
    brovixtest::StartPage home(beta);
    ::SendMessage(a.frame, WM_COMMAND, 32777, 0);
    b.share->SetOperateRight(true);
    b.share->SetOperateRight(false);
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Alpha page", L"Beta pag..."}; })) << State();
    a.PickTab(0);
    b.share->SetOperateRight(true);
    ASSERT_TRUE(PumpUntil([&] { return b.ActiveTab() == 0; })) << State();
    b.share->SetOperateRight(false);
    a.Type(longPage);
    ASSERT_TRUE(PumpUntil([&] { return b.TabText(0) == L"Long page"; })) << State();
    ::SendMessage(a.ShownPage(), WM_VSCROLL, SB_PAGEDOWN, 0);
    const int down = a.PageScroll();
    ASSERT_GT(down, 0);
    ASSERT_TRUE(PumpUntil([&] { return b.PageScroll() == down; })) << State();
    a.PressCloseMark(1);
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Long page"}; })) << State();
    EXPECT_FALSE(::IsWindowEnabled(b.AddressBox()));
    EXPECT_TRUE(b.relay.sent.empty()) << State();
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

TEST_F(BrovixTest, OnlyWebPagesAreOpenedFromTheNetworkButEveryReceivedPageIsMade)
{
    // Before SetReady received records still make pages. An address that
    // may not be opened here (another member's opened file, a share, a
    // script) makes its page all the same, blank, so that every member's
    // page list holds the same pages.
    const std::string web = Narrow(server.Url("/a.html"));
    const char* const refused[] = {
        "file:///C:/windows/win.ini", "C:\\windows\\win.ini", "\\\\server\\share\\x.html",
        "javascript:alert(1)",        "about:config",          "about:blank#x",
    };
    const int requestsBefore = server.Requests();
    uint32_t pageId = 0x50001;
    for (const char* url : refused) {
        const std::vector<uint8_t> record = MakeRecord(1, pageId++, url);
        b.share->ReceiveAction(record.data(), static_cast<int>(record.size()));
    }
    const std::vector<uint8_t> webRecord = MakeRecord(1, 0x50009, web.c_str());
    b.share->ReceiveAction(webRecord.data(), 1032);
    // Unknown commands, short records and ids without a page change nothing.
    const std::vector<uint8_t> unknown = MakeRecord(9, 0x50009, "");
    b.share->ReceiveAction(unknown.data(), 1032);
    const std::vector<uint8_t> shortRecord = MakeRecord(3, 0x50009, "");
    b.share->ReceiveAction(shortRecord.data(), 1031);
    const std::vector<uint8_t> closeNobody = MakeRecord(3, 0x90009, "");
    b.share->ReceiveAction(closeNobody.data(), 1032);
    // A later marker: a blank page of its own.
    const std::vector<uint8_t> blank = MakeRecord(1, 0x5000A, "about:blank");
    b.share->ReceiveAction(blank.data(), 1032);
    ASSERT_TRUE(PumpUntil([&] { return b.TabCount() >= 8; })) << State();
    EXPECT_EQ(8, b.TabCount()) << State();

    // The web page loads when it comes to the front; a refused one shows a
    // blank page and nothing of its address.
    auto bringToFront = [&](uint32_t id) {
        const std::vector<uint8_t> record = MakeRecord(2, id, "");
        b.share->ReceiveAction(record.data(), 1032);
    };
    bringToFront(0x50009);
    ASSERT_TRUE(PumpUntil([&] { return b.TabText(6) == L"Alpha page"; })) << State();
    EXPECT_EQ(web, Narrow(TextOf(b.AddressBox())));
    for (int tab = 0; tab < 6; ++tab) {
        bringToFront(0x50001 + static_cast<uint32_t>(tab));
        ASSERT_TRUE(PumpUntil([&] { return b.ActiveTab() == tab && TextOf(b.AddressBox()) == L"about:blank"; }))
            << refused[tab] << "; " << State();
        EXPECT_EQ(L"about:bl...", b.TabText(tab)) << refused[tab];
    }
    // A refused address for a page that shows a web page blanks it: it no
    // longer shows what the member's page does not.
    const std::vector<uint8_t> refusedThere = MakeRecord(1, 0x50009, "file:///C:/windows/win.ini");
    b.share->ReceiveAction(refusedThere.data(), 1032);
    bringToFront(0x50009);
    ASSERT_TRUE(PumpUntil([&] { return b.ActiveTab() == 6 && TextOf(b.AddressBox()) == L"about:blank"; })) << State();
    EXPECT_EQ(L"about:bl...", b.TabText(6));
    EXPECT_EQ(8, b.TabCount());
    EXPECT_EQ(requestsBefore + 1, server.Requests());
    // The not-leading member's tab picks were not sent, nor what it received.
    EXPECT_TRUE(b.relay.sent.empty());
}

TEST_F(BrovixTest, PagesOfSeveralMembersGoFarBeyondThirtyTwoAndStopAtTheirLimit)
{
    Ready();
    // Three members leave their pages open through a long meeting: 90 pages,
    // refused addresses among them, all made.
    const uint32_t members[] = {5, 6, 9};
    for (uint32_t n = 1; n <= 30; ++n)
        for (uint32_t member : members) {
            const std::vector<uint8_t> record =
                MakeRecord(1, member << 16 | n, n % 10 == 0 ? "file:///C:/x.html" : "about:blank");
            b.share->ReceiveAction(record.data(), 1032);
        }
    ASSERT_TRUE(PumpUntil([&] { return b.TabCount() >= 90; })) << b.TabCount();
    EXPECT_EQ(90, b.TabCount());
    // Up to 256 open pages, and no further.
    for (uint32_t n = 1; n <= 167; ++n) {
        const std::vector<uint8_t> record = MakeRecord(1, 0xA0000 | n, "about:blank");
        b.share->ReceiveAction(record.data(), 1032);
    }
    // A later marker: the first page comes to the front.
    const std::vector<uint8_t> activate = MakeRecord(2, 0x50001, "");
    b.share->ReceiveAction(activate.data(), 1032);
    ASSERT_TRUE(PumpUntil([&] { return b.ActiveTab() == 0; })) << b.TabCount();
    EXPECT_EQ(256, b.TabCount());
    // Asking for one more here says why there is none.
    ::PostMessage(b.frame, WM_COMMAND, 32777, 0);
    ASSERT_TRUE(PumpUntil([&] { return boxes.size() == 1; })) << b.TabCount();
    EXPECT_EQ(L"提示: 最多只能同时打开256个页面,请先关闭一些页面再试!", boxes[0]);
    EXPECT_EQ(256, b.TabCount());
    // A closed page makes room again, for a page of another member's.
    const std::vector<uint8_t> close = MakeRecord(3, 0x60001, "");
    b.share->ReceiveAction(close.data(), 1032);
    const std::vector<uint8_t> another = MakeRecord(1, 0xB0001, "about:blank");
    b.share->ReceiveAction(another.data(), 1032);
    ASSERT_TRUE(PumpUntil([&] { return b.TabCount() == 256 && b.ActiveTab() == 255; })) << b.TabCount();
    kivtest::SaveScreenshotPng(b.frame, L"brovix_full.png");
}

TEST_F(BrovixTest, AnswerToTheCloseQuestionAfterTheOtherMemberClosedThePageClosesNothingMore)
{
    Ready();
    // Two pages of member 5's, at A.
    const std::vector<uint8_t> one = MakeRecord(1, 0x50001, "about:blank");
    const std::vector<uint8_t> two = MakeRecord(1, 0x50002, Narrow(server.Url("/a.html")).c_str());
    a.share->ReceiveAction(one.data(), 1032);
    a.share->ReceiveAction(two.data(), 1032);
    ASSERT_TRUE(PumpUntil([&] { return a.TabCount() == 2 && a.TabText(1) == L"Alpha page"; })) << State();

    // A presses the close mark of the second page; while the question is
    // open, member 5 closes that page and the question is then answered Yes.
    std::vector<std::wstring> asked;
    bool closedMeanwhile = false;
    AfxMessageBoxHook previous = AfxSetMessageBoxHook([&](HWND, const CString& text, const CString&, UINT) {
        asked.push_back(std::wstring(text));
        const std::vector<uint8_t> close = MakeRecord(3, 0x50002, "");
        a.share->ReceiveAction(close.data(), 1032);
        closedMeanwhile = PumpUntil([&] { return a.TabCount() == 1; });
        return IDYES;
    });
    const size_t sentBefore = a.relay.sent.size();
    a.PressCloseMark(1);
    const bool answered = PumpUntil([&] { return !asked.empty(); });
    // A later marker: a page of A's own goes out after the question.
    brovixtest::StartPage home(server.Url("/b.html"));
    ::PostMessage(a.frame, WM_COMMAND, 32777, 0);
    const bool marker = PumpUntil([&] { return a.relay.sent.size() > sentBefore && a.TabCount() == 2 && a.TabText(1) == L"Beta pag..."; });
    AfxSetMessageBoxHook(previous);
    ASSERT_TRUE(answered) << State();
    ASSERT_TRUE(closedMeanwhile) << State();
    ASSERT_TRUE(marker) << State();
    EXPECT_EQ(std::vector<std::wstring>{L"您确定关闭此页面吗?"}, asked);
    // Nothing was closed or announced for the page that was already gone.
    ASSERT_EQ(sentBefore + 1, a.relay.sent.size()) << State();
    EXPECT_EQ(1, a.relay.sent.back().command);
    EXPECT_EQ(0x70001u, a.relay.sent.back().pageId);
}

TEST_F(BrovixTest, ATabTheStripLetsGoOfClosesItsPage)
{
    Ready();
    const std::vector<uint8_t> one = MakeRecord(1, 0x50001, "about:blank");
    const std::vector<uint8_t> two = MakeRecord(1, 0x50002, Narrow(server.Url("/a.html")).c_str());
    b.share->ReceiveAction(one.data(), 1032);
    b.share->ReceiveAction(two.data(), 1032);
    ASSERT_TRUE(PumpUntil([&] { return b.TabCount() == 2 && b.TabText(1) == L"Alpha page"; })) << State();
    const HWND page = b.Strip()->GetTabWnd(b.Strip()->GetTab(0));
    ASSERT_TRUE(::IsWindow(page));

    // The strip removes the first tab by itself: the page goes with it.
    b.Strip()->Delete(b.Strip()->GetTab(0));
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(page); })) << State();
    EXPECT_EQ(std::vector<std::wstring>{L"Alpha page"}, b.Tabs());
    // The view no longer holds it: the member's next record for that page
    // makes it anew, and the other page is left as it was.
    const std::vector<uint8_t> again = MakeRecord(1, 0x50001, "about:blank");
    b.share->ReceiveAction(again.data(), 1032);
    ASSERT_TRUE(PumpUntil([&] { return b.TabCount() == 2; })) << State();
    const HWND made = b.Strip()->GetTabWnd(b.Strip()->GetTab(1));
    EXPECT_TRUE(::IsWindow(made) && ::IsWindowVisible(made));
    EXPECT_EQ(L"Alpha page", b.TabText(0));
    EXPECT_TRUE(b.relay.sent.empty()) << State();
}

TEST_F(BrovixTest, TheRecordMessageCarriesNothingThatIsActedOn)
{
    Ready();
    // Anybody on the desktop can post the frame's record message: one that
    // points at a record of its own is a wake-up like any other.
    const std::string forgedUrl = Narrow(server.Url("/a.html"));
    uint8_t* forged = new uint8_t[1032];
    const std::vector<uint8_t> record = MakeRecord(1, 0x50001, forgedUrl.c_str());
    std::memcpy(forged, record.data(), 1032);
    ::PostMessage(b.frame, WM_USER + 100, reinterpret_cast<WPARAM>(forged), 1032);
    // A later marker: a record that came the way records come.
    const std::vector<uint8_t> real = MakeRecord(1, 0x50002, Narrow(server.Url("/b.html")).c_str());
    b.share->ReceiveAction(real.data(), 1032);
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Beta pag..."}; })) << State();
    ASSERT_EQ(1, b.TabCount()) << State();
    delete[] forged;  // still the test's: the frame did not take it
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

namespace {

// The depth of the deepest item below item, counting item's children as 1.
int DepthBelow(HWND tree, HTREEITEM item)
{
    int deepest = 0;
    for (HTREEITEM child = TreeView_GetChild(tree, item); child; child = TreeView_GetNextSibling(tree, child))
        deepest = std::max(deepest, 1 + DepthBelow(tree, child));
    return deepest;
}

}  // namespace

TEST_F(BrovixTest, TheFavouritesPaneShowsEightFolderLevelsAndNoMore)
{
    // Twelve folders, one inside the other, in the user's Favorites folder.
    wchar_t favorites[MAX_PATH] = {};
    ::SHGetSpecialFolderPath(nullptr, favorites, CSIDL_FAVORITES, TRUE);
    const std::wstring name = L"brovixdeep" + std::to_wstring(::GetCurrentProcessId());
    std::vector<std::wstring> made;
    std::wstring path = std::wstring(favorites) + L"\\" + name;
    for (int level = 1; level <= 12; ++level) {
        ASSERT_TRUE(::CreateDirectory(path.c_str(), nullptr)) << ::GetLastError();
        made.push_back(path);
        path += L"\\d";
    }
    Terminal c;
    c.Create(kConference << 16 | 9, 0);
    ::SendMessage(c.frame, WM_COMMAND, 32779, 0);  // show the favourites
    HWND tree = FindDescendant(c.frame, [](HWND h) { return ::GetDlgCtrlID(h) == 310 && ClassOf(h) == WC_TREEVIEW; });
    const bool shown = tree && PumpUntil([&] { return ::IsWindowVisible(tree) != FALSE; });
    HTREEITEM folder = tree ? TreeChild(tree, TreeView_GetRoot(tree), name) : nullptr;
    const int depth = folder ? 1 + DepthBelow(tree, folder) : 0;
    c.Destroy();
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        ::RemoveDirectory(it->c_str());
    ASSERT_TRUE(shown);
    ASSERT_NE(nullptr, folder);
    EXPECT_EQ(8, depth);
}
