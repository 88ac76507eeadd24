// The simulator's configuration file and its builders.
#include "KivSim.h"
#include "RawClient.h"

#include <gtest/gtest.h>

namespace kivsim {
namespace {

using namespace std::chrono_literals;

// One text covers every section kind: simulator, two accounts, a conference, a media server and a
// member. Blank lines and "#" lines must be skipped.
TEST(SimConfigParse, ReadsEverySection) {
  const std::string text =
      "# comment\n"
      "[simulator]\n"
      "listen = 127.0.0.1\n"
      "manager_port = 0\n"
      "keepalive_ms = 2500\n"
      "duplicate_login = refuse\n"
      "member_list_page = 3\n"
      "shared_browsing = 1\n"
      "server_sender = 4242\n"
      "completion_from_server = 1\n"
      "rights_ids = signed\n"
      "data_right_lists = 0\n"
      "chairman_notices = 0\n"
      "\n"
      "[account alice]\n"
      "password = secret\n"
      "name = Alice A\n"
      "user_id = 3\n"
      "[account bob]\n"
      "password_md5 = 5EF50BDFAEBA5BE9DABDC9804099A663\n"
      "user_id = 4\n"
      "frozen = 1\n"
      "[conference 6]\n"
      "name = Review\n"
      "password = review6\n"
      "access = 3, 4\n"
      "cluster_mode = 1\n"
      "hidden = 0\n"
      "online = 2\n"
      "signal_port = 30001\n"
      "item.20 = 9\n"
      "[media_server 2]\n"
      "zone = South\n"
      "load = 10\n"
      "delay_ms = 120\n"
      "silent = 1\n"
      "[member 393221]\n"
      "name = Carol C\n"
      "value = 0\n";
  SimConfig c;
  std::string error;
  // On failure, Parse fills error, which the assertion prints.
  ASSERT_TRUE(SimConfig::Parse(text, c, &error)) << error;
  EXPECT_EQ(c.keepAliveMs, 2500u);
  EXPECT_EQ(c.memberListPageSize, 3u);
  EXPECT_TRUE(c.sharedBrowsing);
  EXPECT_EQ(c.serverSenderId, 4242u);
  EXPECT_TRUE(c.completionFromServer);
  EXPECT_TRUE(c.signedRightsIds);
  EXPECT_FALSE(c.dataRightLists);
  EXPECT_FALSE(c.chairmanNotices);
  ASSERT_EQ(c.simulatedMembers.size(), 1u);
  EXPECT_EQ(c.simulatedMembers[0].memberId, 393221u);
  EXPECT_EQ(c.simulatedMembers[0].name, "Carol C");
  EXPECT_EQ(c.simulatedMembers[0].listValue, 0u);
  EXPECT_EQ(c.duplicateLogin, DuplicateLogin::Refuse);
  ASSERT_EQ(c.accounts.size(), 2u);
  EXPECT_EQ(c.accounts[0].displayName, "Alice A");
  EXPECT_EQ(c.accounts[0].passwordMd5, "5eb65d433a752f20d1da4eb86c784c8a");  // MD5 of "secret"
  // Bob's upper-case password_md5 comes back lower-cased and equal to the digest stored for
  // alice's plain "secret".
  EXPECT_EQ(c.accounts[1].passwordMd5, "5eb65d433a752f20d1da4eb86c784c8a");
  EXPECT_TRUE(c.accounts[1].frozen);
  ASSERT_EQ(c.conferences.size(), 1u);
  const Conference& r = c.conferences[0];
  EXPECT_EQ(r.id, 6u);
  EXPECT_EQ(r.password, "review6");
  // Spaces around the comma are trimmed.
  EXPECT_EQ(r.accessList, (std::vector<std::uint32_t>{3, 4}));
  EXPECT_TRUE(r.clusterMode);
  EXPECT_EQ(r.onlineCount, 2u);
  EXPECT_EQ(r.signalPort, 30001);
  // The value of item.20 is kept as the raw string "9".
  EXPECT_EQ(r.extraItems.at(20), "9");
  ASSERT_EQ(c.mediaServers.size(), 1u);
  EXPECT_EQ(c.mediaServers[0].replyDelayMs, 120u);
  EXPECT_TRUE(c.mediaServers[0].silent);
}

// where is a piece of text that the error message must contain, usually a "line N" counted from 1.
struct BadCase {
  const char* name;
  const char* text;
  const char* where;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class SimConfigBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(SimConfigBad, NamesTheLine) {
  SimConfig c;
  std::string error;
  EXPECT_FALSE(SimConfig::Parse(GetParam().text, c, &error));
  EXPECT_NE(error.find(GetParam().where), std::string::npos) << error;
}

// The lambda names each instance after BadCase::name. Two cases name no line: an account without a
// password is reported as "no password", and member 131073, which is (2 << 16) | 1, points at
// conference 2 when only conference 1 exists. Member 65537 is (1 << 16) | 1, a member of
// conference 1. item.5 is refused, whereas item.20 is accepted above.
INSTANTIATE_TEST_SUITE_P(
    SimCases, SimConfigBad,
    ::testing::Values(BadCase{"UnknownSection", "[nothing]\n", "line 1"},
                      BadCase{"KeyOutsideSection", "\nkey = 1\n", "line 2"},
                      BadCase{"UnknownKey", "[simulator]\nport = 1\n", "line 2"},
                      BadCase{"PortTooLarge", "[simulator]\nmanager_port = 70000\n", "line 2"},
                      BadCase{"ConferenceWithoutId", "[conference]\n", "line 1"},
                      BadCase{"DuplicateConference", "[conference 1]\n[conference 1]\n", "line 2"},
                      BadCase{"BoolNotZeroOrOne", "[conference 1]\nhidden = yes\n", "line 2"},
                      BadCase{"BrowsingNotZeroOrOne", "[simulator]\nshared_browsing = on\n", "line 2"},
                      BadCase{"ItemNotCarried", "[conference 1]\nitem.5 = x\n", "line 2"},
                      BadCase{"ShortDigest", "[account a]\npassword_md5 = abc\n", "line 2"},
                      BadCase{"AccountWithoutPassword", "[account a]\nuser_id = 1\n", "no password"},
                      BadCase{"MemberOfNoConference", "[conference 1]\n[member 131073]\n",
                              "member 131073"},
                      BadCase{"DuplicateMember",
                              "[conference 1]\n[member 65537]\n[member 65537]\n", "line 3"},
                      BadCase{"PageSizeNotANumber", "[simulator]\nmember_list_page = -1\n",
                              "line 2"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(SimConfigSample, SampleFileStartsAndServesItsConferences) {
  SimConfig c;
  std::string error;
  // KIVSIM_SAMPLE_DIR is pasted as a string literal before the file name.
  ASSERT_TRUE(SimConfig::LoadFile(KIVSIM_SAMPLE_DIR "/kivsim.ini", c, &error)) << error;
  EXPECT_EQ(c.accounts.size(), 2u);
  EXPECT_GE(c.conferences.size(), 3u);
  EXPECT_EQ(c.mediaServers.size(), 2u);
  bool withPassword = false;
  for (const Conference& conf : c.conferences) withPassword |= !conf.password.empty();
  EXPECT_TRUE(withPassword);
  EXPECT_TRUE(c.sharedBrowsing);  // the demo's members open shared pages
  // Ephemeral ports, so that the test runs beside a demo and other tests.
  c.managerPort = c.signalPort = c.videoPort = c.audioPort = 0;
  Simulator sim;
  ASSERT_TRUE(sim.Start(c, &error)) << error;
  test::RawClient client;
  ASSERT_TRUE(client.Connect(sim.ManagerPort()));
  // The login group is name, MD5 hex of the password, "1" and an empty item. The answer's item 0
  // is "1" and item 2 is the display name.
  ASSERT_TRUE(client.Send(e_msg_login_request, 0, {{"alice", Md5Hex("alice123"), "1", ""}}));
  auto answer = client.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Item(0, 0), "1");
  EXPECT_EQ(answer->Item(0, 2), "Alice");
  // ReadUntil skips whatever the server sends between the login answer and the conference list.
  auto list = client.ReadUntil(e_msg_conferencelist_update);
  ASSERT_TRUE(list);
  // The list has one parameter group per visible conference.
  EXPECT_EQ(list->groups.size(), c.conferences.size() - 1);  // one is hidden

  // Its simulated members are in their conferences from the start.
  ASSERT_FALSE(c.simulatedMembers.empty());
  const SimulatedMember& sm = c.simulatedMembers[0];
  // The member id's high 16 bits are its conference id, e.g. 393221 >> 16 = 6.
  const RoomState room = sim.Room(sm.memberId >> 16);
  ASSERT_NE(room.Find(sm.memberId), nullptr);
  EXPECT_TRUE(room.Find(sm.memberId)->simulated);
}

TEST(SimConfigMembers, AMemberOfAnUnknownConferenceFailsTheStart) {
  SimConfig c;
  // (9 << 16) | 1 = 589825. The empty config has no conference 9, so the error must name that id
  // and the simulator must not be left running.
  c.AddSimulatedMember((9u << 16) | 1u, "Nobody");
  Simulator sim;
  std::string error;
  EXPECT_FALSE(sim.Start(c, &error));
  EXPECT_NE(error.find("589825"), std::string::npos) << error;
  EXPECT_FALSE(sim.Running());
}

// A second Start fails while running. After Stop the client sees the close, and a restart gets an
// empty message log and a bound manager port.
TEST(SimLife, StartsAgainAfterStopWithAFreshLog) {
  SimConfig c;
  c.AddAccount("a", "p", "A", 1);
  Simulator sim;
  ASSERT_TRUE(sim.Start(c));
  EXPECT_FALSE(sim.Start(c));  // already running
  test::RawClient client;
  ASSERT_TRUE(client.Connect(sim.ManagerPort()));
  ASSERT_TRUE(client.Send(e_msg_login_request, 0, {{"a", Md5Hex("p"), "1", ""}}));
  // Waiting until the login is logged makes sure that the log cleared by the restart was not
  // already empty.
  ASSERT_TRUE(sim.WaitForMessage(e_msg_login_request, 2s));
  sim.Stop();
  EXPECT_TRUE(client.WaitClosed());
  EXPECT_FALSE(sim.Running());
  ASSERT_TRUE(sim.Start(c));
  EXPECT_TRUE(sim.Messages().empty());
  EXPECT_NE(sim.ManagerPort(), 0);
}

TEST(SimLife, ForgetUpToDropsOnlyEarlierEntries) {
  SimConfig c;
  c.AddAccount("a", "p", "A", 1);
  Simulator sim;
  ASSERT_TRUE(sim.Start(c));
  test::RawClient client;
  ASSERT_TRUE(client.Connect(sim.ManagerPort()));
  ASSERT_TRUE(client.Send(e_msg_login_request, 0, {{"a", Md5Hex("p"), "1", ""}}));
  ASSERT_TRUE(sim.WaitForMessage(e_msg_login_request, 2s));
  // Taken once the login is logged, so the login's entry is at or below upTo and the heartbeat's
  // is above it.
  const std::uint64_t upTo = sim.LastSeq();
  ASSERT_TRUE(client.SendEmpty(e_msg_heartbeat, 1));
  ASSERT_TRUE(sim.WaitForMessage(e_msg_heartbeat, 2s));
  sim.ForgetUpTo(upTo);
  const auto left = sim.Messages();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].msgId(), e_msg_heartbeat);
  // Connection events are pruned by the same sequence bound.
  for (const ConnectionEvent& e : sim.Events()) EXPECT_GT(e.seq, upTo);
}

// The first simulator holds an ephemeral signal port. The second asks for that port fixed, so its
// bind fails, the error mentions "signal" and it is not left running.
TEST(SimLife, BusyFixedPortFailsTheStart) {
  Simulator first;
  ASSERT_TRUE(first.Start(SimConfig()));
  SimConfig c;
  c.signalPort = first.SignalPort();
  Simulator second;
  std::string error;
  EXPECT_FALSE(second.Start(c, &error));
  EXPECT_NE(error.find("signal"), std::string::npos) << error;
  EXPECT_FALSE(second.Running());
}

}  // namespace
}  // namespace kivsim
