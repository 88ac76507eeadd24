// The simulated manager server, driven by a raw-socket terminal.
#include "KivSim.h"
#include "RawClient.h"
#include "SimFixture.h"
#include "SimTestConfig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kivsim {
namespace {

using test::Message;
using test::RawClient;
using namespace std::chrono_literals;

// Each test gets its own started simulator. The helpers below talk to its manager port the way a
// terminal would, and the fixture's Errors() gives the protocol faults the simulator reports.
class SimManagerTest : public test::SimFixture {
 protected:
  // An ASSERT inside SetUp ends the test before its body runs if the simulator fails to start.
  void SetUp() override { ASSERT_TRUE(sim_.Start(test::TestConfig())); }

  // Connects and sends a well-formed login request.
  void SendLogin(RawClient& client, const std::string& account, const std::string& password) {
    ASSERT_TRUE(client.Connect(sim_.ManagerPort()));
    // A well-formed request has sender 0 and four items: the account, the password's lower-case
    // hex digest, "1" and a fourth string. MalformedLoginRequestIsReported shows each departure
    // being reported.
    ASSERT_TRUE(client.Send(e_msg_login_request, 0,
                            {{account, Md5Hex(password), "1", "00-1a-2b-3c-4d-5e"}}));
  }

  // Logs in and reads everything the manager sends after the answer.
  void LogIn(RawClient& client, const std::string& account, const std::string& password) {
    // Item 0 of the answer is "1" on acceptance and "0" on refusal. The logged-in users list is
    // the last message the manager sends after the answer, so reading up to it leaves only later
    // messages unread.
    SendLogin(client, account, password);
    auto answer = client.Read();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->Item(0, 0), "1");
    ASSERT_TRUE(client.ReadUntil(e_msg_mgr_logined_list));
  }
};

// The expected order after a login is the answer (1000001), the conference list (1000002), the
// member counts (1000003), the server list (1000010) and the logged-in users (1000007).
TEST_F(SimManagerTest, LoginIsAnsweredWithFiveItemsAndTheListsFollow) {
  RawClient client;
  SendLogin(client, "alice", "secret");
  auto answer = client.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->header.msgId, 1000001u);
  EXPECT_EQ(answer->header.version, 0x0100);
  EXPECT_EQ(answer->header.senderId, 0u);
  // The five items are the result, the user id (3), the display name, the code (items 3 and 4
  // carry the code and notice in the refusal tests) and an empty fourth.
  EXPECT_EQ(answer->groups, (ParamGroups{{"1", "3", "Alice", "0", ""}}));

  auto list = client.Read();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->header.msgId, 1000002u);
  // The hidden conference is not listed; restricted ones are, with their
  // access list, for the terminal to filter.
  ASSERT_EQ(list->groups.size(), 3u);
  // Every conference group has 34 items. Item 9 is the host, item 10 the signal port, item 11 the
  // audio port, and items 12 and 13 both the video port.
  for (const Group& g : list->groups) EXPECT_EQ(g.size(), 34u);
  EXPECT_EQ(list->Item(0, 0), "5");
  EXPECT_EQ(list->Item(0, 1), "Weekly");
  EXPECT_EQ(list->Item(0, 5), "");
  EXPECT_EQ(list->Item(0, 8), "4");
  EXPECT_EQ(list->Item(0, 9), "127.0.0.1");
  EXPECT_EQ(list->Item(0, 10), std::to_string(sim_.SignalPort()));
  EXPECT_EQ(list->Item(0, 11), std::to_string(sim_.AudioPort()));
  EXPECT_EQ(list->Item(0, 12), std::to_string(sim_.VideoPort()));
  EXPECT_EQ(list->Item(0, 13), std::to_string(sim_.VideoPort()));
  EXPECT_EQ(list->Item(0, 21), "352x288");
  EXPECT_EQ(list->Item(0, 32), "");
  EXPECT_EQ(list->Item(0, 33), "0");
  EXPECT_EQ(list->Item(1, 5), "review6");
  EXPECT_EQ(list->Item(1, 6), "chair6");
  EXPECT_EQ(list->Item(1, 20), "42");
  // Only the third conference has an access list ("3,4") and "1" at item 33. The first has "" and
  // "0".
  EXPECT_EQ(list->Item(2, 32), "3,4");
  EXPECT_EQ(list->Item(2, 33), "1");

  auto counts = client.Read();
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->header.msgId, 1000003u);
  // Conference 5 has two members online; the others have none.
  EXPECT_EQ(counts->groups, (ParamGroups{{"5", "2"}, {"6", "0"}, {"7", "0"}}));

  auto servers = client.Read();
  ASSERT_TRUE(servers);
  EXPECT_EQ(servers->header.msgId, 1000010u);
  ASSERT_EQ(servers->groups.size(), 2u);
  // Each server group has eight items, with item 4 being that server's own probe port. The check
  // at the end shows the two servers' probe ports differ.
  EXPECT_EQ(servers->groups[0],
            (Group{"1", "North", "127.0.0.1", "0", std::to_string(sim_.ProbePort(1)),
                   std::to_string(sim_.VideoPort()), "0", "3"}));
  EXPECT_EQ(servers->Item(1, 1), "South");
  EXPECT_NE(sim_.ProbePort(1), sim_.ProbePort(2));

  auto users = client.Read();
  ASSERT_TRUE(users);
  EXPECT_EQ(users->header.msgId, 1000007u);
  EXPECT_EQ(users->groups, (ParamGroups{{"3", "Alice"}}));

  EXPECT_EQ(sim_.OnlineUsers(), (std::vector<std::uint32_t>{3}));
  // The simulator records the request as received, with its items unchanged and the manager
  // channel it came in on.
  auto login = sim_.WaitForMessage(e_msg_login_request, 1s);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->Item(0, 0), "alice");
  EXPECT_EQ(login->Item(0, 1), Md5Hex("secret"));
  EXPECT_EQ(login->channel, kManagerChannel);
  EXPECT_TRUE(sim_.WaitForEvent(EventKind::LoggedIn, Side::Manager, 1s));
  EXPECT_TRUE(Errors().empty());
}

// code is the text expected at item 3 of the refusing answer.
struct RefusalCase {
  const char* account;
  const char* password;
  const char* code;
};

// gtest prints each parameter as account and code instead of raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.account << " code " << c.code; }

class SimManagerRefusal : public SimManagerTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SimManagerRefusal, RefusesWithItsCode) {
  RawClient client;
  SendLogin(client, GetParam().account, GetParam().password);
  auto answer = client.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->header.msgId, 1000001u);
  ASSERT_EQ(answer->groups.size(), 1u);
  ASSERT_EQ(answer->groups[0].size(), 5u);
  EXPECT_EQ(answer->Item(0, 0), "0");
  EXPECT_EQ(answer->Item(0, 3), GetParam().code);
  // Nothing follows a refusal.
  EXPECT_FALSE(client.Read(300ms));
  EXPECT_TRUE(sim_.OnlineUsers().empty());
  auto refused = sim_.WaitForEvent(EventKind::LoginRefused, Side::Manager, 1s);
  ASSERT_TRUE(refused);
  EXPECT_EQ(std::to_string(refused->code), GetParam().code);
}

// A wrong password and an unknown account give the same code, 2.
INSTANTIATE_TEST_SUITE_P(SimAccounts, SimManagerRefusal,
                         ::testing::Values(RefusalCase{"alice", "wrong", "2"},
                                           RefusalCase{"nobody", "secret", "2"},
                                           RefusalCase{"carol", "carol", "6"}));

TEST_F(SimManagerTest, DigestIsComparedExactly) {
  // An upper-case digest is not what terminals send: refused and reported.
  RawClient client;
  ASSERT_TRUE(client.Connect(sim_.ManagerPort()));
  std::string upper = Md5Hex("secret");
  // std::transform upper-cases the digest in place. The fourth item is empty here, and the single
  // reported error shows that an empty fourth item is not itself a fault.
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  ASSERT_TRUE(client.Send(e_msg_login_request, 0, {{"alice", upper, "1", ""}}));
  auto answer = client.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Item(0, 3), "2");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("digest"), std::string::npos);
}

// Scripting all eight codes shows that a refusal answer carries user id "0", an empty name, the
// code and the notice. Each pass re-scripts before its own login.
TEST_F(SimManagerTest, ScriptedRefusalsGiveEachCodeAndTheUpdateNotice) {
  OpeningScript script;
  script.fault = Fault::Refuse;
  script.count = 8;
  for (int code = 1; code <= 8; ++code) {
    script.code = code;
    // The notice has the form version#size#URL (see the next test). It is given only with code 1
    // and left empty otherwise.
    script.updateNotice = code == 1 ? "2.0.1#1048576#http://update/kiv.exe" : "";
    sim_.ScriptLogins(script);
    RawClient client;
    SendLogin(client, "alice", "secret");
    auto answer = client.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->groups,
              (ParamGroups{{"0", "0", "", std::to_string(code), script.updateNotice}}));
  }
}

TEST_F(SimManagerTest, CodeOneAlwaysCarriesAnUpdateNotice) {
  OpeningScript script;
  script.fault = Fault::Refuse;
  script.code = 1;
  sim_.ScriptLogins(script);
  RawClient client;
  SendLogin(client, "alice", "secret");
  auto answer = client.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Item(0, 3), "1");
  const std::string notice = answer->Item(0, 4);
  // version, package size and file URL joined by "#"
  const std::size_t first = notice.find('#');
  ASSERT_NE(first, std::string::npos);
  const std::size_t second = notice.find('#', first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_GT(first, 0u);
  EXPECT_GT(ReadNumber(notice.substr(first + 1)), 0u);
  EXPECT_EQ(notice.compare(second + 1, 7, "http://"), 0);
}

// With count 2, the first two logins on fresh connections are refused and the third is accepted.
// Any script left over would spill into later logins.
TEST_F(SimManagerTest, ScriptAppliesToTheNextLoginsOnly) {
  OpeningScript script;
  script.fault = Fault::Refuse;
  script.count = 2;
  script.code = 3;
  sim_.ScriptLogins(script);
  for (const char* expected : {"0", "0", "1"}) {
    RawClient client;
    SendLogin(client, "alice", "secret");
    auto answer = client.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Item(0, 0), expected);
  }
}

// Even though no answer comes, the request is still recorded and nobody goes online.
TEST_F(SimManagerTest, NeverAnswerKeepsTheConnectionOpenAndSilent) {
  OpeningScript script;
  script.fault = Fault::NeverAnswer;
  sim_.ScriptLogins(script);
  RawClient client;
  SendLogin(client, "alice", "secret");
  EXPECT_FALSE(client.Read(500ms));
  EXPECT_FALSE(client.Closed());
  EXPECT_TRUE(sim_.WaitForMessage(e_msg_login_request, 1s));
  EXPECT_TRUE(sim_.OnlineUsers().empty());
}

// The 2 s read returns nothing because the manager closes the connection instead of answering.
TEST_F(SimManagerTest, CloseAtOnceClosesWithoutAnswer) {
  OpeningScript script;
  script.fault = Fault::CloseAtOnce;
  sim_.ScriptLogins(script);
  RawClient client;
  SendLogin(client, "alice", "secret");
  EXPECT_FALSE(client.Read(2s));
  EXPECT_TRUE(client.Closed());
}

// Without a configured duplicate policy, the second login closes the first connection and user 3
// stays online once.
TEST_F(SimManagerTest, SecondLoginReplacesTheFirstByDefault) {
  RawClient first, second;
  LogIn(first, "alice", "secret");
  LogIn(second, "alice", "secret");
  EXPECT_TRUE(first.WaitClosed());
  EXPECT_EQ(sim_.OnlineUsers(), (std::vector<std::uint32_t>{3}));
}

// The policy has to be set before Start, so this test builds its own simulator instead of using
// the fixture.
TEST(SimManagerDuplicate, SecondLoginIsRefusedWithCodeFourWhenConfigured) {
  SimConfig config = test::TestConfig();
  config.duplicateLogin = DuplicateLogin::Refuse;
  Simulator sim;
  ASSERT_TRUE(sim.Start(config));
  RawClient first, second;
  ASSERT_TRUE(first.Connect(sim.ManagerPort()));
  ASSERT_TRUE(first.Send(e_msg_login_request, 0, {{"alice", Md5Hex("secret"), "1", ""}}));
  ASSERT_TRUE(first.Read());
  ASSERT_TRUE(second.Connect(sim.ManagerPort()));
  ASSERT_TRUE(second.Send(e_msg_login_request, 0, {{"alice", Md5Hex("secret"), "1", ""}}));
  auto answer = second.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Item(0, 0), "0");
  EXPECT_EQ(answer->Item(0, 3), "4");
}

TEST_F(SimManagerTest, LogoutTakesTheUserOffTheOthersLists) {
  RawClient alice, bob;
  LogIn(alice, "alice", "secret");
  LogIn(bob, "bob", "hunter2");
  // Alice's own LogIn consumed her first list, so the next list she reads is the one sent when Bob
  // logged in.
  auto both = alice.ReadUntil(e_msg_mgr_logined_list);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->groups, (ParamGroups{{"3", "Alice"}, {"4", "Bob"}}));

  // Only events recorded after this sequence number count, so earlier manager events cannot
  // satisfy the wait.
  const std::uint64_t before = sim_.LastSeq();
  ASSERT_TRUE(bob.Send(e_msg_logout, 4, {{"goodbye!"}}));
  auto loggedOut = sim_.WaitForEvent(EventKind::LoggedOut, Side::Manager, 2s, before);
  ASSERT_TRUE(loggedOut);
  EXPECT_EQ(loggedOut->peerId, 4u);
  auto alone = alice.ReadUntil(e_msg_mgr_logined_list);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->groups, (ParamGroups{{"3", "Alice"}}));
  EXPECT_EQ(sim_.OnlineUsers(), (std::vector<std::uint32_t>{3}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SimManagerTest, ClosedConnectionTakesTheUserOffline) {
  RawClient alice, bob;
  LogIn(alice, "alice", "secret");
  LogIn(bob, "bob", "hunter2");
  bob.Close();
  // Bob's login list is still unread at Alice, so it comes first. The list sent after the close is
  // the second one.
  auto alone = alice.ReadUntil(e_msg_mgr_logined_list);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->groups, (ParamGroups{{"3", "Alice"}, {"4", "Bob"}}));
  alone = alice.ReadUntil(e_msg_mgr_logined_list);
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->groups, (ParamGroups{{"3", "Alice"}}));
}

// All three heartbeats are recorded, including the faulty ones. The two errors come in sending
// order: a foreign sender, then a heartbeat with a body.
TEST_F(SimManagerTest, HeartbeatsAreRecordedAndFaultsReported) {
  RawClient client;
  LogIn(client, "alice", "secret");
  ASSERT_TRUE(client.SendEmpty(e_msg_heartbeat, 3));
  ASSERT_TRUE(client.SendEmpty(e_msg_heartbeat, 99));
  ASSERT_TRUE(client.Send(e_msg_heartbeat, 3, {{"x"}}));
  ASSERT_TRUE(sim_.WaitForCount(e_msg_heartbeat, 3, 2s));
  const auto beats = sim_.Messages(e_msg_heartbeat);
  EXPECT_EQ(beats[0].senderId(), 3u);
  EXPECT_EQ(beats[0].peerId, 3u);
  EXPECT_TRUE(beats[0].body.empty());
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("sender 99"), std::string::npos);
  EXPECT_NE(errors[1].find("heartbeat with a body"), std::string::npos);
}

TEST_F(SimManagerTest, MalformedLoginRequestIsReported) {
  RawClient client;
  ASSERT_TRUE(client.Connect(sim_.ManagerPort()));
  // Sender 7, three items and "2" as the third item each give their own error, and the request is
  // still answered.
  ASSERT_TRUE(client.Send(e_msg_login_request, 7, {{"alice", Md5Hex("secret"), "2"}}));
  ASSERT_TRUE(client.Read());
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 3u);  // sender, item count, item 2
  EXPECT_NE(errors[0].find("sender 7"), std::string::npos);
  EXPECT_NE(errors[1].find("four items"), std::string::npos);
  EXPECT_NE(errors[2].find("item 2"), std::string::npos);
}

// Any message before a login request closes the connection and reports one error.
TEST_F(SimManagerTest, AnythingBeforeTheLoginEndsTheConnection) {
  RawClient client;
  ASSERT_TRUE(client.Connect(sim_.ManagerPort()));
  ASSERT_TRUE(client.SendEmpty(e_msg_heartbeat, 0));
  EXPECT_TRUE(client.WaitClosed());
  ASSERT_EQ(Errors().size(), 1u);
}

// The header declares a 65531-byte body. The connection closes before any body arrives, the error
// names the length, and no login request is recorded.
TEST_F(SimManagerTest, OversizeBodyLengthEndsTheConnection) {
  RawClient client;
  ASSERT_TRUE(client.Connect(sim_.ManagerPort()));
  const std::string header = {0x01, 0x00, 0x00, 0x0F, 0x42, 0x40, 0, 0, 0, 0, 0, 0, 0, 0,
                              char(0xFF), char(0xFB)};  // 65531 body bytes
  ASSERT_TRUE(client.SendBytes(header));
  EXPECT_TRUE(client.WaitClosed());
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("65531"), std::string::npos);
  EXPECT_EQ(sim_.CountMessages(e_msg_login_request), 0u);
}

TEST_F(SimManagerTest, KeepAliveFlowsOnAnIdleLinkUnlessSilent) {
  RawClient client, signal;
  LogIn(client, "alice", "secret");
  // Alice's signal channel: the conference server's keep-alives, written on
  // the same ticks as the manager's, time the silence below.
  ASSERT_TRUE(signal.Connect(sim_.SignalPort()));
  // The channel id is built from 5 and 3 as shown. Reading up to the response leaves the signal
  // channel carrying only keep-alives afterwards.
  ASSERT_TRUE(signal.Send(e_msg_open_channel, 0, {{"Alice", NumberText((5u << 16) | 3u), "0", "1"}}));
  ASSERT_TRUE(signal.ReadUntil(e_msg_open_channel_response));
  // Keep-alives from here on (the configured interval is a minute): each
  // connection reads every one written to it.
  sim_.SetKeepAlive(200ms);
  auto beat = client.ReadUntil(e_msg_heartbeat, 3s);
  ASSERT_TRUE(beat);
  EXPECT_TRUE(beat->body.empty());
  sim_.SetManagerSilent(true);
  // sent is the number of manager keep-alives written before the silence.
  const std::uint64_t sent = sim_.KeepAlivesSent(Side::Manager);
  // Five signal keep-alives more than those written so far: five ticks since
  // the silence, in which the idle link's keep-alives fell due too. One that
  // had looked at the silence before it was set may still be written, and
  // no other.
  const std::uint64_t ticks = sim_.KeepAlivesSent(Side::Conference) + 5;
  for (std::uint64_t n = 0; n < ticks; ++n) ASSERT_TRUE(signal.ReadUntil(e_msg_channel_heartbeat));
  const std::uint64_t quiet = sim_.KeepAlivesSent(Side::Manager);
  // For example, if sent is 2, one keep-alive already past the check may still be written, so
  // quiet is at most 3.
  EXPECT_LE(quiet, sent + 1);
  // All those written come through on the open connection; after the
  // silence the keep-alives come again.
  for (std::uint64_t n = 1; n < quiet; ++n) ASSERT_TRUE(client.ReadUntil(e_msg_heartbeat));
  EXPECT_FALSE(client.Closed());
  sim_.SetManagerSilent(false);
  EXPECT_TRUE(client.ReadUntil(e_msg_heartbeat, 3s));
}

TEST_F(SimManagerTest, InvitationsAreRelayedAndSent) {
  RawClient alice, bob;
  LogIn(alice, "alice", "secret");
  LogIn(bob, "bob", "hunter2");
  // Bob's invitation carries Alice's display name, conference 6 and "review6", but not the two
  // ids. InviteUser sends the same message under a given name and returns false for an unknown
  // user such as 42.
  ASSERT_TRUE(alice.Send(e_msg_mgr_invite_member, 3, {{"3", "4", "6", "review6"}}));
  auto invitation = bob.ReadUntil(e_msg_join_conference);
  ASSERT_TRUE(invitation);
  EXPECT_EQ(invitation->groups, (ParamGroups{{"Alice", "6", "review6"}}));

  EXPECT_TRUE(sim_.InviteUser(3, 5, "", "admin"));
  invitation = alice.ReadUntil(e_msg_join_conference);
  ASSERT_TRUE(invitation);
  EXPECT_EQ(invitation->groups, (ParamGroups{{"admin", "5", ""}}));
  EXPECT_FALSE(sim_.InviteUser(42, 5, "", "admin"));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SimManagerTest, ChangesAreSentToEveryLoggedInTerminal) {
  RawClient alice, bob;
  LogIn(alice, "alice", "secret");
  LogIn(bob, "bob", "hunter2");

  // Every logged-in connection receives the count update, not just one of them.
  sim_.SetOnlineCount(6, 11);
  for (RawClient* c : {&alice, &bob}) {
    auto count = c->ReadUntil(e_msg_conference_members_count_update);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->groups, (ParamGroups{{"6", "11"}}));
  }

  Conference extra;
  extra.id = 12;
  extra.name = "Extra";
  sim_.SetConferences({extra});
  auto list = bob.ReadUntil(e_msg_conferencelist_update);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->groups.size(), 1u);
  EXPECT_EQ(list->Item(0, 0), "12");
  EXPECT_EQ(list->Item(0, 10), std::to_string(sim_.SignalPort()));
  // Right after a conference list update, the manager sends a counts message covering the new
  // list, with zero members here.
  auto counts = bob.Read();
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->header.msgId, 1000003u);
  EXPECT_EQ(counts->groups, (ParamGroups{{"12", "0"}}));

  MediaServer east;
  east.id = 3;
  east.zone = "East";
  sim_.SetMediaServers({east});
  auto servers = alice.ReadUntil(e_msg_cluster_server_list);
  ASSERT_TRUE(servers);
  ASSERT_EQ(servers->groups.size(), 1u);
  // Setting a new server gives it a nonzero probe port, which the list reports at item 4.
  ASSERT_NE(sim_.ProbePort(3), 0);
  EXPECT_EQ(servers->Item(0, 4), std::to_string(sim_.ProbePort(3)));

  // SendToUser writes an arbitrary message to user 4 and reports 1 here, since Bob has one
  // connection.
  EXPECT_EQ(sim_.SendToUser(4, 1000099, {{"x"}}), 1);
  auto raw = bob.ReadUntil(1000099);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->Item(0, 0), "x");
}

TEST_F(SimManagerTest, CloseLaterClosesAfterTheDelay) {
  RawClient client;
  LogIn(client, "alice", "secret");
  const auto start = Clock::now();
  EXPECT_EQ(sim_.CloseManagerConnections(3, 300ms), 1);
  EXPECT_TRUE(client.WaitClosed());
  // The bound is 250 ms rather than 300 ms, which leaves room for timer granularity.
  EXPECT_GE(Clock::now() - start, 250ms);
  EXPECT_TRUE(sim_.WaitForEvent(EventKind::Closed, Side::Manager, 2s));
}

TEST_F(SimManagerTest, WaitHelpersSeeOnlyLaterMessagesAndTimeOut) {
  RawClient client;
  LogIn(client, "alice", "secret");
  ASSERT_TRUE(client.SendEmpty(e_msg_heartbeat, 3));
  auto first = sim_.WaitForMessage(e_msg_heartbeat, 2s);
  ASSERT_TRUE(first);
  // Passing the first message's seq restricts the wait to later messages, so it times out after
  // 100 ms until a second heartbeat is sent.
  EXPECT_FALSE(sim_.WaitForMessage(e_msg_heartbeat, 100ms, first->seq));
  ASSERT_TRUE(client.SendEmpty(e_msg_heartbeat, 3));
  auto second = sim_.WaitForMessage(e_msg_heartbeat, 2s, first->seq);
  ASSERT_TRUE(second);
  EXPECT_GT(second->seq, first->seq);
  EXPECT_GE(second->arrival, first->arrival);
}

}  // namespace
}  // namespace kivsim
