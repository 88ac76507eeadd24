// The manager handlers against the simulated manager's own lists: what the
// launcher gets after login, and each user's access lists (fixture:
// ManagerHandlersFixture.h).
#include "ManagerHandlersFixture.h"

namespace {

using namespace managerhandlers;

// Against the simulated manager's own lists.

kivsim::Conference MakeConference(uint32_t id, const std::string& name,
                                 std::vector<uint32_t> access = {}, uint32_t online = 0)
{
  // Builds a simulated conference; an empty access list, as conference 5 shows below, leaves it
  // listed for every account tested here.
  kivsim::Conference c;
  c.id = id;
  c.name = name;
  c.accessList = std::move(access);
  c.onlineCount = online;
  return c;
}

class ManagerListsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    config.keepAliveMs = 0;
    // The own account's id, kOwnUserId, is in Team's access list next to Carol's 12; the access
    // cases below list Team for both of them and Other (access 3, 4) for user3 and Bob.
    config.AddAccount("own", "secret", "Own", kOwnUserId);
    config.AddAccount("user3", "pw3", "Three", 3);
    config.AddAccount("bob", "pw4", "Bob", 4);
    config.AddAccount("carol", "pw12", "Carol", 12);
    config.AddConference(MakeConference(5, "Open", {}, 2));
    config.AddConference(MakeConference(6, "Team", {12, 34}, 1));
    config.AddConference(MakeConference(7, "Other", {3, 4}));
    // Conference 8 is hidden and never appears in any list the launcher gets; conference 9 is in
    // cluster mode and shows as c=1.
    kivsim::Conference hidden = MakeConference(8, "Hidden");
    hidden.hidden = true;
    config.AddConference(hidden);
    kivsim::Conference cluster = MakeConference(9, "Cluster");
    cluster.clusterMode = true;
    config.AddConference(cluster);
    // Only a few server fields are set; the expected servers text in the first test reads every
    // field back from the simulator's effective config, so the defaults never need to be known
    // here.
    kivsim::MediaServer north;
    north.id = 1;
    north.zone = "north";
    north.load = 10;
    config.AddMediaServer(north);
    kivsim::MediaServer south;
    south.id = 2;
    south.zone = "south";
    south.value3 = -1;
    south.value6 = 6;
    config.AddMediaServer(south);
  }

  kivsim::SimConfig config;
  kivsim::Simulator sim;
};

TEST_F(ManagerListsTest, AfterLoginTheLauncherGetsTheListsInOrderAndLaterCounts)
{
  ASSERT_TRUE(sim.Start(config));
  // Bob is online first; his terminal never sets a sink.
  TestEngine bob;
  ASSERT_EQ(bob.LoginToManager("bob", "pw4", sim.ManagerAddress().c_str()), 0);
  // Bob's greeting (list, counts, servers, users) has been sent before ours
  // begins, so that its users message does not come between our lists.
  ASSERT_TRUE(WaitUntil([&] { return bob.GetReceivedQueueLength() >= 4; }));

  RecordingManagerSink sink;
  TestEngine engine;
  ASSERT_EQ(engine.LoginToManager("own", "secret", sim.ManagerAddress().c_str()), 0);
  // The sink is attached only after login returns, yet the expectation below shows it still gets
  // the whole greeting, starting from the conference list.
  engine.SetMGRCallback(&sink);
  // The users message is the last of the greeting, so waiting for it means the lists, counts and
  // servers have all arrived.
  ASSERT_TRUE(sink.WaitFor("users [4 Bob]").has_value());

  std::string servers = "servers [";
  for (const kivsim::MediaServer& m : sim.EffectiveConfig().mediaServers) {
    // A separator goes before every server but id 1, so this relies on north (id 1) coming first
    // in the effective config.
    if (m.id != 1)
      servers += ", ";
    servers += std::to_string(m.id) + " " + m.zone + " " + m.address + " " +
               std::to_string(m.value3) + "/" + std::to_string(m.probePort) + "/" +
               std::to_string(m.mediaPort) + "/" + std::to_string(m.value6) + "/" +
               std::to_string(m.load) + " 2000,2000,2000,2000,2000";
  }
  servers += "]";
  // Conference 7 is not ours and 8 is not listed at all; the count of 7
  // still reaches the launcher.
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{
                "conferences [5 Open n=0 c=0, 6 Team n=0 c=0, 9 Cluster n=0 c=1]",
                "count 5=2", "count 6=1", "count 7=0", "count 9=0", servers,
                "users [4 Bob]"}));
  // The conference list was sent before any count, so the callback saw n=0 everywhere; the
  // engine's table holds the counts that came after. The count for 7 is delivered but never enters
  // the table, because 7 is not one of ours.
  EXPECT_EQ(DescribeTable(engine), "table [5 Open n=2 c=0, 6 Team n=1 c=0, 9 Cluster n=0 c=1]");

  // A count changes, another user logs in, and the manager invites us.
  size_t mark = sink.Count();
  sim.SetOnlineCount(5, 9);
  ASSERT_TRUE(sink.WaitFor("count 5=9", mark).has_value());
  // A single count message updates only that conference's row in the kept table.
  EXPECT_EQ(DescribeTable(engine), "table [5 Open n=9 c=0, 6 Team n=1 c=0, 9 Cluster n=0 c=1]");

  TestEngine carol;
  ASSERT_EQ(carol.LoginToManager("carol", "pw12", sim.ManagerAddress().c_str()), 0);
  ASSERT_TRUE(sink.WaitFor("users [4 Bob, 12 Carol]", mark).has_value());
  ASSERT_TRUE(sim.InviteUser(kOwnUserId, 6, "teampw", "Bob invites you"));
  ASSERT_TRUE(sink.WaitFor(Invite(6, "teampw"), mark).has_value());
  // Everything after the mark arrives in order: the count, Carol's login as a new users list, then
  // the invitation.
  EXPECT_EQ(sink.Texts(mark), (std::vector<std::string>{"count 5=9", "users [4 Bob, 12 Carol]",
                                                          Invite(6, "teampw")}));

  // A new list keeps the counts of the conferences that stay.
  std::vector<kivsim::Conference> conferences = {MakeConference(6, "Team", {12, 34}, 1),
                                                 MakeConference(10, "New", {34})};
  mark = sink.Count();
  // Team already had a count of 1, so its row in the new list carries n=1 at once. New has no
  // count yet and shows n=0 until its own count message arrives.
  sim.SetConferences(conferences);
  ASSERT_TRUE(sink.WaitFor("count 10=0", mark).has_value());
  EXPECT_EQ(sink.Texts(mark),
            (std::vector<std::string>{"conferences [6 Team n=1 c=0, 10 New n=0 c=0]",
                                      "count 6=1", "count 10=0"}));

  for (const RecordingManagerSink::Call& call : sink.Calls())
    EXPECT_EQ(call.thread, engine.GetMessageProcessor()) << call.text;
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

struct AccessCase
{
  const char* account;
  const char* password;
  const char* expected;
};

// Names a failing case by its account instead of dumping the struct's bytes.
void PrintTo(const AccessCase& c, std::ostream* os)
{
  *os << c.account;
}

// Reuses ManagerListsTest's SetUp, so every case logs in against the same accounts and
// conferences.
class ManagerAccessTest : public ManagerListsTest,
                          public ::testing::WithParamInterface<AccessCase>
{
};

TEST_P(ManagerAccessTest, EachUserSeesTheConferencesOfItsAccessLists)
{
  ASSERT_TRUE(sim.Start(config));
  RecordingManagerSink sink;
  TestEngine engine;
  ASSERT_EQ(engine.LoginToManager(GetParam().account, GetParam().password,
                                  sim.ManagerAddress().c_str()),
            0);
  engine.SetMGRCallback(&sink);
  // Only the first callback is compared: the conference list that opens the greeting.
  ASSERT_TRUE(WaitUntil([&] { return sink.Count() >= 1; }));
  EXPECT_EQ(sink.Texts(0, 1), (std::vector<std::string>{GetParam().expected}));
}

INSTANTIATE_TEST_SUITE_P(
    Users, ManagerAccessTest,
    ::testing::Values(
        AccessCase{"own", "secret", "conferences [5 Open n=0 c=0, 6 Team n=0 c=0, 9 Cluster n=0 c=1]"},
        AccessCase{"carol", "pw12", "conferences [5 Open n=0 c=0, 6 Team n=0 c=0, 9 Cluster n=0 c=1]"},
        AccessCase{"user3", "pw3", "conferences [5 Open n=0 c=0, 7 Other n=0 c=0, 9 Cluster n=0 c=1]"},
        AccessCase{"bob", "pw4", "conferences [5 Open n=0 c=0, 7 Other n=0 c=0, 9 Cluster n=0 c=1]"}),
    [](const ::testing::TestParamInfo<AccessCase>& info) {
      // Test names come from the account, which must therefore be a valid identifier, as each one
      // here is.
      return std::string(info.param.account);
    });

}  // namespace
