// The shared fixture of the conference event handler tests
// (ConferenceHandlerCasesTest.cpp, ConferenceMemberListTest.cpp,
// DataActivityHandlersTest.cpp).
//
// The conference event handlers, driven through the receipt hook, the
// received queue and the dispatcher of an engine that has joined the
// simulator's conference: for each message body, the callbacks and module
// calls it causes (in order), the handler lines it writes and the engine
// state it leaves.
//
// The engine's conference sink is set without resuming the receive threads,
// so that nothing but the messages a test hands over reaches the
// dispatcher. Every delivery ends with a message that only writes its
// processing line; once that line is there, everything before it has been
// handled.
#pragma once

#include "EngineTestSupport.h"
#include "EventLog.h"
#include "QuietModules.h"

#include <KivSimWire.h>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace conferencehandlers {

using namespace enginetest;

const int kOwn = static_cast<int>(SimSetup::kAliceMember);  // 327683
const int kBob = static_cast<int>(SimSetup::kBobMember);    // 327684
const int kFrank = static_cast<int>((SimSetup::kConferenceId << 16) | 7);  // 327687
const int kGina = static_cast<int>((SimSetup::kConferenceId << 16) | 8);   // 327688
// Members whose ids are digits of one another, for the rights lists.
const int kCarol = 100;
const int kDave = 1001;
const int kErin = 1002;

// The message every delivery ends with: dispatched, but without an effect
// the log shows (a shared browser, where there is one, hears that it may
// start).
const uint32_t kSentinelId = 2000046;
const char* const kSentinelLine =
    "Processing message from mcu -> e_msg_allow_create_collaborative_viewing";

std::string N(int64_t value)
{
  return kivsim::NumberText(static_cast<uint32_t>(value));
}

std::string Body(const kivsim::ParamGroups& groups)
{
  return kivsim::BuildBody(groups);
}

std::string LayoutText(const VideoLayoutRecord& layout)
{
  std::ostringstream text;
  text << "OnVideoLayoutSync(mode=" << layout.layoutMode << " reserved=" << layout.reserved
       << " captions=";
  bool captions = false;
  for (const PString& caption : layout.captions)
    captions = captions || !caption.IsEmpty();
  text << (captions ? "set" : "empty") << " ids=";
  for (int k = 0; k < VideoLayoutRecord::kEntryCount; ++k)
    text << (k ? "," : "") << layout.memberIds[k];
  text << " streams=";
  for (int k = 0; k < VideoLayoutRecord::kEntryCount; ++k)
    text << (k ? "," : "") << layout.streams[k];
  text << ")";
  return text.str();
}

std::string LayoutText(int mode, const std::vector<int>& ids, const std::vector<int>& streams)
{
  VideoLayoutRecord layout;
  layout.layoutMode = mode;
  for (int k = 0; k < VideoLayoutRecord::kEntryCount; ++k) {
    layout.memberIds[k] = ids.at(static_cast<size_t>(k));
    layout.streams[k] = streams.at(static_cast<size_t>(k));
  }
  return LayoutText(layout);
}

std::string ChatText(int sender, const PString& text, const ChatFormat& format)
{
  // The face name must end within its field, and nothing after its end.
  size_t length = 0;
  while (length < ChatFormat::kFaceNameSize && format.szFaceName[length] != '\0')
    ++length;
  bool clean = length < ChatFormat::kFaceNameSize;
  for (size_t i = length; clean && i < ChatFormat::kFaceNameSize; ++i)
    clean = format.szFaceName[i] == '\0';
  std::ostringstream out;
  out << "OnChatMessage(" << sender << "," << text.GetPointer() << "," << format.cbSize << ","
      << format.dwMask << "," << format.dwEffects << "," << format.yHeight << ","
      << format.yOffset << "," << format.crTextColor << "," << int(format.bCharSet) << ","
      << int(format.bPitchAndFamily) << "," << std::string(format.szFaceName, length)
      << (clean ? "" : "<unterminated>") << ")";
  return out.str();
}

class RecordingSink : public CMCUCallback
{
public:
  explicit RecordingSink(EventLog& log) : m_log(log) {}

  void OnMemberJoined(int id, const PString& name, int value) override
  {
    m_log.Add(Call("OnMemberJoined", id, name.GetPointer(), value));
  }
  void OnMemberLeft(int id, const PString& name) override
  {
    m_log.Add(Call("OnMemberLeft", id, name.GetPointer()));
  }
  void OnSpeakingRightChanged(int id, bool granted) override
  {
    m_log.Add(Call("OnSpeakingRightChanged", id, int(granted)));
  }
  // The status routine reports about once a second whatever is handled.
  void OnConferenceStatus(const PString&, const PString&, const PString&, const PString&,
                          const PString&) override
  {
  }
  void OnVideoLayoutSync(VideoLayoutRecord layout) override { m_log.Add(LayoutText(layout)); }
  void OnChatMessage(int sender, const PString& text, ChatFormat format) override
  {
    m_log.Add(ChatText(sender, text, format));
  }
  void OnRollingText(int sender, const PString& text) override
  {
    m_log.Add(Call("OnRollingText", sender, text.GetPointer()));
  }
  void OnConferenceComingToEnd(const PString& notice) override
  {
    m_log.Add(Call("OnConferenceComingToEnd", notice.GetPointer()));
  }
  void OnDataConferenceLayout(int tab) override { m_log.Add(Call("OnDataConferenceLayout", tab)); }
  void OnConferenceModeChanged(bool freeMode) override
  {
    m_log.Add(Call("OnConferenceModeChanged", int(freeMode)));
  }
  void OnDataOperationRightChanged(int id, bool granted) override
  {
    m_log.Add(Call("OnDataOperationRightChanged", id, int(granted)));
  }
  void OnApplyForSpeaking(const PString& name, int id) override
  {
    m_log.Add(Call("OnApplyForSpeaking", name.GetPointer(), id));
  }
  void OnApplyDataOperationRight(const PString& name, int id) override
  {
    m_log.Add(Call("OnApplyDataOperationRight", name.GetPointer(), id));
  }
  void OnMCUDisconnected() override { m_log.Add("OnMCUDisconnected()"); }
  void OnMeetingOver() override { m_log.Add("OnMeetingOver()"); }
  void OnKickedByChairman() override { m_log.Add("OnKickedByChairman()"); }
  void OnChairmanChanged(int id) override { m_log.Add(Call("OnChairmanChanged", id)); }

private:
  EventLog& m_log;
};

class RecordingVote : public QuietVote
{
public:
  explicit RecordingVote(EventLog& log) : m_log(log) {}
  void SetLocalUser(int, const char*) override { m_log.Add("Vote.SetLocalUser"); }
  void ReceiveAction(const void*, int) override { m_log.Add("Vote.ReceiveAction"); }
  void AllowCreateVoting() override { m_log.Add("Vote.AllowCreateVoting"); }
  void SetOperateRight(bool granted) override
  {
    m_log.Add(Call("Vote.SetOperateRight", int(granted)));
  }
  void SetChairman(bool chairman) override { m_log.Add(Call("Vote.SetChairman", int(chairman))); }

private:
  EventLog& m_log;
};

class RecordingAppShare : public QuietAppShare
{
public:
  explicit RecordingAppShare(EventLog& log) : m_log(log) {}
  void SetOperateRight(bool granted) override
  {
    m_log.Add(Call("AppShare.SetOperateRight", int(granted)));
  }
  void ReceiveAction(const void*, int) override { m_log.Add("AppShare.ReceiveAction"); }
  void OnMemberLeft(int id) override { m_log.Add(Call("AppShare.OnMemberLeft", id)); }

private:
  EventLog& m_log;
};

// The engine with its session state open to the test and the media seams
// (video engine, camera thread) recorded instead of reaching managers that
// are not there.
class HandlerEngine : public CKIVProtocolImpl
{
public:
  HandlerEngine(PConfig* config, EventLog& log) : CKIVProtocolImpl(config), m_log(log) {}
  // The processor stops before the overrides below go away.
  ~HandlerEngine() override { LeaveConference(); }

  // The sink, without resuming the conference receive threads.
  void SetSinkOnly(CMCUCallback* sink) { m_pMCUCallback = sink; }

  CMemberMgr& Members() { return *m_pMemberMgr; }
  CConnectionMgr& Connections() { return *m_pConnectionMgr; }
  void SetVote(CVote* vote) { m_pVote = vote; }
  void SetAppShare(CAppShare* appShare) { m_pAppShare = appShare; }
  // The modules only the data-activity tests record.
  void SetWhiteboard(CWhiteboard* whiteboard) { m_pWhiteboard = whiteboard; }
  void SetWebShare(CWebShare* webShare) { m_pWebShare = webShare; }
  void SetFileShare(CFileShare* fileShare) { m_pFileShare = fileShare; }
  void SetPlayer(CFFplay* player) { m_pFFPlayer = player; }

  int ChairmanId() const { return m_chairmanId; }
  void SetChairmanId(int id) { m_chairmanId = id; }
  bool Sync() const { return m_chairmanSync != 0; }
  void SetSync(bool on) { m_chairmanSync = on ? 1 : 0; }
  bool Lecture() const { return m_lectureMode != 0; }
  void SetLecture(bool on) { m_lectureMode = on ? 1 : 0; }
  bool Locked() const { return m_conferenceLocked != 0; }
  void SetLocked(bool on) { m_conferenceLocked = on ? 1 : 0; }
  bool Adaptive() const { return m_networkAdaptive != 0; }
  void SetAdaptive(bool on) { m_networkAdaptive = on ? 1 : 0; }
  bool Answered() const { return m_chairmanAnswered != 0; }
  void SetAnswered(bool on) { m_chairmanAnswered = on ? 1 : 0; }
  void SetRequestNumber(int number) { m_chairmanRequestNumber = number; }
  int SessionState() const { return m_sessionState; }
  void SetSessionState(int state) { m_sessionState = state; }
  // Read and written only while the processor is idle (after a delivery).
  size_t CollectedMembers() const { return m_memberListAccumulator.GetCount(); }
  void ClearCollected() { m_memberListAccumulator.Clear(); }

  std::list<int> SpeakingRequests()
  {
    PWaitAndSignal lock(m_requestsMutex);
    return m_speakingRequests;
  }
  std::list<int> DataRightRequests()
  {
    PWaitAndSignal lock(m_requestsMutex);
    return m_dataRightRequests;
  }
  // The own data-operation right a module made now would be told (-1: none,
  // it keeps the right it starts with).
  int OwnOperateRight()
  {
    PWaitAndSignal lock(m_operateRightMutex);
    return m_ownOperateRight;
  }
  void SetRequests(const std::list<int>& speaking, const std::list<int>& dataRight)
  {
    PWaitAndSignal lock(m_requestsMutex);
    m_speakingRequests = speaking;
    m_dataRightRequests = dataRight;
  }

  // What the local video engine reports as stream 0's encoder; nothing
  // unless a test sets it.
  void SetLocalEncoder(int width, int height, int frameRate, int kbps)
  {
    std::lock_guard<std::mutex> lock(m_encoderMutex);
    m_haveEncoder = true;
    m_encoder.width = width;
    m_encoder.height = height;
    m_encoder.frameRate = frameRate;
    m_encoder.bitRate = kbps;
  }

protected:
  void EnableStreamUpload(int stream, bool enable) override
  {
    m_log.Add(Call("EnableStreamUpload", stream, int(enable)));
  }
  void QueueCameraCommand(int command, bool fromRemote) override
  {
    m_log.Add(Call("QueueCameraCommand", command, int(fromRemote)));
  }
  bool GetEncoderSettings(int stream, VideoStreamConfig& settings) override
  {
    std::lock_guard<std::mutex> lock(m_encoderMutex);
    if (!m_haveEncoder || stream != 0)
      return false;
    settings = m_encoder;
    return true;
  }
  void SetEncoderSettings(int stream, int width, int height, int frameRate, int kbps) override
  {
    m_log.Add(Call("SetEncoderSettings", stream, width, height, frameRate, kbps));
  }

private:
  EventLog& m_log;
  std::mutex m_encoderMutex;
  bool m_haveEncoder = false;
  VideoStreamConfig m_encoder = {};
};

struct Message
{
  uint32_t msgId;
  uint32_t senderId;
  uint32_t extraParam;
  std::string body;
};

// A member as the member list gives it.
MemberRecord Listed(int id, const char* name, int memberListValue = 0)
{
  MemberRecord member;
  member.memberId = id;
  member.name = name;
  member.memberListValue = memberListValue;
  return member;
}

// The engine joined, its sink and the voting and sharing modules
// recording to one log.
class HandlerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
    engine.reset(new HandlerEngine(config.Get(), log));
    ASSERT_EQ(JoinSim(*engine, sim, SimSetup::kAliceMember, "Alice"), 0);
    engine->SetSinkOnly(&sink);
    engine->SetVote(&vote);
    engine->SetAppShare(&appShare);
  }

  void TearDown() override
  {
    engine.reset();  // before the modules, the sink and the simulator
  }

  // Hands the messages to the receipt hook as a receive thread does and
  // waits until the dispatcher has handled them all.
  void Deliver(const std::vector<Message>& messages)
  {
    const size_t sentinels = trace.Count(kSentinelLine);
    for (const Message& message : messages)
      Inject(*engine, message.msgId, message.senderId, message.extraParam, message.body);
    Inject(*engine, kSentinelId);
    ASSERT_TRUE(WaitUntil([&] { return trace.Count(kSentinelLine) == sentinels + 1; }));
  }

  TraceCapture trace;
  kivsim::Simulator sim;
  TempConfig config{"confhandlers"};
  EventLog log;
  RecordingSink sink{log};
  RecordingVote vote{log};
  RecordingAppShare appShare{log};
  std::unique_ptr<HandlerEngine> engine;
};

class ConferenceHandlersTest : public HandlerTest
{
protected:
  void SetUp() override
  {
    HandlerTest::SetUp();
    if (!HasFatalFailure())
      Reset();
  }

  // The state every case starts from: five members, nobody speaking, no
  // chairman, every mode off, nothing pending.
  void Reset()
  {
    engine->Members().UpdateMemberList({Listed(kOwn, "Alice"), Listed(kBob, "Bob"),
                                        Listed(kCarol, "Carol"), Listed(kDave, "Dave"),
                                        Listed(kErin, "Erin")});
    for (const MemberMap::value_type& entry : engine->Members().GetMembers())
      engine->Members().SetMemberSpeaking(entry.first, false);
    engine->Members().TakeJoinedMembers();
    engine->Members().TakeLeftMembers();
    engine->ClearCollected();
    engine->SetChairmanId(-1);
    engine->SetSync(false);
    engine->SetLecture(false);
    engine->SetLocked(false);
    engine->SetAdaptive(false);
    engine->SetAnswered(false);
    engine->SetRequestNumber(0);
    engine->SetSessionState(1);
    engine->SetRequests({}, {});
    engine->Connections().SetConferenceReconnectionAllowed(true);
    log.Take();
    m_traceMark = trace.Lines().size();
  }

  // A request sent after what the handlers queued, on the same signal
  // channel: once the simulator has it, whatever they sent before it is
  // there too. True when it arrived.
  bool MarkerArrived(uint64_t afterSeq)
  {
    const int kMarkerMember = 4242;
    if (engine->ApplyDataOperationRight(kMarkerMember) != 0)
      return false;
    return sim
        .WaitForMessage(
            [&](const kivsim::ReceivedMessage& m) {
              return m.side == kivsim::Side::Conference &&
                     m.msgId() == kivsim::e_msg_apply_data_operation_right &&
                     m.Item(0, 0) == std::to_string(kMarkerMember);
            },
            std::chrono::milliseconds(10000), afterSeq)
        .has_value();
  }

  // The lines the handlers (and the member table they call) wrote since the
  // last look.
  std::vector<std::string> HandlerLines()
  {
    std::vector<TraceCapture::Line> lines = trace.Lines();
    std::vector<std::string> found;
    for (size_t i = m_traceMark; i < lines.size(); ++i) {
      const std::string& text = lines[i].text;
      if (lines[i].thread == engine->GetMessageProcessor() &&
          (text.rfind("Handle", 0) == 0 || text.rfind("UpdateMember", 0) == 0))
        found.push_back(text);
    }
    m_traceMark = lines.size();
    return found;
  }

  std::string SpeakingFlags()
  {
    std::string flags;
    for (const MemberMap::value_type& entry : engine->Members().GetMembers())
      flags += entry.second.speaking ? '1' : '0';
    return flags;
  }

  std::vector<int> MemberIds()
  {
    std::vector<int> ids;
    for (const MemberMap::value_type& entry : engine->Members().GetMembers())
      ids.push_back(entry.first);
    return ids;
  }

  size_t m_traceMark = 0;
};

}  // namespace conferencehandlers
