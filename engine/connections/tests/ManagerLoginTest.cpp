// Logging in to the manager server and out again, the manager connection's
// heartbeat and its reconnection, against the simulator and a raw server.
#include "AdapterAddress.h"
#include "ConnectionMgr.h"
#include "ConnectionTestSupport.h"

#include <KivSim.h>

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>

namespace {

using conntest::Clock;
using conntest::MessageRecorder;
using conntest::TraceCapture;
using std::chrono::milliseconds;

// The account id the simulator answers a login with; tests compare it with GetMGRUserId and with
// the sender id of heartbeats and of the logout.
const uint32_t kUserId = 3;

// One account, so a login as "alice" with "secret" is accepted and answered with kUserId and the
// name "Alice Liu"; any other pair is refused.
kivsim::SimConfig AliceConfig()
{
  kivsim::SimConfig config;
  config.AddAccount("alice", "secret", "Alice Liu", kUserId);
  return config;
}

// Members are built in declaration order and destroyed in reverse, so the manager goes first,
// while the recorder its threads write to, the simulator and the trace capture still exist.
class ManagerLoginTest : public ::testing::Test
{
protected:
  // The sink is set before any login so that messages arriving right after a login reach the
  // recorder.
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(AliceConfig(), &error)) << error;
    mgr.SetMessageSink(&received);
  }
  // Logging out again after a test that already did must be harmless; the streamed text is built
  // only when the expectation fails, so front() is read only when errors exist.
  void TearDown() override
  {
    mgr.LogoutFromManager();
    EXPECT_TRUE(sim.ProtocolErrors().empty()) << sim.ProtocolErrors().front();
  }

  // LoginToManager takes a PString, so the simulator's address string is converted here.
  PString Address() const { return sim.ManagerAddress().c_str(); }

  // Collects the manager's trace lines for tests that check them by text.
  TraceCapture trace;
  kivsim::Simulator sim;
  MessageRecorder received;  // outlives the manager's threads
  // Declared last so it is destroyed first, ending its threads before the members above go.
  CConnectionMgr mgr;
};

// A login answered with acceptance returns 0 and keeps the id and name from the answer.
TEST_F(ManagerLoginTest, SucceedsAndKeepsTheAnswer)
{
  EXPECT_EQ(0, mgr.LoginToManager("alice", "secret", Address()));
  EXPECT_TRUE(mgr.IsLoggedInToManager());
  EXPECT_EQ(kUserId, mgr.GetMGRUserId());
  EXPECT_EQ(PString("Alice Liu"), mgr.GetUserName());
  // Two threads run after a login; LogoutSaysGoodbyeAndEndsBothThreads sees them drop to zero.
  EXPECT_EQ(2u, mgr.GetThreadCount());

  // Logged in twice: nothing more happens.
  const uint64_t seq = sim.LastSeq();
  // seq was taken before this second login, so the waits below look only at what came after it.
  EXPECT_EQ(0, mgr.LoginToManager("alice", "secret", Address()));
  // A message on the one connection is the marker: no other came before it.
  ASSERT_TRUE(mgr.QueueMGRMessage(kivsim::e_msg_heartbeat, 0, 0, nullptr));
  // The heartbeat after seq shows the queued message went out on the existing connection, and any
  // connection the second login opened would have been accepted before it.
  ASSERT_TRUE(sim.WaitForMessage(kivsim::e_msg_heartbeat, milliseconds(10000), seq));
  // A zero timeout only inspects what is already recorded: no Accepted manager event after seq
  // means the second login dialled nothing.
  EXPECT_FALSE(sim.WaitForEvent(kivsim::EventKind::Accepted, kivsim::Side::Manager,
                                milliseconds(0), seq));
}

TEST_F(ManagerLoginTest, RequestCarriesAccountDigestOneAndAdapterText)
{
  ASSERT_EQ(0, mgr.LoginToManager("alice", "secret", Address()));
  const auto request = sim.WaitForMessage(kivsim::e_msg_login_request, milliseconds(2000));
  ASSERT_TRUE(request);
  // The request carries sender id 0, unlike the logout, which carries kUserId.
  EXPECT_EQ(0u, request->senderId());
  EXPECT_EQ(0u, request->extraParam());
  EXPECT_EQ(0x0100, request->header.version);
  ASSERT_TRUE(request->hasGroups);
  ASSERT_EQ(1u, request->groups.size());
  ASSERT_EQ(4u, request->groups[0].size());
  EXPECT_EQ("alice", request->Item(0, 0));
  EXPECT_EQ("5eb65d433a752f20d1da4eb86c784c8a", request->Item(0, 1));  // MD5 of "secret"
  EXPECT_EQ("1", request->Item(0, 2));
  const std::string adapter = request->Item(0, 3);
  // The fourth item is the adapter text as GetAdapterAddressText gives it; it may be empty,
  // otherwise it must be six lower-case hex pairs joined by hyphens.
  EXPECT_EQ(std::string(GetAdapterAddressText()), adapter);
  EXPECT_TRUE(adapter.empty() ||
              std::regex_match(adapter, std::regex("([0-9a-f]{2}-){5}[0-9a-f]{2}")))
      << adapter;
}

// code is what the simulator refuses with; result is what LoginToManager must then return.
struct RefusalCase
{
  int code;
  int result;
};

// Inherits ManagerLoginTest's SetUp and TearDown, so each case gets a fresh simulator and manager.
class LoginRefusalTest : public ManagerLoginTest,
                         public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LoginRefusalTest, MapsTheCode)
{
  kivsim::OpeningScript script;
  script.fault = kivsim::Fault::Refuse;
  script.code = GetParam().code;
  // Scripted before the login, so the very first answer is the refusal.
  sim.ScriptLogins(script);

  EXPECT_EQ(GetParam().result, mgr.LoginToManager("alice", "secret", Address()));
  EXPECT_FALSE(mgr.IsLoggedInToManager());
  // A refused login leaves no thread running.
  EXPECT_EQ(0u, mgr.GetThreadCount());
  // The refused connection was closed.
  EXPECT_TRUE(sim.WaitForEvent(kivsim::EventKind::Closed, kivsim::Side::Manager,
                               milliseconds(3000)));
}

// Codes 1 to 5 give the code plus 4 (3 gives 7), 6 to 8 give 50 more (6 gives 56), and 9 and 0
// both give 2, the same result as an unusable answer.
INSTANTIATE_TEST_SUITE_P(Codes, LoginRefusalTest, ::testing::Values(
  RefusalCase{ 1, 5 }, RefusalCase{ 2, 6 }, RefusalCase{ 3, 7 }, RefusalCase{ 4, 8 },
  RefusalCase{ 5, 9 }, RefusalCase{ 6, 56 }, RefusalCase{ 7, 57 }, RefusalCase{ 8, 58 },
  RefusalCase{ 9, 2 }, RefusalCase{ 0, 2 }));

// A password differing only in case yields a different digest; the refusal returns 6, as code 2
// does in the table above.
TEST_F(ManagerLoginTest, WrongPasswordIsRefusedWithSix)
{
  EXPECT_EQ(6, mgr.LoginToManager("alice", "Secret", Address()));
}

// A refusal with code 1 that carries an update notice still returns 5 and writes one trace line
// splitting the notice at '#' into version, package size and file URL.
TEST_F(ManagerLoginTest, UpdateNoticeIsTraced)
{
  kivsim::OpeningScript script;
  script.fault = kivsim::Fault::Refuse;
  script.code = 1;
  script.updateNotice = "2.1.7#1048576#http://update.example/kiv.exe";
  sim.ScriptLogins(script);

  EXPECT_EQ(5, mgr.LoginToManager("alice", "secret", Address()));
  EXPECT_EQ(1u, trace.Count("Got new soft version information, version:2.1.7 ,package size:1048576"
                            " ,file URL:http://update.example/kiv.exe"));
}

// Each empty text returns 2 before any connection; the login after them must then be the only one
// accepted.
TEST_F(ManagerLoginTest, EmptyTextsOpenNoConnection)
{
  EXPECT_EQ(2, mgr.LoginToManager("", "secret", Address()));
  EXPECT_EQ(2, mgr.LoginToManager("alice", "", Address()));
  EXPECT_EQ(2, mgr.LoginToManager("alice", "secret", ""));
  // Then a login that must connect: its connection is the only one.
  ASSERT_EQ(0, mgr.LoginToManager("alice", "secret", Address()));
  // Waiting for LoggedIn ensures that connection's Accepted event is recorded before the events
  // are counted.
  ASSERT_TRUE(sim.WaitForEvent(kivsim::EventKind::LoggedIn, kivsim::Side::Manager, milliseconds(10000)));
  size_t accepted = 0;
  for (const kivsim::ConnectionEvent& e : sim.Events())
    accepted += e.kind == kivsim::EventKind::Accepted ? 1 : 0;
  EXPECT_EQ(1u, accepted);
}

// A local port taken from UnusedTcpPort is expected to refuse the connection, which gives 3.
TEST_F(ManagerLoginTest, UnreachableServerIsThree)
{
  const std::string address = "127.0.0.1:" + std::to_string(conntest::UnusedTcpPort());
  EXPECT_EQ(3, mgr.LoginToManager("alice", "secret", address.c_str()));
  EXPECT_FALSE(mgr.IsLoggedInToManager());
}

// The simulator closes the connection before answering, which gives 4.
TEST_F(ManagerLoginTest, ConnectionClosedBeforeTheAnswerIsFour)
{
  kivsim::OpeningScript script;
  script.fault = kivsim::Fault::CloseAtOnce;
  sim.ScriptLogins(script);
  EXPECT_EQ(4, mgr.LoginToManager("alice", "secret", Address()));
}

// Logout sends one message with the user id and the single item "goodbye!", then the server closes
// the link.
TEST_F(ManagerLoginTest, LogoutSaysGoodbyeAndEndsBothThreads)
{
  ASSERT_EQ(0, mgr.LoginToManager("alice", "secret", Address()));
  ASSERT_EQ(2u, mgr.GetThreadCount());
  mgr.LogoutFromManager();

  EXPECT_FALSE(mgr.IsLoggedInToManager());
  EXPECT_EQ(0u, mgr.GetThreadCount());
  const auto goodbye = sim.WaitForMessage(kivsim::e_msg_logout, milliseconds(1000));
  ASSERT_TRUE(goodbye);
  EXPECT_EQ(kUserId, goodbye->senderId());
  EXPECT_EQ(0u, goodbye->extraParam());
  ASSERT_EQ(1u, goodbye->groups.size());
  EXPECT_EQ(kivsim::Group{ "goodbye!" }, goodbye->groups[0]);
  EXPECT_TRUE(sim.WaitForEvent(kivsim::EventKind::LoggedOut, kivsim::Side::Manager,
                               milliseconds(1000)));
  EXPECT_TRUE(sim.WaitForEvent(kivsim::EventKind::Closed, kivsim::Side::Manager,
                               milliseconds(3000)));
  // Nothing is queued once logged out.
  EXPECT_FALSE(mgr.QueueMGRMessage(1000006, 0, 0, nullptr));
}

TEST_F(ManagerLoginTest, ServerMessagesReachTheSink)
{
  ASSERT_EQ(0, mgr.LoginToManager("alice", "secret", Address()));
  MessageRecorder::Entry entry;
  // The manager sends its lists after a login.
  ASSERT_TRUE(received.WaitFor(kivsim::e_msg_conferencelist_update, milliseconds(3000), &entry));
  // The recorder notes the name of the thread that called the sink: the manager's receive thread.
  EXPECT_EQ("CMGRMsgReceiveThread", entry.thread);
  ASSERT_EQ(1, sim.SendToUser(kUserId, 1000009, { { "hello", "5", "pw" } }, 77));
  ASSERT_TRUE(received.WaitFor(1000009, milliseconds(3000), &entry));
  // The extra parameter 77 and the body arrive unchanged.
  EXPECT_EQ(77u, entry.extraParam);
  EXPECT_EQ(kivsim::BuildBody({ { "hello", "5", "pw" } }), entry.body);
}

// About every 2 seconds on an idle link, with the user id as sender.
TEST_F(ManagerLoginTest, IdleLinkCarriesAHeartbeatAboutEveryTwoSeconds)
{
  // Beat times are measured from the simulator's LoggedIn time, not from the call.
  ASSERT_EQ(0, mgr.LoginToManager("alice", "secret", Address()));
  const auto loggedIn = sim.WaitForEvent(kivsim::EventKind::LoggedIn, kivsim::Side::Manager,
                                         milliseconds(2000));
  ASSERT_TRUE(loggedIn);
  // Three beats need about six seconds; nine leave room for a slow machine.
  ASSERT_TRUE(sim.WaitForCount(kivsim::e_msg_heartbeat, 3, milliseconds(9000)));

  // Counted from the login, not beat to beat: a beat held up on a busy
  // machine arrives late and the next one on time, so one gap shrinks
  // while none is ever sent early. The k-th beat is sent two seconds after
  // the (k-1)-th at the soonest.
  const auto beats = sim.Messages(kivsim::e_msg_heartbeat);
  long long k = 0;
  for (const kivsim::ReceivedMessage& beat : beats) {
    ++k;
    EXPECT_EQ(kUserId, beat.senderId());
    EXPECT_TRUE(beat.body.empty());
    const auto since = std::chrono::duration_cast<milliseconds>(beat.arrival - loggedIn->time).count();
    // Bounds per beat: the third must come 5700 to 10500 ms after the login.
    EXPECT_GE(since, k * 1900) << "beat " << k;
    EXPECT_LE(since, k * 3500) << "beat " << k;
  }
}

// The receive thread dials the manager again 5 seconds after losing it.
TEST_F(ManagerLoginTest, LostConnectionIsReopenedAfterFiveSeconds)
{
  ASSERT_EQ(0, mgr.LoginToManager("alice", "secret", Address()));
  ASSERT_TRUE(sim.WaitForEvent(kivsim::EventKind::LoggedIn, kivsim::Side::Manager,
                               milliseconds(2000)));
  // seq is taken after the first login, so the wait below finds only the second LoggedIn.
  const uint64_t seq = sim.LastSeq();
  const Clock::time_point closed = Clock::now();
  // Exactly one manager connection is expected for the user.
  ASSERT_EQ(1, sim.CloseManagerConnections(kUserId));

  const auto again =
      sim.WaitForEvent(kivsim::EventKind::LoggedIn, kivsim::Side::Manager, milliseconds(12000), seq);
  ASSERT_TRUE(again);
  const auto waited = std::chrono::duration_cast<milliseconds>(again->time - closed).count();
  // Allows 4800 to 9000 ms around the five-second pause.
  EXPECT_GE(waited, 4800);
  EXPECT_LE(waited, 9000);
  EXPECT_TRUE(trace.Has("Try to reconnect to MGR after 5 seconds ..."));

  // The same account and digest, and the link works again.
  ASSERT_TRUE(sim.WaitForCount(kivsim::e_msg_login_request, 2, milliseconds(2000)));
  const auto requests = sim.Messages(kivsim::e_msg_login_request);
  ASSERT_EQ(2u, requests.size());
  // Equal groups mean the reconnect sent the same account, digest and items.
  EXPECT_EQ(requests[0].groups, requests[1].groups);
  const auto beat = sim.WaitForMessage(kivsim::e_msg_heartbeat, milliseconds(4000), again->seq);
  ASSERT_TRUE(beat);
  // The heartbeat after the new login must come on the new connection.
  EXPECT_EQ(again->connectionId, beat->connectionId);
  EXPECT_TRUE(mgr.IsLoggedInToManager());
  EXPECT_EQ(kUserId, mgr.GetMGRUserId());
}

// --- Answers the simulator never gives: a raw server ----------------------------

struct BadAnswerCase
{
  // Used by the naming lambda below as the generated test's name.
  const char* name;
  uint32_t msgId;
  kivsim::ParamGroups groups;
  const char* rawBody;  // used when not null instead of the groups
};

// No simulator here: a raw server answers the one request with the case's message.
class LoginBadAnswerTest : public ::testing::TestWithParam<BadAnswerCase> {};

TEST_P(LoginBadAnswerTest, IsTwo)
{
  // Copied so the server's lambda holds its own case.
  const BadAnswerCase c = GetParam();
  conntest::RawServer server;
  // If the request cannot be read, the handler returns without any answer.
  server.Serve({ [c](PTCPSocket& peer) {
    conntest::RawMessage request;
    if (!conntest::ReadRawMessage(peer, request))
      return;
    conntest::WriteRawMessage(peer, c.msgId, 0, 0,
                              c.rawBody != nullptr ? std::string(c.rawBody)
                                                   : kivsim::BuildBody(c.groups));
  } });
  CConnectionMgr mgr;
  // Every malformed or unexpected answer gives 2, as refusal codes 0 and 9 do.
  EXPECT_EQ(2, mgr.LoginToManager("alice", "secret", server.Address().c_str()));
  EXPECT_FALSE(mgr.IsLoggedInToManager());
  server.Stop();
}

// FourItems lacks the fifth item an accepted answer has, OtherMessage has the wrong message id,
// and NotXml is cut short.
INSTANTIATE_TEST_SUITE_P(Answers, LoginBadAnswerTest, ::testing::Values(
  BadAnswerCase{ "FourItems", 1000001, { { "1", "3", "Alice", "0" } }, nullptr },
  BadAnswerCase{ "NoGroup", 1000001, {}, nullptr },
  BadAnswerCase{ "OtherMessage", 1000002, { { "1", "3", "Alice", "0", "" } }, nullptr },
  BadAnswerCase{ "EmptyBody", 1000001, {}, "" },
  BadAnswerCase{ "NotXml", 1000001, {}, "<kiv><ct>1" }),
  [](const ::testing::TestParamInfo<BadAnswerCase>& info) { return std::string(info.param.name); });

// An account too long for one message is refused as a request that cannot be
// written: no cut request reaches the server (which would accept it).
TEST(ManagerLoginRawTest, AnAccountTooLongForOneMessageIsFourAndNothingIsSent)
{
  // Atomic because the server's thread writes it and the test thread reads it.
  std::atomic<bool> requestRead{ false };
  conntest::RawServer server;
  server.Serve({ [&requestRead](PTCPSocket& peer) {
    conntest::RawMessage message;
    if (!conntest::ReadRawMessage(peer, message))
      return;
    requestRead = true;
    conntest::WriteRawMessage(peer, 1000001, 0, 0,
                              kivsim::BuildBody({ { "1", "3", "Alice", "0", "" } }));
  } });
  CConnectionMgr mgr;
  const std::string account(70000, 'a');
  EXPECT_EQ(4, mgr.LoginToManager(account.c_str(), "secret", server.Address().c_str()));
  EXPECT_FALSE(mgr.IsLoggedInToManager());
  // Stopping first ensures the handler has finished before requestRead is read.
  server.Stop();   // the script has ended: the connection was read to its end
  EXPECT_FALSE(requestRead.load());
}

// 4294967295 is the largest uint32_t value: the id must come back whole.
TEST(ManagerLoginRawTest, AcceptedAnswerGivesIdAndNameAndSetsNoDigestInClear)
{
  std::string request;
  conntest::RawServer server;
  server.Serve({ [&request](PTCPSocket& peer) {
    conntest::RawMessage message;
    if (!conntest::ReadRawMessage(peer, message))
      return;
    request = message.body;
    conntest::WriteRawMessage(peer, 1000001, 0, 0,
                              kivsim::BuildBody({ { "1", "4294967295", "Zed", "0", "" } }));
  } });
  CConnectionMgr mgr;
  ASSERT_EQ(0, mgr.LoginToManager("zed", "pa ss", server.Address().c_str()));
  EXPECT_EQ(0xFFFFFFFFu, mgr.GetMGRUserId());
  EXPECT_EQ(PString("Zed"), mgr.GetUserName());
  kivsim::ParamGroups groups;
  ASSERT_TRUE(kivsim::ParseBody(request, groups));
  ASSERT_EQ(1u, groups.size());
  EXPECT_EQ("3c77afecdcc99443b7508b272c80e6bd", groups[0].at(1));  // MD5 of "pa ss"
  // The password's clear text appears nowhere in the request, only its digest.
  EXPECT_EQ(std::string::npos, request.find("pa ss"));
  // Logs out while the raw server still runs, so the goodbye has somewhere to go.
  mgr.LogoutFromManager();
  server.Stop();
}

} // namespace
