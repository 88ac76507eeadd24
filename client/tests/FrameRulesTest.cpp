// The main frame's window-free rules: menu update states for the chairman
// and others in every conference mode with the lock and the recording, the
// chairman's mode commands, the data tabs' switching, the docking bars'
// geometry, hot keys and the server-list block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DockRules.h"
#include "FrameRules.h"
#include "PanelRules.h"

namespace {

using namespace framerules;

// One row of the menu table: the inputs that UpdateMenuCommand sees (command id, chairman,
// conference mode, lock, recording) and the enabled flag, checked flag and caption it must return.
struct MenuCase
{
  unsigned id;
  bool chairman;
  int mode;
  bool locked;
  bool recording;
  bool enabled;
  bool checked;
  const wchar_t* text;  // null: caption kept
};

TEST(MenuUpdate, ChairmanModesLockAndRecording)
{
  // Read across the chairman rows: the sync command is checked only in mode 2 and the speech
  // command only in mode 3. A member's chair command is enabled only in mode 0.
  const MenuCase cases[] = {
    // Chairman-only commands: disabled and unchecked for a member, whatever the mode.
    {kCmdChairmanSync, false, 2, false, false, false, false, nullptr},
    {kCmdSpeechMode, false, 3, false, false, false, false, nullptr},
    {kCmdLock, false, 1, true, false, false, false, nullptr},
    {kCmdMuteAll, false, 1, false, false, false, false, nullptr},
    {kCmdCancelAllData, false, 0, false, false, false, false, nullptr},
    {kCmdInvite, false, 0, false, false, false, false, nullptr},
    {kCmdKick, false, 0, false, false, false, false, nullptr},
    // The chairman: checked by the mode and the lock.
    {kCmdChairmanSync, true, 1, false, false, true, false, nullptr},
    {kCmdChairmanSync, true, 2, false, false, true, true, nullptr},
    {kCmdChairmanSync, true, 3, false, false, true, false, nullptr},
    {kCmdSpeechMode, true, 2, false, false, true, false, nullptr},
    {kCmdSpeechMode, true, 3, false, false, true, true, nullptr},
    {kCmdLock, true, 1, false, false, true, false, nullptr},
    {kCmdLock, true, 1, true, false, true, true, nullptr},
    {kCmdMuteAll, true, 3, false, false, true, false, nullptr},
    // Applying for the chair: only with no chairman, releasing by the chairman.
    {kCmdChairman, false, 0, false, false, true, false, L"申请主席"},
    {kCmdChairman, false, 1, false, false, false, false, L"申请主席"},
    {kCmdChairman, false, 2, false, false, false, false, L"申请主席"},
    {kCmdChairman, true, 1, false, false, true, false, L"释放主席"},
    {kCmdChairman, true, 3, false, false, true, false, L"释放主席"},
    // Recording for everybody.
    {kCmdRecord, false, 0, false, false, true, false, L"会议录制"},
    {kCmdRecord, false, 0, false, true, true, false, L"停止录制"},
    {kCmdRecord, true, 2, true, true, true, false, L"停止录制"},
    // Commands without a rule stay as they are.
    {kCmdAbout, false, 1, false, false, true, false, nullptr},
  };
  for (const MenuCase& c : cases) {
    // A fresh context per row keeps fields set by an earlier row from carrying over. infoRead is
    // set true so that the chair command's state depends only on the row; the next test shows that
    // unread information disables it.
    MenuContext context;
    context.infoRead = true;
    context.chairman = c.chairman;
    context.conferenceMode = c.mode;
    context.locked = c.locked;
    context.recording = c.recording;
    const MenuState s = UpdateMenuCommand(c.id, context);
    // The loop checks every row inside one test, so the trace names the failing row's command,
    // role and mode.
    SCOPED_TRACE(testing::Message() << c.id << " chairman " << c.chairman << " mode " << c.mode);
    EXPECT_EQ(s.enabled, c.enabled);
    EXPECT_EQ(s.checked, c.checked);
    // A null expectation is compared as a pointer, so a row that should keep its caption fails if
    // any caption comes back.
    if (c.text == nullptr) {
      EXPECT_EQ(s.text, nullptr);
    } else {
      EXPECT_STREQ(s.text, c.text);
    }
  }
}

TEST(MenuUpdate, UnreadInformationDisablesTheChairCommandAndChecksNoMode)
{
  MenuContext context;
  context.infoRead = false;
  context.chairman = true;
  context.conferenceMode = 2;
  // The chairman in mode 2 with unread information: the chair command is disabled and the sync
  // command is not checked, although the table checks it in mode 2 once the information is read.
  EXPECT_FALSE(UpdateMenuCommand(kCmdChairman, context).enabled);
  EXPECT_FALSE(UpdateMenuCommand(kCmdChairmanSync, context).checked);
}

TEST(MenuUpdate, RightsPollingLayoutsAndDataTabs)
{
  MenuContext c;
  c.speaking = true;
  c.dataRight = false;
  c.polling = true;
  c.layoutMode = 2;
  c.dataLayout = 4;
  EXPECT_STREQ(UpdateMenuCommand(kCmdSpeak, c).text, L"放弃发言");
  EXPECT_STREQ(UpdateMenuCommand(kCmdDataRight, c).text, L"申请数据权  ");
  EXPECT_STREQ(UpdateMenuCommand(kCmdPolling, c).text, L"停止轮询");
  // Exactly one layout command is checked, the one at the offset layoutMode gives: mode 2 checks
  // kCmdLayoutFirst + 2. The data tab loop below works the same way with dataLayout 4.
  for (unsigned id = kCmdLayoutFirst; id <= kCmdLayoutLast; ++id)
    EXPECT_EQ(UpdateMenuCommand(id, c).checked, id == kCmdLayoutFirst + 2) << id;
  EXPECT_FALSE(UpdateMenuCommand(kCmdDefaultLayout, c).checked);
  EXPECT_TRUE(UpdateMenuCommand(kCmdFullScreenLayout, c).enabled);
  for (unsigned id = kCmdDataTabFirst; id <= kCmdDataTabLast; ++id)
    EXPECT_EQ(UpdateMenuCommand(id, c).checked, id == kCmdDataTabFirst + 4) << id;
  // Layout mode 8 checks the default layout command and disables the full screen layout command.
  // In mode 2 the reverse holds.
  c.layoutMode = 8;
  EXPECT_TRUE(UpdateMenuCommand(kCmdDefaultLayout, c).checked);
  EXPECT_FALSE(UpdateMenuCommand(kCmdFullScreenLayout, c).enabled);
  c.speaking = false;
  c.dataRight = true;
  c.polling = false;
  EXPECT_STREQ(UpdateMenuCommand(kCmdSpeak, c).text, L"申请发言");
  // The data right captions end in two spaces, and EXPECT_STREQ compares them exactly.
  EXPECT_STREQ(UpdateMenuCommand(kCmdDataRight, c).text, L"放弃数据权  ");
  EXPECT_STREQ(UpdateMenuCommand(kCmdPolling, c).text, L"视频轮询");
}

TEST(MenuCommands, ChairmanModeStepsAndSettingsPages)
{
  const ModeSteps sync1 = ChairmanSyncSteps(1), sync2 = ChairmanSyncSteps(2), sync3 = ChairmanSyncSteps(3);
  // Count is asserted before steps is indexed, so a short result stops the test instead of reading
  // past the filled steps.
  ASSERT_EQ(sync1.count, 1);
  EXPECT_EQ(sync1.steps[0], ModeStep::StartSync);
  ASSERT_EQ(sync2.count, 1);
  EXPECT_EQ(sync2.steps[0], ModeStep::StopSync);
  ASSERT_EQ(sync3.count, 2);
  // Mode 3 turns into sync by stopping speech first, then starting sync. SpeechModeSteps mirrors
  // this: mode 2 stops sync before starting speech. Mode 0 gives no steps to either.
  EXPECT_EQ(sync3.steps[0], ModeStep::StopSpeech);
  EXPECT_EQ(sync3.steps[1], ModeStep::StartSync);
  EXPECT_EQ(ChairmanSyncSteps(0).count, 0);
  const ModeSteps speech1 = SpeechModeSteps(1), speech2 = SpeechModeSteps(2), speech3 = SpeechModeSteps(3);
  ASSERT_EQ(speech1.count, 1);
  EXPECT_EQ(speech1.steps[0], ModeStep::StartSpeech);
  ASSERT_EQ(speech2.count, 2);
  EXPECT_EQ(speech2.steps[0], ModeStep::StopSync);
  EXPECT_EQ(speech2.steps[1], ModeStep::StartSpeech);
  ASSERT_EQ(speech3.count, 1);
  EXPECT_EQ(speech3.steps[0], ModeStep::StopSpeech);
  EXPECT_EQ(SpeechModeSteps(0).count, 0);
  const unsigned pages[] = {kCmdVideoSettings, kCmdAudioSettings, kCmdDesktopSettings, kCmdCameraSettings,
                            kCmdOtherSettings};
  // The settings commands map to pages 0 to 4 in the order listed. Any other command gives -1.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(SettingsPage(pages[i]), i);
  EXPECT_EQ(SettingsPage(kCmdAbout), -1);
}

// The tab dialog and the engine as the rules see them, with a log.
class TabEnv : public DataTabEnvironment
{
public:
  // What LayoutChangeAllowed reports, that is whether the user may switch tabs now.
  bool allowed = true;
  // The tab that DataLayout reports as the conference's current data tab.
  int conference = 0;
  // Must be set before any PressTab, which dereferences it to call back into the rules.
  DataTabRules* rules = nullptr;
  int notices = 0;
  // shown logs each tab shown and sent each tab passed to SetDataLayout, in call order.
  std::vector<int> shown, sent;
  bool LayoutChangeAllowed() override { return allowed; }
  int DataLayout() override { return conference; }
  void SetDataLayout(int tab) override { sent.push_back(tab); }
  void Notice() override { ++notices; }
  void Show(int tab) override { shown.push_back(tab); }
  void PressTab(int tab) override { rules->OnTabButton(tab, *this); }
};

TEST(DataTabs, RefusedClickGivesOneNoticeThenGoesBack)
{
  DataTabRules rules;
  TabEnv env;
  env.rules = &rules;
  env.allowed = false;
  env.conference = 2;
  // Tab 4 is refused: one notice, and the conference's tab 2 is shown in its place.
  rules.OnTabButton(4, env);
  EXPECT_EQ(env.notices, 1);
  EXPECT_EQ(env.shown, std::vector<int>{2});
  EXPECT_EQ(rules.Shown(), 2);
  EXPECT_FALSE(rules.ServerSwitch());
  // A conference tab outside 0 to 5: nothing shown, the flag is cleared.
  env.conference = -1;
  // A refused click still gives its notice even when the conference's tab is out of range. Only
  // the showing is skipped.
  rules.OnTabButton(1, env);
  EXPECT_EQ(env.notices, 2);
  EXPECT_EQ(env.shown, std::vector<int>{2});
  EXPECT_FALSE(rules.ServerSwitch());
}

TEST(DataTabs, ServerSwitchIsSilentAndTheMenuSwitchAsksPermission)
{
  DataTabRules rules;
  TabEnv env;
  env.rules = &rules;
  env.allowed = false;
  // A switch from the server is shown and sent without asking LayoutChangeAllowed's permission and
  // without a notice, and the server flag is clear again afterwards.
  rules.OnSwitchMessage(3, true, env);
  EXPECT_EQ(env.notices, 0);
  EXPECT_EQ(env.shown, std::vector<int>{3});
  EXPECT_EQ(env.sent, std::vector<int>{3});
  EXPECT_FALSE(rules.ServerSwitch());
  // From the menu while the chairman steers: the notice, back to the
  // conference's tab.
  env.conference = 3;
  // From the menu and refused: a notice, and tab 3, the conference's tab, shown again instead of
  // 5.
  rules.OnSwitchMessage(5, false, env);
  EXPECT_EQ(env.notices, 1);
  EXPECT_EQ(env.shown, (std::vector<int>{3, 3}));
  env.allowed = true;
  // Once allowed, the menu switch both shows tab 5 and sends it.
  rules.OnSwitchMessage(5, false, env);
  EXPECT_EQ(env.shown, (std::vector<int>{3, 3, 5}));
  EXPECT_EQ(env.sent.back(), 5);
}

TEST(DataTabs, TabsOutsideZeroToFiveAreIgnored)
{
  DataTabRules rules;
  TabEnv env;
  env.rules = &rules;
  // Even as server switches, tabs -1, 6 and 1000 show nothing, send nothing and leave the flag
  // clear.
  for (int tab : {-1, 6, 1000}) {
    rules.OnSwitchMessage(tab, true, env);
    EXPECT_FALSE(rules.ServerSwitch()) << tab;
  }
  EXPECT_TRUE(env.shown.empty());
  EXPECT_TRUE(env.sent.empty());
  EXPECT_EQ(env.notices, 0);
}

TEST(DockBars, OnePageFillsTheBarLessFiveAtTheBottom)
{
  // The page takes the bar's rectangle less 5 rows at the bottom: 800 high gives 795.
  EXPECT_EQ(dockrules::PageRect({0, 0, 212, 800}), (dockrules::Rect{0, 0, 212, 795}));
  // A bar 3 high would give -2, and the page height stays at 0 instead.
  EXPECT_EQ(dockrules::PageRect({0, 0, 212, 3}).height, 0);
}

TEST(DockBars, TabsAtTheirWidthsOrCutToTheShare)
{
  const dockrules::Rect client{0, 0, 200, 400};
  auto tabs = dockrules::LayoutTabs({50, 60}, client);
  ASSERT_EQ(tabs.size(), 2u);
  // Tabs are 29 high along the bottom, so y = 400 - 29 = 371. When the widths fit (50 + 60 = 110 ≤
  // 200) each tab keeps its own width and starts where the last one ended.
  EXPECT_EQ(tabs[0], (dockrules::Rect{0, 371, 50, 29}));
  EXPECT_EQ(tabs[1], (dockrules::Rect{50, 371, 60, 29}));
  // 90 + 120 + 40 > 200: each gets min(own, 200 / 3 = 66), one pixel apart.
  tabs = dockrules::LayoutTabs({90, 120, 40}, client);
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0], (dockrules::Rect{0, 371, 65, 29}));
  EXPECT_EQ(tabs[1], (dockrules::Rect{66, 371, 65, 29}));
  // 40 is below the share of 66, so the tab keeps its width less the one-pixel gap, 39, and starts
  // at 2 * 66 = 132.
  EXPECT_EQ(tabs[2], (dockrules::Rect{132, 371, 39, 29}));
  EXPECT_TRUE(dockrules::LayoutTabs({}, client).empty());
}

TEST(DockBars, HitTestAndPageKeys)
{
  const dockrules::Rect close{180, 2, 23, 21}, stud{157, 2, 23, 21};
  // Point (185, 5) lies in the close rectangle (x 180 to 203) and (160, 5) in the stud rectangle
  // (x 157 to 180).
  EXPECT_EQ(dockrules::HitTest(212, 185, 5, close, stud), dockrules::kHitClose);
  EXPECT_EQ(dockrules::HitTest(212, 160, 5, close, stud), dockrules::kHitStud);
  EXPECT_EQ(dockrules::HitTest(212, 10, 5, close, stud), dockrules::kHitCaption);
  // At y 24 the point is below the caption band, and at x 210 it is right of both buttons, so both
  // go to the client area.
  EXPECT_EQ(dockrules::HitTest(212, 10, 24, close, stud), dockrules::kHitClient);
  EXPECT_EQ(dockrules::HitTest(212, 210, 5, close, stud), dockrules::kHitClient);
  // No pages gives -1. Key 2 is found at index 1. Key 9, among none of the three pages, gives 2
  // here.
  EXPECT_EQ(dockrules::PageByKey({}, 1), -1);
  EXPECT_EQ(dockrules::PageByKey({1, 2, 3}, 2), 1);
  EXPECT_EQ(dockrules::PageByKey({1, 2, 3}, 9), 2);
}

TEST(DockBars, DragTargetSides)
{
  const dockrules::Rect target{100, 100, 400, 300};
  struct Case
  {
    int x, y;
    unsigned side;
    dockrules::Rect drop;
  } cases[] = {
    {105, 250, dockrules::kDockLeft, {100, 100, 150, 300}},
    {495, 250, dockrules::kDockRight, {350, 100, 150, 300}},
    {300, 110, dockrules::kDockTop, {100, 100, 400, 150}},
    {300, 390, dockrules::kDockBottom, {100, 250, 400, 150}},
    {300, 250, 0, {}},
    {50, 250, 0, {}},
  };
  for (const Case& c : cases) {
    const dockrules::DropChoice d = dockrules::ChooseDockSide(target, c.x, c.y, 150, 150);
    EXPECT_EQ(d.side, c.side) << c.x << "," << c.y;
    if (c.side != 0) {
      EXPECT_EQ(d.drop, c.drop) << c.x << "," << c.y;
    }
  }
  // Half the target when the dragged bar is bigger; too small a target takes nothing.
  EXPECT_EQ(dockrules::ChooseDockSide(target, 105, 250, 1000, 1000).drop.width, 200);
  EXPECT_EQ(dockrules::ChooseDockSide({0, 0, 33, 300}, 2, 150, 10, 10).side, 0u);
  EXPECT_EQ(dockrules::ChooseDockSide({0, 0, 300, 67}, 2, 30, 10, 10).side, 0u);
  // For this 200 by 500 rectangle, y 28 is inside the merge band and y 29 is not.
  EXPECT_TRUE(dockrules::InMergeBand({0, 0, 200, 500}, 10, 28));
  EXPECT_FALSE(dockrules::InMergeBand({0, 0, 200, 500}, 10, 29));
}

TEST(HotKeys, EmptyRegistersNothingAndLettersAreCapitals)
{
  struct Case
  {
    int modifiers;
    const wchar_t* key;
    bool valid;
    unsigned modifiersOut, vk;
  } cases[] = {
    {2, L"", false, 0, 0},
    {0, L"", false, 0, 0},
    {2, L"q", true, 2, 'Q'},
    {3, L"Q", true, 3, 'Q'},
    {1, L"7", true, 1, '7'},
    {4, L"ab", true, 4, 'A'},
    {0x4002, L"z", true, 2, 'Z'},
  };
  for (const Case& c : cases) {
    const panelrules::HotKey k = panelrules::ParseHotKey(c.modifiers, c.key);
    EXPECT_EQ(k.valid, c.valid) << c.modifiers;
    if (c.valid) {
      EXPECT_EQ(k.modifiers, c.modifiersOut);
      EXPECT_EQ(k.virtualKey, c.vk);
    }
  }
}

// Builds a zeroed block of kServerBlockSize bytes: the count in the first 4 bytes, then records
// back to back from offset 4.
std::vector<uint8_t> ServerBlock(uint32_t count, size_t records)
{
  std::vector<uint8_t> block(panelrules::kServerBlockSize, 0);
  // The count is stored low byte first. 0xFFFFFFFF fills all four bytes.
  block[0] = static_cast<uint8_t>(count);
  block[1] = static_cast<uint8_t>(count >> 8);
  block[2] = static_cast<uint8_t>(count >> 16);
  block[3] = static_cast<uint8_t>(count >> 24);
  for (size_t i = 0; i < records; ++i) {
    ServerRecord r;
    std::memset(&r, 'x', sizeof r);  // texts without an end
    // The 'x' filler leaves every text field without a terminator; only the id (i + 1) and port
    // (9000 + i) are set.
    r.serverId = static_cast<int32_t>(i + 1);
    r.mediaPort = 9000 + static_cast<int32_t>(i);
    // Record i starts at 4 + i * 1168.
    std::memcpy(block.data() + 4 + i * sizeof r, &r, sizeof r);
  }
  return block;
}

TEST(ServerBlock, CountsAreCappedAndTextsEnd)
{
  // This pins the record size that the block offsets and the short-block sizes below rely on.
  static_assert(sizeof(ServerRecord) == 1168, "the block's record size");
  auto block = ServerBlock(2, 2);
  auto servers = panelrules::ReadServerBlock(block.data(), block.size());
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[1].serverId, 2);
  EXPECT_EQ(servers[1].mediaPort, 9001);
  // Each text comes back one shorter than its field, so the reader ends the unterminated texts
  // inside their fields.
  EXPECT_EQ(std::strlen(servers[0].zone), sizeof(servers[0].zone) - 1);
  EXPECT_EQ(std::strlen(servers[0].address), sizeof(servers[0].address) - 1);
  // A count beyond the block: 112 records at most.
  block = ServerBlock(0xFFFFFFFFu, 112);
  // A count far beyond the block gives the 112 records written here.
  EXPECT_EQ(panelrules::ReadServerBlock(block.data(), block.size()).size(), 112u);
  // A short block holds fewer.
  EXPECT_EQ(panelrules::ReadServerBlock(block.data(), 4 + 3 * 1168 + 5).size(), 3u);
  // Three bytes cannot hold the count, so the result is empty.
  EXPECT_TRUE(panelrules::ReadServerBlock(block.data(), 3).empty());
  block = ServerBlock(0, 1);
  // The count of 0 governs: the record written after it is not read.
  EXPECT_TRUE(panelrules::ReadServerBlock(block.data(), block.size()).empty());
}

}  // namespace
