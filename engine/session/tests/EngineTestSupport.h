// Helpers of the engine object's tests: the processing lines the dispatcher
// writes, sinks that record what they are told and on which thread, an
// engine whose inner state a test may set, a simulator with one
// conference and two accounts, and a configuration file of the test's own.
#pragma once

#include "ConferenceTable.h"
#include "KIVProtocolImpl.h"
#include "MCUCallback.h"
#include "MGRCallback.h"
#include "MemberMgr.h"
#include "MsgWrapper.h"
#include "TempConfig.h"
#include "TraceCapture.h"
#include "WebShare.h"
#include "Whiteboard.h"

#include <KivSim.h>

#include <ptlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace enginetest {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char* const kProcessingPrefix = "Processing message from ";
const char* const kLostServerLine = "********* Warnning! MCU disconnect! **********";

// Polls until the condition holds or the time runs out.
inline bool WaitUntil(const std::function<bool()>& condition,
                      milliseconds timeout = milliseconds(10000))
{
  const Clock::time_point end = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= end)
      return condition();
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

// Waits until the engine's dispatcher has looked at its queue twice more (or
// has been stopped), so that whatever it would do with the messages queued now
// has begun.
inline bool WaitForDispatcherRounds(const CKIVProtocolImpl& engine)
{
  const uint64_t start = engine.GetDispatchRounds();
  return WaitUntil([&] {
    return engine.GetDispatchRounds() >= start + 2 || engine.GetMessageProcessor() == nullptr;
  });
}

// Collects every trace line of level 2 and below, with the PTLib thread that
// wrote it.
class TraceCapture : public kivtest::TraceCapture
{
public:
  TraceCapture() : kivtest::TraceCapture(2, true) {}

  // The lines written for dispatched messages, in order.
  std::vector<Line> ProcessingLines() const
  {
    std::vector<Line> found;
    for (const Line& line : Lines())
      if (line.text.rfind(kProcessingPrefix, 0) == 0)
        found.push_back(line);
    return found;
  }

  std::vector<std::string> ProcessingTexts() const
  {
    std::vector<std::string> texts;
    for (const Line& line : ProcessingLines())
      texts.push_back(line.text);
    return texts;
  }
};

inline std::string Processing(const std::string& source)
{
  return std::string(kProcessingPrefix) + source;
}

class MockMCUCallback : public CMCUCallback
{
public:
  MOCK_METHOD(void, OnMemberJoined, (int, const PString&, int), (override));
  MOCK_METHOD(void, OnMemberLeft, (int, const PString&), (override));
  MOCK_METHOD(void, OnSpeakingRightChanged, (int, bool), (override));
  MOCK_METHOD(void, OnConferenceStatus,
              (const PString&, const PString&, const PString&, const PString&, const PString&),
              (override));
  MOCK_METHOD(void, OnVideoLayoutSync, (VideoLayoutRecord), (override));
  MOCK_METHOD(void, OnChatMessage, (int, const PString&, ChatFormat), (override));
  MOCK_METHOD(void, OnRollingText, (int, const PString&), (override));
  MOCK_METHOD(void, OnConferenceComingToEnd, (const PString&), (override));
  MOCK_METHOD(void, OnDataConferenceLayout, (int), (override));
  MOCK_METHOD(void, OnConferenceModeChanged, (bool), (override));
  MOCK_METHOD(void, OnDataOperationRightChanged, (int, bool), (override));
  MOCK_METHOD(void, OnApplyForSpeaking, (const PString&, int), (override));
  MOCK_METHOD(void, OnApplyDataOperationRight, (const PString&, int), (override));
  MOCK_METHOD(void, OnMCUDisconnected, (), (override));
  MOCK_METHOD(void, OnMeetingOver, (), (override));
  MOCK_METHOD(void, OnKickedByChairman, (), (override));
  MOCK_METHOD(void, OnChairmanChanged, (int), (override));
};

class MockMGRCallback : public CMGRCallback
{
public:
  MOCK_METHOD(void, OnConferenceListUpdated, (std::list<ConferenceRecord>), (override));
  MOCK_METHOD(void, OnConferenceOnlineNumsUpdated, (int, int), (override));
  MOCK_METHOD(void, OnMGROnlineMemberListUpdated, (std::list<OnlineUserRecord>), (override));
  MOCK_METHOD(void, OnJoinConference, (int, const PString&), (override));
  MOCK_METHOD(void, OnClusterServerListUpdated, (std::list<ServerRecord>), (override));
};

// Stand-ins for the whiteboard and the collaborative browser.
class MockWhiteboard : public CWhiteboard
{
public:
  MOCK_METHOD(KIVWindowHandle, GetWindowHandle, (), (override));
  MOCK_METHOD(void, SetLocalId, (uint32_t), (override));
  MOCK_METHOD(void, SetPrintFolder, (const char*), (override));
  MOCK_METHOD(bool, ReceiveAction, (const void*, uint32_t), (override));
  MOCK_METHOD(void, Refresh, (uint32_t), (override));
  MOCK_METHOD(void, SetReady, (uint32_t), (override));
  MOCK_METHOD(void, SetScrollPosition, (uint32_t, uint32_t), (override));
  MOCK_METHOD(void, SetOperateRight, (bool), (override));
  MOCK_METHOD(void, AnnounceCurrentPage, (), (override));
  MOCK_METHOD(void, ShareScreen, (), (override));
  MOCK_METHOD(void, SetMaxPrintPages, (uint32_t), (override));
  MOCK_METHOD(void, SetCallback, (CPlaxCallback*), (override));
};

class MockWebShare : public CWebShare
{
public:
  MOCK_METHOD(KIVWindowHandle, GetWindowHandle, (), (override));
  MOCK_METHOD(void, SetLocalId, (int), (override));
  MOCK_METHOD(void, ReceiveAction, (const void*, int), (override));
  MOCK_METHOD(void, SetReady, (), (override));
  MOCK_METHOD(void, SetScrollPosition, (int, int), (override));
  MOCK_METHOD(void, SetOperateRight, (bool), (override));
  MOCK_METHOD(void, Resync, (), (override));
  MOCK_METHOD(void, SetCallback, (CWebShareCallback*), (override));
};

// The engine with access to the state that handlers and requests of other
// units set, so that the operations built on it can be checked alone.
class TestEngine : public CKIVProtocolImpl
{
public:
  TestEngine() : CKIVProtocolImpl(nullptr) {}

  CMemberMgr& Members() { return *m_pMemberMgr; }
  CConferenceTable& Conferences() { return *m_pConferenceTable; }
  void SetChairmanId(int id) { m_chairmanId = id; }
  void SetChairmanSync(bool on) { m_chairmanSync = on ? 1 : 0; }
  void SetLectureMode(bool on) { m_lectureMode = on ? 1 : 0; }
  void SetConferenceLocked(bool on) { m_conferenceLocked = on ? 1 : 0; }
  int ChairmanId() const { return m_chairmanId; }
  bool ChairmanSync() const { return m_chairmanSync != 0; }
  bool LectureMode() const { return m_lectureMode != 0; }
  void SetWhiteboard(CWhiteboard* module) { m_pWhiteboard = module; }
  void SetWebShare(CWebShare* module) { m_pWebShare = module; }
  void SetAppShare(CAppShare* module) { m_pAppShare = module; }
  void SetVote(CVote* module) { m_pVote = module; }
};

// A message as a receive thread hands it over.
inline CMsgBuf MakeMessage(uint32_t msgId, uint32_t senderId = 0, uint32_t extraParam = 0,
                           const std::string& body = std::string())
{
  CMsgBuf msg;
  msg.SetPayload(body.data(), body.size(), msgId, senderId, extraParam);
  return msg;
}

// Hands a message to the engine's receipt hook as a receive thread does.
inline void Inject(CKIVProtocolImpl& engine, uint32_t msgId, uint32_t senderId = 0,
                   uint32_t extraParam = 0, const std::string& body = std::string())
{
  CMsgBuf msg = MakeMessage(msgId, senderId, extraParam, body);
  engine.OnMessageReceived(msg);
}

// One conference (id 5) and two accounts on a simulator with ephemeral ports.
struct SimSetup
{
  static constexpr uint32_t kConferenceId = 5;
  static constexpr uint32_t kAliceId = 3;
  static constexpr uint32_t kBobId = 4;
  static constexpr uint32_t kAliceMember = (kConferenceId << 16) | kAliceId;  // 327683
  static constexpr uint32_t kBobMember = (kConferenceId << 16) | kBobId;      // 327684

  static kivsim::SimConfig Config()
  {
    kivsim::SimConfig config;
    config.AddAccount("alice", "secret", "Alice", kAliceId);
    config.AddAccount("bob", "hidden", "Bob", kBobId);
    kivsim::Conference conference;
    conference.id = kConferenceId;
    conference.name = "Weekly";
    config.AddConference(conference);
    return config;
  }
};

// The conference of the simulator as the manager's list gives it, so that
// a terminal can join it by id.
inline ConferenceRecord SimConference(const kivsim::Simulator& sim)
{
  ConferenceRecord record;
  record.id = SimSetup::kConferenceId;
  record.name = "Weekly";
  record.serverAddress = sim.ListenAddress().c_str();
  record.signalPort = PString(static_cast<unsigned>(sim.SignalPort()));
  record.videoPort = PString(static_cast<unsigned>(sim.VideoPort()));
  record.videoPort2 = "0";
  record.audioPort = PString(static_cast<unsigned>(sim.AudioPort()));
  return record;
}

// Joins the simulator's conference directly, as the client does.
inline int JoinSim(CKIVProtocol& engine, const kivsim::Simulator& sim, uint32_t memberId,
                   const char* name)
{
  return engine.JoinConference(sim.ListenAddress().c_str(), sim.SignalPort(), sim.VideoPort(), 0,
                               sim.AudioPort(), static_cast<int>(memberId), name, false, "", 0);
}

}  // namespace enginetest
