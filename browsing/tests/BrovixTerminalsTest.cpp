// Two terminals in one conference of the server simulator, each with its
// engine and its shared browser: what Alice does in her browser reaches
// Bob's through the engines and the conference server, as records on the
// signal channel and, for the synchronising chairman, scroll positions.
// The pages come from a test server on 127.0.0.1 through the module's own
// page host (this Wine's browser control shows no documents).
#include "EngineTestSupport.h"

#include "BrovixFixture.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

using enginetest::JoinSim;
using enginetest::SimSetup;
using enginetest::TempConfig;
using enginetest::WaitUntil;

const uint32_t kAllowBrowsing = 2000046;  // the server lets the members open pages
const uint32_t kBrowseRecord = 2000043;

// A record Alice's engine put on the wire, as the simulator read it.
struct WireRecord {
    int32_t command;
    uint32_t pageId;
    std::string url;
};

std::vector<WireRecord> WireRecordsOf(const kivsim::Simulator& sim, uint32_t member)
{
    std::vector<WireRecord> records;
    for (const kivsim::ReceivedMessage& m : sim.Messages(kBrowseRecord)) {
        if (m.peerId != member || m.body.size() != 1032)
            continue;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(m.body.data());
        records.push_back(WireRecord{static_cast<int32_t>(Le32(p)), Le32(p + 4),
                                     std::string(m.body.data() + 8, strnlen(m.body.data() + 8, 1024))});
    }
    return records;
}

bool HoldsDataRight(CKIVProtocolImpl& engine, uint32_t member)
{
    std::list<MemberRecord> members;
    engine.GetMemberList(members);
    for (const MemberRecord& m : members)
        if (static_cast<uint32_t>(m.memberId) == member)
            return m.dataRight != 0;
    return false;
}

}  // namespace

namespace {

// Alice and Bob in one conference, each with an engine and a shared
// browser; Alice is the synchronising chairman.
class BrovixTerminals : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        m_previousHook = AfxSetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT) {
            boxes.push_back(std::wstring(caption) + L": " + std::wstring(text));
            return IDYES;
        });
        std::string error;
        ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
        alice.reset(new CKIVProtocolImpl(aliceConfig.Get()));
        bob.reset(new CKIVProtocolImpl(bobConfig.Get()));
        ASSERT_EQ(JoinSim(*alice, sim, SimSetup::kAliceMember, "Alice"), 0);
        ASSERT_EQ(JoinSim(*bob, sim, SimSetup::kBobMember, "Bob"), 0);
        alice->SetMCUCallback(&aliceSink);
        bob->SetMCUCallback(&bobSink);
        ASSERT_TRUE(WaitUntil([&] { return alice->GetMemberCount() == 2 && bob->GetMemberCount() == 2; }));

        a.share = alice->CreateWebShare();
        b.share = bob->CreateWebShare();
        ASSERT_NE(a.share, nullptr);
        ASSERT_NE(b.share, nullptr);
        a.frame = static_cast<HWND>(a.share->GetWindowHandle());
        b.frame = static_cast<HWND>(b.share->GetWindowHandle());
        ::SetWindowPos(a.frame, nullptr, 0, 10, 760, 520, SWP_NOZORDER | SWP_SHOWWINDOW);
        ::SetWindowPos(b.frame, nullptr, 780, 10, 760, 520, SWP_NOZORDER | SWP_SHOWWINDOW);

        // The server lets both open pages, then makes Alice chairman; once the
        // engines report the chairman, they have handled the permission before it.
        ASSERT_TRUE(sim.SendRawToMember(SimSetup::kAliceMember, kivsim::kSignalChannel, kAllowBrowsing, ""));
        ASSERT_TRUE(sim.SendRawToMember(SimSetup::kBobMember, kivsim::kSignalChannel, kAllowBrowsing, ""));
        ASSERT_TRUE(sim.SetChairman(SimSetup::kConferenceId, SimSetup::kAliceMember));
        const int aliceId = static_cast<int>(SimSetup::kAliceMember);
        ASSERT_TRUE(WaitUntil([&] { return alice->GetChairmanId() == aliceId && bob->GetChairmanId() == aliceId; }));
        // She holds the data-operation right; the server's list, which names
        // her alone, takes it from Bob's browser.
        ASSERT_TRUE(sim.SetDataRight(SimSetup::kAliceMember, true));
        ASSERT_TRUE(WaitUntil([&] {
            return HoldsDataRight(*alice, SimSetup::kAliceMember) && HoldsDataRight(*bob, SimSetup::kAliceMember);
        }));
        // Her engine hands the right on to her browser once it holds it: it
        // must be queued there before anything she types, or her browser
        // would still refuse the address.
        ASSERT_TRUE(enginetest::WaitForDispatcherRounds(*alice));
        // She leads: her tab changes and scroll positions go to the others.
        alice->StartChairmanSync();
        ASSERT_TRUE(WaitUntil([&] { return alice->IsChairmanSyncOn() && bob->IsChairmanSyncOn(); }));
    }
    void TearDown() override
    {
        if (alice && a.share)
            alice->DestroyWebShare(a.share);
        if (bob && b.share)
            bob->DestroyWebShare(b.share);
        AfxSetMessageBoxHook(m_previousHook);
        if (alice)
            alice->LeaveConference();
        if (bob)
            bob->LeaveConference();
        alice.reset();
        bob.reset();
        sim.Stop();
        server.Stop();
    }
    // What both sides show and Alice put on the wire, for a failure's message.
    std::string State() const
    {
        std::string text;
        for (const Terminal* t : {&a, &b}) {
            text += t == &a ? "Alice tabs:" : "; Bob tabs:";
            for (const std::wstring& tab : t->Tabs())
                text += " [" + Narrow(tab) + "]";
        }
        for (const WireRecord& r : WireRecordsOf(sim, SimSetup::kAliceMember))
            text += " {" + std::to_string(r.command) + "," + std::to_string(r.pageId) + "," + r.url + "}";
        return text;
    }
    bool AliceSent(int32_t command, uint32_t pageId, const std::string& url = std::string()) const
    {
        for (const WireRecord& r : WireRecordsOf(sim, SimSetup::kAliceMember))
            if (r.command == command && r.pageId == pageId && r.url == url)
                return true;
        return false;
    }

    TestWebServer server{{
        {"/a.html", "<html><head><title>Alpha page</title></head><body><p>First page</p></body></html>"},
        {"/b.html", "<html><head><title>Beta page two</title></head><body><h1>Second page</h1></body></html>"},
        {"/long.html", LongPage()},
        {"/refresh.html", "<html><head><title>Moving on</title><meta http-equiv=\"refresh\" content=\"0; url=b.html\">"
                          "</head><body>moving</body></html>"},
        {"/popup.html", "<html><head><title>Popup page</title><script>window.open(\"a.html\")</script></head>"
                        "<body>pop</body></html>"},
    }};
    std::vector<std::wstring> boxes;
    kivsim::Simulator sim;
    TempConfig aliceConfig{"brovixterm_alice"}, bobConfig{"brovixterm_bob"};
    ::testing::NiceMock<enginetest::MockMCUCallback> aliceSink, bobSink;
    std::unique_ptr<CKIVProtocolImpl> alice, bob;
    Terminal a, b;

private:
    AfxMessageBoxHook m_previousHook;
};

}  // namespace

TEST_F(BrovixTerminals, AliceOpensSharedPagesAndBobsBrowserFollowsThroughTheServer)
{
    // Alice's pages: her user id (3) in the high half, numbered from 1.
    const uint32_t first = 0x30001, second = 0x30002, third = 0x30003;
    const std::wstring alpha = server.Url("/a.html"), beta = server.Url("/b.html"), longPage = server.Url("/long.html");

    // Open: a typed address.
    a.Type(alpha);
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Alpha page"}; })) << State();
    EXPECT_TRUE(AliceSent(1, first, Narrow(alpha))) << State();
    EXPECT_EQ(alpha, TextOf(b.AddressBox()));

    // A second page from the home button.
    {
        brovixtest::StartPage home(beta);
        ::SendMessage(a.frame, WM_COMMAND, 32777, 0);
        ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Alpha page", L"Beta pag..."}; }))
            << State();
    }
    EXPECT_TRUE(AliceSent(1, second, Narrow(beta))) << State();
    EXPECT_EQ(1, b.ActiveTab());

    // Activate: Alice picks her first tab.
    a.PickTab(0);
    ASSERT_TRUE(PumpUntil([&] { return b.ActiveTab() == 0; })) << State();
    EXPECT_TRUE(AliceSent(2, first)) << State();

    // Navigate the page in front, then scroll it down and back to the top.
    a.Type(longPage);
    ASSERT_TRUE(PumpUntil([&] { return b.TabText(0) == L"Long page"; })) << State();
    ::SendMessage(a.ShownPage(), WM_VSCROLL, SB_PAGEDOWN, 0);
    const int down = a.PageScroll();
    ASSERT_GT(down, 0);
    ASSERT_TRUE(PumpUntil([&] { return b.PageScroll() == down; })) << State();
    kivtest::SaveScreenshotPng(b.frame, L"brovix_terminals_bob_scrolled.png");
    ::SendMessage(a.ShownPage(), WM_VSCROLL, SB_TOP, 0);
    ASSERT_TRUE(PumpUntil([&] { return b.PageScroll() == 0; })) << State();
    // On the wire: the shared browser's position (module 1) down, and later back at the top.
    std::vector<std::string> positions;
    for (const kivsim::ReceivedMessage& m : sim.Messages(2000050))
        positions.push_back(m.Item(0, 0) + "," + m.Item(0, 1) + "," + m.Item(0, 2));
    const auto downAt = std::find(positions.begin(), positions.end(), "1,0," + std::to_string(down));
    ASSERT_NE(downAt, positions.end()) << positions.size();
    EXPECT_NE(std::find(downAt, positions.end(), "1,0,0"), positions.end());

    // Close: the close mark, after the question.
    a.PressCloseMark(1);
    ASSERT_TRUE(PumpUntil([&] { return b.TabCount() == 1; })) << State();
    EXPECT_TRUE(AliceSent(3, second)) << State();
    EXPECT_EQ(std::vector<std::wstring>{L"Long page"}, b.Tabs());

    // A closed page's id is not given out again.
    {
        brovixtest::StartPage home(alpha);
        ::SendMessage(a.frame, WM_COMMAND, 32777, 0);
        ASSERT_TRUE(PumpUntil([&] { return b.TabCount() == 2 && b.TabText(1) == L"Alpha page"; })) << State();
    }
    EXPECT_TRUE(AliceSent(1, third, Narrow(alpha))) << State();

    // Bob only followed: nothing came back from his terminal.
    for (const WireRecord& r : WireRecordsOf(sim, SimSetup::kBobMember))
        EXPECT_NE(1, r.command) << r.url;
    EXPECT_EQ(std::vector<std::wstring>{L"提示: 您确定关闭此页面吗?"}, boxes);
}

TEST_F(BrovixTerminals, RedirectsAndUnaskedPopupsStayOnAlicesSide)
{
    const std::wstring refresh = server.Url("/refresh.html"), popup = server.Url("/popup.html");
    a.Type(refresh);
    // The page moves itself on to the second page: shown there, not sent.
    ASSERT_TRUE(PumpUntil([&] { return a.Tabs() == std::vector<std::wstring>{L"Beta pag..."}; })) << State();
    EXPECT_TRUE(AliceSent(1, 0x30001, Narrow(refresh))) << State();
    a.Type(popup);
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Popup page"}; })) << State();
    // A later marker: a typed address still goes out, and by then neither the
    // redirect's target nor a pop-up page went over the wire or appeared.
    a.Type(server.Url("/a.html"));
    ASSERT_TRUE(PumpUntil([&] { return b.Tabs() == std::vector<std::wstring>{L"Alpha page"}; })) << State();
    EXPECT_FALSE(AliceSent(1, 0x30001, Narrow(server.Url("/b.html")))) << State();
    EXPECT_EQ(1, a.TabCount());
    for (const WireRecord& r : WireRecordsOf(sim, SimSetup::kAliceMember))
        EXPECT_NE(0x30002u, r.pageId) << r.url;
    EXPECT_TRUE(boxes.empty());
}

// The server tells Bob that he holds the right before it tells Alice (her
// copy of the list is on its way): the page he opens meanwhile reaches her
// page list all the same, for his browser opened it with the right.
TEST_F(BrovixTerminals, APageOpenedBeforeTheOthersHearOfTheRightReachesTheirPageLists)
{
    const uint32_t aliceId = SimSetup::kAliceMember, bobId = SimSetup::kBobMember;
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindowEnabled(b.AddressBox()); }))
        << "the list that named Alice alone took the right from Bob's browser";
    const std::string both = kivsim::NumberText(aliceId) + "," + kivsim::NumberText(bobId);
    ASSERT_TRUE(sim.SendToMember(bobId, kivsim::kSignalChannel, 2000054, {{both}}));
    ASSERT_TRUE(WaitUntil([&] { return HoldsDataRight(*bob, bobId); }));
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(b.AddressBox()) != FALSE; }));
    EXPECT_FALSE(HoldsDataRight(*alice, bobId));

    // Bob's pages: his user id (4) in the high half.
    const std::wstring alpha = server.Url("/a.html");
    b.Type(alpha);
    ASSERT_TRUE(PumpUntil([&] { return a.Tabs() == std::vector<std::wstring>{L"Alpha page"}; })) << State();
    EXPECT_EQ(alpha, TextOf(a.AddressBox()));
    EXPECT_FALSE(HoldsDataRight(*alice, bobId)) << "Alice's copy of the list has not come";

    // Her copy comes; the server and both terminals agree again.
    ASSERT_TRUE(sim.SetDataRight(bobId, true));
    ASSERT_TRUE(WaitUntil([&] { return HoldsDataRight(*alice, bobId); }));
    EXPECT_TRUE(sim.ProtocolErrors().empty());
}
