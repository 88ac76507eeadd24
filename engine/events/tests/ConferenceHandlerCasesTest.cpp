// The conference event handlers, one message at a time: for each body the
// callbacks and module calls it causes, the handler lines it writes and the
// state it leaves; bodies the handlers cannot read; the encoder settings.
// The fixture (ConferenceHandlersFixture.h) says how messages are handed over.
#include "ConferenceHandlersFixture.h"

#include <algorithm>

namespace {

using namespace conferencehandlers;

// One message at a time: body -> callbacks, lines, state

struct HandlerCase
{
  // Each case is checked under SCOPED_TRACE with this name, so a failed expectation reports which
  // message it came from.
  const char* name;
  // Runs on the freshly reset engine before delivery, to set the state the message must meet:
  // chairman, lock, synchronisation, lecture, adaptation or pending requests.
  std::function<void(HandlerEngine&)> prepare;
  // The message id, the sending member, the member it is addressed to (0 in the cases meant for
  // everybody) and the body text. The chat, camera and encoder cases use that third field to
  // decide whether this terminal acts.
  Message message;
  // Compared whole and in order with what the log took, so an empty vector asserts that no
  // callback or module call happened at all.
  std::vector<std::string> events;
  // Compared whole with HandlerLines(); an empty vector asserts that the handler wrote no line,
  // which is how the silent drops are told apart from the logged ones.
  std::vector<std::string> lines;
  // Runs after delivery and the two comparisons, for the state the message leaves behind.
  std::function<void(HandlerEngine&)> check;
};

// The no-op used wherever a case needs no preparation or no state check.
void Nothing(HandlerEngine&) {}

// Pads the given window entries with -1 up to VideoLayoutRecord::kEntryCount, the form the layout
// text takes for unused windows; WindowIds({kBob}) is kBob followed by -1 in every other entry.
std::vector<int> WindowIds(std::initializer_list<int> first)
{
  std::vector<int> ids(first);
  ids.resize(VideoLayoutRecord::kEntryCount, -1);
  return ids;
}

// Groups 1 to 16 of a synchronisation layout: window k shows member 1000 + k,
// stream k % 2; group 17 is the sender's seventeenth window.
kivsim::ParamGroups SyncLayout(int mode, size_t windows = 16)
{
  // Group 0 carries only the layout mode; the window groups follow it, so window k sits in group k
  // + 1.
  kivsim::ParamGroups groups = {{N(mode)}};
  // Window k is written as {k, 1000 + k, k % 2}, so window 3 becomes {"3", "1003", "1"}. Passing
  // fewer than 16 windows builds a layout that the handler rejects.
  for (size_t k = 0; k < windows; ++k)
    groups.push_back({N(static_cast<int64_t>(k)), N(1000 + static_cast<int64_t>(k)),
                      N(static_cast<int64_t>(k % 2))});
  // The seventeenth window carries member 4294967295, which is -1 written unsigned. The expected
  // layout text shows -1 for both its member and its stream, although the group gives stream 0.
  groups.push_back({"16", "4294967295", "0"});
  return groups;
}

// The exact text expected in the OnConferenceComingToEnd callback for a body whose item is "15";
// that item appears spelled out in the middle. The bytes are kept as they are so the comparison
// stays byte for byte.
const char* const kComingToEndNotice =
    "\xbb\xe1\xd2\xe9\xbc\xb4\xbd\xab\xd4\xda" "15" "\xb7\xd6\xd6\xd3\xba\xf3\xbd\xe1\xca\xf8";

std::vector<HandlerCase> HandlerCases()
{
  // Unsigned copies of the member ids, for the message header fields and the body items, while
  // kOwn and kBob stand in the callback expectations.
  const uint32_t own = SimSetup::kAliceMember;
  const uint32_t bob = SimSetup::kBobMember;
  // The eight items that follow the text in a chat group, in the order the expected OnChatMessage
  // line repeats them. The face name is passed separately to chat.
  const std::string chatItems[9] = {"92", "1", "2", "200", "-40", "255", "134", "2", "SimSun"};
  // Builds a single group holding the text, the first eight items and then the face, ten items in
  // all. The nine-item case near the end leaves the face out and is rejected.
  auto chat = [&](const std::string& text, const std::string& face) {
    kivsim::Group group = {text};
    for (int i = 0; i < 8; ++i)
      group.push_back(chatItems[i]);
    group.push_back(face);
    return Body({group});
  };
  // 63 bytes is the longest face name that reaches the callback whole; face70 is expected cut to
  // its first 63 bytes.
  const std::string face63(63, 'F');
  const std::string face70(70, 'G');
  auto holdChair = [](HandlerEngine& e) { e.SetChairmanId(kOwn); };
  auto bobChairs = [](HandlerEngine& e) { e.SetChairmanId(kBob); };

  // The cases share nothing: the test resets the engine before each one, so their order does not
  // matter.
  return {
    // --- Upload requests
    {"upload request starts the stream", Nothing, {2000017, 0, 0, Body({{"1"}})},
     {"EnableStreamUpload(1,1)"}, {}, Nothing},
    {"upload stop stops it", Nothing, {2000018, 0, 0, Body({{"0"}})},
     {"EnableStreamUpload(0,0)"}, {}, Nothing},
    {"upload request without an item", Nothing, {2000017, 0, 0, Body({{}})},
     {}, {"HandleVideoUploadRequestMessage(), -> invalid parameters! "}, Nothing},

    // --- Chairman application answers
    {"granted answer to our application", [](HandlerEngine& e) { e.SetRequestNumber(4711); },
     {2000008, 0, 0, Body({{"1", "4711", "0", "0"}})},
     {"Vote.SetChairman(1)", Call("OnChairmanChanged", kOwn)}, {},
     [](HandlerEngine& e) {
       // The request number matches the one prepared, so the granted answer makes this terminal
       // the chairman and also tells the voting module.
       EXPECT_EQ(e.ChairmanId(), kOwn);
       EXPECT_TRUE(e.Answered());
       EXPECT_TRUE(e.IsChairman());
     }},
    {"refusal still marks the answer", [](HandlerEngine& e) { e.SetRequestNumber(4711); },
     {2000008, 0, 0, Body({{"0", "4711", "0", "0"}})}, {}, {},
     [](HandlerEngine& e) {
       // After Reset no chairman is known (-1), and a refusal leaves it so, yet the application
       // still counts as answered.
       EXPECT_EQ(e.ChairmanId(), -1);
       EXPECT_TRUE(e.Answered());
     }},
    {"answer to another application is ignored",
     [](HandlerEngine& e) { e.SetRequestNumber(4711); },
     {2000008, 0, 0, Body({{"1", "4712", "0", "0"}})}, {}, {},
     [](HandlerEngine& e) {
       // Number 4712 answers some other application than 4711, so neither the chairman nor the
       // answered flag changes.
       EXPECT_EQ(e.ChairmanId(), -1);
       EXPECT_FALSE(e.Answered());
     }},
    {"answer with three items", [](HandlerEngine& e) { e.SetRequestNumber(4711); },
     {2000008, 0, 0, Body({{"1", "4711", "0"}})}, {},
     {"HandleApplyForChairmanResponseMessage(), -> invalid parameters! "},
     [](HandlerEngine& e) { EXPECT_FALSE(e.Answered()); }},

    // --- Chairman setting
    {"no chairman while locked and synchronised",
     [](HandlerEngine& e) {
       // Bob chairs with the conference locked, synchronised and in lecture mode; naming no
       // chairman is expected to clear all three modes and leave the chair empty.
       e.SetChairmanId(kBob);
       e.SetLocked(true);
       e.SetSync(true);
       e.SetLecture(true);
     },
     // -1 as the server writes it: unsigned, the golden body spelled out.
     {2000019, 0, 0,
      "<?xml version=\"1.0\"?>\n<kiv>\n\t<ct>1</ct>\n\t<p0>\n\t\t<ct>1</ct>\n"
      "\t\t<i0>4294967295</i0>\n\t</p0>\n</kiv>\n"},
     {"OnConferenceModeChanged(1)", "Vote.SetChairman(0)", "OnChairmanChanged(-1)"},
     {"HandleChairmanSettingMessage() -> current chairman id = -1"},
     [](HandlerEngine& e) {
       // A chairman of -1 leaves the lock, synchronisation and lecture mode all off, whatever they
       // were before.
       EXPECT_EQ(e.ChairmanId(), -1);
       EXPECT_FALSE(e.Locked());
       EXPECT_FALSE(e.Sync());
       EXPECT_FALSE(e.Lecture());
     }},
    {"this terminal becomes the chairman", Nothing, {2000019, 0, 0, Body({{N(own)}})},
     {"Vote.SetChairman(1)", Call("OnChairmanChanged", kOwn)},
     {"HandleChairmanSettingMessage() -> current chairman id = 327683"},
     [](HandlerEngine& e) { EXPECT_TRUE(e.IsChairman()); }},
    {"losing the chair to another member tells the voting module", holdChair,
     {2000019, 0, 0, Body({{N(bob)}})},
     {"Vote.SetChairman(0)", Call("OnChairmanChanged", kBob)},
     {"HandleChairmanSettingMessage() -> current chairman id = 327684"},
     [](HandlerEngine& e) {
       // Losing the chair tells the voting module (Vote.SetChairman(0)) as well as the callback;
       // the case after this one shows that a terminal which never chaired sends only the
       // callback.
       EXPECT_EQ(e.ChairmanId(), kBob);
       EXPECT_FALSE(e.IsChairman());
     }},
    {"another member becomes the chairman", Nothing, {2000019, 0, 0, Body({{N(bob)}})},
     {Call("OnChairmanChanged", kBob)},
     {"HandleChairmanSettingMessage() -> current chairman id = 327684"},
     [](HandlerEngine& e) { EXPECT_EQ(e.ChairmanId(), kBob); }},
    {"chairman setting without a body", bobChairs, {2000019, 0, 0, ""}, {},
     {"HandleChairmanSettingMessage(), -> invalid xml format! "},
     [](HandlerEngine& e) { EXPECT_EQ(e.ChairmanId(), kBob); }},

    // --- Speaking rights: whole ids only
    {"speaking list names 1001 and 1002, not 100", Nothing,
     {2000020, 0, 0, Body({{"1001,1002"}})},
     {"OnSpeakingRightChanged(1001,1)", "OnSpeakingRightChanged(1002,1)"}, {},
     [](HandlerEngine& e) {
       // kCarol is member 100, whose digits occur inside "1001". The list still names only the
       // whole numbers 1001 and 1002, both of which fit one 32-bit id, so no joined-run matching
       // applies.
       EXPECT_FALSE(e.Members().IsMemberSpeaking(kCarol));
       EXPECT_TRUE(e.Members().IsMemberSpeaking(kDave));
       EXPECT_TRUE(e.Members().IsMemberSpeaking(kErin));
     }},
    {"speaking list reports only changes, in member-id order",
     [](HandlerEngine& e) {
       // Bob and Dave speak beforehand. The list "327683;1001" names this terminal and Dave, so
       // this terminal gains the right, Bob loses it, and Dave, who is unchanged, gets no
       // callback. The callbacks come by member id, 327683 before 327684.
       e.Members().SetMemberSpeaking(kBob, true);
       e.Members().SetMemberSpeaking(kDave, true);
     },
     {2000020, 0, 0, Body({{"327683;1001"}})},
     {"OnSpeakingRightChanged(327683,1)", "OnSpeakingRightChanged(327684,0)"}, {},
     [](HandlerEngine& e) {
       EXPECT_TRUE(e.Members().IsMemberSpeaking(kOwn));
       EXPECT_FALSE(e.Members().IsMemberSpeaking(kBob));
       EXPECT_TRUE(e.Members().IsMemberSpeaking(kDave));
     }},
    {"an empty speaking list silences everybody",
     [](HandlerEngine& e) { e.Members().SetMemberSpeaking(kCarol, true); },
     {2000020, 0, 0, Body({{""}})}, {"OnSpeakingRightChanged(100,0)"}, {}, Nothing},
    {"speaking list without an item", Nothing, {2000020, 0, 0, Body({{}})}, {},
     {"HandleVoiceMemberListUpdateMessage(), -> invalid parameters!"}, Nothing},

    // --- Synchronisation and lecture mode
    {"synchronisation starts", bobChairs, {2000021, bob, 0, Body({{N(bob)}})},
     {"OnConferenceModeChanged(0)"}, {}, [](HandlerEngine& e) { EXPECT_TRUE(e.Sync()); }},
    {"synchronisation start without an item", bobChairs, {2000021, bob, 0, Body({{}})}, {},
     {"HandleStartChairmanSyncMessage(), -> invalid parameters! "},
     [](HandlerEngine& e) { EXPECT_FALSE(e.Sync()); }},
    {"synchronisation stops", [](HandlerEngine& e) { e.SetSync(true); },
     {2000022, bob, 0, Body({{N(bob)}})}, {"OnConferenceModeChanged(1)"}, {},
     [](HandlerEngine& e) { EXPECT_FALSE(e.Sync()); }},
    {"synchronisation stop without a body", [](HandlerEngine& e) { e.SetSync(true); },
     {2000022, bob, 0, ""}, {}, {"HandleStopChairmanSyncMessage(), -> invalid xml format! "},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Sync()); }},
    {"the chairman's layout while synchronised",
     [](HandlerEngine& e) {
       // Synchronised and chaired by Bob, so a layout from Bob is applied as it stands.
       e.SetChairmanId(kBob);
       e.SetSync(true);
     },
     {2000010, bob, 0, Body(SyncLayout(6))},
     {LayoutText(6,
                 {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012,
                  1013, 1014, 1015, -1},
                 {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, -1})},
     {}, Nothing},
    {"a layout while not synchronised is dropped silently", bobChairs,
     {2000010, bob, 0, Body(SyncLayout(6))}, {}, {}, Nothing},
    {"a layout reaching the chairman itself",
     [](HandlerEngine& e) {
       // This terminal chairs and receives its own layout back, which the handler refuses with a
       // line and no callback.
       e.SetChairmanId(kOwn);
       e.SetSync(true);
     },
     {2000010, own, 0, Body(SyncLayout(6))}, {},
     {"HandleChairmanSyncActionMessage() error occured, sync right already owned!"}, Nothing},
    {"a layout window of two items",
     [](HandlerEngine& e) {
       e.SetChairmanId(kBob);
       e.SetSync(true);
     },
     {2000010, bob, 0,
      Body([] {
        kivsim::ParamGroups groups = SyncLayout(6);
        groups[5] = {"4", "1004"};
        return groups;
      }())},
     {}, {"HandleChairmanSyncActionMessage(), -> invalid parameters [2]! "}, Nothing},
    {"a layout of ten windows",
     [](HandlerEngine& e) {
       e.SetChairmanId(kBob);
       e.SetSync(true);
     },
     {2000010, bob, 0,
      Body([] {
        // SyncLayout(6, 10) gives the mode group, ten windows and the seventeenth; dropping that
        // last group leaves 11 groups.
        kivsim::ParamGroups groups = SyncLayout(6, 10);
        groups.pop_back();  // nor the seventeenth
        return groups;
      }())},
     {}, {"HandleChairmanSyncActionMessage(), -> invalid parameters [2]! "}, Nothing},
    {"a layout without groups",
     [](HandlerEngine& e) { e.SetSync(true); }, {2000010, bob, 0, Body({})}, {},
     {"HandleChairmanSyncActionMessage(), -> invalid parameters! "}, Nothing},
    {"lecture mode starts on the chairman's camera", bobChairs,
     {2000025, bob, 0, Body({{N(bob)}})},
     {"OnConferenceModeChanged(0)",
      LayoutText(0, WindowIds({kBob}), WindowIds({0}))},
     {}, [](HandlerEngine& e) { EXPECT_TRUE(e.Lecture()); }},
    {"the same chairman's lecture again changes nothing",
     [](HandlerEngine& e) {
       // The same chairman's lecture is already on, so a repeated start from Bob triggers no
       // callback and no layout.
       e.SetChairmanId(kBob);
       e.SetLecture(true);
     },
     {2000025, bob, 0, Body({{N(bob)}})}, {}, {}, [](HandlerEngine& e) { EXPECT_TRUE(e.Lecture()); }},
    {"a lecture announced by another member is shown again",
     [](HandlerEngine& e) {
       // Lecture mode is on with Bob chairing; a start sent by this terminal shows the layout
       // again, still on Bob's camera, because window 0 follows the chairman and not the sender.
       e.SetChairmanId(kBob);
       e.SetLecture(true);
     },
     {2000025, own, 0, Body({{N(own)}})},
     {"OnConferenceModeChanged(0)", LayoutText(0, WindowIds({kBob}), WindowIds({0}))}, {},
     Nothing},
    {"a lecture while the chairman is not known starts on its starter's camera", Nothing,
     {2000025, bob, 0, Body({{N(bob)}})},
     {"OnConferenceModeChanged(0)", LayoutText(0, WindowIds({kBob}), WindowIds({0}))}, {},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Lecture()); }},
    {"lecture start without a body", bobChairs, {2000025, bob, 0, ""}, {},
     {"HandleStartChairmanSpeechModeMessage(), -> invalid xml format"},
     [](HandlerEngine& e) { EXPECT_FALSE(e.Lecture()); }},
    {"lecture mode stops", [](HandlerEngine& e) { e.SetLecture(true); },
     {2000026, bob, 0, Body({{N(bob)}})}, {"OnConferenceModeChanged(1)"}, {},
     [](HandlerEngine& e) { EXPECT_FALSE(e.Lecture()); }},
    {"lecture stop without a body", [](HandlerEngine& e) { e.SetLecture(true); },
     {2000026, bob, 0, ""}, {}, {"HandleStopChairmanSpeechModeMeesagsete(), -> invalid xml format!"},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Lecture()); }},
    {"lecture stop without an item", [](HandlerEngine& e) { e.SetLecture(true); },
     {2000026, bob, 0, Body({{}})}, {},
     {"HandleStopChairmanSpeechModeMeesage(), -> invalid parameters! "},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Lecture()); }},

    // --- The end of the meeting
    {"meeting over", Nothing, {2000016, 0, 0, ""}, {"OnMeetingOver()"}, {},
     [](HandlerEngine& e) {
       // Meeting over leaves session state 2, both in the field and through the getter, and
       // forbids reconnecting to the conference.
       EXPECT_EQ(e.SessionState(), 2);
       EXPECT_EQ(e.GetSessionState(), 2);
       EXPECT_FALSE(e.Connections().IsConferenceReconnectionAllowed());
     }},
    {"coming to an end", Nothing, {2000030, 0, 0, Body({{"15"}})},
     {Call("OnConferenceComingToEnd", kComingToEndNotice)}, {}, Nothing},
    {"coming to an end without an item", Nothing, {2000030, 0, 0, Body({{}})}, {},
     {"HandleConferenceComingToEndMessage(), -> invalid parameters! "}, Nothing},

    // --- Speaking requests, to the chairman only
    {"a member asks the chairman to speak", holdChair,
     {2000004, bob, 0, Body({{N(bob), N(own), "0"}})},
     {Call("OnApplyForSpeaking", "Bob", kBob)}, {},
     [](HandlerEngine& e) { EXPECT_EQ(e.SpeakingRequests(), std::list<int>({kBob})); }},
    {"a request already pending is not repeated",
     [](HandlerEngine& e) {
       // Bob's speaking request is already pending, so his new one neither triggers a callback nor
       // adds a second entry.
       e.SetChairmanId(kOwn);
       e.SetRequests({kBob}, {});
     },
     {2000004, bob, 0, Body({{N(bob), N(own), "0"}})}, {}, {},
     [](HandlerEngine& e) { EXPECT_EQ(e.SpeakingRequests(), std::list<int>({kBob})); }},
    {"a request that does not reach the chairman is dropped", bobChairs,
     {2000004, own, 0, Body({{N(kCarol), N(bob), "0"}})}, {}, {},
     [](HandlerEngine& e) { EXPECT_TRUE(e.SpeakingRequests().empty()); }},
    {"a request relayed before the member list is kept, the chairman told nothing yet", holdChair,
     {2000004, 999, 0, Body({{"999", N(own), "0"}})}, {}, {},
     [](HandlerEngine& e) { EXPECT_EQ(e.SpeakingRequests(), std::list<int>({999})); }},
    {"a request with two items", holdChair, {2000004, bob, 0, Body({{N(bob), N(own)}})}, {},
     {"HandleVoiceRequest(), -> invalid parameters!"},
     [](HandlerEngine& e) { EXPECT_TRUE(e.SpeakingRequests().empty()); }},

    // --- Texts and the lock
    {"banner text has no effect", Nothing, {2000023, 0, 0, Body({{"welcome"}})}, {}, {}, Nothing},
    {"banner text without a body", Nothing, {2000023, 0, 0, ""}, {},
     {"HandleBannerTextSettingMessage(), -> invalid xml format!"}, Nothing},
    {"rolling text", Nothing, {2000024, bob, 0, Body({{"news"}})},
     {Call("OnRollingText", kBob, "news")}, {}, Nothing},
    {"conference locked", Nothing, {2000033, 0, 0, Body({{"1"}})}, {}, {},
     [](HandlerEngine& e) {
       // The lock item "1" sets the flag without any callback or line.
       EXPECT_TRUE(e.Locked());
     }},
    {"conference unlocked", [](HandlerEngine& e) { e.SetLocked(true); },
     {2000033, 0, 0, Body({{"0"}})}, {}, {}, [](HandlerEngine& e) { EXPECT_FALSE(e.Locked()); }},
    {"lock status without an item", [](HandlerEngine& e) { e.SetLocked(true); },
     {2000033, 0, 0, Body({{}})}, {}, {"HandleUpdateConfLockStatusMessage(), -> invalid parameters!"},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Locked()); }},

    // --- Chat: for everybody, or for the member it names
    {"a line for everybody", Nothing, {2000034, bob, 0, chat("hello", "SimSun")},
     {"OnChatMessage(327684,hello,92,1,2,200,-40,255,134,2,SimSun)"}, {}, Nothing},
    {"a private line for this terminal", Nothing, {2000034, bob, own, chat("psst", face63)},
     {"OnChatMessage(327684,psst,92,1,2,200,-40,255,134,2," + face63 + ")"}, {}, Nothing},
    {"a private line for another member is not shown", Nothing,
     {2000034, bob, static_cast<uint32_t>(kCarol), chat("not yours", "SimSun")}, {}, {}, Nothing},
    {"a face name longer than 63 bytes is cut", Nothing, {2000034, bob, 0, chat("hi", face70)},
     {"OnChatMessage(327684,hi,92,1,2,200,-40,255,134,2," + face70.substr(0, 63) + ")"}, {},
     Nothing},
    {"a chat line of nine items", Nothing,
     {2000034, bob, 0, Body({{"hello", "92", "1", "2", "200", "-40", "255", "134", "2"}})}, {},
     {"HandleChatMessage(), -> invalid parameters!"}, Nothing},

    // --- The camera: only the one the command means, whoever this terminal
    // thinks chairs (a newcomer is not told)
    {"a camera command for this terminal", bobChairs, {2000027, bob, own, Body({{"3"}})},
     {"QueueCameraCommand(3,1)"}, {}, Nothing},
    {"a camera command for another member", bobChairs,
     {2000027, bob, static_cast<uint32_t>(kCarol), Body({{"3"}})}, {}, {}, Nothing},
    {"a camera command without an item", bobChairs, {2000027, bob, own, Body({{}})}, {},
     {"HandlePTZControlMessage(), -> invalid parameters! "}, Nothing},
    {"a camera command from another chairman than the one this terminal knows", bobChairs,
     {2000027, static_cast<uint32_t>(kCarol), own, Body({{"3"}})}, {"QueueCameraCommand(3,1)"}, {},
     Nothing},
    {"a camera command while this terminal knows of no chairman", Nothing,
     {2000027, bob, own, Body({{"5"}})}, {"QueueCameraCommand(5,1)"}, {}, Nothing},

    // --- Encoder changes: only for this terminal, whoever this terminal
    // thinks chairs
    {"an encoder change for this terminal", bobChairs,
     {2000028, bob, own, Body({{"0", "1280", "720", "25", "1024"}, {"1"}})},
     {"SetEncoderSettings(0,1280,720,25,1024)"}, {},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Adaptive()); }},
    {"an encoder change turning adaptation off",
     [](HandlerEngine& e) {
       // Adaptation starts on, so that the "0" in group 1 can be seen turning it off.
       e.SetChairmanId(kBob);
       e.SetAdaptive(true);
     },
     {2000028, bob, own, Body({{"1", "176", "144", "1", "64"}, {"0"}})},
     {"SetEncoderSettings(1,176,144,1,64)"}, {}, [](HandlerEngine& e) { EXPECT_FALSE(e.Adaptive()); }},
    {"an encoder change without group 1 keeps adaptation",
     [](HandlerEngine& e) {
       // With no group 1 in the body, the adaptation flag prepared here stays as it was.
       e.SetChairmanId(kBob);
       e.SetAdaptive(true);
     },
     {2000028, bob, own, Body({{"0", "1920", "1080", "30", "8192"}})},
     {"SetEncoderSettings(0,1920,1080,30,8192)"}, {},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Adaptive()); }},
    {"an encoder change for another member", bobChairs,
     {2000028, bob, static_cast<uint32_t>(kCarol), Body({{"0", "1280", "720", "25", "1024"}, {"1"}})},
     {}, {}, [](HandlerEngine& e) { EXPECT_FALSE(e.Adaptive()); }},
    {"an encoder change of four items", bobChairs,
     {2000028, bob, own, Body({{"0", "1280", "720", "25"}})}, {},
     {"HandleReconfigEncoderMessage(), -> invalid parameters!"}, Nothing},
    {"an encoder change without a body", bobChairs, {2000028, bob, own, ""}, {},
     {"HandleReconfigEncoderMessage(), -> invalid parameters!"}, Nothing},
    {"an encoder change from another chairman than the one this terminal knows", bobChairs,
     {2000028, static_cast<uint32_t>(kCarol), own, Body({{"0", "1280", "720", "25", "1024"}, {"1"}})},
     {"SetEncoderSettings(0,1280,720,25,1024)"}, {},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Adaptive()); }},
    {"an encoder change while this terminal knows of no chairman", Nothing,
     {2000028, bob, own, Body({{"1", "352", "288", "10", "256"}, {"1"}})},
     {"SetEncoderSettings(1,352,288,10,256)"}, {},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Adaptive()); }},

    // --- Encoders announced by other members
    {"another member announces its encoder", Nothing,
     {2000029, bob, 0, Body({{"1", "640", "480", "20", "512"}, {"1"}})}, {},
     {"UpdateMemberEncoderParameters()-> memberId:327684 ,streamId:1 ,width:640 ,height:480 "
      ",framerate:20 ,bitrate512 ,NADP:1"},
     [](HandlerEngine& e) {
       // The announcement names stream 1, so only index 1 of the record changes. Stream 0 keeps
       // the 1920 width the fixture gave Bob.
       MemberRecord bob;
       ASSERT_TRUE(e.Members().GetMember(kBob, &bob));
       EXPECT_EQ(bob.width[1], 640);
       EXPECT_EQ(bob.height[1], 480);
       EXPECT_EQ(bob.frameRate[1], 20);
       EXPECT_EQ(bob.bitRate[1], 512);
       EXPECT_EQ(bob.nadp, 1);
       EXPECT_EQ(bob.width[0], 1920);
     }},
    {"an announcement without group 1 is not adaptive", Nothing,
     {2000029, bob, 0, Body({{"0", "352", "288", "15", "256"}})}, {},
     {"UpdateMemberEncoderParameters()-> memberId:327684 ,streamId:0 ,width:352 ,height:288 "
      ",framerate:15 ,bitrate256 ,NADP:0"},
     Nothing},
    {"an announcement for stream 2 changes nothing", Nothing,
     {2000029, bob, 0, Body({{"2", "640", "480", "20", "512"}, {"1"}})}, {}, {},
     [](HandlerEngine& e) {
       // Stream 2 does not exist, so even the adaptation flag in group 1 is ignored and nadp stays
       // 0.
       MemberRecord bob;
       ASSERT_TRUE(e.Members().GetMember(kBob, &bob));
       EXPECT_EQ(bob.nadp, 0);
     }},
    {"an announcement with four items", Nothing,
     {2000029, bob, 0, Body({{"0", "352", "288", "15"}})}, {},
     {"HandleEncoderParametersNotifyMessage(), -> invalid parameters!"}, Nothing},
  };
}

TEST_F(ConferenceHandlersTest, EachMessageHasItsCallbacksLinesAndState)
{
  // Reset before each case keeps state and logged lines from leaking between cases. The order is
  // always prepare, deliver, compare callbacks, compare lines, check state.
  for (const HandlerCase& c : HandlerCases()) {
    SCOPED_TRACE(c.name);
    Reset();
    c.prepare(*engine);
    Deliver({c.message});
    EXPECT_EQ(log.Take(), c.events);
    EXPECT_EQ(HandlerLines(), c.lines);
    c.check(*engine);
  }
}

// Requests of members no member list has brought are kept only up to a
// bound, so that ids nobody lists cannot fill memory; a member's request
// is kept and told beyond it.
TEST_F(ConferenceHandlersTest, PendingRequestsOfUnknownMembersAreBounded)
{
  // The bound this test expects: exactly kBound requests from unlisted members are kept.
  const int kBound = 4096;
  engine->SetChairmanId(kOwn);
  // Ids count up from 1048576; no member list in this test brings any of them, so each request
  // stays pending without a callback.
  const uint32_t firstStranger = 1u << 20;
  // 8 batches of 512 make up the 4096 requests.
  const int batch = 512;  // well below what the received queue holds at once
  for (int start = 0; start < kBound; start += batch) {
    std::vector<Message> messages;
    for (int i = start; i < start + batch; ++i) {
      const uint32_t id = firstStranger + static_cast<uint32_t>(i);
      messages.push_back({2000004, id, 0, Body({{N(id), N(kOwn), "0"}})});
    }
    Deliver(messages);
  }
  // 1048576 + 4096 = 1052672, the 4097th unlisted requester, which arrives once the bound is full.
  const uint32_t oneTooMany = firstStranger + kBound;
  // Bob's request comes after the one that is over the bound. Bob is a listed member, so his
  // request is kept and told even though the bound is reached.
  Deliver({{2000004, oneTooMany, 0, Body({{N(oneTooMany), N(kOwn), "0"}})},
           {2000004, SimSetup::kBobMember, 0, Body({{N(kBob), N(kOwn), "0"}})}});
  // Only Bob is told; none of the 4097 unlisted requests produced a callback.
  EXPECT_EQ(log.Take(), std::vector<std::string>({Call("OnApplyForSpeaking", "Bob", kBob)}));
  const std::list<int> pending = engine->SpeakingRequests();
  // 4096 kept strangers plus Bob. The front is the first stranger because the list keeps arrival
  // order, and the stranger over the bound is absent.
  ASSERT_EQ(pending.size(), static_cast<size_t>(kBound) + 1);
  EXPECT_EQ(pending.front(), static_cast<int>(firstStranger));
  EXPECT_EQ(pending.back(), kBob);
  EXPECT_EQ(std::count(pending.begin(), pending.end(), static_cast<int>(oneTooMany)), 0);
}

// A terminal that does not know the chairman (its server never names it,
// or it joined after the naming) watches the member who started the
// lecture; the same start again changes nothing, another member's start
// moves window 0 to that member.
TEST_F(ConferenceHandlersTest, LectureModeWithoutAKnownChairmanShowsWhoStartedIt)
{
  struct Step
  {
    const char* what;
    int starter;
    std::vector<std::string> events;
  };
  // Bob, then Carol, each starting twice. Only a change of starter moves window 0, and lecture
  // mode stays on after every step.
  const Step steps[] = {
    {"Bob starts a lecture", kBob,
     {"OnConferenceModeChanged(0)", LayoutText(0, WindowIds({kBob}), WindowIds({0}))}},
    {"Bob's start again", kBob, {}},
    {"Carol starts one", kCarol,
     {"OnConferenceModeChanged(0)", LayoutText(0, WindowIds({kCarol}), WindowIds({0}))}},
    {"Carol's start again", kCarol, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The sender and the body's item are both the starter; no chairman is set, since the fixture
    // leaves none after its reset.
    Deliver({{2000025, static_cast<uint32_t>(step.starter), 0, Body({{N(step.starter)}})}});
    EXPECT_EQ(log.Take(), step.events);
    EXPECT_TRUE(engine->Lecture());
  }
}

// An application relayed before the member list that brings its member
// reaches the chairman when the member comes; a repeat while it is pending
// is not told again, and the chairman's list of requests shows it.
TEST_F(ConferenceHandlersTest, ApplicationsOfMembersNotYetListedReachTheChairmanWhenTheyCome)
{
  // Member 9 of the fixture's conference. Its first requests get no callback, which shows that no
  // member list has brought it yet.
  const int kZoe = static_cast<int>((SimSetup::kConferenceId << 16) | 9);
  const uint32_t zoe = static_cast<uint32_t>(kZoe);
  // Each group is id, name and a flag; the expected OnMemberJoined shows Zoe's 0 passed through,
  // and only Zoe is new, so only Zoe's join is told.
  auto listWithZoe = [&] {
    return Body({{N(kOwn), "Alice", "1"}, {N(kBob), "Bob", "0"}, {N(kCarol), "Carol", "0"},
                 {N(kDave), "Dave", "0"}, {N(kErin), "Erin", "0"}, {N(kZoe), "Zoe", "0"}});
  };
  engine->SetChairmanId(kOwn);
  // The speaking request and the data-operation application, held until Zoe is listed; the
  // callbacks after the list show which id is which.
  Deliver({{2000004, zoe, 0, Body({{N(kZoe), N(kOwn), "0"}})}, {2000051, zoe, 0, Body({{N(kZoe)}})}});
  EXPECT_EQ(log.Take(), std::vector<std::string>{}) << "not a member yet";

  // The list brings Zoe. Her join comes first, then the two applications that were held, in the
  // order they arrived.
  Deliver({{2000015, 0, 0, listWithZoe()}});
  EXPECT_EQ(log.Take(), (std::vector<std::string>{Call("OnMemberJoined", kZoe, "Zoe", 0),
                                                  Call("OnApplyForSpeaking", "Zoe", kZoe),
                                                  Call("OnApplyDataOperationRight", "Zoe", kZoe)}));
  // Both applications are still pending, so repeating them is told to nobody.
  Deliver({{2000004, zoe, 0, Body({{N(kZoe), N(kOwn), "0"}})}, {2000051, zoe, 0, Body({{N(kZoe)}})}});
  EXPECT_EQ(log.Take(), std::vector<std::string>{}) << "pending already";
  // Taking the requests returns 0 and yields a single entry, Zoe's, although she asked twice.
  std::list<KIVSpeakingRequest> taken;
  ASSERT_EQ(engine->TakeSpeakingRequests(taken), 0);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken.front().first, kZoe);

  // What was pending in a conference left is not told in the next one.
  const int kYves = static_cast<int>((SimSetup::kConferenceId << 16) | 10);
  // Yves asks while still unlisted, so his request is pending when this terminal leaves.
  Deliver({{2000004, static_cast<uint32_t>(kYves), 0, Body({{N(kYves), N(kOwn), "0"}})}});
  // Rejoining needs the sink and the chairman set again. The log is then emptied of the join's own
  // callbacks so that only the member list's callbacks are compared.
  engine->LeaveConference();
  ASSERT_EQ(JoinSim(*engine, sim, SimSetup::kAliceMember, "Alice"), 0);
  engine->SetSinkOnly(&sink);
  engine->SetChairmanId(kOwn);
  log.Take();
  // Yves is listed in the new conference, yet only the two joins are told and no request is
  // pending, so leaving dropped what was held.
  Deliver({{2000015, 0, 0, Body({{N(kOwn), "Alice", "0"}, {N(kYves), "Yves", "0"}})}});
  EXPECT_EQ(log.Take(), (std::vector<std::string>{Call("OnMemberJoined", kOwn, "Alice", 0),
                                                  Call("OnMemberJoined", kYves, "Yves", 0)}));
  EXPECT_TRUE(engine->SpeakingRequests().empty());
}

// The chairman's dialog sends -1 for a box with nothing selected. A value
// the system does not offer never reaches the video engine: the stream's
// current setting stays in its place, the rest of the change applies.
TEST_F(ConferenceHandlersTest, EncoderValuesTheSystemDoesNotOfferKeepTheCurrentSetting)
{
  struct NotOffered
  {
    const char* name;
    std::string width, height, frameRate, kbps;
    const char* applied;
  };
  // The current setting: 640 x 480, 15 frames, 512 kbit/s.
  const NotOffered cases[] = {
    {"no frame rate selected", "1280", "720", "-1", "1024", "SetEncoderSettings(0,1280,720,15,1024)"},
    {"no frames", "1280", "720", "0", "1024", "SetEncoderSettings(0,1280,720,15,1024)"},
    {"31 frames", "352", "288", "31", "256", "SetEncoderSettings(0,352,288,15,256)"},
    {"too wide", "1921", "1080", "25", "1024", "SetEncoderSettings(0,640,480,25,1024)"},
    {"too narrow", "175", "144", "25", "1024", "SetEncoderSettings(0,640,480,25,1024)"},
    {"too high", "1920", "1081", "25", "1024", "SetEncoderSettings(0,640,480,25,1024)"},
    {"too low", "176", "143", "25", "1024", "SetEncoderSettings(0,640,480,25,1024)"},
    {"negative width", "-1280", "720", "25", "1024", "SetEncoderSettings(0,640,480,25,1024)"},
    {"not a number", "wide", "720", "25", "1024", "SetEncoderSettings(0,640,480,25,1024)"},
    {"63 kbit/s", "1280", "720", "25", "63", "SetEncoderSettings(0,1280,720,25,512)"},
    {"8193 kbit/s", "1280", "720", "25", "8193", "SetEncoderSettings(0,1280,720,25,512)"},
    {"nothing offered", "-1", "-1", "-1", "-1", "SetEncoderSettings(0,640,480,15,512)"},
  };
  for (const NotOffered& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // The current setting that every rejected value falls back to.
    engine->SetLocalEncoder(640, 480, 15, 512);
    // Group 1 is "1" in every case, so the adaptation setting is applied and written to the
    // configuration even when values are replaced.
    Deliver({{2000028, SimSetup::kBobMember, SimSetup::kAliceMember,
              Body({{"0", c.width, c.height, c.frameRate, c.kbps}, {"1"}})}});
    EXPECT_EQ(log.Take(), std::vector<std::string>({c.applied}));
    EXPECT_TRUE(engine->Adaptive());
    EXPECT_EQ(config.Get()->GetInteger("video_network_adaptive", -1), 1);
  }
}

// Without a current setting to keep, a value not offered leaves the encoder
// alone; a stream that does not exist changes nothing at all.
TEST_F(ConferenceHandlersTest, EncoderChangesThatCannotBeAppliedAreRefused)
{
  struct Refused
  {
    const char* name;
    std::string stream, frameRate;
    bool adaptiveApplied;
    const char* line;
  };
  // Stream "4294967295" is -1 written unsigned, as its line shows. Only in the third case does the
  // stream exist, so only there are the adaptation flag and the configuration key written,
  // although the encoder change itself is refused.
  const Refused cases[] = {
    {"stream 2", "2", "25", false, "HandleReconfigEncoderMessage(), -> no such stream, dropped! streamId:2"},
    {"stream -1", "4294967295", "25", false,
     "HandleReconfigEncoderMessage(), -> no such stream, dropped! streamId:-1"},
    {"no frame rate, no current setting", "0", "-1", true,
     "HandleReconfigEncoderMessage(), -> encoder parameters refused! streamId:0 ,width:1280 "
     ",height:720 ,framerate:-1 ,bitrate:1024"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // No current setting is prepared after Reset, so a frame rate of -1 has nothing to fall back
    // to.
    Deliver({{2000028, SimSetup::kBobMember, SimSetup::kAliceMember,
              Body({{c.stream, "1280", "720", c.frameRate, "1024"}, {"1"}})}});
    // A refused change triggers no callback; only the one line is written.
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(HandlerLines(), std::vector<std::string>({c.line}));
    EXPECT_EQ(engine->Adaptive(), c.adaptiveApplied);
    EXPECT_EQ(config.Get()->HasKey("video_network_adaptive"), c.adaptiveApplied);
  }
}

TEST_F(ConferenceHandlersTest, AnEncoderChangeWritesTheAdaptationSetting)
{
  // Group 1 is "7": any value other than 0 turns adaptation on, and the configuration stores "1",
  // not the value sent.
  Deliver({{2000028, SimSetup::kBobMember, SimSetup::kAliceMember,
            Body({{"0", "352", "288", "15", "256"}, {"7"}})}});
  EXPECT_EQ(log.Take(), std::vector<std::string>({"SetEncoderSettings(0,352,288,15,256)"}));
  EXPECT_TRUE(engine->Adaptive());
  EXPECT_EQ(config.Get()->GetInteger("video_network_adaptive", -1), 1);
  EXPECT_EQ(std::string(config.Get()->GetString("video_network_adaptive").GetPointer()), "1");

  // The same change with "0" turns adaptation off and overwrites the stored value with "0".
  Deliver({{2000028, SimSetup::kBobMember, SimSetup::kAliceMember,
            Body({{"0", "352", "288", "15", "256"}, {"0"}})}});
  EXPECT_FALSE(engine->Adaptive());
  EXPECT_EQ(std::string(config.Get()->GetString("video_network_adaptive").GetPointer()), "0");
}

// Every handler drops a message without a body, or with text that is not a
// parameter-group document, with its own line.
TEST_F(ConferenceHandlersTest, UnreadableBodiesAreLoggedAndDropped)
{
  struct Unreadable
  {
    uint32_t msgId;
    const char* line;
  };
  // All 20 handlers appear. For 2000015 and 2000028, the line for an unreadable body is an
  // invalid-parameters line rather than an invalid-xml one.
  const Unreadable cases[] = {
    {2000015, "HandleUpdateMemberListMessage() errors occured, invalid parameters!"},
    {2000017, "HandleVideoUploadRequestMessage(), -> invalid xml format! "},
    {2000018, "HandleVideoStopUploadMessage(), -> invalid xml format! "},
    {2000008, "HandleApplyForChairmanResponseMessage(), -> invalid xml format! "},
    {2000019, "HandleChairmanSettingMessage(), -> invalid xml format! "},
    {2000020, "HandleVoiceMemberListUpdateMessage(), -> invalid xml format!"},
    {2000021, "HandleStartChairmanSyncMessage(), -> invalid xml format! "},
    {2000022, "HandleStopChairmanSyncMessage(), -> invalid xml format! "},
    {2000010, "HandleChairmanSyncActionMessage(), -> invalid xml format! "},
    {2000004, "HandleVoiceRequest(), -> invalid xml format!"},
    {2000023, "HandleBannerTextSettingMessage(), -> invalid xml format!"},
    {2000024, "HandleRollingTexSettingtMeesage(), -> invalid xml format!"},
    {2000025, "HandleStartChairmanSpeechModeMessage(), -> invalid xml format"},
    {2000026, "HandleStopChairmanSpeechModeMeesagsete(), -> invalid xml format!"},
    {2000027, "HandlePTZControlMessage(), -> invalid xml format!"},
    {2000028, "HandleReconfigEncoderMessage(), -> invalid parameters!"},
    {2000029, "HandleEncoderParametersNotifyMessage(), -> invalid xml format!"},
    {2000030, "HandleConferenceComingToEndMessage(), -> invalid xml format!"},
    {2000033, "HandleUpdateConfLockStatusMessage(), -> invalid xml format!"},
    {2000034, "HandleChatMessage(), -> invalid xml format!"},
  };
  for (const Unreadable& c : cases) {
    SCOPED_TRACE(c.msgId);
    // Each message is tried with an empty body and with markup that is not a parameter-group
    // document; both must give the same single line.
    for (const std::string& body : {std::string(), std::string("<html>not ours</html>")}) {
      Reset();
      engine->SetChairmanId(kOwn);  // the voice request is read by the chairman
      // The chairman and synchronisation are set so that the checks below show that a dropped
      // message changes neither.
      engine->SetSync(true);
      Deliver({{c.msgId, SimSetup::kBobMember, SimSetup::kAliceMember, body}});
      EXPECT_TRUE(log.Take().empty());
      EXPECT_EQ(HandlerLines(), std::vector<std::string>({c.line}));
      EXPECT_EQ(engine->ChairmanId(), kOwn);
      EXPECT_TRUE(engine->Sync());
    }
  }
}

// A body of no groups at all lacks the items every handler needs.
TEST_F(ConferenceHandlersTest, BodiesWithoutGroupsLackTheirParameters)
{
  struct Ungrouped
  {
    uint32_t msgId;
    const char* line;
  };
  // Body({}) is a document with no groups, unlike Body({{}}), which has one group without items.
  // Several handlers write a different line here than for a body they cannot read.
  const Ungrouped cases[] = {
    {2000015, "HandleUpdateMemberListMessage(), -> invalid parameters! "},
    {2000017, "HandleVideoUploadRequestMessage(), -> invalid parameters! "},
    {2000018, "HandleVideoStopUploadMessage(), -> invalid parameters! "},
    {2000008, "HandleApplyForChairmanResponseMessage(), -> invalid parameters! "},
    {2000019, "HandleChairmanSettingMessage(), -> invalid parameters! "},
    {2000020, "HandleVoiceMemberListUpdateMessage(), -> invalid parameters!"},
    {2000021, "HandleStartChairmanSyncMessage(), -> invalid parameters! "},
    {2000022, "HandleStopChairmanSyncMessage(), -> invalid parameters! "},
    {2000010, "HandleChairmanSyncActionMessage(), -> invalid parameters! "},
    {2000004, "HandleVoiceRequest(), -> invalid parameters!"},
    {2000023, "HandleBannerTextSettingMessage(), -> invalid parameters!"},
    {2000024, "HandleRollingTexSettingtMeesage(), -> invalid parameters!"},
    {2000025, "HandleStartChairmanSpeechModeMessage(), -> invalid parameters! "},
    {2000026, "HandleStopChairmanSpeechModeMeesage(), -> invalid parameters! "},
    {2000027, "HandlePTZControlMessage(), -> invalid parameters! "},
    {2000028, "HandleReconfigEncoderMessage(), -> invalid parameters!"},
    {2000029, "HandleEncoderParametersNotifyMessage(), -> invalid parameters!"},
    {2000030, "HandleConferenceComingToEndMessage(), -> invalid parameters! "},
    {2000033, "HandleUpdateConfLockStatusMessage(), -> invalid parameters!"},
    {2000034, "HandleChatMessage(), -> invalid parameters!"},
  };
  for (const Ungrouped& c : cases) {
    SCOPED_TRACE(c.msgId);
    Reset();
    engine->SetChairmanId(kOwn);
    engine->SetSync(true);
    // Sent by Bob to this terminal, the chairman, so that every handler gets past its sender and
    // target checks to the missing items.
    Deliver({{c.msgId, SimSetup::kBobMember, SimSetup::kAliceMember, Body({})}});
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(HandlerLines(), std::vector<std::string>({c.line}));
  }
}

}  // namespace
