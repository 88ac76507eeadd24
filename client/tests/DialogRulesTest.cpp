// The window-free rules of the chairman, member and settings dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DialogRules.h"
#include "SettingsRules.h"

using namespace dialogrules;
using namespace settingsrules;

namespace {

// "MYSHARE" as the launcher leaves it: little-endian window, count, then
// 260-byte records (u32 user id, 256 bytes of name).
std::vector<uint8_t> Block(uint32_t window, uint32_t count, const std::vector<std::pair<int, const char*>>& users)
{
  // The block starts all zero. Every name copied without its terminator therefore still ends with
  // a zero, as long as it is shorter than 256 bytes.
  std::vector<uint8_t> block(kBlockSize, 0);
  // This writes v little-endian: lowest byte first, at position at.
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      block[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, window);
  put(4, count);
  for (size_t i = 0; i < users.size(); ++i) {
    // Record i starts at 8 + i × 260, with the user id first and the name 4 bytes later.
    put(8 + i * 260, static_cast<uint32_t>(users[i].first));
    std::memcpy(&block[8 + i * 260 + 4], users[i].second, std::strlen(users[i].second));
  }
  return block;
}

}  // namespace

TEST(ApplyChairman, OutcomeTexts)
{
  const struct { int result; const wchar_t* text; } cases[] = {
    {0, L"恭喜您,申请主席成功!"},
    {17, L"会议主席已经存在,申请失败!"},
    {21, L"很抱歉,主席密码不正确!"},
    {18, L"很抱歉,申请主席失败!"},
    {1, L"很抱歉,申请主席失败!"},
    {-1, L"很抱歉,申请主席失败!"},
  };
  // Results 0, 17 and 21 each have their own text. Every other result, negative ones included,
  // gets the failure text that 18 gets.
  for (const auto& c : cases)
    EXPECT_EQ(c.text, ApplyChairmanText(c.result)) << c.result;
}

TEST(UserBlock, ReadsWindowAndUsers)
{
  const auto block = Block(0x10203, 2, {{7, "alice"}, {9, "\xE5\xBC\xA0\xE4\xB8\x89"}});
  const UserBlock read = ReadUserBlock(block.data(), block.size());
  EXPECT_EQ(0x10203u, read.launcherWindow);
  ASSERT_EQ(2u, read.users.size());
  EXPECT_EQ(7, read.users[0].userId);
  EXPECT_STREQ("alice", read.users[0].name);
  EXPECT_EQ(9, read.users[1].userId);
  EXPECT_STREQ("\xE5\xBC\xA0\xE4\xB8\x89", read.users[1].name);
}

// The count is capped at the whole records that fit after the 8-byte header, so 0xFFFFFFFF gives
// the same 504 as 600. A block of 8 + 2600 + 100 bytes fits ten records, because the last 100
// bytes are not a full record. A block of 7 bytes cannot hold the header.
TEST(UserBlock, CountsBeyondTheBlockAreCapped)
{
  const struct { uint32_t count; size_t size; size_t expected; } cases[] = {
    {600, kBlockSize, 504},
    {0xFFFFFFFFu, kBlockSize, 504},
    {504, kBlockSize, 504},
    {3, kBlockSize, 3},
    {0, kBlockSize, 0},
    {600, 8 + 260 * 10 + 100, 10},  // a short block holds ten records
    {5, 7, 0},                       // not even the header
  };
  for (const auto& c : cases) {
    auto block = Block(1, c.count, {});
    const UserBlock read = ReadUserBlock(block.data(), c.size);
    EXPECT_EQ(c.expected, read.users.size()) << c.count << " in " << c.size;
  }
}

TEST(UserBlock, NameWithoutEndStopsWithinItsField)
{
  auto block = Block(1, 1, {{4, ""}});
  // Starting at 12, the first name field, this fills its 256 bytes and the 260 of the next record,
  // leaving no zero byte.
  std::memset(&block[12], 'x', 256 + 260);  // this name and the next record
  const UserBlock read = ReadUserBlock(block.data(), block.size());
  ASSERT_EQ(1u, read.users.size());
  // The name is cut at 255 characters, so it ends inside its own 256-byte field.
  EXPECT_EQ(255u, std::strlen(read.users[0].name));
}

TEST(InviteList, FollowsTheMembers)
{
  const struct {
    const char* what;
    std::vector<int> rows, present;
    int own;
    std::vector<int> after;
    bool renumber;
  } cases[] = {
    {"first tick fills in order", {}, {4, 5, 6}, 99, {4, 5, 6}, false},
    {"own member never listed", {}, {4, 99, 6}, 99, {4, 6}, false},
    {"gone member removed, renumbered", {4, 5, 6}, {4, 6}, 99, {4, 6}, true},
    {"empty block clears all", {4, 5, 6}, {}, 99, {}, true},
    {"newcomer appended without renumbering", {4, 5}, {7, 4, 5}, 99, {4, 5, 7}, false},
    {"twice listed once", {}, {4, 4, 5}, 99, {4, 5}, false},
    {"leave and join in one tick", {4, 5, 6}, {6, 8, 4}, 99, {4, 6, 8}, true},
  };
  for (const auto& c : cases) {
    // Remaining rows keep their order. Ids that are new are appended in the order they appear in
    // present, with duplicates and the caller's own id left out. For rows {4, 5, 6} and present
    // {6, 8, 4}, 5 is removed and 8 appended, giving {4, 6, 8}. Renumbering is needed only when a
    // row is removed.
    const ListUpdate update = FollowIds(c.rows, c.present, c.own);
    EXPECT_EQ(c.after, ApplyListUpdate(c.rows, update)) << c.what;
    EXPECT_EQ(c.renumber, update.renumber) << c.what;
    // The rows to delete must come in descending order, so that deleting one never shifts the
    // index of one still to be deleted.
    for (size_t i = 1; i < update.deleteRows.size(); ++i)
      EXPECT_GT(update.deleteRows[i - 1], update.deleteRows[i]) << c.what;
  }
}

TEST(InviteList, InvitationWordCarriesConferenceAndUser)
{
  // The conference goes in the high 16 bits and the user in the low ones: 5 and 3 give 0x00050003.
  EXPECT_EQ(0x00050003u, InvitationWord(5, 3));
  EXPECT_EQ(0x12340FFFu, InvitationWord(0x1234, 0xFFF));
}

TEST(ExitCountdown, Texts)
{
  EXPECT_EQ(L"您已经被主席请出会议, 剩余5秒", ExitCountdownText(5));
  EXPECT_EQ(L"您已经被主席请出会议, 剩余1秒", ExitCountdownText(1));
}

TEST(Tip, ButtonsByKind)
{
  using C = TipCall;
  // Agree makes the apply call and refuse the cancel call. Cancel, or any other button such as 0,
  // makes only the removal of the request, and every button ends with it.
  const struct { int kind, button; std::vector<TipCall> calls; } cases[] = {
    {kSpeakingRequest, kTipAgree, {C::ApplyForSpeaking, C::RemoveSpeakingRequest}},
    {kSpeakingRequest, kTipRefuse, {C::CancelSpeaking, C::RemoveSpeakingRequest}},
    {kSpeakingRequest, kTipCancel, {C::RemoveSpeakingRequest}},
    {kSpeakingRequest, 0, {C::RemoveSpeakingRequest}},
    {kDataRightRequest, kTipAgree, {C::ApplyDataOperationRight, C::RemoveDataOperationRightRequest}},
    {kDataRightRequest, kTipRefuse, {C::CancelDataOperationRight, C::RemoveDataOperationRightRequest}},
    {kDataRightRequest, kTipCancel, {C::RemoveDataOperationRightRequest}},
    {kDataRightRequest, 0, {C::RemoveDataOperationRightRequest}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.calls, TipCalls(c.kind, c.button)) << c.kind << "/" << c.button;
}

TEST(Tip, StandsOnTheWorkAreasBottom)
{
  // A task bar on top (work area starting at 40) must not lift the tip.
  const TipRect rect = TipPlacement(0, 40, 1600, 1000, 250, 30);
  // The tip uses only the work area's right and bottom: left 1600 − 250 − 2 = 1348, top 1000 − 30
  // = 970.
  EXPECT_EQ(1600 - 250 - 2, rect.left);
  EXPECT_EQ(1000 - 30, rect.top);
  EXPECT_EQ(30, rect.height);
  EXPECT_EQ(250, rect.width);
}

TEST(Tip, SlidesInStepsWithinItsHeight)
{
  // Sliding in moves 5 at a time but stops at the height, so 100 becomes 102, not 105. Sliding out
  // moves 5 down and stops at 0, so 3 becomes 0.
  EXPECT_EQ(5, TipSlideIn(0, 102));
  EXPECT_EQ(102, TipSlideIn(100, 102));
  EXPECT_EQ(97, TipSlideOut(102));
  EXPECT_EQ(0, TipSlideOut(3));
}

TEST(NetworkStatus, Texts)
{
  // The rate is bytes × 8 / 1024 with one decimal: 12800 gives 100.0 and 64 gives 0.5. A delay of
  // 0 reads "unknown" and forces "unknown" quality whatever the quality value. Quality values
  // outside 0–2 are also "unknown".
  const struct { int send, delay, quality; const wchar_t *rate, *delayText, *qualityText; } cases[] = {
    {12800, 40, 0, L"100.0 kbps", L"40ms", L"良好"},
    {64, 150, 1, L"0.5 kbps", L"150ms", L"一般"},
    {0, 900, 2, L"0.0 kbps", L"900ms", L"较差"},
    {128, 0, 0, L"1.0 kbps", L"unknown", L"unknown"},
    {128, 0, 2, L"1.0 kbps", L"unknown", L"unknown"},
    {128, 30, 3, L"1.0 kbps", L"30ms", L"unknown"},
    {128, 30, -1, L"1.0 kbps", L"30ms", L"unknown"},
    {128, 30, 1000000, L"1.0 kbps", L"30ms", L"unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rate, RateText(c.send));
    EXPECT_EQ(c.delayText, DelayText(c.delay));
    EXPECT_EQ(c.qualityText, QualityText(c.quality, c.delay)) << c.quality << "/" << c.delay;
  }
}

TEST(RemoteVideo, Preselection)
{
  // Widths up to 176 choose resolution 0, and 177 already moves to 1. The frame-rate index is fps
  // − 1, capped at 29, and 0 fps gives −1. A bit rate not in the list, such as 300 or 0, gives
  // index 2.
  const struct { int width, fps, kbps; int resolution, fpsIndex, kbpsIndex; } cases[] = {
    {1024, 15, 300, 3, 14, 2},   // 1024 x 576 shows "1280 x 720"; 300 keeps "256 kbps"
    {176, 1, 64, 0, 0, 0},
    {177, 30, 8192, 1, 29, 18},
    {4096, 60, 1024, 4, 29, 6},  // wider than all: the last; faster than 30: 30
    {0, 0, 0, 0, -1, 2},         // no frame rate: nothing selected
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.resolution, ResolutionIndexFor(c.width)) << c.width;
    EXPECT_EQ(c.fpsIndex, FrameRateIndexFor(c.fps)) << c.fps;
    EXPECT_EQ(c.kbpsIndex, BitRateIndexFor(c.kbps)) << c.kbps;
  }
}

TEST(RemoteVideo, OkWithoutSelectionKeepsWhatWasRead)
{
  const EncoderChoice read{1024, 576, 0, 300, false};
  // −1 for every index keeps what was read, including frame rate 0 and adaptive off.
  const EncoderChoice none = ChooseEncoder(read, -1, -1, -1, -1);
  EXPECT_EQ(1024, none.width);
  EXPECT_EQ(576, none.height);
  EXPECT_EQ(0, none.frameRate);  // never -1
  EXPECT_EQ(300, none.bitRate);
  EXPECT_FALSE(none.adaptive);

  // Resolution 3 gives 1280 × 720, frame-rate index 24 gives 25 fps, and bit-rate index 6 gives
  // 1024. The last argument turns adaptive on for 0 and off for 1.
  const EncoderChoice all = ChooseEncoder(read, 3, 24, 6, 0);
  EXPECT_EQ(1280, all.width);
  EXPECT_EQ(720, all.height);
  EXPECT_EQ(25, all.frameRate);
  EXPECT_EQ(1024, all.bitRate);
  EXPECT_TRUE(all.adaptive);
  EXPECT_FALSE(ChooseEncoder(read, 0, 0, 0, 1).adaptive);
}

TEST(RemoteVideo, CameraButtons)
{
  // The eleven button ids map to commands 0–10, but not in id order: 1131 gives 6 and 1127 gives
  // 7. Any other control, such as 1074, gives −1.
  const struct { int control, command; } cases[] = {
    {1121, 0}, {1122, 1}, {1123, 2}, {1124, 3}, {1125, 4}, {1126, 5},
    {1131, 6}, {1127, 7}, {1130, 8}, {1128, 9}, {1129, 10}, {1074, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.command, PTZCommandFor(c.control)) << c.control;
  EXPECT_EQ(11u, PTZButtonIds().size());
}

TEST(LayoutPicker, PicturesChooseModes)
{
  // Picture 0 chooses mode 8, pictures 1 and 8 choose one less than their number, and 9 is past
  // the pictures.
  EXPECT_EQ(8, LayoutModeForPicture(0));
  EXPECT_EQ(0, LayoutModeForPicture(1));
  EXPECT_EQ(7, LayoutModeForPicture(8));
  EXPECT_EQ(-1, LayoutModeForPicture(9));
}

TEST(SettingsSave, ParsesSizesWithFallbacks)
{
  // A size needs "W x H" with spaces around the x, both numbers positive and in range. Every
  // failure leaves both outputs at zero.
  const struct { const wchar_t* text; bool ok; int width, height; } cases[] = {
    {L"1280 x 720", true, 1280, 720},
    {L"176 x 144", true, 176, 144},
    {L"0 x 720", false, 0, 0},
    {L"1280 x", false, 0, 0},
    {L"1280x720", false, 0, 0},
    {L"", false, 0, 0},
    {L"99999999999 x 2", false, 0, 0},
  };
  for (const auto& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(c.ok, ParseSize(c.text, &w, &h)) << c.text;
    EXPECT_EQ(c.width, w);
    EXPECT_EQ(c.height, h);
  }
}

TEST(SettingsSave, ParsesRatesWithFallbacks)
{
  // The leading number must be positive and must end at a space or the end of the text: "12abc"
  // counts as no number. Anything else gives the fallback.
  const struct { const wchar_t* text; int fallback, value; } cases[] = {
    {L"25 fps", 15, 25},     {L"1 fps", 15, 1},          {L"0 fps", 15, 15},
    {L"", 15, 15},           {L"fps", 15, 15},           {L"1024 Kbps", 256, 1024},
    {L"", 256, 256},         {L"-5 Kbps", 256, 256},     {L"12abc Kbps", 256, 256},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.value, ParseLeadingNumber(c.text, c.fallback)) << c.text;
}

TEST(Devices, VideoDeviceByExactName)
{
  const std::vector<std::wstring> names = {L"Camera 10", L"Camera 1", L"USB"};
  // Only an exact name matches. Without a match the first device, index 0, is chosen, and an empty
  // list gives −1.
  EXPECT_EQ(1, ChooseVideoDevice(names, L"Camera 1"));
  EXPECT_EQ(0, ChooseVideoDevice(names, L"Camera"));  // a prefix picks no device: the first
  EXPECT_EQ(2, ChooseVideoDevice(names, L"USB"));
  EXPECT_EQ(-1, ChooseVideoDevice({}, L"USB"));
}

TEST(Devices, AudioDeviceByExactName)
{
  // Without an exact match, item 0, the default recorder, is chosen. The device index is the item
  // minus 1, and item 0 gives −2. The default recorder is stored as an empty key value.
  const std::vector<std::wstring> items = {kDefaultRecorder, L"Mic Array 2", L"Mic", L"Line"};
  // A prefix match would take "Mic Array 2" for "Mic" and switch devices unasked.
  EXPECT_EQ(2, ChooseAudioItem(items, L"Mic"));
  EXPECT_EQ(1, ChooseAudioItem(items, L"Mic Array 2"));
  EXPECT_EQ(0, ChooseAudioItem(items, L"Gone"));
  EXPECT_EQ(0, ChooseAudioItem(items, L""));
  EXPECT_EQ(-2, AudioDeviceIndex(0));
  EXPECT_EQ(1, AudioDeviceIndex(2));
  EXPECT_EQ(L"", AudioDeviceKeyValue(0, kDefaultRecorder));
  EXPECT_EQ(L"Mic", AudioDeviceKeyValue(2, L"Mic"));
}

TEST(HotKeys, TextsAndRules)
{
  // Modifiers are named in the order Ctrl, Alt, Shift, joined by " + ".
  EXPECT_EQ(L"Ctrl + Alt + Shift + K", HotKeyText(kModControl | kModAlt | kModShift, L"K"));
  EXPECT_EQ(L"Alt + P", HotKeyText(kModAlt, L"P"));
  EXPECT_EQ(L"Q", HotKeyText(0, L"Q"));
  EXPECT_EQ(6, HotKeyModifiers(true, false, true));
  // A valid hot key needs at least one modifier and a letter; an empty key or a digit is refused.
  // HotKeyLetter turns an empty or lower-case letter into "A".
  EXPECT_TRUE(IsValidHotKey(kModAlt, L"P"));
  EXPECT_FALSE(IsValidHotKey(0, L"P"));
  EXPECT_FALSE(IsValidHotKey(kModAlt, L""));
  EXPECT_FALSE(IsValidHotKey(kModAlt, L"1"));
  EXPECT_EQ(L"K", HotKeyLetter(L"K"));
  EXPECT_EQ(L"A", HotKeyLetter(L""));
  EXPECT_EQ(L"A", HotKeyLetter(L"k"));
  EXPECT_STREQ("key_catch_screen_0", HotKeyModifiersKey(kHotKeyCatchScreen));
  EXPECT_STREQ("key_full_screen_layout_1", HotKeyLetterKey(kHotKeyFullScreenLayout));
}

TEST(SettingsLists, Texts)
{
  // The video list runs from 64 to 8192 Kbps in 19 entries, with 512 at index 4. FindExact gives
  // −1 for text not in the list, such as 300 Kbps.
  EXPECT_EQ(L"64 Kbps", VideoBitRateTexts().front());
  EXPECT_EQ(L"8192 Kbps", VideoBitRateTexts().back());
  EXPECT_EQ(19u, VideoBitRateTexts().size());
  EXPECT_EQ(L"96 Kbps", AppShareBitRateTexts()[1]);
  EXPECT_EQ(30u, FrameRateTexts(30).size());
  EXPECT_EQ(L"30 fps", FrameRateTexts(30).back());
  EXPECT_EQ(4, FindExact(VideoBitRateTexts(), L"512 Kbps"));
  EXPECT_EQ(-1, FindExact(VideoBitRateTexts(), L"300 Kbps"));
  EXPECT_EQ(15u, PTZBaudRateTexts().size());
  EXPECT_EQ(L"1.5", PTZStopBitsTexts()[1]);
}
