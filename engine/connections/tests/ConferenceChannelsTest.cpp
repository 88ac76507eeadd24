// Joining a conference over its four channels, the channel threads,
// heartbeats, reconnection, the audio channel's probes and leaving, against
// the simulator (and a raw server for answers it never gives).
#include "ConnectionMgr.h"
#include "XmlProcessor.h"
#include "ConferenceJoinSupport.h"
#include "ConnectionTestSupport.h"

#include <KivSim.h>
#include <KivSimVideo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using conntest::AudioRecorder;
using conntest::BigEndianWords;
using conntest::Clock;
using conntest::MessageRecorder;
using conntest::MillisecondsSince;
using conntest::TraceCapture;
using std::chrono::milliseconds;

using conntest::kConferenceId;
using conntest::kMemberId;
using conntest::kUserId;

// The terminal's own timings, but for the wait on each thread at leave: a
// leave held up by a thread blocked in a read takes 20 seconds more, far
// beyond the second and a bit that a leave takes on a busy machine.
ConnectionTimings LongStopWait()
{
  ConnectionTimings timings;
  timings.threadStopWait = PTimeInterval(20000);
  return timings;
}

kivsim::SimConfig ConferenceConfig()
{
  kivsim::Conference conference;
  conference.password = "pw";
  return conntest::OneConferenceConfig(conference);
}

// The engine's lists, as a test gives them.
class TestDirectory : public CConnectionDirectory
{
public:
  bool FindConference(int conferenceId, ConferenceRecord& record) override
  {
    if (conferenceId != conference.id)
      return false;
    record = conference;
    return true;
  }
  bool GetBestMediaServer(PString& address, WORD& port) override
  {
    if (bestPort == 0)
      return false;
    address = bestAddress;
    port = bestPort;
    return true;
  }

  ConferenceRecord conference;
  PString bestAddress;
  WORD bestPort = 0;
};

class ConferenceChannelsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(ConferenceConfig(), &error)) << error;
    mgr.SetMessageSink(&received);
    mgr.SetAudioSink(&audio);
    mgr.SetDirectory(&directory);
  }
  void TearDown() override
  {
    mgr.LeaveConference();
    mgr.LogoutFromManager();
    const auto errors = sim.ProtocolErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();
  }

  PString Server() const { return sim.ListenAddress().c_str(); }

  int Join(bool clusterMode = false, const PString& clusterAddress = "", int clusterPort = 0,
           int videoPort = -1)
  {
    return mgr.JoinConference(Server(), sim.SignalPort(), videoPort < 0 ? sim.VideoPort() : videoPort,
                              sim.VideoPort(), sim.AudioPort(), kMemberId, "Alice", clusterMode,
                              clusterAddress, clusterPort);
  }

  // Joins and lets the receive threads run.
  void JoinAndResume()
  {
    ASSERT_EQ(0, Join());
    conntest::ResumeAndWaitForChannels(mgr, sim, milliseconds(5000));
  }

  bool WaitForOpened(int channel, uint64_t afterSeq, milliseconds timeout = milliseconds(5000))
  {
    return conntest::WaitForChannelOpened(sim, channel, afterSeq, timeout);
  }

  TraceCapture trace;
  kivsim::Simulator sim;
  MessageRecorder received;  // the sinks outlive the manager's threads
  AudioRecorder audio;
  TestDirectory directory;
  CConnectionMgr mgr{ LongStopWait() };
};

TEST_F(ConferenceChannelsTest, JoinOpensTheFourChannelsInOrder)
{
  ASSERT_EQ(0, Join());
  EXPECT_TRUE(mgr.IsConferenceConnected());
  EXPECT_TRUE(mgr.IsConferenceServerReachable());
  EXPECT_EQ(kMemberId, mgr.GetOwnMemberId());
  EXPECT_EQ(kUserId, mgr.GetMGRUserId());
  EXPECT_EQ(PString("Alice"), mgr.GetUserName());
  EXPECT_EQ(7u, mgr.GetThreadCount());  // three send threads, four receive threads

  const ConferenceRecord joined = mgr.GetJoinedConference();
  EXPECT_EQ(int32_t(kConferenceId), joined.id);
  EXPECT_EQ(Server(), joined.serverAddress);
  EXPECT_EQ(PString(unsigned(sim.SignalPort())), joined.signalPort);
  EXPECT_EQ(PString(unsigned(sim.VideoPort())), joined.videoPort);
  EXPECT_EQ(PString(unsigned(sim.AudioPort())), joined.audioPort);

  // The opening message on channels 0, 1 and 3 (the simulator logs them
  // from one thread per connection, so their log order is not theirs).
  ASSERT_TRUE(sim.WaitForCount(kivsim::e_msg_open_channel, 3, milliseconds(3000)));
  std::map<std::string, kivsim::ReceivedMessage> openings;
  for (const kivsim::ReceivedMessage& m : sim.Messages(kivsim::e_msg_open_channel))
    openings[m.Item(0, 2)] = m;
  for (const char* index : { "0", "1", "3" }) {
    ASSERT_EQ(1u, openings.count(index)) << index;
    const kivsim::ReceivedMessage& opening = openings[index];
    EXPECT_EQ(0u, opening.senderId());
    EXPECT_EQ(0u, opening.extraParam());
    ASSERT_EQ(1u, opening.groups.size());
    EXPECT_EQ((kivsim::Group{ "Alice", "327683", index, "1" }), opening.groups[0]);
  }
  EXPECT_EQ(kivsim::kVideoChannel, openings["1"].channel);  // on the video port
  // Nothing goes out on the audio channel by itself.
  EXPECT_TRUE(sim.Datagrams().empty());

  // A second join changes nothing.
  const uint64_t seq = sim.LastSeq();
  EXPECT_EQ(0, Join());
  // A message on the signal channel is the marker: no connection came before it.
  ASSERT_TRUE(mgr.QueueMCUMessage(0, kivsim::e_msg_channel_heartbeat, 0, 0, nullptr));
  ASSERT_TRUE(sim.WaitForMessage(kivsim::e_msg_channel_heartbeat, milliseconds(10000), seq));
  EXPECT_FALSE(sim.WaitForEvent(kivsim::EventKind::Accepted, kivsim::Side::Conference,
                                milliseconds(0), seq));
}

struct ChannelRefusalCase
{
  int reason;
  int result;
};

class ChannelRefusalTest : public ConferenceChannelsTest,
                           public ::testing::WithParamInterface<ChannelRefusalCase> {};

TEST_P(ChannelRefusalTest, SignalRefusalStopsTheJoin)
{
  kivsim::OpeningScript script;
  script.fault = kivsim::Fault::Refuse;
  script.code = GetParam().reason;
  sim.ScriptChannelOpenings(kivsim::kSignalChannel, script);

  EXPECT_EQ(GetParam().result, Join());
  EXPECT_FALSE(mgr.IsConferenceConnected());
  EXPECT_EQ(0u, mgr.GetThreadCount());
  // Neither the video channel nor the data channel was opened: the next
  // join's video channel is the first one.
  ASSERT_EQ(0, Join());
  ASSERT_TRUE(sim.WaitForCount(kivsim::e_msg_open_channel, 4, milliseconds(10000)));
  size_t videoConnections = 0;
  for (const kivsim::ConnectionEvent& e : sim.Events())
    videoConnections += e.kind == kivsim::EventKind::Accepted && e.channel == kivsim::kVideoChannel ? 1 : 0;
  EXPECT_EQ(1u, videoConnections);
  EXPECT_EQ(1u, sim.CountMessages(kivsim::e_msg_open_channel) - 3);   // the new join's three
}

INSTANTIATE_TEST_SUITE_P(Reasons, ChannelRefusalTest, ::testing::Values(
  ChannelRefusalCase{ 1, 13 }, ChannelRefusalCase{ 2, 15 }, ChannelRefusalCase{ 3, 16 },
  ChannelRefusalCase{ 4, 55 }, ChannelRefusalCase{ 5, 2 }));

// A signal channel whose connection is taken and at once closed: the opening
// cannot be written or its answer cannot be read, and the join fails with 12.
TEST_F(ConferenceChannelsTest, ASignalOpeningThatCannotBeExchangedIsTwelve)
{
  kivsim::OpeningScript script;
  script.fault = kivsim::Fault::CloseAtOnce;
  sim.ScriptChannelOpenings(kivsim::kSignalChannel, script);

  EXPECT_EQ(12, Join());
  EXPECT_TRUE(trace.Has("Read signal message error!") || trace.Has("Write signal mesage error!"));
  EXPECT_FALSE(mgr.IsConferenceConnected());
  EXPECT_EQ(0u, mgr.GetThreadCount());
  // The script was for one opening: the next join goes through.
  EXPECT_EQ(0, Join());
}

// A user name too long for one message: the opening cannot be written whole,
// so it is not written at all (the server would read a cut one).
TEST_F(ConferenceChannelsTest, AnOpeningTooLongForOneMessageIsTwelveAndNothingIsSent)
{
  const std::string name(70000, 'n');
  EXPECT_EQ(12, mgr.JoinConference(Server(), sim.SignalPort(), sim.VideoPort(), sim.VideoPort(),
                                   sim.AudioPort(), kMemberId, name.c_str(), false, "", 0));
  EXPECT_TRUE(trace.Has("Write signal mesage error!"));
  EXPECT_FALSE(mgr.IsConferenceConnected());
  // The server has seen the connection end, after anything written on it.
  EXPECT_TRUE(sim.WaitForEvent(
      [](const kivsim::ConnectionEvent& e) {
        return e.kind == kivsim::EventKind::Closed && e.side == kivsim::Side::Conference;
      },
      milliseconds(10000)));
  EXPECT_EQ(0u, sim.CountMessages(kivsim::e_msg_open_channel));
  const auto errors = sim.ProtocolErrors();
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ConferenceChannelsTest, UnreachableServerIsEleven)
{
  const WORD port = conntest::UnusedTcpPort();
  EXPECT_EQ(11, mgr.JoinConference("127.0.0.1", port, port, port, port, kMemberId, "Alice",
                                   false, "", 0));
  EXPECT_TRUE(trace.Has("Could not connect to mcu [ 127.0.0.1:" + std::to_string(port) + " ]"));
  EXPECT_FALSE(mgr.IsConferenceConnected());
}

// The channels open one after the other: a video channel that cannot be
// opened leaves the data channel unopened and closes the signal channel.
TEST_F(ConferenceChannelsTest, FailedVideoChannelClosesTheSignalChannel)
{
  const WORD deadPort = conntest::UnusedTcpPort();
  EXPECT_EQ(11, Join(false, "", 0, deadPort));
  ASSERT_TRUE(sim.WaitForCount(kivsim::e_msg_open_channel, 1, milliseconds(2000)));
  // The signal channel's close ends the attempt; no opening came before it.
  EXPECT_TRUE(sim.WaitForEvent(
      [](const kivsim::ConnectionEvent& e) {
        return e.kind == kivsim::EventKind::Closed && e.channel == kivsim::kSignalChannel;
      },
      milliseconds(10000)));
  const auto openings = sim.Messages(kivsim::e_msg_open_channel);
  ASSERT_EQ(1u, openings.size());
  EXPECT_EQ("0", openings[0].Item(0, 2));
  EXPECT_EQ(0u, mgr.GetThreadCount());
}

struct ClusterCase
{
  const char* name;
  bool clusterMode;
  bool clusterAddressGiven;
  bool clusterPortLive;  // the cluster port is the simulator's video port
  bool serverVideoLive;  // the server's video port is the simulator's video port
  int result;
};

class ClusterModeTest : public ConferenceChannelsTest,
                        public ::testing::WithParamInterface<ClusterCase> {};

TEST_P(ClusterModeTest, ChoosesTheVideoAddress)
{
  const ClusterCase& c = GetParam();
  const WORD deadPort = conntest::UnusedTcpPort();
  EXPECT_EQ(c.result, Join(c.clusterMode, c.clusterAddressGiven ? Server() : PString(),
                           c.clusterPortLive ? sim.VideoPort() : deadPort,
                           c.serverVideoLive ? sim.VideoPort() : deadPort));
  EXPECT_EQ(c.result == 0, mgr.IsConferenceConnected());
  EXPECT_EQ(c.result == 0 && c.clusterMode, mgr.IsClusterMode());
}

INSTANTIATE_TEST_SUITE_P(Cases, ClusterModeTest, ::testing::Values(
  ClusterCase{ "ClusterAddressUsed", true, true, true, false, 0 },
  ClusterCase{ "EmptyClusterAddressUsesServer", true, false, false, true, 0 },
  ClusterCase{ "ClusterModeOffUsesServer", false, true, true, false, 11 }),
  [](const ::testing::TestParamInfo<ClusterCase>& info) { return std::string(info.param.name); });

TEST_F(ConferenceChannelsTest, NothingIsHandedOverBeforeTheReceiveThreadsResume)
{
  ASSERT_EQ(0, Join());
  ASSERT_TRUE(sim.SendToMember(kMemberId, kivsim::kSignalChannel, 2000034,
                               { { "hi", "1", "2", "3", "4", "5", "6", "7", "8", "Arial" } },
                               0x00050009, 0));
  // The message waits on the socket: no receive thread runs to read it.
  EXPECT_EQ(static_cast<size_t>(KIVChannelCount), mgr.GetSuspendedReceiveThreadCount());
  EXPECT_TRUE(received.Entries().empty());

  mgr.ResumeReceiveThreads();
  MessageRecorder::Entry entry;
  ASSERT_TRUE(received.WaitFor(2000034, milliseconds(3000), &entry));
  EXPECT_EQ(0x00050009u, entry.senderId);
  EXPECT_EQ("CMCUMsgReceiveThread", entry.thread);
  const std::string body =
      kivsim::BuildBody({ { "hi", "1", "2", "3", "4", "5", "6", "7", "8", "Arial" } });
  EXPECT_EQ(body, entry.body);
  // Each message handed over is counted once, header and body, after the
  // sink has returned; whatever else the server sent meanwhile (member
  // lists, keep-alives) is counted alike.
  auto handedOver = [&] {
    uint64_t bytes = 0;
    for (const MessageRecorder::Entry& e : received.Entries())
      bytes += e.body.size() + 16;
    return bytes;
  };
  uint64_t expected = 0;
  uint32_t counted = 0;
  const Clock::time_point deadline = Clock::now() + milliseconds(3000);
  do {
    expected = handedOver();
    counted = mgr.GetReceivedByteCount();
    if (counted == expected && handedOver() == expected)
      break;
    PThread::Sleep(PTimeInterval(10));
  } while (Clock::now() < deadline);
  EXPECT_EQ(expected, counted);
  EXPECT_GE(expected, body.size() + 16);
  mgr.ResumeReceiveThreads();  // again: no effect
  EXPECT_EQ(0u, mgr.GetSuspendedReceiveThreadCount());
}

TEST_F(ConferenceChannelsTest, LeaveSaysSoAndEndsEveryThreadPromptly)
{
  JoinAndResume();
  ASSERT_EQ(7u, mgr.GetThreadCount());
  const Clock::time_point start = Clock::now();
  mgr.LeaveConference();
  // 1 second for the leave message to go out; no wait on the audio read.
  EXPECT_LT(MillisecondsSince(start), 8000);
  EXPECT_FALSE(mgr.IsConferenceConnected());
  EXPECT_EQ(0u, mgr.GetThreadCount());

  const auto leave = sim.WaitForMessage(kivsim::e_msg_leave_conference, milliseconds(1000));
  ASSERT_TRUE(leave);
  EXPECT_EQ(kMemberId, leave->senderId());
  EXPECT_EQ(kivsim::kSignalChannel, leave->channel);
  ASSERT_EQ(1u, leave->groups.size());
  EXPECT_EQ(kivsim::Group{ "327683" }, leave->groups[0]);
  EXPECT_FALSE(mgr.QueueMCUMessage(0, 2000034, 0, 1, "x"));
}

TEST_F(ConferenceChannelsTest, LeaveWithSuspendedReceiveThreads)
{
  ASSERT_EQ(0, Join());
  const Clock::time_point start = Clock::now();
  mgr.LeaveConference();
  EXPECT_LT(MillisecondsSince(start), 8000);
  EXPECT_EQ(0u, mgr.GetThreadCount());
  EXPECT_TRUE(sim.WaitForEvent(kivsim::EventKind::Left, kivsim::Side::Conference,
                               milliseconds(1000)));
}

TEST_F(ConferenceChannelsTest, WriteIsNotHeldUpByAPendingReadOnASilentChannel)
{
  JoinAndResume();
  // The signal channel's receive thread hands a message over and goes back
  // to its read (15-second time-out) before the channel falls silent.
  ASSERT_TRUE(sim.SendToMember(kMemberId, kivsim::kSignalChannel, 2000024, { { "banner" } },
                               0, 0));
  ASSERT_TRUE(received.WaitFor(2000024, milliseconds(5000)));
  sim.SetConferenceSilent(true);
  const uint64_t seq = sim.LastSeq();
  // A whole chat line: the text, eight format numbers and the face name.
  const PString body = CXmlProcessor::Build(
      { { "hello", "0", "0", "0", "0", "0", "0", "0", "0", "SimSun" } });
  ASSERT_TRUE(mgr.QueueMCUMessage(0, 2000034, 0x00050009, body.GetLength(), body));
  const auto chat = sim.WaitForMessage(2000034, milliseconds(2000), seq);
  ASSERT_TRUE(chat);
  EXPECT_EQ(kMemberId, chat->senderId());
  EXPECT_EQ(0x00050009u, chat->extraParam());
  EXPECT_EQ(std::string(body), chat->body);
  EXPECT_EQ(static_cast<uint64_t>(body.GetLength()), mgr.GetSentByteCount());
}

TEST_F(ConferenceChannelsTest, IdleChannelsCarryHeartbeats)
{
  JoinAndResume();
  for (int channel : { 0, 1, 3 }) {
    const auto beat = sim.WaitForMessage(
        [channel](const kivsim::ReceivedMessage& m) {
          return m.msgId() == kivsim::e_msg_channel_heartbeat && m.channel == channel;
        },
        milliseconds(4000));
    ASSERT_TRUE(beat) << "channel " << channel;
    EXPECT_EQ(kMemberId, beat->senderId());
    EXPECT_TRUE(beat->body.empty());
  }
}

// A video packet of that stream and length: the 13-byte header (sequence 0,
// 352 x 288, key start, last) and data beginning with a start code.
std::string VideoPacket(uint8_t stream, size_t length)
{
  std::string p = { 0, 0, 0, 0, 0, 1, 96, 1, 32, 1, 1, 0, char(stream), 0, 0, 0, 1 };
  p.resize(length, 'v');
  return p;
}

TEST_F(ConferenceChannelsTest, VideoPacketsAndActionsTravelOnTheVideoChannel)
{
  JoinAndResume();
  const std::string packet = VideoPacket(0, 300);
  EXPECT_FALSE(mgr.QueueMCUMessage(1, 2000011, 0, 300, packet.data(), 0 << 16 | 0));
  ASSERT_TRUE(mgr.QueueMCUMessage(1, 2000011, 1, 300, packet.data(), 0 << 16 | 1));
  // The simulator counts video packets instead of logging them.
  ASSERT_TRUE(sim.Video().WaitForPacketsIn(kMemberId, 1, milliseconds(3000)));
  const auto got = sim.Video().LastPacket(kMemberId);
  ASSERT_TRUE(got);
  EXPECT_EQ(kivsim::kVideoChannel, got->channel);
  EXPECT_EQ(packet, got->body);
  EXPECT_EQ(1u, got->extraParam());
}

// The channel's receive thread reopens it 3 seconds after losing it.
TEST_F(ConferenceChannelsTest, LostVideoChannelIsReopenedAfterThreeSeconds)
{
  JoinAndResume();
  const uint64_t seq = sim.LastSeq();
  const Clock::time_point closed = Clock::now();
  ASSERT_EQ(1, sim.CloseChannel(kMemberId, kivsim::kVideoChannel));
  ASSERT_TRUE(WaitForOpened(kivsim::kVideoChannel, seq, milliseconds(30000)));
  // A loss seen only when the read timed out (15 seconds) would make it 18.
  const long long waited = MillisecondsSince(closed);
  EXPECT_GE(waited, 2800);
  EXPECT_LE(waited, 9000);

  const TraceCapture::Line line = trace.FindPrefix("Video channel read error, error dicription: ");
  EXPECT_EQ(2u, line.level);
  const std::string tail = " ,Total reconnect times = 1, Try to reconnect to mcu after 3 seconds ...";
  ASSERT_GE(line.text.size(), tail.size());
  EXPECT_EQ(tail, line.text.substr(line.text.size() - tail.size()));
  EXPECT_FALSE(mgr.TakeSignalReopened());

  // The reopened channel carries the opening message and then traffic.
  const std::string packet = VideoPacket(1, 20);
  ASSERT_TRUE(mgr.QueueMCUMessage(1, 2000011, 0, 20, packet.data(), 1 << 16 | 1));
  EXPECT_TRUE(sim.Video().WaitForPacketsIn(kMemberId, 1, milliseconds(3000)));
}

TEST_F(ConferenceChannelsTest, ReopenedSignalChannelIsReported)
{
  JoinAndResume();
  const uint64_t seq = sim.LastSeq();
  ASSERT_EQ(1, sim.CloseChannel(kMemberId, kivsim::kSignalChannel));
  ASSERT_TRUE(WaitForOpened(kivsim::kSignalChannel, seq, milliseconds(8000)));
  // Reported once the terminal has read the server's answer.
  const bool reported = conntest::WaitUntil([&] { return mgr.TakeSignalReopened(); }, milliseconds(10000));
  EXPECT_TRUE(reported);
  EXPECT_FALSE(mgr.TakeSignalReopened());
  EXPECT_TRUE(mgr.IsConferenceServerReachable());
}

// Three refused reopenings in a row: the conference server is lost.
TEST_F(ConferenceChannelsTest, ThreeRefusedSignalReopeningsLoseTheServer)
{
  JoinAndResume();
  kivsim::OpeningScript script;
  script.fault = kivsim::Fault::Refuse;
  script.count = -1;
  script.code = 2;
  sim.ScriptChannelOpenings(kivsim::kSignalChannel, script);
  ASSERT_EQ(1, sim.CloseChannel(kMemberId, kivsim::kSignalChannel));

  ASSERT_TRUE(trace.WaitForText("Reconnect to MCU timeout, connection index = 0", milliseconds(16000)));
  EXPECT_FALSE(mgr.IsConferenceServerReachable());
  EXPECT_TRUE(mgr.IsConferenceConnected());  // the engine leaves on seeing it
  size_t refusals = 0;
  for (const kivsim::ConnectionEvent& e : sim.Events())
    if (e.kind == kivsim::EventKind::ChannelRefused && e.channel == kivsim::kSignalChannel)
      ++refusals;
  EXPECT_EQ(3u, refusals);
  for (int count = 1; count <= 3; ++count)
    EXPECT_TRUE(trace.WaitFor(
        [count](const TraceCapture::Line& line) {
          return line.text.find("Signal channel read error") == 0 &&
                 line.text.find(" ,Total reconnect times = " + std::to_string(count) + ",") !=
                     std::string::npos;
        },
        milliseconds(0)))
        << count;
  // The other channels stay up until the engine leaves.
  const Clock::time_point start = Clock::now();
  mgr.LeaveConference();
  EXPECT_LT(MillisecondsSince(start), 8000);
  EXPECT_EQ(0u, mgr.GetThreadCount());
}

// In cluster mode the video channel reconnects to the best media server.
TEST_F(ConferenceChannelsTest, ClusterVideoChannelReconnectsToTheBestMediaServer)
{
  kivsim::Simulator media;
  std::string error;
  ASSERT_TRUE(media.Start(ConferenceConfig(), &error)) << error;
  directory.bestAddress = media.ListenAddress().c_str();
  directory.bestPort = media.VideoPort();

  ASSERT_EQ(0, Join(true, Server(), sim.VideoPort()));
  mgr.ResumeReceiveThreads();
  ASSERT_TRUE(WaitForOpened(kivsim::kVideoChannel, 0));
  ASSERT_EQ(1, sim.CloseChannel(kMemberId, kivsim::kVideoChannel));
  EXPECT_TRUE(media.WaitForEvent(
      [](const kivsim::ConnectionEvent& e) {
        return e.kind == kivsim::EventKind::Accepted && e.channel == kivsim::kVideoChannel;
      },
      milliseconds(8000)));
  const auto opening = media.WaitForMessage(kivsim::e_msg_open_channel, milliseconds(2000));
  ASSERT_TRUE(opening);
  EXPECT_EQ((kivsim::Group{ "Alice", "327683", "1", "1" }), opening->groups.at(0));
  mgr.LeaveConference();
}

TEST_F(ConferenceChannelsTest, AudioProbesAreAnsweredAndTheRestGoesToTheAudioSink)
{
  JoinAndResume();
  // An RTP packet whose source id is the member id tells the server where
  // the member's audio comes from.
  const std::string rtp = std::string("\x80\x00\x00\x01\x00\x00\x00\x02", 8) +
                          BigEndianWords({ kMemberId }) + std::string(20, 'a');
  ASSERT_TRUE(mgr.SendAudioDatagram(rtp.data(), static_cast<PINDEX>(rtp.size())));
  ASSERT_TRUE(sim.WaitForAudioTraffic(
      kMemberId, [](const kivsim::AudioTraffic& t) { return t.rtpReceived == 1; },
      milliseconds(3000)));

  const uint64_t seq = sim.LastSeq();
  const std::string echo = BigEndianWords({ kMemberId, 0x11223344 });
  ASSERT_TRUE(sim.SendAudioDatagram(kMemberId, echo));
  EXPECT_TRUE(sim.WaitForDatagram(
      [&](const kivsim::ReceivedDatagram& d) { return d.bytes == echo; }, milliseconds(3000), seq));

  ASSERT_TRUE(sim.SendAudioDatagram(kMemberId, BigEndianWords({ 0, kMemberId, 77 })));
  const std::string delayReply = BigEndianWords({ 1, kMemberId, 77 });
  EXPECT_TRUE(sim.WaitForDatagram(
      [&](const kivsim::ReceivedDatagram& d) { return d.bytes == delayReply; },
      milliseconds(3000), seq));

  // Probes for somebody else, and anything else, are audio.
  const std::string otherDelay = BigEndianWords({ 0, 0x00050004, 77 });
  const std::string otherEcho = BigEndianWords({ 0x00050004, 1 });
  ASSERT_TRUE(sim.SendAudioDatagram(kMemberId, otherDelay));
  ASSERT_TRUE(sim.SendAudioDatagram(kMemberId, otherEcho));
  ASSERT_TRUE(sim.SendAudioDatagram(kMemberId, rtp));
  EXPECT_TRUE(audio.WaitFor(otherDelay, milliseconds(3000)));
  EXPECT_TRUE(audio.WaitFor(otherEcho, milliseconds(3000)));
  EXPECT_TRUE(audio.WaitFor(rtp, milliseconds(3000)));
  EXPECT_FALSE(audio.WaitFor(echo, milliseconds(0)));
  EXPECT_EQ(3u, audio.Count());
}

// A server may relay audio, or answer the probes, from another port or
// interface than the one dialled: what comes from there is read like the
// rest, and answers go to the channel's server.
TEST_F(ConferenceChannelsTest, AudioFromAnotherPortIsTakenLikeTheServers)
{
  JoinAndResume();
  // The server learns where the terminal's audio comes from (its RTP), and
  // the test learns the port from a datagram the server logs.
  const std::string own = std::string("\x80\x00\x00\x01\x00\x00\x00\x02", 8) +
                          BigEndianWords({ kMemberId }) + std::string(20, 'a');
  ASSERT_TRUE(mgr.SendAudioDatagram(own.data(), static_cast<PINDEX>(own.size())));
  ASSERT_TRUE(sim.WaitForAudioTraffic(
      kMemberId, [](const kivsim::AudioTraffic& t) { return t.rtpReceived == 1; },
      milliseconds(3000)));
  const std::string hello = "hello";
  ASSERT_TRUE(mgr.SendAudioDatagram(hello.data(), static_cast<PINDEX>(hello.size())));
  const auto seen = sim.WaitForDatagram(
      [&](const kivsim::ReceivedDatagram& d) { return d.bytes == hello; }, milliseconds(3000));
  ASSERT_TRUE(seen);
  const uint64_t seq = sim.LastSeq();

  PUDPSocket relay;
  ASSERT_TRUE(relay.Listen(PIPSocket::Address("127.0.0.1")));
  ASSERT_NE(sim.AudioPort(), relay.GetPort());
  relay.SetSendAddress(PIPSocket::Address("127.0.0.1"), seen->fromPort);
  const std::string relayed = std::string("\x80\x00\x00\x07\x00\x00\x00\x09", 8) +
                              BigEndianWords({ 0x00050004 }) + std::string(20, 'f');
  const std::string echo = BigEndianWords({ kMemberId, 0x55667788 });
  const std::string delay = BigEndianWords({ 0, kMemberId, 78 });
  for (const std::string* datagram : { &relayed, &echo, &delay })
    ASSERT_TRUE(relay.Write(datagram->data(), static_cast<PINDEX>(datagram->size())));

  EXPECT_TRUE(audio.WaitFor(relayed, milliseconds(3000)));
  EXPECT_TRUE(sim.WaitForDatagram(
      [&](const kivsim::ReceivedDatagram& d) { return d.bytes == echo; }, milliseconds(3000), seq));
  const std::string delayReply = BigEndianWords({ 1, kMemberId, 78 });
  EXPECT_TRUE(sim.WaitForDatagram(
      [&](const kivsim::ReceivedDatagram& d) { return d.bytes == delayReply; },
      milliseconds(3000), seq));
  EXPECT_EQ(1u, audio.Count());
}

TEST_F(ConferenceChannelsTest, NoAudioIsSentOutsideAConference)
{
  EXPECT_FALSE(mgr.SendAudioDatagram("abcd", 4));
  JoinAndResume();
  mgr.LeaveConference();
  EXPECT_FALSE(mgr.SendAudioDatagram("abcd", 4));
}

// --- Signal answers the simulator never gives: a raw server ------------------

// --- Joining by conference id ------------------------------------------------

class JoinByIdTest : public ConferenceChannelsTest
{
protected:
  void SetUp() override
  {
    ConferenceChannelsTest::SetUp();
    // Logged in by a name, so that the replaced address shows.
    const std::string manager = "localhost:" + std::to_string(sim.ManagerPort());
    ASSERT_EQ(0, mgr.LoginToManager("alice", "secret", manager.c_str()));
    directory.conference.id = kConferenceId;
    directory.conference.conferencePassword = "pw";
    directory.conference.serverAddress = "127.0.0.1";
    directory.conference.signalPort = PString(unsigned(sim.SignalPort()));
    directory.conference.videoPort = PString(unsigned(sim.VideoPort()));
    directory.conference.audioPort = PString(unsigned(sim.AudioPort()));
  }
};

TEST_F(JoinByIdTest, UnknownConferenceIsFifteen)
{
  EXPECT_EQ(15, mgr.JoinConferenceById(6, "pw"));
  EXPECT_FALSE(mgr.IsConferenceConnected());
}

TEST_F(JoinByIdTest, WrongPasswordIsFourteen)
{
  EXPECT_EQ(14, mgr.JoinConferenceById(int(kConferenceId), "PW"));
  EXPECT_FALSE(mgr.IsConferenceConnected());
}

TEST_F(JoinByIdTest, OpensTheChannelsAtTheManagersHostAndRunsEveryThread)
{
  ASSERT_EQ(0, mgr.JoinConferenceById(int(kConferenceId), "pw"));
  EXPECT_EQ(kMemberId, mgr.GetOwnMemberId());
  EXPECT_EQ(PString("localhost"), mgr.GetJoinedConference().serverAddress);
  EXPECT_EQ(PString("Alice"), mgr.GetUserName());
  EXPECT_EQ(9u, mgr.GetThreadCount());  // two manager threads, seven conference threads
  for (int channel : { 0, 1, 3 })
    ASSERT_TRUE(WaitForOpened(channel, 0)) << channel;

  // Receive threads run at once: no resume needed.
  ASSERT_TRUE(sim.SendToMember(kMemberId, kivsim::kSignalChannel, 2000033, { { "1" } }));
  EXPECT_TRUE(received.WaitFor(2000033, milliseconds(3000)));
}

} // namespace
