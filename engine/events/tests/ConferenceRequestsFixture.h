// The shared fixture of the conference request tests
// (ConferenceRoleRequestsTest.cpp, ConferenceMediaRequestsTest.cpp).
//
// The conference requests: their local rules and results, and the messages
// the conference-server simulator receives for them, compared with the
// parameter groups that the protocol lays down for each request.
//
// The terminal joins the simulator as Alice (member 327683 = 5 << 16 | 3).
// Unless a test needs the server's answers it sets no conference sink, so
// that the receive threads stay suspended and no handler changes the state
// the test sets up.
#pragma once

#include "EngineTestSupport.h"
#include "OutsideConferenceCases.h"

#include <future>
#include <list>
#include <string>
#include <vector>

namespace conferencerequests {

using namespace enginetest;
using ::testing::NiceMock;

typedef kivsim::ParamGroups Groups;

const uint32_t kAlice = SimSetup::kAliceMember;         // 327683, this terminal
const uint32_t kBob = SimSetup::kBobMember;             // 327684
const uint32_t kCarol = (SimSetup::kConferenceId << 16) | 7;  // 327687
const uint32_t kDave = (SimSetup::kConferenceId << 16) | 8;   // 327688
const uint32_t kErin = (SimSetup::kConferenceId << 16) | 9;   // 327689
const uint32_t kFrank = (SimSetup::kConferenceId << 16) | 10; // 327690

// A data-right application for a member that does not exist: the last
// request of a test, so that whatever the terminal sent before it has
// arrived once it has (one signal queue, one connection, in order).
const int kMarkerMember = 4242;

// The engine with a stand-in for the video engine's encoder settings and for
// the camera-control thread, and access to the state the handlers keep.
class RequestEngine : public TestEngine
{
public:
  struct EncoderChange
  {
    int stream, width, height, frameRate, kbps;
  };

  RequestEngine()
  {
    for (int s = 0; s < 2; ++s) {
      encoder[s] = VideoStreamConfig();
      encoder[s].width = 352;
      encoder[s].height = 288;
      encoder[s].frameRate = 25;
      encoder[s].bitRate = 384;
    }
  }
  ~RequestEngine() override
  {
    // The modules are the test's; the engine must not reach them while it
    // goes away.
    SetWhiteboard(nullptr);
    SetWebShare(nullptr);
  }

  bool GetEncoderSettings(int stream, VideoStreamConfig& settings) override
  {
    if (!encoderReadable || stream < 0 || stream > 1)
      return false;
    settings = encoder[stream];
    return true;
  }
  void SetEncoderSettings(int stream, int width, int height, int frameRate, int kbps) override
  {
    encoderChanges.push_back({stream, width, height, frameRate, kbps});
    if (stream == 0 || stream == 1) {
      encoder[stream].width = width;
      encoder[stream].height = height;
      encoder[stream].frameRate = frameRate;
      encoder[stream].bitRate = kbps;
    }
  }
  void QueueCameraCommand(int command, bool fromRemote) override
  {
    cameraCommands.push_back({command, fromRemote});
  }

  void AddSpeakingRequest(int memberId)
  {
    PWaitAndSignal lock(m_requestsMutex);
    m_speakingRequests.push_back(memberId);
  }
  void AddDataRightRequest(int memberId)
  {
    PWaitAndSignal lock(m_requestsMutex);
    m_dataRightRequests.push_back(memberId);
  }
  size_t PendingSpeakingRequests()
  {
    PWaitAndSignal lock(m_requestsMutex);
    return m_speakingRequests.size();
  }
  void SetConferenceLocked(bool locked) { m_conferenceLocked = locked ? 1 : 0; }
  void SetNetworkAdaptiveFlag(bool on) { m_networkAdaptive = on ? 1 : 0; }
  bool NetworkAdaptiveFlag() const { return m_networkAdaptive != 0; }
  void SetOnlineUsers(const std::list<OnlineUserRecord>& users)
  {
    PWaitAndSignal lock(m_onlineUsersMutex);
    m_onlineUsers = users;
  }
  int ChairmanRequestNumber() const { return m_chairmanRequestNumber; }

  bool encoderReadable = true;
  VideoStreamConfig encoder[2];
  std::vector<EncoderChange> encoderChanges;
  std::vector<std::pair<int, bool>> cameraCommands;
};

MemberRecord Listed(uint32_t memberId, const char* name)
{
  MemberRecord member;
  member.memberId = static_cast<int32_t>(memberId);
  member.name = name;
  return member;
}

// A message as the protocol lays it down for a request.
struct Expected
{
  uint32_t msgId;
  uint32_t extraParam;
  Groups groups;  // empty with headerOnly
  bool headerOnly;
};

Expected Body(uint32_t msgId, uint32_t extraParam, const Groups& groups)
{
  return {msgId, extraParam, groups, false};
}

Expected HeaderOnly(uint32_t msgId, uint32_t extraParam)
{
  return {msgId, extraParam, Groups(), true};
}

std::string Text(uint32_t value)
{
  return std::to_string(value);
}

class ConferenceRequestsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
  }

  void Join()
  {
    ASSERT_EQ(0, JoinSim(engine, sim, kAlice, "Alice"));
    ASSERT_TRUE(engine.IsInConference());
  }

  // Alice, Bob and Carol in the member table.
  void JoinWithMembers(std::initializer_list<uint32_t> others = {kBob, kCarol})
  {
    Join();
    MemberList members = {Listed(kAlice, "Alice")};
    for (uint32_t id : others)
      members.push_back(Listed(id, id == kBob ? "Bob" : "Other"));
    engine.Members().UpdateMemberList(members);
  }

  void BeChairman() { engine.SetChairmanId(static_cast<int>(kAlice)); }

  // The requests the terminal sent on the signal channel after afterSeq, up
  // to (not including) the marker that this call sends last.
  std::vector<kivsim::ReceivedMessage> SentUntilMarker(uint64_t afterSeq)
  {
    EXPECT_EQ(0, engine.ApplyDataOperationRight(kMarkerMember));
    std::optional<kivsim::ReceivedMessage> marker = sim.WaitForMessage(
        [](const kivsim::ReceivedMessage& m) {
          return m.side == kivsim::Side::Conference &&
                 m.msgId() == kivsim::e_msg_apply_data_operation_right &&
                 m.Item(0, 0) == Text(kMarkerMember);
        },
        milliseconds(10000), afterSeq);
    EXPECT_TRUE(marker.has_value()) << "the marker request did not arrive";
    std::vector<kivsim::ReceivedMessage> found;
    if (!marker)
      return found;
    for (const kivsim::ReceivedMessage& m : sim.Messages()) {
      if (m.seq <= afterSeq || m.seq >= marker->seq || m.side != kivsim::Side::Conference)
        continue;
      if (m.msgId() == kivsim::e_msg_channel_heartbeat || m.msgId() == kivsim::e_msg_open_channel)
        continue;
      found.push_back(m);
    }
    return found;
  }

  void ExpectSent(uint64_t afterSeq, const std::vector<Expected>& expected)
  {
    std::vector<kivsim::ReceivedMessage> sent = SentUntilMarker(afterSeq);
    ASSERT_EQ(expected.size(), sent.size()) << "number of messages sent";
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("message " + std::to_string(i));
      const kivsim::ReceivedMessage& m = sent[i];
      EXPECT_EQ(expected[i].msgId, m.msgId());
      EXPECT_EQ(kAlice, m.senderId());
      EXPECT_EQ(expected[i].extraParam, m.extraParam());
      EXPECT_EQ(kivsim::kSignalChannel, m.channel);
      if (expected[i].headerOnly) {
        EXPECT_EQ(0u, m.header.bodyLength);
        EXPECT_TRUE(m.body.empty());
      }
      else {
        EXPECT_TRUE(m.hasGroups) << m.body;
        EXPECT_EQ(expected[i].groups, m.groups);
      }
    }
  }

  void ExpectNothingSent(uint64_t afterSeq) { ExpectSent(afterSeq, {}); }

  TraceCapture trace;
  kivsim::Simulator sim;
  NiceMock<MockWhiteboard> whiteboard;
  NiceMock<MockWebShare> webShare;
  NiceMock<MockMCUCallback> sink;
  RequestEngine engine;  // destroyed first
};

}  // namespace conferencerequests
