// The simulated conference server, driven by raw-socket terminals.
#include "KivSim.h"
#include "RawClient.h"
#include "SimFixture.h"
#include "SimTestConfig.h"

#include <gtest/gtest.h>

#include <map>

namespace kivsim {
namespace {

using test::RawClient;
using test::RawUdp;
using test::U32Bytes;
using namespace std::chrono_literals;

constexpr std::uint32_t kAlice5 = (5u << 16) | 3u;  // member id of user 3 in conference 5
constexpr std::uint32_t kBob5 = (5u << 16) | 4u;

class SimConferenceTest : public test::SimFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(sim_.Start(test::TestConfig())); }

  std::uint16_t PortOf(int channel) const {
    return channel == kVideoChannel ? sim_.VideoPort() : sim_.SignalPort();
  }

  void SendOpening(RawClient& client, int channel, std::uint32_t memberId,
                   const std::string& name = "Alice") {
    ASSERT_TRUE(client.Connect(PortOf(channel)));
    ASSERT_TRUE(client.Send(e_msg_open_channel, 0,
                            {{name, NumberText(memberId), std::to_string(channel), "1"}}));
  }

  // Opens the signal channel and expects it accepted.
  void Join(RawClient& client, std::uint32_t memberId) {
    SendOpening(client, kSignalChannel, memberId);
    auto answer = client.Read();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->header.msgId, e_msg_open_channel_response);
    ASSERT_EQ(answer->Item(0, 0), "1");
    ASSERT_TRUE(client.ReadBrowsingLeave());
  }

  // Opens a channel without answer and waits until the server has it.
  void OpenQuiet(RawClient& client, int channel, std::uint32_t memberId) {
    const std::uint64_t before = sim_.LastSeq();
    SendOpening(client, channel, memberId);
    ASSERT_TRUE(sim_.WaitForEvent(
        [&](const ConnectionEvent& e) {
          return e.kind == EventKind::ChannelOpened && e.channel == channel;
        },
        2s, before));
  }
};

TEST_F(SimConferenceTest, SignalOpeningIsAcceptedWithThreeItems) {
  RawClient client;
  SendOpening(client, kSignalChannel, kAlice5);
  auto answer = client.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->header.msgId, 2000001u);
  EXPECT_EQ(answer->header.senderId, 0u);
  EXPECT_EQ(answer->groups, (ParamGroups{{"1", "0", "0"}}));
  // Then, at once, leave to open shared pages: 2000046, empty, from the server.
  auto leave = client.Read();
  ASSERT_TRUE(leave);
  EXPECT_EQ(leave->header.msgId, 2000046u);
  EXPECT_EQ(leave->header.senderId, 0u);
  EXPECT_EQ(leave->header.bodyLength, 0u);
  // The member list follows.
  auto list = client.Read();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->header.msgId, 2000015u);
  EXPECT_EQ(sim_.Members(5), (std::vector<std::uint32_t>{kAlice5}));
  auto opening = sim_.WaitForMessage(e_msg_open_channel, 1s);
  ASSERT_TRUE(opening);
  EXPECT_EQ(opening->side, Side::Conference);
  EXPECT_EQ(opening->channel, kSignalChannel);
  EXPECT_EQ(opening->Item(0, 1), "327683");
  EXPECT_TRUE(Errors().empty());
}

TEST(SimConferenceBrowsing, AServerWithoutSharedBrowsingGivesNoLeave) {
  SimConfig config = test::TestConfig();
  config.sharedBrowsing = false;
  Simulator sim;
  ASSERT_TRUE(sim.Start(config));
  RawClient client;
  ASSERT_TRUE(client.Connect(sim.SignalPort()));
  ASSERT_TRUE(client.Send(e_msg_open_channel, 0, {{"Alice", NumberText(kAlice5), "0", "1"}}));
  auto answer = client.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Item(0, 0), "1");
  // The member list comes straight after the answer.
  auto list = client.Read();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->header.msgId, 2000015u);
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

struct RefusalCase {
  const char* name;
  std::uint32_t memberId;
  int reason;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SimConferenceRefusal : public SimConferenceTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SimConferenceRefusal, RefusesWithItsReason) {
  sim_.SetConferenceLocked(7, true);
  sim_.SetOnlineCount(5, 4);  // conference 5 holds 4: full
  RawClient client;
  SendOpening(client, kSignalChannel, GetParam().memberId);
  auto answer = client.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->header.msgId, 2000001u);
  ASSERT_EQ(answer->groups.size(), 1u);
  ASSERT_GE(answer->groups[0].size(), 3u);
  EXPECT_EQ(answer->Item(0, 0), "0");
  EXPECT_EQ(answer->Item(0, 1), std::to_string(GetParam().reason));
  EXPECT_TRUE(sim_.Members(GetParam().memberId >> 16).empty());
  auto refused = sim_.WaitForEvent(EventKind::ChannelRefused, Side::Conference, 1s);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    SimReasons, SimConferenceRefusal,
    ::testing::Values(RefusalCase{"NoSuchConference", (33u << 16) | 3u, 2},
                      RefusalCase{"ConferenceFull", kAlice5, 3},
                      RefusalCase{"ConferenceLocked", (7u << 16) | 3u, 4}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(SimConferenceTest, RoomSizeCountsJoinedTerminals) {
  sim_.SetOnlineCount(5, 2);  // room of 4
  RawClient a, b, c;
  Join(a, kAlice5);
  Join(b, kBob5);
  SendOpening(c, kSignalChannel, (5u << 16) | 6u);
  auto answer = c.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Item(0, 0), "0");
  EXPECT_EQ(answer->Item(0, 1), "3");
}

TEST_F(SimConferenceTest, ScriptedRefusalsApplyToTheNextOpeningsOnly) {
  OpeningScript script;
  script.fault = Fault::Refuse;
  script.count = 2;
  script.code = 1;
  sim_.ScriptChannelOpenings(kSignalChannel, script);
  for (const char* expected : {"0", "0", "1"}) {
    RawClient client;
    SendOpening(client, kSignalChannel, kAlice5);
    auto answer = client.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Item(0, 0), expected);
    if (std::string(expected) == "0") {
      EXPECT_EQ(answer->Item(0, 1), "1");
    }
  }
}

TEST_F(SimConferenceTest, NeverAnswerAndCloseAtOnce) {
  OpeningScript never;
  never.fault = Fault::NeverAnswer;
  sim_.ScriptChannelOpenings(kSignalChannel, never);
  RawClient waiting;
  SendOpening(waiting, kSignalChannel, kAlice5);
  // Logged once handled: the opening has taken its script before the next
  // script is set (on a busy machine it had not, and took the next one).
  ASSERT_TRUE(sim_.WaitForMessage(e_msg_open_channel, 5s));
  EXPECT_FALSE(waiting.Read(500ms));
  EXPECT_FALSE(waiting.Closed());
  EXPECT_TRUE(sim_.Members(5).empty());

  OpeningScript close;
  close.fault = Fault::CloseAtOnce;
  sim_.ScriptChannelOpenings(kSignalChannel, close);
  RawClient closed;
  SendOpening(closed, kSignalChannel, kAlice5);
  EXPECT_FALSE(closed.Read(2s));
  EXPECT_TRUE(closed.Closed());
}

TEST_F(SimConferenceTest, VideoAndDataChannelsOpenWithoutAnswer) {
  RawClient signal, video, data;
  Join(signal, kAlice5);
  OpenQuiet(video, kVideoChannel, kAlice5);
  OpenQuiet(data, kDataChannel, kAlice5);
  // Nothing before a marker sent now.
  EXPECT_TRUE(sim_.SendToMember(kAlice5, kVideoChannel, 2000099, {{"v"}}));
  EXPECT_TRUE(sim_.SendToMember(kAlice5, kDataChannel, 2000099, {{"d"}}));
  auto onVideo = video.Read();
  auto onData = data.Read();
  ASSERT_TRUE(onVideo && onData);
  EXPECT_EQ(onVideo->header.msgId, 2000099u);
  EXPECT_EQ(onData->header.msgId, 2000099u);
  EXPECT_FALSE(video.Closed());

  // Each opening is logged as the channel it opened, for the member (each
  // connection logs from its own thread, so not necessarily in order, and
  // after handling it: the marker can overtake the data channel's line).
  ASSERT_TRUE(sim_.WaitForCount(e_msg_open_channel, 3, 5s));
  std::map<std::string, ReceivedMessage> openings;
  for (const ReceivedMessage& m : sim_.Messages(e_msg_open_channel)) openings[m.Item(0, 2)] = m;
  ASSERT_EQ(openings.size(), 3u);
  EXPECT_EQ(openings["1"].channel, kVideoChannel);
  EXPECT_EQ(openings["3"].channel, kDataChannel);
  EXPECT_EQ(openings["3"].peerId, kAlice5);

  ASSERT_TRUE(data.SendEmpty(e_msg_channel_heartbeat, kAlice5));
  auto beat = sim_.WaitForMessage(
      [](const ReceivedMessage& m) {
        return m.msgId() == e_msg_channel_heartbeat && m.channel == kDataChannel;
      },
      2s);
  ASSERT_TRUE(beat);
  EXPECT_EQ(beat->peerId, kAlice5);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SimConferenceTest, RefusedVideoOpeningIsClosed) {
  OpeningScript script;
  script.fault = Fault::Refuse;
  sim_.ScriptChannelOpenings(kVideoChannel, script);
  RawClient signal, video;
  Join(signal, kAlice5);
  SendOpening(video, kVideoChannel, kAlice5);
  EXPECT_TRUE(video.WaitClosed());
}

TEST_F(SimConferenceTest, ChannelOnTheWrongPortIsReportedAndClosed) {
  RawClient client;
  ASSERT_TRUE(client.Connect(sim_.VideoPort()));
  ASSERT_TRUE(client.Send(e_msg_open_channel, 0, {{"Alice", NumberText(kAlice5), "3", "1"}}));
  EXPECT_TRUE(client.WaitClosed());
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("video port"), std::string::npos);
}

TEST_F(SimConferenceTest, WrongSenderAfterOpeningIsReported) {
  RawClient client;
  Join(client, kAlice5);
  ASSERT_TRUE(client.SendEmpty(e_msg_channel_heartbeat, 3));  // user id instead of member id
  ASSERT_TRUE(sim_.WaitForMessage(e_msg_channel_heartbeat, 2s));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("sender 3"), std::string::npos);
}

TEST_F(SimConferenceTest, LeaveRemovesTheMemberAndUpdatesTheManagersCount) {
  RawClient manager;
  ASSERT_TRUE(manager.Connect(sim_.ManagerPort()));
  ASSERT_TRUE(manager.Send(e_msg_login_request, 0, {{"alice", Md5Hex("secret"), "1", ""}}));
  ASSERT_TRUE(manager.ReadUntil(e_msg_mgr_logined_list));

  RawClient signal;
  Join(signal, kAlice5);
  auto count = manager.ReadUntil(e_msg_conference_members_count_update);
  ASSERT_TRUE(count);
  EXPECT_EQ(count->groups, (ParamGroups{{"5", "3"}}));  // 2 configured + 1 joined

  ASSERT_TRUE(signal.Send(e_msg_leave_conference, kAlice5, {{NumberText(kAlice5)}}));
  auto left = sim_.WaitForEvent(EventKind::Left, Side::Conference, 2s);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->peerId, kAlice5);
  EXPECT_TRUE(sim_.Members(5).empty());
  count = manager.ReadUntil(e_msg_conference_members_count_update);
  ASSERT_TRUE(count);
  EXPECT_EQ(count->groups, (ParamGroups{{"5", "2"}}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SimConferenceTest, ClosedSignalChannelTakesTheMemberOut) {
  RawClient signal;
  Join(signal, kAlice5);
  signal.Close();
  ASSERT_TRUE(sim_.WaitForEvent(
      [](const ConnectionEvent& e) {
        return e.kind == EventKind::Closed && e.side == Side::Conference;
      },
      2s));
  EXPECT_TRUE(sim_.Members(5).empty());
}

TEST_F(SimConferenceTest, CloseChannelLaterAndReopen) {
  RawClient signal, video;
  Join(signal, kAlice5);
  OpenQuiet(video, kVideoChannel, kAlice5);
  const auto start = Clock::now();
  EXPECT_EQ(sim_.CloseChannel(kAlice5, kVideoChannel, 300ms), 1);
  EXPECT_TRUE(video.WaitClosed());
  EXPECT_GE(Clock::now() - start, 250ms);
  ASSERT_TRUE(signal.ReadUntil(e_msg_memberlist_update));  // sent when it joined
  // The signal channel stays: nothing else, and a marker comes through.
  EXPECT_TRUE(sim_.SendToMember(kAlice5, kSignalChannel, 2000099, {{"s"}}));
  auto marker = signal.Read();
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->header.msgId, 2000099u);
  RawClient reopened;
  OpenQuiet(reopened, kVideoChannel, kAlice5);
  EXPECT_TRUE(sim_.SendToMember(kAlice5, kVideoChannel, 2000099, {{"v"}}));
  auto m = reopened.Read();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->header.msgId, 2000099u);
}

TEST_F(SimConferenceTest, ReopenedSignalChannelReplacesTheOldOne) {
  RawClient first, second;
  Join(first, kAlice5);
  // Her first joining is handled to its end (the member list it sends)
  // before she opens again; else that list could reach the new channel too.
  ASSERT_TRUE(first.ReadUntil(e_msg_memberlist_update));
  Join(second, kAlice5);
  EXPECT_TRUE(first.WaitClosed());
  EXPECT_EQ(sim_.Members(5), (std::vector<std::uint32_t>{kAlice5}));
  // The new channel learns the conference afresh.
  auto list = second.Read();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->header.msgId, e_msg_memberlist_update);
  EXPECT_EQ(list->groups, (ParamGroups{{"1", "0"}, {NumberText(kAlice5), "Alice", "0", "1"}}));
  EXPECT_TRUE(sim_.SendToMember(kAlice5, kSignalChannel, 2000034, {{"hi"}}, kBob5, 0));
  auto chat = second.Read();
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->header.senderId, kBob5);
}

TEST_F(SimConferenceTest, KeepAliveOnEveryOpenedChannelUnlessSilent) {
  // Alice's manager connection: the manager's keep-alives, written on the
  // same ticks as the conference server's, time the silence below. It reads
  // every one, as the interval configured before them is a minute.
  RawClient manager;
  ASSERT_TRUE(manager.Connect(sim_.ManagerPort()));
  ASSERT_TRUE(manager.Send(e_msg_login_request, 0, {{"alice", Md5Hex("secret"), "1", ""}}));
  ASSERT_TRUE(manager.ReadUntil(e_msg_mgr_logined_list));
  sim_.SetKeepAlive(200ms);
  RawClient signal, video, data;
  Join(signal, kAlice5);
  OpenQuiet(video, kVideoChannel, kAlice5);
  OpenQuiet(data, kDataChannel, kAlice5);
  for (RawClient* c : {&signal, &video, &data}) {
    auto beat = c->ReadUntil(e_msg_channel_heartbeat, 3s);
    ASSERT_TRUE(beat);
    EXPECT_TRUE(beat->body.empty());
  }
  sim_.SetConferenceSilent(true);
  const std::uint64_t sent = sim_.KeepAlivesSent(Side::Conference);
  // Five manager keep-alives more than those written so far: five ticks
  // since the silence, in which the idle channels' keep-alives fell due too.
  // A tick that had looked at the silence before it was set may still write
  // one on each of the three channels, no more.
  const std::uint64_t ticks = sim_.KeepAlivesSent(Side::Manager) + 5;
  for (std::uint64_t n = 0; n < ticks; ++n) ASSERT_TRUE(manager.ReadUntil(e_msg_heartbeat));
  EXPECT_LE(sim_.KeepAlivesSent(Side::Conference), sent + 3);
  // The channels stay open: after the silence a marker comes through.
  sim_.SetConferenceSilent(false);
  EXPECT_TRUE(sim_.SendToMember(kAlice5, kSignalChannel, 2000099, {{"s"}}));
  EXPECT_TRUE(signal.ReadUntil(2000099));
}

TEST_F(SimConferenceTest, AudioDatagramsAreCountedOrRecordedAndAnswerable) {
  RawClient signal;
  Join(signal, kAlice5);
  RawUdp audio;
  ASSERT_TRUE(audio.Open());
  EXPECT_FALSE(sim_.SendAudioDatagram(kAlice5, "x"));  // nothing came from it yet
  // An RTP packet whose source id is the member id: media, counted and not
  // kept in the log.
  std::string rtp = U32Bytes(0x80600001u, 1234, kAlice5) + "payload";
  ASSERT_TRUE(audio.SendTo(sim_.AudioPort(), rtp));
  ASSERT_TRUE(sim_.WaitForAudioTraffic(
      kAlice5, [](const AudioTraffic& t) { return t.rtpReceived == 1; }, 2s));
  // Anything else is recorded, with where it came from.
  const std::string other = "not media";
  ASSERT_TRUE(audio.SendTo(sim_.AudioPort(), other));
  auto got = sim_.WaitForDatagram([](const ReceivedDatagram& d) { return !d.probe; }, 2s);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes, other);
  EXPECT_EQ(got->fromPort, audio.Port());
  EXPECT_EQ(1u, sim_.Datagrams().size());
  const std::string echo = U32Bytes(kAlice5, 77, 0).substr(0, 8);
  ASSERT_TRUE(sim_.SendAudioDatagram(kAlice5, echo));
  auto back = audio.Receive(2s);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, echo);
}

TEST_F(SimConferenceTest, SeveralTerminalsInOneConference) {
  RawClient alice, bob;
  Join(alice, kAlice5);
  Join(bob, kBob5);
  EXPECT_EQ(sim_.Members(5), (std::vector<std::uint32_t>{kAlice5, kBob5}));
  ASSERT_TRUE(bob.SendEmpty(e_msg_channel_heartbeat, kBob5));
  auto beat = sim_.WaitForMessage(e_msg_channel_heartbeat, 2s);
  ASSERT_TRUE(beat);
  EXPECT_EQ(beat->peerId, kBob5);
}

}  // namespace
}  // namespace kivsim
