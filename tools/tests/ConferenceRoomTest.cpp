// The conference functions of the simulated conference server, driven by
// raw-socket terminals: member lists, chairman, rights, synchronisation,
// lecture mode, lock, removal, chat, the test's triggers and simulated
// members. Expected bodies are written out from the message formats.
#include "KivSim.h"
#include "RawClient.h"
#include "SimFixture.h"
#include "SimTestConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace kivsim {
namespace {

using test::Message;
using test::RawClient;
using namespace std::chrono_literals;

// Conference 6 ("Review", room of 16): member id = 6 << 16 | user id.
constexpr std::uint32_t kConf = 6;
// 6 << 16 is 393216, so each member id below is 393216 plus the user id, and the expected member
// lists compare these ids as decimal text.
constexpr std::uint32_t kA = 393219;  // user 3
constexpr std::uint32_t kB = 393220;  // user 4
constexpr std::uint32_t kC = 393221;  // user 5
constexpr std::uint32_t kD = 393222;  // user 6 (simulated in some tests)

// Every item in a message body is compared as text, so ids are turned into their decimal strings
// before they go into groups or expectations.
std::string T(std::uint32_t id) { return std::to_string(id); }

// One terminal on the signal channel.
class Terminal {
 public:
  // Holds a reference to the simulator, which must outlive the terminal; the fixture's terminals
  // are members declared after the base class's simulator, so they are built after it and
  // destroyed before it.
  Terminal(Simulator& sim, std::uint32_t memberId, std::string name)
      : sim_(sim), id_(memberId), name_(std::move(name)) {}

  std::uint32_t Id() const { return id_; }

  // Opens the signal channel and reads the accepting answer; the member
  // list and the state that follow are left for the test to read.
  void Join() {
    ASSERT_TRUE(client_.Connect(sim_.SignalPort()));
    // The third item is "0" here, while the data-channel test opens its channel with "3" for the
    // same member.
    ASSERT_TRUE(client_.Send(e_msg_open_channel, 0, {{name_, T(id_), "0", "1"}}));
    auto answer = client_.Read();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->header.msgId, e_msg_open_channel_response);
    // A first item of "1" means the server accepted the member; the locked-conference test shows a
    // refusal whose first item is "0".
    ASSERT_EQ(answer->Item(0, 0), "1");
    // The leave message is read here so that the next message a test reads is the first member
    // list.
    ASSERT_TRUE(client_.ReadBrowsingLeave()) << "terminal " << id_ << " got no leave to open shared pages";
  }

  // The next message, which must have that id.
  Message Expect(std::uint32_t msgId) {
    // Waits at most three seconds; a missing message is reported once here, and the empty Message
    // returned makes the caller's comparisons fail instead of touching a null result.
    auto m = client_.Read(3000ms);
    if (!m) {
      ADD_FAILURE() << id_ << " expected " << msgId << " and got nothing";
      return Message();
    }
    // A wrong id is a non-fatal failure: the message is still returned so the test can report its
    // body too.
    EXPECT_EQ(m->header.msgId, msgId) << "at terminal " << id_;
    return *m;
  }

  // A whole member list (every page); returns the member groups in order
  // and checks the page headers.
  ParamGroups ExpectList() {
    ParamGroups members;
    // Starts at one so the loop reads at least the first page, whose header then gives the real
    // page count.
    std::uint32_t pages = 1;
    for (std::uint32_t index = 0; index < pages; ++index) {
      Message page = Expect(e_msg_memberlist_update);
      // A page must begin with a header group of exactly two items: the page count and this page's
      // index.
      if (page.groups.empty() || page.groups[0].size() != 2) {
        ADD_FAILURE() << "page without its header at " << id_;
        return members;
      }
      // Example: page size 2 and three members give a first header {"2","0"}, so pages becomes 2
      // and one more page, {"2","1"}, is read.
      if (index == 0) pages = ReadNumber(page.groups[0][0]);
      // Each later page must repeat the same total and carry its own index, so a page from another
      // list in between fails here.
      EXPECT_EQ(page.groups[0], (Group{T(pages), T(index)}));
      EXPECT_EQ(page.header.senderId, 0u);
      // Skips the header group; the rest of the page are member groups, appended in page order.
      members.insert(members.end(), page.groups.begin() + 1, page.groups.end());
    }
    return members;
  }

  // Nothing more has come to this terminal: a marker the server sends now
  // must be the next message. The server handles a request before it logs
  // it, and Send() waits for the log, so whatever earlier requests caused
  // went out before the marker.
  void ExpectQuiet() {
    // The counter makes each marker carry a fresh number, so a marker left over from an earlier
    // call cannot pass for this one.
    const std::string number = T(++markers_);
    // The marker goes through the server to this member's signal channel, behind anything the
    // server had already queued for it.
    ASSERT_TRUE(sim_.SendToMember(id_, kSignalChannel, kQuietMarker, {{number}})) << "terminal " << id_;
    // A generous ten-second wait, since the marker must pass every earlier message queued for this
    // terminal.
    auto m = client_.Read(10000ms);
    ASSERT_TRUE(m) << "terminal " << id_ << " did not get the marker";
    EXPECT_EQ(m->header.msgId, kQuietMarker) << "terminal " << id_ << " got " << m->header.msgId;
    // The number is only compared when the id matched; otherwise the id failure above already says
    // what arrived instead.
    if (m->header.msgId == kQuietMarker) {
      EXPECT_EQ(m->Item(0, 0), number);
    }
  }

  // Sends on the signal channel and waits until the server has handled it.
  void Send(std::uint32_t msgId, const ParamGroups& groups, std::uint32_t extra = 0) {
    // Empty groups mean a header with no body, which removal requests need; otherwise the groups
    // are encoded with BuildBody.
    SendRaw(msgId, groups.empty() ? std::string() : BuildBody(groups), extra);
  }
  void SendRaw(std::uint32_t msgId, const std::string& body, std::uint32_t extra = 0) {
    // The log position taken before sending lets the wait below match only a message logged after
    // it, not an earlier identical request.
    const std::uint64_t before = sim_.LastSeq();
    ASSERT_TRUE(client_.SendRaw(msgId, id_, body, extra));
    // The member id is copied to a local so the lambda, which captures by reference, matches on
    // message id and sender.
    const std::uint32_t id = id_;
    ASSERT_TRUE(sim_.WaitForMessage(
        [&](const ReceivedMessage& m) { return m.msgId() == msgId && m.peerId == id; }, 3s,
        before));
  }

  // Gives tests the raw client, used to close the channel or to wait for the server to close it.
  RawClient& Client() { return client_; }

 private:
  // No server sends this id: a marker of the test's own.
  static constexpr std::uint32_t kQuietMarker = 2999999;
  Simulator& sim_;
  std::uint32_t id_;
  // Counts the markers sent, giving each ExpectQuiet call its own number.
  std::uint32_t markers_ = 0;
  std::string name_;
  RawClient client_;
};

// Builds one member-list group: id, name, the chairman flag as "1" or "0", and a fourth value that
// defaults to 1; a simulated member added with 0 is listed with 0.
Group Entry(std::uint32_t id, const char* name, bool chairman = false, std::uint32_t value = 1) {
  return {T(id), name, chairman ? "1" : "0", T(value)};
}

class SimRoomTest : public test::SimFixture {
 protected:
  // Lets a test pick how many members fit on one member-list page before the simulator starts.
  void StartWith(std::uint32_t pageSize) {
    SimConfig config = test::TestConfig();
    config.memberListPageSize = pageSize;
    ASSERT_TRUE(sim_.Start(config));
  }
  // Eight per page keeps every list in these tests on a single page, so ExpectList reads one
  // message.
  void SetUp() override { StartWith(8); }

  // A, B and C joined, each having read the lists up to C's join.
  void JoinThree() {
    // Every join sends the whole list to every joined terminal, so each terminal must read one
    // list per join after its own, in order.
    a_.Join();
    a_.ExpectList();
    b_.Join();
    a_.ExpectList();
    b_.ExpectList();
    c_.Join();
    // C's join produces one list at each of the three terminals, including C itself.
    for (Terminal* t : {&a_, &b_, &c_}) t->ExpectList();
  }

  // A becomes chairman through the server's trigger.
  void MakeChairman(Terminal& t) {
    // The trigger announces the new chairman to every terminal, the new chairman included, so all
    // three messages are read to keep later expectations aligned.
    ASSERT_TRUE(sim_.SetChairman(kConf, t.Id()));
    for (Terminal* each : {&a_, &b_, &c_})
      EXPECT_EQ(each->Expect(e_msg_set_chairman).groups, (ParamGroups{{T(t.Id())}}));
  }

  void ExpectErrorMentioning(const std::string& text) {
    // Exactly one protocol error must have been recorded; on a wrong count the last error is
    // printed to show what happened instead.
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.back());
    EXPECT_NE(errors[0].find(text), std::string::npos) << errors[0];
  }

  Terminal a_{sim_, kA, "Alice"};
  Terminal b_{sim_, kB, "Bob"};
  Terminal c_{sim_, kC, "Carol"};
};

// --- Member lists -----------------------------------------------------------

TEST_F(SimRoomTest, EveryJoinSendsTheWholeListToEveryTerminal) {
  // The first list is read with Expect rather than ExpectList so its header group and header
  // fields can be checked directly.
  a_.Join();
  Message first = a_.Expect(e_msg_memberlist_update);
  // A single page: header {"1","0"} meaning one page at index 0, then Alice's entry.
  EXPECT_EQ(first.groups, (ParamGroups{{"1", "0"}, {"393219", "Alice", "0", "1"}}));
  EXPECT_EQ(first.header.senderId, 0u);
  EXPECT_EQ(first.header.extraParam, 0u);
  b_.Join();
  const ParamGroups both{{"393219", "Alice", "0", "1"}, {"393220", "Bob", "0", "1"}};
  EXPECT_EQ(a_.ExpectList(), both);
  EXPECT_EQ(b_.ExpectList(), both);
  // Nothing else: no chairman, nobody holds a right, and Bob's leave to open
  // shared pages went to Bob alone.
  a_.ExpectQuiet();
  EXPECT_TRUE(Errors().empty());
}

// Uses its own simulator because the page size must be set to two before start, which the
// fixture's SetUp does not allow.
TEST(SimRoomPaging, PagesCarryCountAndIndexAndNeverInterleave) {
  Simulator sim;
  SimConfig config = test::TestConfig();
  config.memberListPageSize = 2;
  ASSERT_TRUE(sim.Start(config));
  Terminal a(sim, kA, "Alice"), b(sim, kB, "Bob"), c(sim, kC, "Carol");
  a.Join();
  a.ExpectList();
  b.Join();
  a.ExpectList();
  b.ExpectList();
  c.Join();
  for (Terminal* t : {&a, &b, &c}) {
    // Three members at two per page make two pages: Alice and Bob on the first, Carol on the
    // second.
    Message p0 = t->Expect(e_msg_memberlist_update);
    Message p1 = t->Expect(e_msg_memberlist_update);
    EXPECT_EQ(p0.groups, (ParamGroups{{"2", "0"},
                                      {"393219", "Alice", "0", "1"},
                                      {"393220", "Bob", "0", "1"}}));
    EXPECT_EQ(p1.groups, (ParamGroups{{"2", "1"}, {"393221", "Carol", "0", "1"}}));
  }

  // Lists caused at the same moment from several threads arrive whole.
  std::vector<std::thread> adders;
  // Six threads add simulated members 10 to 15 at once, so their member lists are produced
  // concurrently.
  for (std::uint32_t user = 10; user < 16; ++user)
    adders.emplace_back([&sim, user] {
      EXPECT_TRUE(sim.AddSimulatedMember((kConf << 16) | user, "sim" + T(user)));
    });
  for (auto& t : adders) t.join();
  // Each addition sends one list, so Alice reads six, growing from 4 members to 9; ExpectList's
  // header checks fail if pages of different lists interleave.
  for (int list = 0; list < 6; ++list) {
    const ParamGroups members = a.ExpectList();  // checks every page header
    EXPECT_EQ(members.size(), 3u + static_cast<std::size_t>(list) + 1u);
  }
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

// With page size zero the whole list is one message of member groups with no count-and-index
// header.
TEST(SimRoomPaging, PageSizeZeroSendsOneMessageWithoutHeader) {
  Simulator sim;
  SimConfig config = test::TestConfig();
  config.memberListPageSize = 0;
  ASSERT_TRUE(sim.Start(config));
  Terminal a(sim, kA, "Alice");
  a.Join();
  EXPECT_EQ(a.Expect(e_msg_memberlist_update).groups,
            (ParamGroups{{"393219", "Alice", "0", "1"}}));
}

TEST_F(SimRoomTest, LeavingAndALostChannelSendTheListToTheRest) {
  JoinThree();
  // Carol leaves by request; Bob's channel is then closed outright, and both cases send the new
  // list to whoever remains.
  c_.Send(e_msg_leave_conference, {{T(kC)}});
  const ParamGroups ab{Entry(kA, "Alice"), Entry(kB, "Bob")};
  EXPECT_EQ(a_.ExpectList(), ab);
  EXPECT_EQ(b_.ExpectList(), ab);
  b_.Client().Close();
  EXPECT_EQ(a_.ExpectList(), (ParamGroups{Entry(kA, "Alice")}));
  // The room state confirms only Alice remains after Bob's channel was lost.
  EXPECT_EQ(sim_.Room(kConf).members.size(), 1u);
}

TEST_F(SimRoomTest, ANewcomerLearnsChairmanSpeakersAndDataRights) {
  a_.Join();
  a_.ExpectList();
  b_.Join();
  a_.ExpectList();
  b_.ExpectList();
  // The chairman, speakers and data right are set by triggers before Carol joins, and the earlier
  // terminals' notices of them are never read.
  ASSERT_TRUE(sim_.SetChairman(kConf, kA));
  ASSERT_TRUE(sim_.SetSpeaking(kA, true));
  ASSERT_TRUE(sim_.SetSpeaking(kB, true));
  ASSERT_TRUE(sim_.SetDataRight(kB, true));
  c_.Join();
  // The newcomer gets the list first, then the chairman, the speakers and the data-right holders,
  // in that order.
  EXPECT_EQ(c_.ExpectList(),
            (ParamGroups{Entry(kA, "Alice", true), Entry(kB, "Bob"), Entry(kC, "Carol")}));
  EXPECT_EQ(c_.Expect(e_msg_set_chairman).groups, (ParamGroups{{"393219"}}));
  // The speaking list is one item holding the ids joined by commas.
  EXPECT_EQ(c_.Expect(e_msg_speaking_member_list).groups, (ParamGroups{{"393219,393220"}}));
  EXPECT_EQ(c_.Expect(e_msg_data_operation_member_list).groups, (ParamGroups{{"393220"}}));
  c_.ExpectQuiet();
}

// A second terminal joins with Carol's id while the first is still open; only the new channel
// receives the list and the chairman.
TEST_F(SimRoomTest, AReplacedSignalChannelAloneGetsTheConferenceAgain) {
  JoinThree();
  MakeChairman(b_);
  Terminal again(sim_, kC, "Carol");
  again.Join();
  // The list still has three entries: the replaced channel does not add a fourth member.
  EXPECT_EQ(again.ExpectList(),
            (ParamGroups{Entry(kA, "Alice"), Entry(kB, "Bob", true), Entry(kC, "Carol")}));
  EXPECT_EQ(again.Expect(e_msg_set_chairman).groups, (ParamGroups{{"393220"}}));
  // Alice and Bob hear nothing of the replacement.
  a_.ExpectQuiet();
  b_.ExpectQuiet();
}

// --- Chairman -----------------------------------------------------------------

TEST_F(SimRoomTest, ChairmanApplicationIsAnsweredWithTheEchoedNumber) {
  JoinThree();
  // The second item is a number the response echoes back unchanged.
  a_.Send(e_msg_apply_chairman, {{T(kA), "8999999"}});
  Message answer = a_.Expect(e_msg_apply_chairman_response);
  // Response items: result "1" for granted, the echoed number, the chairman's id, and the
  // applicant's id.
  EXPECT_EQ(answer.groups, (ParamGroups{{"1", "8999999", "393219", "393219"}}));
  EXPECT_EQ(answer.header.senderId, 0u);
  for (Terminal* other : {&b_, &c_})
    EXPECT_EQ(other->Expect(e_msg_set_chairman).groups, (ParamGroups{{"393219"}}));
  a_.ExpectQuiet();  // the applicant learns it from its answer alone

  b_.Send(e_msg_apply_chairman, {{T(kB), "00042"}});
  // Refused with "0"; the number comes back as the same text "00042", and the chairman is still
  // Alice while Bob is the applicant.
  EXPECT_EQ(b_.Expect(e_msg_apply_chairman_response).groups,
            (ParamGroups{{"0", "00042", "393219", "393220"}}));
  a_.ExpectQuiet();
  c_.ExpectQuiet();

  // A withdrawn application from a member who is not chairman changes nothing.
  b_.Send(e_msg_release_chairman, {{T(kB)}});
  EXPECT_EQ(sim_.Room(kConf).chairmanId, kA);
  c_.ExpectQuiet();

  // Only the chairman's own release clears the role, and every terminal, the releasing one
  // included, hears it.
  a_.Send(e_msg_release_chairman, {{T(kA)}});
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->Expect(e_msg_set_chairman).groups, (ParamGroups{{"4294967295"}}));
  EXPECT_EQ(sim_.Room(kConf).chairmanId, kNoMember);

  // With the role free again, Bob's application is granted with result "1".
  b_.Send(e_msg_apply_chairman, {{T(kB), "0"}});
  EXPECT_EQ(b_.Expect(e_msg_apply_chairman_response).Item(0, 0), "1");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SimRoomTest, TheChairmanLeavingEndsItsRoleModesAndLock) {
  JoinThree();
  MakeChairman(a_);
  // Alice turns on synchronisation and locks the conference; Bob and Carol get the sync notice
  // then the lock status, in that order.
  a_.Send(e_msg_start_chairman_sync, {{T(kA)}});
  a_.Send(e_msg_set_conference_lock, {{T(kA), "1"}});
  for (Terminal* t : {&b_, &c_}) {
    t->Expect(e_msg_start_chairman_sync);
    EXPECT_EQ(t->Expect(e_msg_lock_unlock_status).groups, (ParamGroups{{"1"}}));
  }
  // Closing the chairman's channel gives Bob and Carol the new list, then a chairman message
  // naming nobody.
  a_.Client().Close();
  for (Terminal* t : {&b_, &c_}) {
    EXPECT_EQ(t->ExpectList(), (ParamGroups{Entry(kB, "Bob"), Entry(kC, "Carol")}));
    EXPECT_EQ(t->Expect(e_msg_set_chairman).groups, (ParamGroups{{"4294967295"}}));
  }
  // The room state shows that losing the chairman also cleared synchronisation and the lock.
  const RoomState room = sim_.Room(kConf);
  EXPECT_EQ(room.chairmanId, kNoMember);
  EXPECT_FALSE(room.chairmanSync);
  EXPECT_FALSE(room.locked);
}

// --- Speaking and data-operation rights -------------------------------------

TEST_F(SimRoomTest, SpeakingInAConferenceWithoutChairmanIsGrantedAtOnce) {
  JoinThree();
  // Without a chairman the application is granted at once and the speaking list goes to every
  // terminal, the applicant included.
  b_.Send(e_msg_apply_speaking, {{T(kB), "0", "1"}});
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->Expect(e_msg_speaking_member_list).groups, (ParamGroups{{"393220"}}));
  c_.Send(e_msg_apply_speaking, {{T(kC), "0", "1"}});
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->Expect(e_msg_speaking_member_list).groups, (ParamGroups{{"393220,393221"}}));
  // Cancelling removes Bob and leaves Carol as the only speaker.
  b_.Send(e_msg_cancel_speaking, {{T(kB)}});
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->Expect(e_msg_speaking_member_list).groups, (ParamGroups{{"393221"}}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SimRoomTest, AnApplicationGoesToTheChairmanWhoGrantsIt) {
  JoinThree();
  MakeChairman(a_);
  // The body is built ahead so the test can check that the chairman receives exactly these bytes.
  const std::string body = BuildBody({{T(kB), T(kA), "0"}});
  b_.SendRaw(e_msg_apply_speaking, body);
  Message forwarded = a_.Expect(e_msg_apply_speaking);
  // The application reaches the chairman unchanged, with Bob as sender, and no other terminal
  // hears of it.
  EXPECT_EQ(forwarded.body, body);
  EXPECT_EQ(forwarded.header.senderId, kB);
  c_.ExpectQuiet();
  b_.ExpectQuiet();

  // The chairman grants by sending an application that names Bob; every terminal then gets the new
  // speaking list.
  a_.Send(e_msg_apply_speaking, {{T(kB), "0", "0"}});
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->Expect(e_msg_speaking_member_list).groups, (ParamGroups{{"393220"}}));
  // Granted twice changes nothing and sends nothing.
  a_.Send(e_msg_apply_speaking, {{T(kB), "0", "0"}});
  c_.ExpectQuiet();
  a_.Send(e_msg_cancel_speaking, {{T(kB)}});
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->Expect(e_msg_speaking_member_list).groups, (ParamGroups{{""}}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SimRoomTest, AtMostFiveMembersSpeak) {
  JoinThree();
  MakeChairman(a_);
  // Four simulated members, users 10 to 13 (ids 393226 to 393229), are added and each given the
  // speaking right, so four members speak.
  for (std::uint32_t user = 10; user < 14; ++user) {
    ASSERT_TRUE(sim_.AddSimulatedMember((kConf << 16) | user, "sim"));
    for (Terminal* t : {&a_, &b_, &c_}) t->ExpectList();
    ASSERT_TRUE(sim_.SetSpeaking((kConf << 16) | user, true));
    for (Terminal* t : {&a_, &b_, &c_}) t->Expect(e_msg_speaking_member_list);
  }
  // Alice granting herself makes five speakers.
  a_.Send(e_msg_apply_speaking, {{T(kA), "0", "0"}});  // the fifth: the chairman itself
  EXPECT_EQ(c_.Expect(e_msg_speaking_member_list).groups,
            (ParamGroups{{"393219,393226,393227,393228,393229"}}));
  a_.Expect(e_msg_speaking_member_list);
  b_.Expect(e_msg_speaking_member_list);
  // A sixth grant is refused: nobody hears a list, Bob stays without the right, and the error
  // mentions the sixth.
  a_.Send(e_msg_apply_speaking, {{T(kB), "0", "0"}});  // a sixth
  c_.ExpectQuiet();
  EXPECT_FALSE(sim_.Room(kConf).Find(kB)->speaking);
  ExpectErrorMentioning("sixth");
}

TEST_F(SimRoomTest, DataRightFollowsTheSameRules) {
  JoinThree();
  // With no chairman the data right is granted at once, like speaking.
  b_.Send(e_msg_apply_data_operation_right, {{T(kB)}});  // no chairman: granted
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->Expect(e_msg_data_operation_member_list).groups, (ParamGroups{{"393220"}}));
  MakeChairman(a_);
  const std::string body = BuildBody({{T(kC)}});
  // Once there is a chairman, Carol's request is forwarded to it unchanged with Carol as sender.
  c_.SendRaw(e_msg_apply_data_operation_right, body);
  Message forwarded = a_.Expect(e_msg_apply_data_operation_right);
  EXPECT_EQ(forwarded.body, body);
  EXPECT_EQ(forwarded.header.senderId, kC);
  b_.ExpectQuiet();

  a_.Send(e_msg_apply_data_operation_right, {{T(kC)}});
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->Expect(e_msg_data_operation_member_list).groups,
              (ParamGroups{{"393220,393221"}}));
  // The chairman takes it from everybody, holders or not: one list per change.
  for (std::uint32_t id : {kB, kC, kD}) a_.Send(e_msg_cancel_data_operation_right, {{T(id)}});
  for (Terminal* t : {&a_, &b_, &c_}) {
    // After Bob loses the right only Carol holds it; after Carol, the list is one empty item.
    EXPECT_EQ(t->Expect(e_msg_data_operation_member_list).groups, (ParamGroups{{"393221"}}));
    EXPECT_EQ(t->Expect(e_msg_data_operation_member_list).groups, (ParamGroups{{""}}));
    t->ExpectQuiet();
  }
  EXPECT_TRUE(Errors().empty());
}

// --- Requests the server refuses ---------------------------------------------

struct RefusedCase {
  const char* name;
  std::uint32_t msgId;
  ParamGroups groups;  // empty: a header alone
  // Placed in the header's extra parameter; several cases use it to name the target member.
  std::uint32_t extra;
  bool bobIsChairman;  // else Alice is
  // When set, the chairman turns synchronisation on before Bob's request.
  bool syncOn;
  const char* error;   // part of the protocol error
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class SimRoomRefusal : public SimRoomTest, public ::testing::WithParamInterface<RefusedCase> {};

// Bob sends what the server must not act on; nobody hears of it.
TEST_P(SimRoomRefusal, IsReportedAndNotActedOn) {
  const RefusedCase& c = GetParam();
  JoinThree();
  MakeChairman(c.bobIsChairman ? b_ : a_);
  // Synchronisation is turned on by the chairman, and the other two terminals read the notice so
  // it is not mistaken for a reaction to Bob's request.
  if (c.syncOn) {
    Terminal& chairman = c.bobIsChairman ? b_ : a_;
    chairman.Send(e_msg_start_chairman_sync, {{T(chairman.Id())}});
    for (Terminal* t : {&a_, &b_, &c_})
      if (t != &chairman) t->Expect(e_msg_start_chairman_sync);
  }
  // The room state before the request, compared field by field after it to show nothing changed.
  const RoomState before = sim_.Room(kConf);
  b_.SendRaw(c.msgId, c.groups.empty() ? std::string() : BuildBody(c.groups), c.extra);
  // Each terminal must get its marker next, proving the refused request sent nothing to anybody.
  for (Terminal* t : {&a_, &b_, &c_}) t->ExpectQuiet();
  ExpectErrorMentioning(c.error);
  const RoomState after = sim_.Room(kConf);
  EXPECT_EQ(after.chairmanId, before.chairmanId);
  EXPECT_EQ(after.chairmanSync, before.chairmanSync);
  EXPECT_EQ(after.lectureMode, before.lectureMode);
  EXPECT_EQ(after.locked, before.locked);
  EXPECT_EQ(after.dataTab, before.dataTab);
  // No case grants a right before Bob's request, so any speaking or data right found here came
  // from it.
  for (const RoomMember& m : after.members) {
    EXPECT_FALSE(m.speaking);
    EXPECT_FALSE(m.dataRight);
  }
}

// Builds a layout body: a first group {"4"}, sixteen window groups 0 to 15 holding 4294967295 and
// "0", and a seventeenth window 16 whose member is given; the refusal cases accept 4294967295
// there but not "5".
ParamGroups Layout(const char* lastMember) {
  ParamGroups g{{"4"}};
  for (int i = 0; i < 16; ++i) g.push_back({T(std::uint32_t(i)), "4294967295", "0"});
  g.push_back({"16", lastMember, "0"});
  return g;
}

// The eight format numbers that follow the text in a chat line.
const std::string kChatFormat[] = {"92", "1", "0", "200", "0", "255", "134", "2"};

// A full line is ten items: text, eight format numbers and a font name; resize cuts it shorter or
// pads with empty items, so Chat(9) drops the font.
ParamGroups Chat(std::size_t items) {
  Group g{"hello"};
  for (const std::string& f : kChatFormat) g.push_back(f);
  g.push_back("SimSun");
  g.resize(items);
  return {g};
}

// The generator names each instance after its case so failures show which request was refused
// wrongly.
INSTANTIATE_TEST_SUITE_P(
    SimRequests, SimRoomRefusal,
    ::testing::Values(
        RefusedCase{"SyncByAMember", e_msg_start_chairman_sync, {{T(kB)}}, 0, false, false,
                    "not the chairman"},
        RefusedCase{"LectureByAMember", e_msg_start_chairman_speech_mode, {{T(kB)}}, 0, false,
                    false, "not the chairman"},
        RefusedCase{"LockByAMember", e_msg_set_conference_lock, {{T(kB), "1"}}, 0, false, false,
                    "not the chairman"},
        RefusedCase{"RemovalByAMember", e_msg_kicked_by_chairman, {}, kC, false, false,
                    "not the chairman"},
        RefusedCase{"CameraByAMember", e_msg_ptz_control_command, {{"3"}}, kC, false, false,
                    "not the chairman"},
        RefusedCase{"EncoderByAMember", e_msg_reconfig_encoder,
                    {{"0", "352", "288", "15", "256"}, {"1"}}, kC, false, false,
                    "not the chairman"},
        RefusedCase{"LayoutByAMember", e_msg_chairman_sync_action, Layout("4294967295"), 0,
                    false, true, "not the chairman"},
        RefusedCase{"SpeakingGivenByAMember", e_msg_apply_speaking, {{T(kC), T(kA), "0"}}, 0,
                    false, false, "without being the chairman"},
        RefusedCase{"SpeakingTakenByAMember", e_msg_cancel_speaking, {{T(kC)}}, 0, false, false,
                    "without being the chairman"},
        RefusedCase{"ChairmansSpeakingTaken", e_msg_cancel_speaking, {{T(kA)}}, 0, false, false,
                    "chairman's own speaking right"},
        RefusedCase{"DataRightGivenByAMember", e_msg_apply_data_operation_right, {{T(kC)}}, 0,
                    false, false, "without being the chairman"},
        RefusedCase{"ChairmanGivesUpOwnDataRight", e_msg_cancel_data_operation_right,
                    {{T(kB)}}, 0, true, false, "own data-operation right"},
        RefusedCase{"ChairmanRemovesItself", e_msg_kicked_by_chairman, {}, kB, true, false,
                    "removes the chairman itself"},
        RefusedCase{"RemovalWithABody", e_msg_kicked_by_chairman, {{"x"}}, kC, true, false,
                    "has a body"},
        RefusedCase{"LayoutWithoutSync", e_msg_chairman_sync_action, Layout("4294967295"), 0,
                    true, false, "synchronisation is off"},
        RefusedCase{"LayoutWithAWrongLastWindow", e_msg_chairman_sync_action, Layout("5"), 0,
                    true, true, "17 window groups"},
        RefusedCase{"DataTabSix", e_msg_set_data_conference_layout, {{"6"}}, 0, true, true,
                    "data tab 0-5"},
        RefusedCase{"LectureDuringSync", e_msg_start_chairman_speech_mode, {{T(kB)}}, 0, true,
                    true, "during synchronisation"},
        RefusedCase{"StopLectureThatIsOff", e_msg_stop_chairman_speech_mode, {{T(kB)}}, 0, true,
                    false, "not on"},
        RefusedCase{"LockFlagTwo", e_msg_set_conference_lock, {{T(kB), "2"}}, 0, true, false,
                    "[own id, 0 or 1]"},
        RefusedCase{"SyncNamingAnother", e_msg_start_chairman_sync, {{T(kA)}}, 0, true, false,
                    "own id"},
        RefusedCase{"ApplicationNumberTooBig", e_msg_apply_chairman, {{T(kB), "9000000"}}, 0,
                    false, false, "below 9000000"},
        RefusedCase{"ApplicationForAnother", e_msg_apply_chairman, {{T(kC), "5"}}, 0, false,
                    false, "below 9000000"},
        RefusedCase{"SpeakingWithTwoItems", e_msg_apply_speaking, {{T(kB), "0"}}, 0, false,
                    false, "3 items"},
        RefusedCase{"ChairmansGrantNamesAChairman", e_msg_apply_speaking, {{T(kC), T(kB), "0"}},
                    0, true, false, "the chairman is 393220"},
        RefusedCase{"ChatWithNineItems", e_msg_chat_message, Chat(9), 0, false, false,
                    "eight format numbers"},
        RefusedCase{"ChatWithAWordForAColour", e_msg_chat_message,
                    {{"hi", "92", "1", "0", "200", "0", "red", "134", "2", "SimSun"}}, 0, false,
                    false, "eight format numbers"},
        RefusedCase{"EncoderAnnouncedOutsideTheClasses", e_msg_notify_encoder_parameters,
                    {{"0", "800", "600", "25", "512"}, {"0"}}, kA, false, false, "class width"},
        RefusedCase{"EncoderAnnouncedToItself", e_msg_notify_encoder_parameters,
                    {{"0", "1280", "720", "25", "512"}, {"0"}}, kB, false, false,
                    "not to itself or nobody"},
        RefusedCase{"NetworkReportWithABody", e_msg_start_network_status_report, {{"1"}}, 0,
                    false, false, "has a body"},
        RefusedCase{"InviteWithAnotherExtra", e_msg_invite_member, {{"393222"}}, kA, false,
                    false, "own id as extra"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(SimRoomTest, ARequestOnTheDataChannelIsReported) {
  JoinThree();
  RawClient data;
  // A second connection opens Bob's other channel, sending "3" as the third item instead of "0".
  ASSERT_TRUE(data.Connect(sim_.SignalPort()));
  const std::uint64_t before = sim_.LastSeq();
  ASSERT_TRUE(data.Send(e_msg_open_channel, 0, {{"Bob", T(kB), "3", "1"}}));
  // Waits for the server to open that channel, counting only events after the position taken
  // before sending.
  ASSERT_TRUE(sim_.WaitForEvent(EventKind::ChannelOpened, Side::Conference, 2s, before));
  // A chat on the data channel must be reported and not relayed; Alice's quiet check shows nothing
  // reached her.
  ASSERT_TRUE(data.Send(e_msg_chat_message, kB, Chat(10)));
  ASSERT_TRUE(sim_.WaitForMessage(e_msg_chat_message, 2s));
  a_.ExpectQuiet();
  ExpectErrorMentioning("on the data channel");
}

// --- Synchronisation, lecture mode, lock, removal ----------------------------

TEST_F(SimRoomTest, TheChairmansModesAndLayoutGoToEveryOtherTerminal) {
  JoinThree();
  MakeChairman(a_);
  // Bodies are built ahead so the test can check they reach the others byte for byte.
  const std::string syncBody = BuildBody({{T(kA)}});
  const std::string layoutBody = BuildBody(Layout("4294967295"));
  const std::string tabBody = BuildBody({{"2"}});
  a_.SendRaw(e_msg_start_chairman_sync, syncBody);
  a_.SendRaw(e_msg_chairman_sync_action, layoutBody);
  a_.SendRaw(e_msg_set_data_conference_layout, tabBody);
  // Bob and Carol each get the three messages in the order sent, unchanged, with Alice as sender;
  // Alice gets none back.
  for (Terminal* t : {&b_, &c_}) {
    for (auto expected : {std::make_pair(e_msg_start_chairman_sync, &syncBody),
                          std::make_pair(e_msg_chairman_sync_action, &layoutBody),
                          std::make_pair(e_msg_set_data_conference_layout, &tabBody)}) {
      Message m = t->Expect(expected.first);
      EXPECT_EQ(m.body, *expected.second);
      EXPECT_EQ(m.header.senderId, kA);
    }
  }
  a_.ExpectQuiet();
  RoomState room = sim_.Room(kConf);
  EXPECT_TRUE(room.chairmanSync);
  // The room keeps the layout as the groups sent, and the data tab as the number in its body.
  EXPECT_EQ(room.layout, Layout("4294967295"));
  EXPECT_EQ(room.dataTab, 2);

  // Stopping synchronisation and starting lecture mode reach the others in that order, the lecture
  // notice naming the chairman.
  a_.Send(e_msg_stop_chairman_sync, {{T(kA)}});
  a_.Send(e_msg_start_chairman_speech_mode, {{T(kA)}});
  for (Terminal* t : {&b_, &c_}) {
    t->Expect(e_msg_stop_chairman_sync);
    EXPECT_EQ(t->Expect(e_msg_start_chairman_speech_mode).groups, (ParamGroups{{"393219"}}));
  }
  room = sim_.Room(kConf);
  EXPECT_FALSE(room.chairmanSync);
  EXPECT_TRUE(room.lectureMode);
  a_.Send(e_msg_stop_chairman_speech_mode, {{T(kA)}});
  b_.Expect(e_msg_stop_chairman_speech_mode);
  EXPECT_FALSE(sim_.Room(kConf).lectureMode);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SimRoomTest, ALockedConferenceRefusesNewcomersUntilUnlocked) {
  a_.Join();
  a_.ExpectList();
  b_.Join();
  a_.ExpectList();
  b_.ExpectList();
  ASSERT_TRUE(sim_.SetChairman(kConf, kA));
  a_.Expect(e_msg_set_chairman);
  b_.Expect(e_msg_set_chairman);
  // The lock status goes to every terminal, the chairman included, with sender 0 marking the
  // server.
  a_.Send(e_msg_set_conference_lock, {{T(kA), "1"}});
  for (Terminal* t : {&a_, &b_}) {
    Message status = t->Expect(e_msg_lock_unlock_status);
    EXPECT_EQ(status.groups, (ParamGroups{{"1"}}));
    EXPECT_EQ(status.header.senderId, 0u);
  }
  EXPECT_TRUE(sim_.Room(kConf).locked);

  RawClient late;
  ASSERT_TRUE(late.Connect(sim_.SignalPort()));
  ASSERT_TRUE(late.Send(e_msg_open_channel, 0, {{"Carol", T(kC), "0", "1"}}));
  auto refused = late.Read();
  ASSERT_TRUE(refused);
  // The refusal's first item is "0"; the lock turns Carol away before she joins.
  EXPECT_EQ(refused->groups, (ParamGroups{{"0", "4", "0"}}));

  // After unlocking, the same Carol joins normally; her list is not read here.
  a_.Send(e_msg_set_conference_lock, {{T(kA), "0"}});
  EXPECT_EQ(b_.Expect(e_msg_lock_unlock_status).groups, (ParamGroups{{"0"}}));
  c_.Join();
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SimRoomTest, TheRemovalGoesToTheRemovedMemberAlone) {
  JoinThree();
  MakeChairman(a_);
  // A removal is a header alone; the extra parameter names the member removed.
  a_.SendRaw(e_msg_kicked_by_chairman, std::string(), kC);
  Message kick = c_.Expect(e_msg_kicked_by_chairman);
  // Carol alone gets it, empty, with Alice as sender and her own id as extra.
  EXPECT_TRUE(kick.body.empty());
  EXPECT_EQ(kick.header.senderId, kA);
  EXPECT_EQ(kick.header.extraParam, kC);
  a_.ExpectQuiet();
  b_.ExpectQuiet();

  // The trigger's removal carries the current chairman, Alice, as sender, as if the chairman had
  // sent it.
  ASSERT_TRUE(sim_.KickMember(kB));
  Message byTest = b_.Expect(e_msg_kicked_by_chairman);
  EXPECT_EQ(byTest.header.senderId, kA);
  EXPECT_EQ(byTest.header.extraParam, kB);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SimRoomTest, CameraAndEncoderCommandsReachTheirMember) {
  JoinThree();
  MakeChairman(a_);
  // The chairman's camera command goes to the member named in the extra parameter, with its body
  // unchanged.
  a_.Send(e_msg_ptz_control_command, {{"11"}}, kB);
  Message camera = b_.Expect(e_msg_ptz_control_command);
  EXPECT_EQ(camera.groups, (ParamGroups{{"11"}}));
  EXPECT_EQ(camera.header.extraParam, kB);
  a_.Send(e_msg_reconfig_encoder, {{"1", "704", "576", "15", "512"}, {"0"}}, kC);
  EXPECT_EQ(c_.Expect(e_msg_reconfig_encoder).groups,
            (ParamGroups{{"1", "704", "576", "15", "512"}, {"0"}}));
  // A member announces encoder parameters to the chairman; Alice gets them with Bob as sender and
  // herself as extra.
  b_.Send(e_msg_notify_encoder_parameters, {{"0", "1280", "720", "25", "1024"}, {"1"}}, kA);
  Message announced = a_.Expect(e_msg_notify_encoder_parameters);
  EXPECT_EQ(announced.header.senderId, kB);
  EXPECT_EQ(announced.header.extraParam, kA);
  c_.ExpectQuiet();
  // One that crossed a change of chairman on the way is dropped quietly.
  c_.Send(e_msg_notify_encoder_parameters, {{"0", "176", "144", "10", "64"}, {"0"}}, kB);
  a_.ExpectQuiet();
  b_.ExpectQuiet();
  EXPECT_TRUE(Errors().empty());
}

// --- Chat ---------------------------------------------------------------------

TEST_F(SimRoomTest, ChatGoesToEveryOtherTerminalOrToTheNamedOne) {
  JoinThree();
  // The text travels as its bytes (here GBK "你好" and a face code).
  ParamGroups line = Chat(10);
  line[0][0] = "\xc4\xe3\xba\xc3\x07" "05";
  // Item 4 is the fourth of the eight format numbers; a negative value still passes, as no error
  // is recorded.
  line[0][4] = "-180";
  const std::string body = BuildBody(line);
  // An extra of 0 sends the chat to every other terminal; naming a member as extra sends it to
  // that member alone.
  b_.SendRaw(e_msg_chat_message, body, 0);
  for (Terminal* t : {&a_, &c_}) {
    Message chat = t->Expect(e_msg_chat_message);
    EXPECT_EQ(chat.body, body);
    EXPECT_EQ(chat.header.senderId, kB);
    EXPECT_EQ(chat.header.extraParam, 0u);
  }
  b_.ExpectQuiet();

  b_.SendRaw(e_msg_chat_message, body, kC);
  Message named = c_.Expect(e_msg_chat_message);
  EXPECT_EQ(named.header.senderId, kB);
  EXPECT_EQ(named.header.extraParam, kC);
  a_.ExpectQuiet();
  EXPECT_TRUE(Errors().empty());
}

// --- The test's triggers and simulated members --------------------------------

TEST_F(SimRoomTest, TheConferenceComingToAnEndAndTheMeetingOver) {
  JoinThree();
  MakeChairman(a_);
  ASSERT_TRUE(sim_.SetSpeaking(kB, true));
  for (Terminal* t : {&a_, &b_, &c_}) t->Expect(e_msg_speaking_member_list);
  // Dave is simulated, so the counts returned below are the three terminals only.
  ASSERT_TRUE(sim_.AddSimulatedMember(kD, "Dave"));
  for (Terminal* t : {&a_, &b_, &c_}) t->ExpectList();

  // Each terminal gets the notice with the number passed, here "10".
  EXPECT_EQ(sim_.NotifyComingToEnd(kConf, 10), 3);
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->Expect(e_msg_notify_conference_coming_to_end).groups, (ParamGroups{{"10"}}));

  // A delay of zero closes every channel after the meeting-over message, which has an empty body.
  EXPECT_EQ(sim_.EndMeeting(kConf, 0ms), 3);
  for (Terminal* t : {&a_, &b_, &c_}) {
    Message over = t->Expect(e_msg_meeting_over);
    EXPECT_TRUE(over.body.empty());
    EXPECT_TRUE(t->Client().WaitClosed());
  }
  // The server notices the closes on the channels' threads.
  const auto deadline = Clock::now() + 10s;
  while (!sim_.Room(kConf).members.empty() && Clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(sim_.Members(kConf).empty());
  const RoomState room = sim_.Room(kConf);
  EXPECT_TRUE(room.members.empty());
  // The emptied room also has no chairman left.
  EXPECT_EQ(room.chairmanId, kNoMember);

  // The conference can be joined again, fresh.
  Terminal again(sim_, kA, "Alice");
  again.Join();
  // The rejoined conference lists only Alice and sends no chairman message.
  EXPECT_EQ(again.ExpectList(), (ParamGroups{Entry(kA, "Alice")}));
  again.ExpectQuiet();
}

TEST_F(SimRoomTest, AMeetingOverCanLeaveTheChannelsOpen) {
  a_.Join();
  a_.ExpectList();
  // A negative delay sends meeting over but leaves the channel open, so Alice is still a member
  // afterwards.
  EXPECT_EQ(sim_.EndMeeting(kConf, milliseconds(-1)), 1);
  a_.Expect(e_msg_meeting_over);
  EXPECT_FALSE(a_.Client().WaitClosed(300ms));
  EXPECT_EQ(sim_.Members(kConf), (std::vector<std::uint32_t>{kA}));
}

TEST_F(SimRoomTest, SimulatedMembersAreListedAndActThroughTheServer) {
  JoinThree();
  // The third argument appears as the fourth item of Dave's list entry.
  ASSERT_TRUE(sim_.AddSimulatedMember(kD, "Dave", 0));
  // Adding the same id again, or a member of a conference the server does not have, is refused.
  EXPECT_FALSE(sim_.AddSimulatedMember(kD, "Dave again"));
  EXPECT_FALSE(sim_.AddSimulatedMember((77u << 16) | 1u, "nowhere"));
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->ExpectList(), (ParamGroups{Entry(kA, "Alice"), Entry(kB, "Bob"),
                                            Entry(kC, "Carol"), Entry(kD, "Dave", false, 0)}));
  const RoomState room = sim_.Room(kConf);
  ASSERT_NE(room.Find(kD), nullptr);
  EXPECT_TRUE(room.Find(kD)->simulated);
  // Members lists only terminals with channels, while the room counts Dave as well.
  EXPECT_EQ(sim_.Members(kConf), (std::vector<std::uint32_t>{kA, kB, kC}));

  // Dave becomes chairman; Bob's application goes to him, and is dropped.
  ASSERT_TRUE(sim_.SetChairman(kConf, kD));
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->Expect(e_msg_set_chairman).groups, (ParamGroups{{"393222"}}));
  // Bob's application is forwarded to Dave, who has no channel, so no terminal hears of it.
  b_.Send(e_msg_apply_speaking, {{T(kB), T(kD), "0"}});
  a_.ExpectQuiet();
  // Dave grants it and chats to Alice alone.
  ASSERT_TRUE(sim_.ActAsMember(kD, e_msg_apply_speaking, {{T(kB), "0", "0"}}));
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->Expect(e_msg_speaking_member_list).groups, (ParamGroups{{"393220"}}));
  ASSERT_TRUE(sim_.ActAsMember(kD, e_msg_chat_message, Chat(10), kA));
  Message chat = a_.Expect(e_msg_chat_message);
  EXPECT_EQ(chat.header.senderId, kD);
  EXPECT_EQ(chat.header.extraParam, kA);
  b_.ExpectQuiet();
  // Acting as an unknown member, or sending a video request as Dave, is refused.
  EXPECT_FALSE(sim_.ActAsMember((kConf << 16) | 99u, e_msg_chat_message, Chat(10)));
  EXPECT_FALSE(sim_.ActAsMember(kD, e_msg_open_video, {{"1"}}));
  EXPECT_TRUE(Errors().empty());

  // Removing the chairman ends the role.
  ASSERT_TRUE(sim_.RemoveSimulatedMember(kD));
  // Only simulated members can be removed this way.
  EXPECT_FALSE(sim_.RemoveSimulatedMember(kA));  // a terminal, not simulated
  for (Terminal* t : {&a_, &b_, &c_}) {
    // The list now holds the three terminals, and the chairman message names nobody.
    EXPECT_EQ(t->ExpectList().size(), 3u);
    EXPECT_EQ(t->Expect(e_msg_set_chairman).groups, (ParamGroups{{"4294967295"}}));
  }
}

TEST_F(SimRoomTest, SimulatedMembersTakePlacesInTheRoom) {
  // A second simulator, started from a config that already holds a simulated member, runs beside
  // the fixture's one.
  Simulator small;
  SimConfig config = test::TestConfig();  // conference 5: room of 4, 2 counted online
  config.AddSimulatedMember((5u << 16) | 20u, "Sim");
  ASSERT_TRUE(small.Start(config));
  // The simulated member from the config is already in conference 5's room when the simulator
  // starts.
  EXPECT_EQ(small.Room(5).members.size(), 1u);
  // 2 counted online and 1 simulated: one place left in the room of 4.
  std::vector<std::string> answers;
  RawClient first, second;
  for (RawClient* c : {&first, &second}) {
    ASSERT_TRUE(c->Connect(small.SignalPort()));
    ASSERT_TRUE(c->Send(e_msg_open_channel, 0,
                        {{"x", T(c == &first ? (5u << 16) | 3u : (5u << 16) | 4u), "0", "1"}}));
    auto answer = c->Read();
    ASSERT_TRUE(answer);
    // Records the first two answer items, joined by "/", for each connection.
    answers.push_back(answer->Item(0, 0) + "/" + answer->Item(0, 1));
  }
  // With 4 places, 2 counted online and 1 simulated, 4 - 2 - 1 leaves one place: the first joins
  // with "1/0" and the second is refused with "0/3".
  EXPECT_EQ(answers, (std::vector<std::string>{"1/0", "0/3"}));
}

TEST_F(SimRoomTest, SimulatedMembersCountOnlineAtTheManager) {
  RawClient manager;
  ASSERT_TRUE(manager.Connect(sim_.ManagerPort()));
  // The password is sent as the MD5 hex of the text.
  ASSERT_TRUE(manager.Send(e_msg_login_request, 0, {{"alice", Md5Hex("secret"), "1", ""}}));
  ASSERT_TRUE(manager.ReadUntil(e_msg_mgr_logined_list));
  ASSERT_TRUE(sim_.AddSimulatedMember(kD, "Dave"));
  auto count = manager.ReadUntil(e_msg_conference_members_count_update);
  ASSERT_TRUE(count);
  // Conference 6 reports one online after Dave is added, and zero after he is removed.
  EXPECT_EQ(count->groups, (ParamGroups{{"6", "1"}}));
  ASSERT_TRUE(sim_.RemoveSimulatedMember(kD));
  count = manager.ReadUntil(e_msg_conference_members_count_update);
  ASSERT_TRUE(count);
  EXPECT_EQ(count->groups, (ParamGroups{{"6", "0"}}));
}

TEST_F(SimRoomTest, ATerminalCanBeMadeChairmanAndTheRoleTakenAway) {
  JoinThree();
  // Dave was never added here, so he cannot be made chairman.
  EXPECT_FALSE(sim_.SetChairman(kConf, kD));  // not in the conference
  MakeChairman(c_);
  a_.Send(e_msg_apply_chairman, {{T(kA), "1"}});
  // With Carol chairman, Alice's application is refused; the response names Carol as chairman and
  // Alice as applicant.
  EXPECT_EQ(a_.Expect(e_msg_apply_chairman_response).groups,
            (ParamGroups{{"0", "1", "393221", "393219"}}));
  // Passing no member takes the role away; every terminal hears a chairman message naming nobody.
  ASSERT_TRUE(sim_.SetChairman(kConf, kNoMember));
  for (Terminal* t : {&a_, &b_, &c_})
    EXPECT_EQ(t->Expect(e_msg_set_chairman).groups, (ParamGroups{{"4294967295"}}));
  // The last argument leaves Bob out, so the rolling text reaches Alice and Carol and the call
  // returns 2.
  EXPECT_EQ(sim_.SendToConference(kConf, e_msg_rolling_text, {{"notice"}}, 0, 0, kB), 2);
  EXPECT_EQ(a_.Expect(e_msg_rolling_text).groups, (ParamGroups{{"notice"}}));
  EXPECT_EQ(c_.Expect(e_msg_rolling_text).groups, (ParamGroups{{"notice"}}));
  b_.ExpectQuiet();
}

}  // namespace
}  // namespace kivsim
