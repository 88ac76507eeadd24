// Two terminals of one conference through the conference-server simulator,
// each an engine made through kivprotocol.dll with the whiteboard it
// creates from plax.dll: what Alice draws with the mouse shows on Bob's
// board, whoever the server lists as holding the data-operation right: the
// right keeps a member from drawing on his own whiteboard, and a record on
// its way as the right is taken still reaches every board. As chairman who
// synchronises the conference Alice also takes Bob to new boards, pages and
// scroll places. A third member, played by the simulator, shares a board
// of three pages, and her page turn, sent as the chair moved, turns both
// boards. A screen capture reaches Bob as a page image sent as a file.
// Bob's client restarts and he draws again with the ids he used before:
// it all reaches Alice, and what she held of him stays as it was.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <KivSim.h>
#include <ptlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "KIVProtocol.h"
#include "MCUCallback.h"
#include "MyTabView.h"
#include "PlaxGuiSupport.h"
#include "Screenshot.h"
#include "TraceCapture.h"
#include "resource.h"

namespace {

const uint32_t kConferenceId = 9;
const uint32_t kAlice = (kConferenceId << 16) | 3;
const uint32_t kBob = (kConferenceId << 16) | 4;
// A member of the conference without a terminal of this test.
const uint32_t kCarol = (kConferenceId << 16) | 5;

// The members whose data right this terminal was told of.
class RightsSink : public CMCUCallback
{
public:
  void OnMemberJoined(int member, const PString&, int) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arrivals.push_back({member, true});
  }
  void OnMemberLeft(int member, const PString&) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arrivals.push_back({member, false});
  }
  void OnSpeakingRightChanged(int, bool) override {}
  void OnConferenceStatus(const PString&, const PString&, const PString&, const PString&, const PString&) override {}
  void OnVideoLayoutSync(VideoLayoutRecord) override {}
  void OnChatMessage(int, const PString&, ChatFormat) override {}
  void OnRollingText(int, const PString&) override {}
  void OnConferenceComingToEnd(const PString&) override {}
  void OnDataConferenceLayout(int) override {}
  void OnConferenceModeChanged(bool) override {}
  void OnDataOperationRightChanged(int member, bool has) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (has)
      m_holders.insert(member);
    else
      m_holders.erase(member);
  }
  void OnApplyForSpeaking(const PString&, int) override {}
  void OnApplyDataOperationRight(const PString&, int) override {}
  void OnMCUDisconnected() override {}
  void OnMeetingOver() override {}
  void OnKickedByChairman() override {}
  void OnChairmanChanged(int member) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chairman = member;
  }

  bool Holds(int member)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_holders.count(member) != 0;
  }
  int Chairman()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_chairman;
  }
  // The member left and came back, as this terminal heard it.
  bool SawRejoin(int member)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool left = false;
    for (const auto& a : m_arrivals)
      if (a.first == member) {
        if (!a.second)
          left = true;
        else if (left)
          return true;
      }
    return false;
  }

private:
  std::mutex m_mutex;
  std::set<int> m_holders;
  std::vector<std::pair<int, bool>> m_arrivals;  // member, joined (or left)
  int m_chairman = 0;
};

// One terminal: its configuration file, engine, sink and whiteboard.
struct Terminal {
  std::string configPath;
  std::string printFolder;  // where page images are kept
  std::unique_ptr<PConfig> config;
  CKIVProtocol* engine = nullptr;
  RightsSink sink;
  CWhiteboard* whiteboard = nullptr;
  HWND frame = nullptr;

  // maxPrintPages: the member's own "max_virtual_print_pages".
  Terminal(const char* name, uint32_t member, const kivsim::Simulator& sim, int x, long maxPrintPages)
  {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    configPath = std::string(temp) + "plax_terminal_" + name + "_" + std::to_string(::GetCurrentProcessId()) + ".ini";
    std::remove(configPath.c_str());
    printFolder = configPath.substr(0, configPath.size() - 4) + "_print";
    ::CreateDirectoryA(printFolder.c_str(), nullptr);
    config.reset(new PConfig(configPath.c_str(), "PARAMS"));
    config->SetString("virtual_print_folder", printFolder.c_str());
    config->SetInteger("max_virtual_print_pages", maxPrintPages);
    engine = CreateKIVProtocol(config.get());
    if (!engine)
      return;
    if (engine->JoinConference(sim.ListenAddress().c_str(), sim.SignalPort(), sim.VideoPort(), 0, sim.AudioPort(),
                               int(member), name, false, "", 0) != 0)
      return;
    engine->SetMCUCallback(&sink);
    whiteboard = engine->CreateWhiteboard();
    if (!whiteboard)
      return;
    frame = static_cast<HWND>(whiteboard->GetWindowHandle());
    ::SetWindowPos(frame, HWND_TOP, x, 0, 760, 700, SWP_SHOWWINDOW);
  }
  ~Terminal()
  {
    if (frame)
      ::DestroyWindow(frame);
    if (engine) {
      if (whiteboard)
        engine->DestroyWhiteboard(whiteboard);
      engine->LeaveConference();
      DestoryKIVProtocol(engine);
    }
    config.reset();
    std::remove(configPath.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(printFolder, ignored);
  }

  // The tab strip in the frame's pane, and the drawing view it holds.
  HWND Strip() const
  {
    HWND tabs = ::GetDlgItem(frame, 0xE900);
    return tabs ? ::GetDlgItem(tabs, 1) : nullptr;
  }
  HWND View() const
  {
    HWND strip = Strip();
    return strip ? ::GetDlgItem(strip, 0xE900) : nullptr;
  }
  void Drag(POINT a, POINT b)
  {
    HWND view = View();
    ::SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
    ::SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((a.x + b.x) / 2, (a.y + b.y) / 2));
    ::SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
    ::SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
  }
  // The board behind the view and the strip's tabs. plax.dll made the
  // whiteboard from the same headers as this test, so the inline accessors
  // (and the strip's read-only geometry) reach its objects.
  CMyTabView* TabView() const { return static_cast<CWhiteBoardImpl*>(whiteboard)->Frame()->GetTabView(); }
  plax::CPlaxModel& Model() const { return TabView()->GetView()->Model(); }
  TabCtrl& Tabs() const { return TabView()->Strip(); }
  // A click near the left edge of a tab or button of the strip.
  void ClickStrip(const CRect& r)
  {
    const LPARAM at = MAKELPARAM(r.left + 6, (r.top + r.bottom) / 2);
    ::SendMessageW(Strip(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(Strip(), WM_LBUTTONUP, 0, at);
  }
  void Tool(UINT command) { ::SendMessageW(frame, WM_COMMAND, command, 0); }
  bool IsBlackAt(POINT p) { return PrintedPixel(View(), p.x, p.y) == RGB(0, 0, 0); }
  COLORREF ColourAt(POINT p) { return PrintedPixel(View(), p.x, p.y); }
  // The navigation bar under the board: a click on one of its page
  // buttons, and the entry its page list shows.
  HWND Navigation() const { return static_cast<CWhiteBoardImpl*>(whiteboard)->Frame()->Navigation().GetSafeHwnd(); }
  void PressPageButton(int id) { ::SendMessageW(::GetDlgItem(Navigation(), id), BM_CLICK, 0, 0); }
  std::wstring ShownPage() const
  {
    HWND pages = ::GetDlgItem(Navigation(), IDC_NAV_PAGES);
    const LRESULT sel = ::SendMessageW(pages, CB_GETCURSEL, 0, 0);
    wchar_t text[64] = {};
    if (sel >= 0 && ::SendMessageW(pages, CB_GETLBTEXTLEN, WPARAM(sel), 0) < 64)
      ::SendMessageW(pages, CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(text));
    return text;
  }
};

std::string ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The two terminals' views paint the same board, pixel for pixel.
bool SamePictures(Terminal& a, Terminal& b)
{
  const std::vector<COLORREF> pa = PrintedPixels(a.View()), pb = PrintedPixels(b.View());
  return !pa.empty() && pa == pb;
}

// Both show the same page of the same board, holding the same objects.
bool SameBoards(Terminal& a, Terminal& b)
{
  plax::CPlaxModel& ma = a.Model();
  plax::CPlaxModel& mb = b.Model();
  return ma.GetCurrentBoardId() == mb.GetCurrentBoardId() && ma.GetCurrentPageId() == mb.GetCurrentPageId() &&
         SummarizeById(ma.GetCurrentPage()) == SummarizeById(mb.GetCurrentPage());
}

// Every board of the two terminals, page by page, holds the same objects.
bool SameEverywhere(Terminal& a, Terminal& b)
{
  const auto& ba = a.Model().Boards();
  const auto& bb = b.Model().Boards();
  if (ba.size() != bb.size())
    return false;
  for (auto i = ba.begin(), j = bb.begin(); i != ba.end(); ++i, ++j) {
    if (i->first != j->first || i->second->pages.size() != j->second->pages.size())
      return false;
    for (const auto& page : i->second->pages)
      if (SummarizeById(page.second.get()) != SummarizeById(b.Model().FindPage(j->first, page.first)))
        return false;
  }
  return true;
}

// Alice and Bob joined to one conference of the simulator, each with the
// whiteboard of a real engine.
class PlaxTerminals : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kivsim::SimConfig config;
    config.AddAccount("alice", "secret", "Alice", 3);
    config.AddAccount("bob", "hidden", "Bob", 4);
    kivsim::Conference conference;
    conference.id = kConferenceId;
    conference.name = "Board";
    config.AddConference(conference);
    std::string error;
    ASSERT_TRUE(m_sim.Start(config, &error)) << error;

    // Each may print documents of a different length.
    m_alice.reset(new Terminal("Alice", kAlice, m_sim, 0, 200));
    m_bob.reset(new Terminal("Bob", kBob, m_sim, 780, 100));
    ASSERT_NE(m_alice->View(), nullptr);
    ASSERT_NE(m_bob->View(), nullptr);
    // Both draw in black: each picks it, the colour picker showing red at first.
    for (Terminal* terminal : {m_alice.get(), m_bob.get()}) {
      CPlaxToolBar& bar = static_cast<CWhiteBoardImpl*>(terminal->whiteboard)->Frame()->ToolBar();
      bar.ColourPicker().SetCurSel(0);
      ::SendMessageW(bar.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(ID_PLAX_COLOUR, CBN_SELCHANGE),
                     LPARAM(bar.ColourPicker().GetSafeHwnd()));
    }
    ASSERT_TRUE(PumpUntil([&] { return m_sim.Members(kConferenceId).size() == 2; }));
  }
  void TearDown() override
  {
    // The terminals leave before the server stops.
    m_bob.reset();
    m_alice.reset();
  }

  // Alice becomes the chairman who holds the data right and synchronises
  // the conference: her boards, pages and scrolling then move Bob's.
  void AliceTakesTheChair()
  {
    Terminal& alice = *m_alice;
    Terminal& bob = *m_bob;
    // Rights and the chair travel on the signalling channel, records on the
    // data channel: Alice draws only once Bob's engine knows both.
    ASSERT_TRUE(m_sim.SetChairman(kConferenceId, kAlice));
    ASSERT_TRUE(m_sim.SetDataRight(kAlice, true));
    ASSERT_TRUE(PumpUntil([&] { return bob.sink.Holds(int(kAlice)) && bob.sink.Chairman() == int(kAlice) &&
                                 alice.sink.Chairman() == int(kAlice);
    }));
    ASSERT_EQ(alice.engine->StartChairmanSync(), 0);
    ASSERT_TRUE(PumpUntil([&] { return alice.engine->IsChairmanSyncOn(); }));
  }

  kivsim::Simulator m_sim;
  std::unique_ptr<Terminal> m_alice, m_bob;
};

} // namespace

TEST_F(PlaxTerminals, WhatAMemberDrawsReachesTheOthersAndTheRightGovernsOnlyHisOwnBoard)
{
  Terminal& alice = *m_alice;
  Terminal& bob = *m_bob;

  // Both frames are the same size, so a page point is the same client
  // point on both views.
  const POINT first[2] = {{60, 60}, {160, 140}}, firstInside = {110, 100};
  const POINT second[2] = {{260, 260}, {400, 360}}, secondInside = {330, 310};
  HWND aliceTabs = ::GetDlgItem(alice.frame, 0xE900);
  HWND bobTabs = ::GetDlgItem(bob.frame, 0xE900);

  // The server has listed nobody yet: each whiteboard keeps the right it
  // starts with, and what Alice draws shows on Bob's board too.
  EXPECT_TRUE(::IsWindowEnabled(aliceTabs));
  EXPECT_TRUE(::IsWindowEnabled(bobTabs));
  alice.Tool(32774);  // filled rectangle, in the black she picked
  alice.Drag(first[0], first[1]);
  EXPECT_TRUE(alice.IsBlackAt(firstInside));
  ASSERT_TRUE(PumpUntil([&] { return bob.IsBlackAt(firstInside); }));

  // The server gives the right to Bob alone: Alice's own whiteboard no
  // longer lets her draw, and Bob's drawing reaches her.
  ASSERT_TRUE(m_sim.SetDataRight(kBob, true));
  ASSERT_TRUE(PumpUntil([&] { return alice.sink.Holds(int(kBob)) && !::IsWindowEnabled(aliceTabs); }));
  EXPECT_TRUE(::IsWindowEnabled(bobTabs));
  bob.Tool(32774);
  bob.Drag(second[0], second[1]);
  ASSERT_TRUE(PumpUntil([&] { return alice.IsBlackAt(secondInside); }));
  EXPECT_TRUE(bob.IsBlackAt(secondInside));
  ASSERT_TRUE(PumpUntil([&] { return SameBoards(alice, bob); }));

  ::RedrawWindow(bob.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpUntil([] { return true; });
  EXPECT_TRUE(kivtest::SaveScreenshotPng(bob.frame, (BinFolder() + L"plax_terminals_bob.png").c_str()));
  EXPECT_TRUE(m_sim.ProtocolErrors().empty());
}

// Bob draws while the server takes his right: his rectangle was on its way
// when Alice's terminal heard that he no longer holds it. It is still what
// his board shows, so it shows on Alice's board too.
TEST_F(PlaxTerminals, ARecordOnItsWayAsTheRightIsTakenReachesBothBoards)
{
  Terminal& alice = *m_alice;
  Terminal& bob = *m_bob;
  HWND bobTabs = ::GetDlgItem(bob.frame, 0xE900);
  ASSERT_TRUE(m_sim.SetDataRight(kBob, true));
  ASSERT_TRUE(PumpUntil([&] { return alice.sink.Holds(int(kBob)) && bob.sink.Holds(int(kBob)); }));

  // The server stops reading Bob's signal channel; a chat line read after
  // the stall began shows that the next of his messages waits.
  const uint64_t before = m_sim.LastSeq();
  m_sim.SetSignalStalled(kBob, true);
  ChatFormat format = {};
  ASSERT_EQ(bob.engine->SendChatMessage(0, "wait", format), 0);
  ASSERT_TRUE(m_sim.WaitForMessage(2000034, std::chrono::milliseconds(10000), before).has_value());

  const POINT inside = {110, 100};
  bob.Tool(32774);  // filled rectangle
  bob.Drag({60, 60}, {160, 140});
  EXPECT_TRUE(bob.IsBlackAt(inside));
  ASSERT_TRUE(m_sim.SetDataRight(kBob, false));
  ASSERT_TRUE(PumpUntil([&] { return !alice.sink.Holds(int(kBob)) && !bob.sink.Holds(int(kBob)); }));
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindowEnabled(bobTabs); })) << "Bob may draw no more";
  EXPECT_FALSE(alice.IsBlackAt(inside)) << "the rectangle is still on its way";

  m_sim.SetSignalStalled(kBob, false);
  ASSERT_TRUE(PumpUntil([&] { return alice.IsBlackAt(inside); }));
  EXPECT_TRUE(PumpUntil([&] { return SameBoards(alice, bob) && SamePictures(alice, bob); }));
  EXPECT_TRUE(m_sim.ProtocolErrors().empty());
}

TEST_F(PlaxTerminals, WhatTheChairmanDrawsMovesAndErasesFollowsOnBobsBoard)
{
  ASSERT_NO_FATAL_FAILURE(AliceTakesTheChair());
  Terminal& alice = *m_alice;
  Terminal& bob = *m_bob;
  ASSERT_TRUE(SameBoards(alice, bob)) << "both start from the empty default board";
  EXPECT_TRUE(SamePictures(alice, bob));

  // A filled rectangle, a hollow ellipse and a pen stroke.
  const POINT rectInside = {110, 100}, movedInside = {110, 300}, ellipseEdge = {350, 130};
  alice.Tool(32774);  // filled rectangle
  alice.Drag({60, 60}, {160, 140});
  alice.Tool(32777);  // hollow ellipse
  alice.Drag({350, 60}, {500, 200});
  alice.Tool(32772);  // pen
  alice.Drag({80, 440}, {300, 480});
  ASSERT_TRUE(PumpUntil([&] { return bob.IsBlackAt(rectInside) && bob.IsBlackAt(ellipseEdge); }));
  ASSERT_TRUE(PumpUntil([&] { return SameBoards(alice, bob); }));
  EXPECT_EQ(SummarizeById(bob.Model().GetCurrentPage()).size(), 3u);
  EXPECT_TRUE(PumpUntil([&] { return SamePictures(alice, bob); }));

  // Alice selects the rectangle alone and moves it down.
  alice.Tool(32780);  // select
  alice.Drag({40, 40}, {180, 160});
  alice.Drag(rectInside, movedInside);
  ASSERT_TRUE(PumpUntil([&] { return bob.IsBlackAt(movedInside) && !bob.IsBlackAt(rectInside); }));

  // She erases the ellipse where its outline runs.
  alice.Tool(32781);  // eraser
  alice.Drag({ellipseEdge.x - 5, ellipseEdge.y - 5}, {ellipseEdge.x + 5, ellipseEdge.y + 5});
  ASSERT_TRUE(PumpUntil([&] { return !bob.IsBlackAt(ellipseEdge); }));
  EXPECT_FALSE(alice.IsBlackAt(ellipseEdge));
  EXPECT_TRUE(alice.IsBlackAt(movedInside));
  EXPECT_TRUE(PumpUntil([&] { return SameBoards(alice, bob); }));
  EXPECT_EQ(SummarizeById(bob.Model().GetCurrentPage()).size(), 2u);
  EXPECT_TRUE(PumpUntil([&] { return SamePictures(alice, bob); }));

  // Text: a click opens the editor, a second click ends what was typed.
  const POINT textAt = {420, 300};
  alice.Tool(32779);  // text
  alice.Drag(textAt, textAt);
  HWND editor = ::FindWindowExW(alice.View(), nullptr, L"EDIT", nullptr);
  ASSERT_NE(editor, nullptr);
  ::SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"minutes"));
  alice.Drag(textAt, textAt);
  ASSERT_TRUE(PumpUntil([&] { return SummarizeById(bob.Model().GetCurrentPage()).size() == 3u; }));
  EXPECT_TRUE(PumpUntil([&] { return SameBoards(alice, bob); }));
  const std::vector<ObjectSummary> withText = SummarizeById(bob.Model().GetCurrentPage());
  EXPECT_TRUE(std::any_of(withText.begin(), withText.end(), [](const ObjectSummary& o) { return o.text == u"minutes"; }));

  // A new board from the strip's menu button once the engine said ready
  // (what it does on the server's go-ahead), and a line on it.
  alice.whiteboard->SetReady(0);
  ASSERT_TRUE(PumpPosted());
  alice.ClickStrip(alice.Tabs().GetButtonRect(TabCtrl::ButtonMenu));
  const uint32_t board = alice.Model().GetCurrentBoardId();
  ASSERT_NE(board, 0u) << "Alice is on her new board";
  ASSERT_TRUE(PumpUntil([&] { return bob.Model().GetCurrentBoardId() == board; }));
  EXPECT_EQ(bob.Tabs().GetCount(), 2);
  alice.Tool(32771);  // line
  alice.Drag({100, 100}, {400, 250});
  ASSERT_TRUE(PumpUntil([&] { return SummarizeById(bob.Model().GetCurrentPage()).size() == 1u; }));
  EXPECT_TRUE(PumpUntil([&] { return SameBoards(alice, bob); }));

  // Back to the default board's page through its tab.
  alice.ClickStrip(alice.Tabs().GetTabRect(alice.Tabs().GetTab(0)));
  ASSERT_EQ(alice.Model().GetCurrentBoardId(), 0u);
  ASSERT_TRUE(PumpUntil([&] { return bob.Model().GetCurrentBoardId() == 0u; }));
  EXPECT_TRUE(PumpUntil([&] { return SameBoards(alice, bob); }));
  EXPECT_EQ(SummarizeById(alice.Model().FindPage(board, 0)), SummarizeById(bob.Model().FindPage(board, 0)));

  // Alice scrolls down; Bob's view follows. The place travels as a
  // percentage of the scroll range, so it arrives within one percent.
  ::SendMessageW(alice.View(), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  const int scrolled = ::GetScrollPos(alice.View(), SB_VERT);
  ASSERT_GT(scrolled, 0);
  SCROLLINFO range = {sizeof range, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  ASSERT_TRUE(::GetScrollInfo(bob.View(), SB_VERT, &range));
  const int step = (range.nMax - range.nMin - int(range.nPage) + 1) / 100 + 1;
  EXPECT_TRUE(PumpUntil([&] { return std::abs(::GetScrollPos(bob.View(), SB_VERT) - scrolled) <= step; }))
    << "Bob at " << ::GetScrollPos(bob.View(), SB_VERT) << ", Alice at " << scrolled;
  EXPECT_TRUE(SameBoards(alice, bob));
  EXPECT_TRUE(SameEverywhere(alice, bob)) << "every page of both boards equal";

  ::RedrawWindow(bob.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpUntil([] { return true; });
  EXPECT_TRUE(kivtest::SaveScreenshotPng(bob.frame, (BinFolder() + L"plax_terminals_chairman_bob.png").c_str()));
  ::RedrawWindow(alice.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpUntil([] { return true; });
  EXPECT_TRUE(kivtest::SaveScreenshotPng(alice.frame, (BinFolder() + L"plax_terminals_chairman_alice.png").c_str()));
  EXPECT_TRUE(m_sim.ProtocolErrors().empty());
}

TEST_F(PlaxTerminals, TheChairmanTurnsThePagesOfABoardAndEveryPageStaysEqual)
{
  ASSERT_NO_FATAL_FAILURE(AliceTakesTheChair());
  Terminal& alice = *m_alice;
  Terminal& bob = *m_bob;
  // The engine's go-ahead for files: new boards may be made, and the pen is
  // red and 3 pixels wide.
  alice.whiteboard->SetReady(0);
  ASSERT_TRUE(PumpPosted());
  const COLORREF red = RGB(255, 0, 0);

  // Carol, who holds the data right too, shares a document of three pages:
  // her board's creation, written out from the record layout (the page
  // images follow as files of their own; until they come the pages are
  // white).
  ASSERT_TRUE(m_sim.AddSimulatedMember(kCarol, "Carol"));
  ASSERT_TRUE(m_sim.SetDataRight(kCarol, true));
  ASSERT_TRUE(PumpUntil([&] { return alice.sink.Holds(int(kCarol)) && bob.sink.Holds(int(kCarol)); }));
  const uint32_t board = 5u << 16 | 1;
  std::string create(336, '\0');
  auto put = [&](size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
      create[at + i] = char(value >> (8 * i));
  };
  put(4, 1);  // add
  put(8, 8);  // a board
  put(12, board);
  std::memcpy(&create[72], "plan.doc", 8);
  put(328, 3);  // pages
  put(332, 1);  // pages of page images
  ASSERT_EQ(m_sim.SendRawToConference(kConferenceId, 2000035, create, kCarol), 2);
  ASSERT_TRUE(PumpUntil([&] { return alice.Tabs().GetCount() == 2 && bob.Tabs().GetCount() == 2; }));
  EXPECT_EQ(bob.Model().GetPageCount(board), 3u);

  // Alice's terminal brings the newcomer into the synchronised data tab and
  // announces her page again; Carol's turn comes after that announcement.
  ASSERT_TRUE(PumpUntil([&] {
    size_t announced = 0;
    for (const kivsim::ReceivedMessage& m : m_sim.Messages(2000035))
      announced += m.peerId == kAlice && m.body.size() == 72;
    return announced == 2;
  }));

  // Carol turns to the second page of her board: she chaired when she sent
  // it, or the chair moved to Alice while it was on its way. Both boards
  // turn with her. A blue rectangle she draws on its first page after it
  // arrives, and shows that the turn was seen first.
  std::string turn(72, '\0'), drawn(72, '\0');
  auto put72 = [](std::string& r, size_t field, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
      r[4 * field + i] = char(value >> (8 * i));
  };
  put72(turn, 1, 2), put72(turn, 2, 8), put72(turn, 3, board), put72(turn, 4, 1);
  const uint32_t rectangle[18] = {2, 1, 3, board, 0, 5u << 16, 600, 600, 700, 700, 0, 1, 1, 0xFF0000, 0, 0xFF0000, 0, 0};
  for (size_t f = 0; f < 18; ++f)
    put72(drawn, f, rectangle[f]);
  ASSERT_EQ(m_sim.SendRawToConference(kConferenceId, 2000035, turn, kCarol), 2);
  ASSERT_EQ(m_sim.SendRawToConference(kConferenceId, 2000035, drawn, kCarol), 2);
  ASSERT_TRUE(PumpUntil([&] {
    return SummarizeById(alice.Model().FindPage(board, 0)).size() == 1u &&
           SummarizeById(bob.Model().FindPage(board, 0)).size() == 1u;
  }));
  for (Terminal* t : {&alice, &bob}) {
    SCOPED_TRACE(t == &alice ? "Alice" : "Bob");
    EXPECT_EQ(t->Model().GetCurrentBoardId(), board);
    EXPECT_EQ(t->Model().GetCurrentPageId(), 1u);
  }
  EXPECT_EQ(bob.ShownPage(), L"   第 2 / 3 页");

  // Alice turns to the first page through the navigation bar; Bob goes
  // along. She draws two rectangles there.
  alice.PressPageButton(IDC_NAV_FIRST);
  ASSERT_EQ(alice.Model().GetCurrentBoardId(), board);
  ASSERT_EQ(alice.Model().GetCurrentPageId(), 0u);
  ASSERT_TRUE(PumpUntil([&] { return bob.Model().GetCurrentBoardId() == board && bob.Model().GetCurrentPageId() == 0u; }));
  EXPECT_EQ(bob.ShownPage(), L"   第 1 / 3 页");
  const POINT a = {110, 100}, b = {310, 100}, c = {510, 100}, onLast = {130, 330};
  alice.Tool(32774);  // filled rectangle
  alice.Drag({60, 60}, {160, 140});
  alice.Drag({260, 60}, {360, 140});
  ASSERT_TRUE(PumpUntil([&] { return SummarizeById(bob.Model().GetCurrentPage()).size() == 3u; }));

  // The last page, through the navigation bar's button: Bob's view and
  // page list follow, and what Alice draws there is a new object of that
  // page, with the first id free on it.
  alice.PressPageButton(IDC_NAV_LAST);
  ASSERT_EQ(alice.Model().GetCurrentPageId(), 2u);
  ASSERT_TRUE(PumpUntil([&] { return bob.Model().GetCurrentPageId() == 2u; }));
  EXPECT_EQ(bob.ShownPage(), L"   第 3 / 3 页");
  EXPECT_TRUE(PumpUntil([&] { return bob.ColourAt(a) == RGB(255, 255, 255); })) << "the first page's drawing is gone";
  alice.Drag({60, 260}, {200, 400});
  ASSERT_TRUE(PumpUntil([&] { return bob.ColourAt(onLast) == red; }));
  const std::vector<ObjectSummary> last = SummarizeById(bob.Model().FindPage(board, 2));
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].fields[plax::kObjectId], 3u << 16) << "the first id free on the last page";
  EXPECT_TRUE(SamePictures(alice, bob));
  ::RedrawWindow(bob.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpUntil([] { return true; });
  EXPECT_TRUE(kivtest::SaveScreenshotPng(bob.frame, (BinFolder() + L"plax_terminals_pages_bob.png").c_str()));

  // One page back, then to the first page; Bob follows both turns.
  alice.PressPageButton(IDC_NAV_PREVIOUS);
  ASSERT_EQ(alice.Model().GetCurrentPageId(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return bob.Model().GetCurrentPageId() == 1u; }));
  EXPECT_EQ(bob.ShownPage(), L"   第 2 / 3 页");
  alice.PressPageButton(IDC_NAV_FIRST);
  ASSERT_EQ(alice.Model().GetCurrentPageId(), 0u);
  ASSERT_TRUE(PumpUntil([&] { return bob.Model().GetCurrentPageId() == 0u; }));
  EXPECT_TRUE(PumpUntil([&] { return bob.ColourAt(a) == red && bob.ColourAt(b) == red; }));

  // A third rectangle on the first page. Its id is one the page does not
  // hold yet: the id the tool had on the last page is taken here already,
  // and at Bob it would push the rectangle held under it to a spare id.
  alice.Drag({460, 60}, {560, 140});
  ASSERT_EQ(SummarizeById(alice.Model().GetCurrentPage()).size(), 4u);
  ASSERT_TRUE(PumpUntil([&] { return bob.ColourAt(c) == red; }));
  std::vector<uint32_t> ids;
  for (const ObjectSummary& o : SummarizeById(bob.Model().FindPage(board, 0)))
    ids.push_back(o.fields[plax::kObjectId]);
  EXPECT_EQ(ids, (std::vector<uint32_t>{3u << 16, 3u << 16 | 1, 3u << 16 | 2, 5u << 16}));
  EXPECT_TRUE(PumpUntil([&] { return SameEverywhere(alice, bob); })) << "every page of every board equal";
  EXPECT_TRUE(SummarizeById(bob.Model().FindPage(board, 1)).empty());
  EXPECT_TRUE(PumpUntil([&] { return SamePictures(alice, bob); }));

  // Alice captures the screen as the page of a new board. The picture goes
  // to Bob as a file, into his print folder's sub-folder of her user id,
  // and once it is there his page shows what hers shows.
  ASSERT_EQ(alice.engine->CaptureScreenToWhiteboard(), 0);
  const uint32_t capture = 3u << 16 | 1;
  ASSERT_TRUE(PumpUntil([&] { return alice.Model().GetCurrentBoardId() == capture; }));
  ASSERT_TRUE(PumpUntil([&] { return bob.Model().GetCurrentBoardId() == capture; }));
  ASSERT_EQ(bob.Tabs().GetCount(), 3);
  EXPECT_EQ(std::wstring(bob.Tabs().GetTabText(bob.Tabs().GetTab(2)).GetString()), L"屏幕截图");
  EXPECT_EQ(bob.Model().FindBoard(capture)->kind, 1u);
  const std::string picture = ReadAll(alice.printFolder + "\\3\\65536.jpg");
  ASSERT_GT(picture.size(), 1000u);
  ASSERT_TRUE(PumpUntil([&] { return ReadAll(bob.printFolder + "\\3\\65536.jpg") == picture; }));
  EXPECT_TRUE(PumpUntil([&] { return SamePictures(alice, bob); }));
  // What the page shows is the screen, not a white page.
  const std::vector<COLORREF> shown = PrintedPixels(bob.View());
  RECT client;
  ::GetClientRect(bob.View(), &client);
  size_t coloured = 0;
  for (LONG y = 12; y < client.bottom - 20; ++y)
    for (LONG x = 12; x < client.right - 20; ++x)
      coloured += shown.empty() ? 0 : shown[size_t(y) * size_t(client.right) + size_t(x)] != RGB(255, 255, 255);
  EXPECT_GT(coloured, 1000u);
  EXPECT_TRUE(SameEverywhere(alice, bob));
  ::RedrawWindow(bob.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpUntil([] { return true; });
  EXPECT_TRUE(kivtest::SaveScreenshotPng(bob.frame, (BinFolder() + L"plax_terminals_capture_bob.png").c_str()));
  EXPECT_TRUE(m_sim.ProtocolErrors().empty());
}

TEST_F(PlaxTerminals, ColoursAndWidthsChosenAfterASelectionLeaveBothBoardsEqual)
{
  Terminal& alice = *m_alice;
  Terminal& bob = *m_bob;
  ASSERT_TRUE(m_sim.SetDataRight(kAlice, true));
  ASSERT_TRUE(PumpUntil([&] { return bob.sink.Holds(int(kAlice)); }));

  // A filled rectangle and a hollow ellipse in black.
  const POINT rectInside = {110, 100}, ellipseEdge = {350, 130};
  alice.Tool(32774);
  alice.Drag({60, 60}, {160, 140});
  alice.Tool(32777);
  alice.Drag({350, 60}, {500, 200});
  ASSERT_TRUE(PumpUntil([&] { return bob.IsBlackAt(rectInside) && bob.IsBlackAt(ellipseEdge); }));

  // Alice selects both, then takes the line and picks blue and a width of
  // 7 from the toolbar's pickers, as a user does.
  alice.Tool(32780);
  alice.Drag({40, 40}, {520, 220});
  alice.Tool(32771);
  CPlaxToolBar& bar = static_cast<CWhiteBoardImpl*>(alice.whiteboard)->Frame()->ToolBar();
  bar.ColourPicker().SetCurSel(13);
  ::SendMessageW(bar.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(ID_PLAX_COLOUR, CBN_SELCHANGE),
                 LPARAM(bar.ColourPicker().GetSafeHwnd()));
  bar.WidthPicker().SetCurSel(6);
  ::SendMessageW(bar.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(ID_PLAX_WIDTH, CBN_SELCHANGE),
                 LPARAM(bar.WidthPicker().GetSafeHwnd()));

  // The line she then draws is blue; once Bob has it, every record sent
  // before it has reached him too.
  const POINT lineAt = {300, 420};
  alice.Drag({100, 420}, {500, 420});
  ASSERT_TRUE(PumpUntil([&] { return bob.ColourAt(lineAt) == RGB(0, 0, 255); }));
  ASSERT_TRUE(PumpUntil([&] { return SameBoards(alice, bob); }));
  EXPECT_TRUE(alice.IsBlackAt(rectInside)) << "the shapes kept their colour on Alice's board";
  EXPECT_TRUE(bob.IsBlackAt(rectInside));
  EXPECT_TRUE(SamePictures(alice, bob)) << "both boards show the same, pixel for pixel";
  ::RedrawWindow(alice.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpUntil([] { return true; });
  EXPECT_TRUE(kivtest::SaveScreenshotPng(alice.frame, (BinFolder() + L"plax_terminals_recolour_alice.png").c_str()));
  EXPECT_TRUE(m_sim.ProtocolErrors().empty());
}

// A member's "max_virtual_print_pages" bounds what it prints itself: Alice,
// who may print 200 pages, shares a board of 150; Bob, who may print 100,
// holds all of it and turns to its last page with her.
TEST_F(PlaxTerminals, ABoardLongerThanTheReceiversOwnPrintLimitReachesHimWhole)
{
  ASSERT_NO_FATAL_FAILURE(AliceTakesTheChair());
  Terminal& alice = *m_alice;
  Terminal& bob = *m_bob;
  alice.whiteboard->SetReady(0);
  ASSERT_TRUE(PumpPosted());
  const uint32_t board = 3u << 16 | alice.TabView()->NextBoardNumber();
  ASSERT_TRUE(alice.TabView()->AddBoardTab(board, L"plan", 0, 150, true));
  ASSERT_TRUE(alice.TabView()->SwitchTo(board, 149, true));
  ASSERT_TRUE(PumpUntil([&] { return bob.Model().GetCurrentBoardId() == board && bob.Model().GetCurrentPageId() == 149u; }))
    << "Bob's pages of the board: " << bob.Model().GetPageCount(board);
  EXPECT_EQ(bob.Model().GetPageCount(board), 150u);
  EXPECT_EQ(bob.ShownPage(), L"   第 150 / 150 页");
  EXPECT_EQ(bob.Tabs().GetCount(), 2);
  EXPECT_TRUE(m_sim.ProtocolErrors().empty());
}

namespace {

// Objects held before, as a receiver keeps them once a newcomer's ids
// displaced them: on board `board`, with the ids `ids` says.
std::vector<ObjectSummary> KeptAs(std::vector<ObjectSummary> before, uint32_t board,
                                  const std::map<uint32_t, uint32_t>& ids)
{
  for (ObjectSummary& o : before) {
    auto it = ids.find(o.fields[plax::kObjectId]);
    if (it != ids.end())
      o.fields[plax::kObjectId] = it->second;
    o.fields[plax::kBoardId] = board;
  }
  std::sort(before.begin(), before.end(), [](const ObjectSummary& a, const ObjectSummary& b) {
    return a.fields[plax::kObjectId] < b.fields[plax::kObjectId];
  });
  return before;
}

} // namespace

// Bob's client restarts (a new process joins for the same member, with an
// empty whiteboard) and Bob draws again: a rectangle, a new board with a
// line, a screen capture. His new things take the ids of his old ones; all
// of it reaches Alice, his later move meets his new rectangle, and what
// Alice held of him before stays as it was, his old page image too.
TEST_F(PlaxTerminals, AMemberWhoseClientRestartsDrawsAgainAndWhatTheOthersHeldStays)
{
  Terminal& alice = *m_alice;
  const uint32_t drawn = 4u << 16 | 1, captured = 4u << 16 | 2;
  const std::string capturedName = "\\4\\" + std::to_string(2u << 16) + ".jpg";
  // Bob's things: a black rectangle on the default board, then, once his
  // engine said ready, a new board with a line, and a capture of the screen.
  auto bobDraws = [&](POINT from, POINT to, POINT lineFrom, POINT lineTo, const std::function<void()>& beforeCapture) {
    Terminal& bob = *m_bob;
    bob.Tool(32774);  // filled rectangle
    bob.Drag(from, to);
    bob.whiteboard->SetReady(0);
    ASSERT_TRUE(PumpPosted());
    bob.ClickStrip(bob.Tabs().GetButtonRect(TabCtrl::ButtonMenu));
    ASSERT_EQ(bob.Model().GetCurrentBoardId(), drawn);
    bob.Tool(32771);  // line
    bob.Drag(lineFrom, lineTo);
    beforeCapture();
    if (::testing::Test::HasFatalFailure())
      return;
    ASSERT_EQ(bob.engine->CaptureScreenToWhiteboard(), 0);
    ASSERT_TRUE(PumpUntil([&] { return bob.Model().GetCurrentBoardId() == captured; }));
  };
  ASSERT_NO_FATAL_FAILURE(bobDraws({60, 60}, {160, 140}, {100, 100}, {400, 250}, [] {}));
  ASSERT_TRUE(PumpUntil([&] {
    return SummarizeById(alice.Model().FindPage(0, 0)).size() == 1u && alice.Model().FindBoard(captured) &&
           SummarizeById(alice.Model().FindPage(drawn, 0)).size() == 1u;
  }));
  const std::string oldPicture = ReadAll(m_bob->printFolder + capturedName);
  ASSERT_GT(oldPicture.size(), 1000u);
  ASSERT_TRUE(PumpUntil([&] { return ReadAll(alice.printFolder + capturedName) == oldPicture; }));
  const std::vector<ObjectSummary> defaultBefore = SummarizeById(alice.Model().FindPage(0, 0));
  const std::vector<ObjectSummary> drawnBefore = SummarizeById(alice.Model().FindPage(drawn, 0));
  ASSERT_EQ(alice.Tabs().GetCount(), 3);

  // Bob's client ends and starts again: the same member joins anew. (Alice's
  // engine hears him leave and come back before he sends a file: a leave it
  // heard late would drop the file he sends as the newcomer.)
  m_bob.reset();
  ASSERT_TRUE(PumpUntil([&] { return m_sim.Members(kConferenceId).size() == 1; }));
  m_bob.reset(new Terminal("Bob", kBob, m_sim, 780, 100));
  ASSERT_NE(m_bob->View(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return m_sim.Members(kConferenceId).size() == 2 && alice.sink.SawRejoin(int(kBob)); }));
  Terminal& bob = *m_bob;
  ASSERT_EQ(bob.Model().Boards().size(), 1u) << "Bob's whiteboard starts empty";
  CPlaxToolBar& bar = static_cast<CWhiteBoardImpl*>(bob.whiteboard)->Frame()->ToolBar();
  bar.ColourPicker().SetCurSel(0);
  ::SendMessageW(bar.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(ID_PLAX_COLOUR, CBN_SELCHANGE),
                 LPARAM(bar.ColourPicker().GetSafeHwnd()));
  // This time his picture outruns its board's record: the server holds his
  // signal channel (a chat line read after the hold began shows that his
  // next message waits) while the file goes on the data channel.
  ASSERT_NO_FATAL_FAILURE(bobDraws({260, 260}, {400, 360}, {100, 450}, {500, 500}, [&] {
    ASSERT_TRUE(PumpUntil([&] { return SummarizeById(alice.Model().FindPage(drawn, 0)).size() == 1u; }));
    const uint64_t before = m_sim.LastSeq();
    m_sim.SetSignalStalled(kBob, true);
    ChatFormat format = {};
    ASSERT_EQ(bob.engine->SendChatMessage(0, "wait", format), 0);
    ASSERT_TRUE(m_sim.WaitForMessage(2000034, std::chrono::milliseconds(10000), before).has_value());
  }));
  const std::string newPicture = ReadAll(bob.printFolder + capturedName);
  ASSERT_GT(newPicture.size(), 1000u);
  ASSERT_NE(newPicture, oldPicture) << "the screen shows what Bob drew anew";
  ASSERT_TRUE(PumpUntil([&] { return ReadAll(alice.printFolder + capturedName) == newPicture; }));
  EXPECT_EQ(alice.Model().FindBoard(4u << 16 | (plax::kBoardNumbers + 1)), nullptr) << "the record waits";
  m_sim.SetSignalStalled(kBob, false);

  // Everything Bob holds now reaches Alice under the ids he gave it.
  const uint32_t keptDrawn = 4u << 16 | plax::kBoardNumbers, keptCaptured = keptDrawn + 1;
  const uint32_t keptRectangle = 4u << 16 | plax::kSpareObjectNumbers;
  ASSERT_TRUE(PumpUntil([&] {
    return SummarizeById(alice.Model().FindPage(0, 0)).size() == 2u && alice.Model().FindBoard(keptCaptured) &&
           SummarizeById(alice.Model().FindPage(drawn, 0)).size() == 1u;
  }));
  const std::string keptName = "\\4\\" + std::to_string(uint32_t(keptCaptured & 0xFFFF) << 16) + ".jpg";
  ASSERT_TRUE(PumpUntil([&] { return ReadAll(alice.printFolder + capturedName) == newPicture; }))
    << "Alice's pictures of Bob: " << ReadAll(alice.printFolder + capturedName).size() << " and "
    << ReadAll(alice.printFolder + keptName).size() << " bytes; old " << oldPicture.size() << ", new "
    << newPicture.size();
  for (uint32_t board : {drawn, captured}) {
    SCOPED_TRACE(board);
    EXPECT_EQ(SummarizeById(alice.Model().FindPage(board, 0)), SummarizeById(bob.Model().FindPage(board, 0)));
  }
  EXPECT_EQ(alice.Model().FindPage(captured, 0)->imagePath, alice.printFolder + capturedName);
  EXPECT_EQ(bob.Model().FindPage(captured, 0)->imagePath, bob.printFolder + capturedName);
  std::vector<ObjectSummary> expected = SummarizeById(bob.Model().FindPage(0, 0));
  ASSERT_EQ(expected.size(), 1u);
  expected.push_back(KeptAs(defaultBefore, 0, {{4u << 16, keptRectangle}})[0]);
  EXPECT_EQ(SummarizeById(alice.Model().FindPage(0, 0)), expected);

  // What Alice held of Bob before is still there, under spare ids of his,
  // the captured page with its picture.
  EXPECT_EQ(SummarizeById(alice.Model().FindPage(keptDrawn, 0)), KeptAs(drawnBefore, keptDrawn, {}));
  ASSERT_NE(alice.Model().FindBoard(keptCaptured), nullptr);
  EXPECT_EQ(alice.Model().FindBoard(keptCaptured)->kind, 1u);
  EXPECT_EQ(alice.Model().FindPage(keptCaptured, 0)->imagePath, alice.printFolder + keptName);
  EXPECT_EQ(ReadAll(alice.printFolder + keptName), oldPicture);
  EXPECT_EQ(alice.Model().Boards().size(), 5u);

  // Bob moves his new rectangle: Alice's old one stays where it was.
  ASSERT_TRUE(bob.TabView()->SwitchTo(0, 0, false));
  bob.Tool(32780);  // select
  bob.Drag({250, 250}, {410, 370});
  bob.Drag({330, 310}, {330, 510});
  ASSERT_TRUE(PumpUntil([&] {
    return SummarizeById(alice.Model().FindPage(0, 0))[0] == SummarizeById(bob.Model().FindPage(0, 0))[0];
  }));
  EXPECT_FALSE(SummarizeById(alice.Model().FindPage(0, 0))[0] == expected[0]) << "the new rectangle moved";
  EXPECT_EQ(SummarizeById(alice.Model().FindPage(0, 0))[1], expected[1]) << "the old one did not";

  // Alice's tabs follow the boards: the second is Bob's old board, the
  // third his old capture, which shows his old picture.
  ASSERT_EQ(alice.Tabs().GetCount(), 5);
  alice.ClickStrip(alice.Tabs().GetTabRect(alice.Tabs().GetTab(1)));
  EXPECT_EQ(alice.Model().GetCurrentBoardId(), keptDrawn);
  alice.ClickStrip(alice.Tabs().GetTabRect(alice.Tabs().GetTab(2)));
  EXPECT_EQ(alice.Model().GetCurrentBoardId(), keptCaptured);
  const std::vector<COLORREF> shown = PrintedPixels(alice.View());
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](COLORREF c) { return c != RGB(255, 255, 255); }));
  ::RedrawWindow(alice.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpUntil([] { return true; });
  EXPECT_TRUE(kivtest::SaveScreenshotPng(alice.frame, (BinFolder() + L"plax_terminals_rejoin_alice.png").c_str()));
  EXPECT_TRUE(m_sim.ProtocolErrors().empty());
}
