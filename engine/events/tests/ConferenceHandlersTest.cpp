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
#include "EngineTestSupport.h"

#include "AppShare.h"
#include "Vote.h"

#include <KivSimWire.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace enginetest;

// Member ids carry the conference id in the high 16 bits and a member number in the low ones; the
// trailing values follow from that, for example 327687 is 5 × 65536 + 7, so the conference id
// shown is 5.
const int kOwn = static_cast<int>(SimSetup::kAliceMember);  // 327683
const int kBob = static_cast<int>(SimSetup::kBobMember);    // 327684
const int kFrank = static_cast<int>((SimSetup::kConferenceId << 16) | 7);  // 327687
const int kGina = static_cast<int>((SimSetup::kConferenceId << 16) | 8);   // 327688
// Members whose ids are digits of one another, for the rights lists.
const int kCarol = 100;
// The rights lists put 1001 and 1002 next to 100, so a handler that found ids by substring would
// also mark Carol; the cases expect whole-id matching only.
const int kDave = 1001;
const int kErin = 1002;

// The message every delivery ends with: dispatched, but without an effect
// here (there is no shared browser).
const uint32_t kSentinelId = 2000046;
// Deliver counts this line in the trace; the dispatcher handles messages in the order they are
// queued, so seeing one more of it means every message handed over before it has been processed.
const char* const kSentinelLine =
    "Processing message from mcu -> e_msg_allow_create_collaborative_viewing";

// The cast makes negative ids come out as the server writes them: N(-1) gives the text of
// 4294967295, the same value the golden body for "no chairman" spells out.
std::string N(int64_t value)
{
  return kivsim::NumberText(static_cast<uint32_t>(value));
}

// Each inner vector becomes one parameter group and each string one item; Body({}) makes a
// document with no groups, which is not the same as an empty body string.
std::string Body(const kivsim::ParamGroups& groups)
{
  return kivsim::BuildBody(groups);
}

// What the sink, the modules and the media seams were told, in order.
class EventLog
{
public:
  // Called from the message processor thread while the test thread may be taking, so every access
  // goes through the one mutex.
  void Add(const std::string& event)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(event);
  }
  // Swaps the recorded events out under the lock, so a caller gets everything so far and the log
  // is left empty for the next delivery; calling it twice in a row yields an empty vector the
  // second time.
  std::vector<std::string> Take()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> taken;
    taken.swap(m_events);
    return taken;
  }

private:
  std::mutex m_mutex;
  std::vector<std::string> m_events;
};

// Formats a call as name(arg1,arg2,...); the fold prints an empty separator before the first
// argument and a comma before each later one, so Call("OnMemberJoined", 327687, "Frank", 0) gives
// "OnMemberJoined(327687,Frank,0)" and Call("X") gives "X()".
template <typename... Args>
std::string Call(const char* name, const Args&... args)
{
  std::ostringstream text;
  text << name << "(";
  const char* separator = "";
  ((text << separator << args, separator = ","), ...);
  text << ")";
  return text.str();
}

// Reduces a layout to one comparable line: captions only as "set" when any caption is non-empty,
// or "empty" otherwise, then the member ids and streams of all kEntryCount windows,
// comma-separated in window order.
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

// Builds the expected line for a layout; both vectors are read with at(), so each must hold at
// least kEntryCount values or std::out_of_range is thrown; WindowIds pads short lists with -1 for
// that reason.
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

// Prints every field of the chat format so the cases can compare it as text; the face name is
// printed only up to its terminator, and "<unterminated>" is added when no terminator is found
// within the field or a non-zero byte follows it.
std::string ChatText(int sender, const PString& text, const ChatFormat& format)
{
  // The face name must end within its field, and nothing after its end.
  size_t length = 0;
  while (length < ChatFormat::kFaceNameSize && format.szFaceName[length] != '\0')
    ++length;
  // A face name filling the whole field without a terminator is treated as not clean, just like
  // stray bytes after the terminator.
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

// The conference sink that turns each callback into one EventLog line, so a case can compare the
// exact sequence of callbacks the handlers caused.
class RecordingSink : public CMCUCallback
{
public:
  explicit RecordingSink(EventLog& log) : m_log(log) {}

  // The third argument is printed as given; the member-list tests expect a member's fourth list
  // item to arrive here, for example Gina's 1 in "OnMemberJoined(327688,Gina,1)".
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
  // The layout arrives by value, so the line shows the record as the handler filled it in.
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
  // The callbacks without arguments are written with an empty pair of parentheses, matching what
  // Call produces for no arguments.
  void OnMCUDisconnected() override { m_log.Add("OnMCUDisconnected()"); }
  void OnMeetingOver() override { m_log.Add("OnMeetingOver()"); }
  void OnKickedByChairman() override { m_log.Add("OnKickedByChairman()"); }
  void OnChairmanChanged(int id) override { m_log.Add(Call("OnChairmanChanged", id)); }

private:
  EventLog& m_log;
};

class RecordingVote : public CVote
{
public:
  explicit RecordingVote(EventLog& log) : m_log(log) {}
  KIVWindowHandle GetWindowHandle() override { return nullptr; }
  void SetLocalUser(int, const char*) override { m_log.Add("Vote.SetLocalUser"); }
  void ReceiveAction(const void*, int) override { m_log.Add("Vote.ReceiveAction"); }
  void AllowCreateVoting() override { m_log.Add("Vote.AllowCreateVoting"); }
  void SetOperateRight(bool granted) override
  {
    m_log.Add(Call("Vote.SetOperateRight", int(granted)));
  }
  // The chairman flag the handlers pass on appears as 1 or 0, for example "Vote.SetChairman(1)"
  // when this terminal wins the chair.
  void SetChairman(bool chairman) override { m_log.Add(Call("Vote.SetChairman", int(chairman))); }
  void SetCallback(CVoteCallback*) override {}

private:
  EventLog& m_log;
};

class RecordingAppShare : public CAppShare
{
public:
  explicit RecordingAppShare(EventLog& log) : m_log(log) {}
  KIVWindowHandle GetWindowHandle() override { return nullptr; }
  void SetLocalId(int) override {}
  void SetOperateRight(bool granted) override
  {
    m_log.Add(Call("AppShare.SetOperateRight", int(granted)));
  }
  void ReceiveAction(const void*, int) override { m_log.Add("AppShare.ReceiveAction"); }
  void OnSharedFrame(const void*, int, int) override {}
  // The member-list handler is expected to call this right after each OnMemberLeft, so the cases
  // check the pair in that order.
  void OnMemberLeft(int id) override { m_log.Add(Call("AppShare.OnMemberLeft", id)); }
  int GetViewedMemberId() override { return -1; }
  void SetAuditControlRight(bool) override {}
  void SetPromptSound(const char*) override {}
  void SetShowExtraInfo(bool) override {}
  void SetCallback(CAppShareCallback*) override {}

private:
  EventLog& m_log;
};

// The engine with its session state open to the test and the media seams
// (video engine, camera thread) recorded instead of reaching managers that
// are not there.
class HandlerEngine : public CKIVProtocolImpl
{
public:
  // The engine is built on the test's own temporary configuration, so settings the handlers write,
  // such as the adaptation flag, can be read back from the same PConfig.
  HandlerEngine(PConfig* config, EventLog& log) : CKIVProtocolImpl(config), m_log(log) {}
  // The processor stops before the overrides below go away.
  ~HandlerEngine() override { LeaveConference(); }

  // The sink, without resuming the conference receive threads.
  void SetSinkOnly(CMCUCallback* sink) { m_pMCUCallback = sink; }

  // Hands out the engine's member table by reference; Reset and the checks read and change it
  // directly on the test thread while the processor is idle.
  CMemberMgr& Members() { return *m_pMemberMgr; }
  CConnectionMgr& Connections() { return *m_pConnectionMgr; }
  void SetVote(CVote* vote) { m_pVote = vote; }
  void SetAppShare(CAppShare* appShare) { m_pAppShare = appShare; }

  // Each pair exposes one session field: the getters turn the stored integer into a bool (any
  // non-zero value is on) and the setters always store exactly 1 or 0.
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
  // The number the chairman answer must repeat; an answer carrying any other number is ignored by
  // the handler, as the 4712 case expects.
  void SetRequestNumber(int number) { m_chairmanRequestNumber = number; }
  int SessionState() const { return m_sessionState; }
  void SetSessionState(int state) { m_sessionState = state; }
  // Read and written only while the processor is idle (after a delivery).
  size_t CollectedMembers() const { return m_memberListAccumulator.GetCount(); }
  void ClearCollected() { m_memberListAccumulator.Clear(); }

  // Returns a copy taken under the engine's own request mutex, so the test can compare it without
  // racing the processor thread that edits the lists.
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
  // Both lists are replaced under one lock, so the processor never sees one list updated and the
  // other still old.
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
    // Marks the encoder as present; until this is called GetEncoderSettings reports failure for
    // every stream.
    std::lock_guard<std::mutex> lock(m_encoderMutex);
    m_haveEncoder = true;
    m_encoder.width = width;
    m_encoder.height = height;
    m_encoder.frameRate = frameRate;
    m_encoder.bitRate = kbps;
  }

protected:
  // Recorded instead of reaching a video engine; stream and flag are printed as integers, for
  // example a stop request for stream 0 gives "EnableStreamUpload(0,0)".
  void EnableStreamUpload(int stream, bool enable) override
  {
    m_log.Add(Call("EnableStreamUpload", stream, int(enable)));
  }
  // The second argument marks a command from another member; the camera case expects it to be 1
  // for the chairman's request.
  void QueueCameraCommand(int command, bool fromRemote) override
  {
    m_log.Add(Call("QueueCameraCommand", command, int(fromRemote)));
  }
  // Only stream 0 ever has settings here; any other stream, or no call to SetLocalEncoder before,
  // returns false and leaves the output untouched.
  bool GetEncoderSettings(int stream, VideoStreamConfig& settings) override
  {
    std::lock_guard<std::mutex> lock(m_encoderMutex);
    if (!m_haveEncoder || stream != 0)
      return false;
    settings = m_encoder;
    return true;
  }
  // The only way an accepted encoder change becomes visible, so the refused cases check that this
  // line never appears.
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

// A configuration file of the test's own.
class TempConfig
{
public:
  // The fixture owns this object and builds it while a test runs, so the current test info is
  // available for naming the file.
  TempConfig()
  {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The file name joins the test name and the current thread id under the system temp directory,
    // keeping concurrent runs apart; any leftover file of the same name is removed before PConfig
    // opens it, so every test starts without settings.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
        (std::string("confhandlers_") + info->name() + "_" +
         std::to_string(PThread::GetCurrentThreadId()) + ".ini");
    m_path = path.string();
    std::remove(m_path.c_str());
    m_config.reset(new PConfig(m_path.c_str(), "PARAMS"));
  }
  // The PConfig is released before the file is removed, so nothing still holds the file while it
  // is deleted.
  ~TempConfig()
  {
    m_config.reset();
    std::remove(m_path.c_str());
  }
  PConfig* Get() { return m_config.get(); }

private:
  std::string m_path;
  std::unique_ptr<PConfig> m_config;
};

// One message as a receive thread would hand it to the receipt hook: id, sender, the extra
// parameter (the addressee for private chat, camera and encoder messages) and the body text.
struct Message
{
  uint32_t msgId;
  uint32_t senderId;
  uint32_t extraParam;
  std::string body;
};

// Builds a member-list entry with only the id and name set; every other field keeps the
// MemberRecord default.
MemberRecord Listed(int id, const char* name)
{
  MemberRecord member;
  member.memberId = id;
  member.name = name;
  return member;
}

class ConferenceHandlersTest : public ::testing::Test
{
protected:
  // A failed ASSERT here returns from SetUp only, so Reset is not reached when the simulator fails
  // to start or the join fails.
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
    engine.reset(new HandlerEngine(config.Get(), log));
    // Joining happens before the sink and the modules are set, so whatever the join causes is not
    // recorded; Reset then also throws away any log entries and trace lines up to that point.
    ASSERT_EQ(JoinSim(*engine, sim, SimSetup::kAliceMember, "Alice"), 0);
    engine->SetSinkOnly(&sink);
    engine->SetVote(&vote);
    engine->SetAppShare(&appShare);
    Reset();
  }

  void TearDown() override
  {
    // The member order alone would also destroy the engine first, but resetting here stops it
    // while the whole fixture is still intact.
    engine.reset();  // before the modules, the sink and the simulator
  }

  // The state every case starts from: five members, nobody speaking, no
  // chairman, every mode off, nothing pending.
  void Reset()
  {
    // Replaces the table with the five standard members, then clears every speaking flag and
    // drains the joined and left bookkeeping, so the next list reports only its own changes.
    engine->Members().UpdateMemberList({Listed(kOwn, "Alice"), Listed(kBob, "Bob"),
                                        Listed(kCarol, "Carol"), Listed(kDave, "Dave"),
                                        Listed(kErin, "Erin")});
    for (const MemberMap::value_type& entry : engine->Members().GetMembers())
      engine->Members().SetMemberSpeaking(entry.first, false);
    engine->Members().TakeJoinedMembers();
    engine->Members().TakeLeftMembers();
    // Drops pages collected by an earlier case, otherwise a paged list left unfinished would carry
    // over into the next case.
    engine->ClearCollected();
    engine->SetChairmanId(-1);
    engine->SetSync(false);
    engine->SetLecture(false);
    engine->SetLocked(false);
    engine->SetAdaptive(false);
    engine->SetAnswered(false);
    engine->SetRequestNumber(0);
    // Session state 1 is the state the meeting-over case expects to see change to 2.
    engine->SetSessionState(1);
    engine->SetRequests({}, {});
    engine->Connections().SetConferenceReconnectionAllowed(true);
    // Discards the events and trace lines the setup itself caused, so each case compares only what
    // its own message produced.
    log.Take();
    m_traceMark = trace.Lines().size();
  }

  // Hands the messages to the receipt hook as a receive thread does and
  // waits until the dispatcher has handled them all.
  void Deliver(const std::vector<Message>& messages)
  {
    // Counts the sentinel lines seen before this delivery, since earlier deliveries in the same
    // test already wrote some.
    const size_t sentinels = trace.Count(kSentinelLine);
    for (const Message& message : messages)
      Inject(*engine, message.msgId, message.senderId, message.extraParam, message.body);
    // The sentinel has no body; it is queued after the test's messages, on the same path.
    Inject(*engine, kSentinelId);
    // A fatal failure here returns from Deliver only; the caller's following checks still run,
    // against whatever had been handled by the timeout.
    ASSERT_TRUE(WaitUntil([&] { return trace.Count(kSentinelLine) == sentinels + 1; }));
  }

  // The lines the handlers (and the member table they call) wrote since the
  // last look.
  std::vector<std::string> HandlerLines()
  {
    // Only lines written on the message processor thread count, and only those starting with
    // "Handle" or "UpdateMember" (rfind at position 0 is a prefix test), so the dispatcher's own
    // "Processing message" lines and other threads' output are left out.
    std::vector<TraceCapture::Line> lines = trace.Lines();
    std::vector<std::string> found;
    for (size_t i = m_traceMark; i < lines.size(); ++i) {
      const std::string& text = lines[i].text;
      if (lines[i].thread == engine->GetMessageProcessor() &&
          (text.rfind("Handle", 0) == 0 || text.rfind("UpdateMember", 0) == 0))
        found.push_back(text);
    }
    // Moves the mark past everything seen, so the next call returns only lines written after this
    // one.
    m_traceMark = lines.size();
    return found;
  }

  // One character per member, 1 for speaking and 0 for silent, in the map's order of member ids.
  std::string SpeakingFlags()
  {
    std::string flags;
    for (const MemberMap::value_type& entry : engine->Members().GetMembers())
      flags += entry.second.speaking ? '1' : '0';
    return flags;
  }

  // The expected lists in the member-list tests assume ascending id order, for example 100, 1001,
  // 1002, 327683, 327684.
  std::vector<int> MemberIds()
  {
    std::vector<int> ids;
    for (const MemberMap::value_type& entry : engine->Members().GetMembers())
      ids.push_back(entry.first);
    return ids;
  }

  TraceCapture trace;
  kivsim::Simulator sim;
  TempConfig config;
  EventLog log;
  RecordingSink sink{log};
  RecordingVote vote{log};
  RecordingAppShare appShare{log};
  std::unique_ptr<HandlerEngine> engine;
  size_t m_traceMark = 0;
};

// ---------------------------------------------------------------------------
// One message at a time: body -> callbacks, lines, state

struct HandlerCase
{
  // Text shown by SCOPED_TRACE when the case fails.
  const char* name;
  // Runs after Reset and before delivery, to set the state the message must meet.
  std::function<void(HandlerEngine&)> prepare;
  Message message;
  // The EventLog lines expected, in order; an empty vector means the message must cause no
  // callback or module call at all.
  std::vector<std::string> events;
  // The handler trace lines expected, as HandlerLines filters them; most accepted messages expect
  // none.
  std::vector<std::string> lines;
  // Runs after the comparisons to check the engine state the message left.
  std::function<void(HandlerEngine&)> check;
};

// Used both as a prepare step and as a check when a case needs none.
void Nothing(HandlerEngine&) {}

// Pads the given ids with -1 up to kEntryCount, so WindowIds({kBob}) is kBob followed by -1 for
// every other window.
std::vector<int> WindowIds(std::initializer_list<int> first)
{
  std::vector<int> ids(first);
  ids.resize(VideoLayoutRecord::kEntryCount, -1);
  return ids;
}

// Groups 1 to 16 of a synchronisation layout: window k shows member 1000 + k,
// stream k % 2; group 17 is the sender's seventeenth window.
kivsim::ParamGroups SyncLayout(int mode, size_t windows = 16)
{
  // Group 0 is the mode alone; window k then goes into group k + 1, which is why groups[5] below
  // is window 4.
  kivsim::ParamGroups groups = {{N(mode)}};
  for (size_t k = 0; k < windows; ++k)
    groups.push_back({N(static_cast<int64_t>(k)), N(1000 + static_cast<int64_t>(k)),
                      N(static_cast<int64_t>(k % 2))});
  // Window 16 with 4294967295, the unsigned form of -1, which the expected layout line shows as
  // -1.
  groups.push_back({"16", "4294967295", "0"});
  return groups;
}

// The expected notice text for a "15" body item, compared with the callback's text as given.
const char* const kComingToEndNotice =
    "\xbb\xe1\xd2\xe9\xbc\xb4\xbd\xab\xd4\xda" "15" "\xb7\xd6\xd6\xd3\xba\xf3\xbd\xe1\xca\xf8";

std::vector<HandlerCase> HandlerCases()
{
  // Unsigned forms of the two simulator members, for fields of Message, which are uint32_t.
  const uint32_t own = SimSetup::kAliceMember;
  const uint32_t bob = SimSetup::kBobMember;
  // Values for the format fields, in the order ChatText prints them: cbSize, dwMask, dwEffects,
  // yHeight, yOffset, crTextColor, bCharSet, bPitchAndFamily; the ninth is a face name that the
  // helper below never uses, as it takes the face as an argument.
  const std::string chatItems[9] = {"92", "1", "2", "200", "-40", "255", "134", "2", "SimSun"};
  // Builds a ten-item chat group: the text, the eight format values and the face, for example
  // "hello" with SimSun gives the line
  // "OnChatMessage(327684,hello,92,1,2,200,-40,255,134,2,SimSun)".
  auto chat = [&](const std::string& text, const std::string& face) {
    kivsim::Group group = {text};
    for (int i = 0; i < 8; ++i)
      group.push_back(chatItems[i]);
    group.push_back(face);
    return Body({group});
  };
  // 63 bytes is the longest face name expected to pass unchanged, and 70 bytes is expected to come
  // out as its first 63.
  const std::string face63(63, 'F');
  const std::string face70(70, 'G');
  auto holdChair = [](HandlerEngine& e) { e.SetChairmanId(kOwn); };
  auto bobChairs = [](HandlerEngine& e) { e.SetChairmanId(kBob); };

  return {
    // --- Upload requests
    {"upload request starts the stream", Nothing, {2000017, 0, 0, Body({{"1"}})},
     {"EnableStreamUpload(1,1)"}, {}, Nothing},
    {"upload stop stops it", Nothing, {2000018, 0, 0, Body({{"0"}})},
     {"EnableStreamUpload(0,0)"}, {}, Nothing},
    {"upload request without an item", Nothing, {2000017, 0, 0, Body({{}})},
     {}, {"HandleVideoUploadRequestMessage(), -> invalid parameters! "}, Nothing},

    // --- Chairman application answers
    {"granted answer to our application", [](HandlerEngine& e) { e.SetRequestNumber(4711); },
     {2000008, 0, 0, Body({{"1", "4711", "0", "0"}})},
     {"Vote.SetChairman(1)", Call("OnChairmanChanged", kOwn)}, {},
     [](HandlerEngine& e) {
       // A granted answer carrying the pending number 4711 makes this terminal the chairman,
       // reported first to the voting module and then to the sink.
       EXPECT_EQ(e.ChairmanId(), kOwn);
       EXPECT_TRUE(e.Answered());
       EXPECT_TRUE(e.IsChairman());
     }},
    {"refusal still marks the answer", [](HandlerEngine& e) { e.SetRequestNumber(4711); },
     {2000008, 0, 0, Body({{"0", "4711", "0", "0"}})}, {}, {},
     [](HandlerEngine& e) {
       // A refusal leaves the chair empty but still counts as the answer to the pending request.
       EXPECT_EQ(e.ChairmanId(), -1);
       EXPECT_TRUE(e.Answered());
     }},
    {"answer to another application is ignored",
     [](HandlerEngine& e) { e.SetRequestNumber(4711); },
     {2000008, 0, 0, Body({{"1", "4712", "0", "0"}})}, {}, {},
     [](HandlerEngine& e) {
       // The answer names 4712 while 4711 is pending, so neither the chair nor the answered flag
       // may change.
       EXPECT_EQ(e.ChairmanId(), -1);
       EXPECT_FALSE(e.Answered());
     }},
    {"answer with three items", [](HandlerEngine& e) { e.SetRequestNumber(4711); },
     {2000008, 0, 0, Body({{"1", "4711", "0"}})}, {},
     {"HandleApplyForChairmanResponseMessage(), -> invalid parameters! "},
     [](HandlerEngine& e) { EXPECT_FALSE(e.Answered()); }},

    // --- Chairman setting
    {"no chairman while locked and synchronised",
     [](HandlerEngine& e) {
       // All three modes are on before the chair is cleared, so the case shows that a -1 chairman
       // turns every one of them off and reports free mode with 1.
       e.SetChairmanId(kBob);
       e.SetLocked(true);
       e.SetSync(true);
       e.SetLecture(true);
     },
     // -1 as the server writes it: unsigned, the golden body spelled out.
     {2000019, 0, 0,
      "<?xml version=\"1.0\"?>\n<kiv>\n\t<ct>1</ct>\n\t<p0>\n\t\t<ct>1</ct>\n"
      "\t\t<i0>4294967295</i0>\n\t</p0>\n</kiv>\n"},
     {"OnConferenceModeChanged(1)", "Vote.SetChairman(0)", "OnChairmanChanged(-1)"},
     {"HandleChairmanSettingMessage() -> current chairman id = -1"},
     [](HandlerEngine& e) {
       // The lock is expected to be released together with the modes when nobody holds the chair.
       EXPECT_EQ(e.ChairmanId(), -1);
       EXPECT_FALSE(e.Locked());
       EXPECT_FALSE(e.Sync());
       EXPECT_FALSE(e.Lecture());
     }},
    {"this terminal becomes the chairman", Nothing, {2000019, 0, 0, Body({{N(own)}})},
     {"Vote.SetChairman(1)", Call("OnChairmanChanged", kOwn)},
     {"HandleChairmanSettingMessage() -> current chairman id = 327683"},
     [](HandlerEngine& e) { EXPECT_TRUE(e.IsChairman()); }},
    {"losing the chair to another member tells the voting module", holdChair,
     {2000019, 0, 0, Body({{N(bob)}})},
     {"Vote.SetChairman(0)", Call("OnChairmanChanged", kBob)},
     {"HandleChairmanSettingMessage() -> current chairman id = 327684"},
     [](HandlerEngine& e) {
       EXPECT_EQ(e.ChairmanId(), kBob);
       EXPECT_FALSE(e.IsChairman());
     }},
    {"another member becomes the chairman", Nothing, {2000019, 0, 0, Body({{N(bob)}})},
     {Call("OnChairmanChanged", kBob)},
     {"HandleChairmanSettingMessage() -> current chairman id = 327684"},
     [](HandlerEngine& e) { EXPECT_EQ(e.ChairmanId(), kBob); }},
    {"chairman setting without a body", bobChairs, {2000019, 0, 0, ""}, {},
     {"HandleChairmanSettingMessage(), -> invalid xml format! "},
     [](HandlerEngine& e) { EXPECT_EQ(e.ChairmanId(), kBob); }},

    // --- Speaking rights: whole ids only
    {"speaking list names 1001 and 1002, not 100", Nothing,
     {2000020, 0, 0, Body({{"1001,1002"}})},
     {"OnSpeakingRightChanged(1001,1)", "OnSpeakingRightChanged(1002,1)"}, {},
     [](HandlerEngine& e) {
       // Carol's id 100 appears inside "1001,1002" as text, yet she must stay silent.
       EXPECT_FALSE(e.Members().IsMemberSpeaking(kCarol));
       EXPECT_TRUE(e.Members().IsMemberSpeaking(kDave));
       EXPECT_TRUE(e.Members().IsMemberSpeaking(kErin));
     }},
    {"speaking list reports only changes, in member-id order",
     [](HandlerEngine& e) {
       // Bob and Dave speak before the list arrives; the list names Alice and Dave, separated by a
       // semicolon, so Alice is granted, Bob revoked and Dave, unchanged, is not reported; the two
       // callbacks come in ascending id order.
       e.Members().SetMemberSpeaking(kBob, true);
       e.Members().SetMemberSpeaking(kDave, true);
     },
     {2000020, 0, 0, Body({{"327683;1001"}})},
     {"OnSpeakingRightChanged(327683,1)", "OnSpeakingRightChanged(327684,0)"}, {},
     [](HandlerEngine& e) {
       EXPECT_TRUE(e.Members().IsMemberSpeaking(kOwn));
       EXPECT_FALSE(e.Members().IsMemberSpeaking(kBob));
       EXPECT_TRUE(e.Members().IsMemberSpeaking(kDave));
     }},
    {"an empty speaking list silences everybody",
     [](HandlerEngine& e) { e.Members().SetMemberSpeaking(kCarol, true); },
     {2000020, 0, 0, Body({{""}})}, {"OnSpeakingRightChanged(100,0)"}, {}, Nothing},
    {"speaking list without an item", Nothing, {2000020, 0, 0, Body({{}})}, {},
     {"HandleVoiceMemberListUpdateMessage(), -> invalid parameters!"}, Nothing},

    // --- Synchronisation and lecture mode
    {"synchronisation starts", bobChairs, {2000021, bob, 0, Body({{N(bob)}})},
     {"OnConferenceModeChanged(0)"}, {}, [](HandlerEngine& e) { EXPECT_TRUE(e.Sync()); }},
    {"synchronisation start without an item", bobChairs, {2000021, bob, 0, Body({{}})}, {},
     {"HandleStartChairmanSyncMessage(), -> invalid parameters! "},
     [](HandlerEngine& e) { EXPECT_FALSE(e.Sync()); }},
    {"synchronisation stops", [](HandlerEngine& e) { e.SetSync(true); },
     {2000022, bob, 0, Body({{N(bob)}})}, {"OnConferenceModeChanged(1)"}, {},
     [](HandlerEngine& e) { EXPECT_FALSE(e.Sync()); }},
    {"synchronisation stop without a body", [](HandlerEngine& e) { e.SetSync(true); },
     {2000022, bob, 0, ""}, {}, {"HandleStopChairmanSyncMessage(), -> invalid xml format! "},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Sync()); }},
    {"the chairman's layout while synchronised",
     [](HandlerEngine& e) {
       // Bob holds the chair and synchronisation is on, so his layout is passed on with all
       // sixteen windows and -1 for the seventeenth.
       e.SetChairmanId(kBob);
       e.SetSync(true);
     },
     {2000010, bob, 0, Body(SyncLayout(6))},
     {LayoutText(6,
                 {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012,
                  1013, 1014, 1015, -1},
                 {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, -1})},
     {}, Nothing},
    {"a layout while not synchronised is dropped silently", bobChairs,
     {2000010, bob, 0, Body(SyncLayout(6))}, {}, {}, Nothing},
    {"a layout reaching the chairman itself",
     [](HandlerEngine& e) {
       // This terminal is both the chairman and the sender; the case expects the layout to be
       // refused with the "already owned" line and no callback.
       e.SetChairmanId(kOwn);
       e.SetSync(true);
     },
     {2000010, own, 0, Body(SyncLayout(6))}, {},
     {"HandleChairmanSyncActionMessage() error occured, sync right already owned!"}, Nothing},
    {"a layout window of two items",
     [](HandlerEngine& e) {
       e.SetChairmanId(kBob);
       e.SetSync(true);
     },
     {2000010, bob, 0,
      Body([] {
        // Window 4 keeps only its index and member id, two items where three are needed, and the
        // whole layout is refused.
        kivsim::ParamGroups groups = SyncLayout(6);
        groups[5] = {"4", "1004"};
        return groups;
      }())},
     {}, {"HandleChairmanSyncActionMessage(), -> invalid parameters [2]! "}, Nothing},
    {"a layout of ten windows",
     [](HandlerEngine& e) {
       e.SetChairmanId(kBob);
       e.SetSync(true);
     },
     {2000010, bob, 0,
      Body([] {
        // Ten windows and no seventeenth group give eleven groups, too few for a layout.
        kivsim::ParamGroups groups = SyncLayout(6, 10);
        groups.pop_back();  // nor the seventeenth
        return groups;
      }())},
     {}, {"HandleChairmanSyncActionMessage(), -> invalid parameters [2]! "}, Nothing},
    {"a layout without groups",
     [](HandlerEngine& e) { e.SetSync(true); }, {2000010, bob, 0, Body({})}, {},
     {"HandleChairmanSyncActionMessage(), -> invalid parameters! "}, Nothing},
    {"lecture mode starts on the chairman's camera", bobChairs,
     {2000025, bob, 0, Body({{N(bob)}})},
     {"OnConferenceModeChanged(0)",
      LayoutText(0, WindowIds({kBob}), WindowIds({0}))},
     {}, [](HandlerEngine& e) { EXPECT_TRUE(e.Lecture()); }},
    {"the same chairman's lecture again changes nothing",
     [](HandlerEngine& e) {
       // Bob already lectures and announces it again, so the case expects no mode change and no
       // layout.
       e.SetChairmanId(kBob);
       e.SetLecture(true);
     },
     {2000025, bob, 0, Body({{N(bob)}})}, {}, {}, [](HandlerEngine& e) { EXPECT_TRUE(e.Lecture()); }},
    {"a lecture announced by another member is shown again",
     [](HandlerEngine& e) {
       // The announcement comes from this terminal while Bob holds the chair; the mode and Bob's
       // camera layout are still reported again.
       e.SetChairmanId(kBob);
       e.SetLecture(true);
     },
     {2000025, own, 0, Body({{N(own)}})},
     {"OnConferenceModeChanged(0)", LayoutText(0, WindowIds({kBob}), WindowIds({0}))}, {},
     Nothing},
    {"lecture start without a body", bobChairs, {2000025, bob, 0, ""}, {},
     {"HandleStartChairmanSpeechModeMessage(), -> invalid xml format"},
     [](HandlerEngine& e) { EXPECT_FALSE(e.Lecture()); }},
    {"lecture mode stops", [](HandlerEngine& e) { e.SetLecture(true); },
     {2000026, bob, 0, Body({{N(bob)}})}, {"OnConferenceModeChanged(1)"}, {},
     [](HandlerEngine& e) { EXPECT_FALSE(e.Lecture()); }},
    {"lecture stop without a body", [](HandlerEngine& e) { e.SetLecture(true); },
     {2000026, bob, 0, ""}, {}, {"HandleStopChairmanSpeechModeMeesagsete(), -> invalid xml format!"},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Lecture()); }},
    {"lecture stop without an item", [](HandlerEngine& e) { e.SetLecture(true); },
     {2000026, bob, 0, Body({{}})}, {},
     {"HandleStopChairmanSpeechModeMeesage(), -> invalid parameters! "},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Lecture()); }},

    // --- The end of the meeting
    {"meeting over", Nothing, {2000016, 0, 0, ""}, {"OnMeetingOver()"}, {},
     [](HandlerEngine& e) {
       // Both the raw field and the engine's public getter must read 2, and the connection manager
       // must no longer allow reconnecting to the conference.
       EXPECT_EQ(e.SessionState(), 2);
       EXPECT_EQ(e.GetSessionState(), 2);
       EXPECT_FALSE(e.Connections().IsConferenceReconnectionAllowed());
     }},
    {"coming to an end", Nothing, {2000030, 0, 0, Body({{"15"}})},
     {Call("OnConferenceComingToEnd", kComingToEndNotice)}, {}, Nothing},
    {"coming to an end without an item", Nothing, {2000030, 0, 0, Body({{}})}, {},
     {"HandleConferenceComingToEndMessage(), -> invalid parameters! "}, Nothing},

    // --- Speaking requests, to the chairman only
    {"a member asks the chairman to speak", holdChair,
     {2000004, bob, 0, Body({{N(bob), N(own), "0"}})},
     {Call("OnApplyForSpeaking", "Bob", kBob)}, {},
     [](HandlerEngine& e) { EXPECT_EQ(e.SpeakingRequests(), std::list<int>({kBob})); }},
    {"a request already pending is not repeated",
     [](HandlerEngine& e) {
       // Bob's request is already in the list, so a second one neither calls the sink nor adds a
       // duplicate entry.
       e.SetChairmanId(kOwn);
       e.SetRequests({kBob}, {});
     },
     {2000004, bob, 0, Body({{N(bob), N(own), "0"}})}, {}, {},
     [](HandlerEngine& e) { EXPECT_EQ(e.SpeakingRequests(), std::list<int>({kBob})); }},
    {"a request that does not reach the chairman is dropped", bobChairs,
     {2000004, own, 0, Body({{N(kCarol), N(bob), "0"}})}, {}, {},
     [](HandlerEngine& e) { EXPECT_TRUE(e.SpeakingRequests().empty()); }},
    {"a request of a member not in the conference is not kept", holdChair,
     {2000004, 999, 0, Body({{"999", N(own), "0"}})}, {}, {},
     [](HandlerEngine& e) { EXPECT_TRUE(e.SpeakingRequests().empty()); }},
    {"a request with two items", holdChair, {2000004, bob, 0, Body({{N(bob), N(own)}})}, {},
     {"HandleVoiceRequest(), -> invalid parameters!"},
     [](HandlerEngine& e) { EXPECT_TRUE(e.SpeakingRequests().empty()); }},

    // --- Texts and the lock
    {"banner text has no effect", Nothing, {2000023, 0, 0, Body({{"welcome"}})}, {}, {}, Nothing},
    {"banner text without a body", Nothing, {2000023, 0, 0, ""}, {},
     {"HandleBannerTextSettingMessage(), -> invalid xml format!"}, Nothing},
    {"rolling text", Nothing, {2000024, bob, 0, Body({{"news"}})},
     {Call("OnRollingText", kBob, "news")}, {}, Nothing},
    {"conference locked", Nothing, {2000033, 0, 0, Body({{"1"}})}, {}, {},
     [](HandlerEngine& e) {
       // The lock flag is the only effect; no callback is expected for it.
       EXPECT_TRUE(e.Locked());
     }},
    {"conference unlocked", [](HandlerEngine& e) { e.SetLocked(true); },
     {2000033, 0, 0, Body({{"0"}})}, {}, {}, [](HandlerEngine& e) { EXPECT_FALSE(e.Locked()); }},
    {"lock status without an item", [](HandlerEngine& e) { e.SetLocked(true); },
     {2000033, 0, 0, Body({{}})}, {}, {"HandleUpdateConfLockStatusMessage(), -> invalid parameters!"},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Locked()); }},

    // --- Chat: for everybody, or for the member it names
    {"a line for everybody", Nothing, {2000034, bob, 0, chat("hello", "SimSun")},
     {"OnChatMessage(327684,hello,92,1,2,200,-40,255,134,2,SimSun)"}, {}, Nothing},
    {"a private line for this terminal", Nothing, {2000034, bob, own, chat("psst", face63)},
     {"OnChatMessage(327684,psst,92,1,2,200,-40,255,134,2," + face63 + ")"}, {}, Nothing},
    {"a private line for another member is not shown", Nothing,
     {2000034, bob, static_cast<uint32_t>(kCarol), chat("not yours", "SimSun")}, {}, {}, Nothing},
    {"a face name longer than 63 bytes is cut", Nothing, {2000034, bob, 0, chat("hi", face70)},
     {"OnChatMessage(327684,hi,92,1,2,200,-40,255,134,2," + face70.substr(0, 63) + ")"}, {},
     Nothing},
    {"a chat line of nine items", Nothing,
     {2000034, bob, 0, Body({{"hello", "92", "1", "2", "200", "-40", "255", "134", "2"}})}, {},
     {"HandleChatMessage(), -> invalid parameters!"}, Nothing},

    // --- The camera: only the one the chairman means
    {"a camera command for this terminal", bobChairs, {2000027, bob, own, Body({{"3"}})},
     {"QueueCameraCommand(3,1)"}, {}, Nothing},
    {"a camera command for another member", bobChairs,
     {2000027, bob, static_cast<uint32_t>(kCarol), Body({{"3"}})}, {}, {}, Nothing},
    {"a camera command without an item", bobChairs, {2000027, bob, own, Body({{}})}, {},
     {"HandlePTZControlMessage(), -> invalid parameters! "}, Nothing},

    // --- Encoder changes: only for this terminal, only what the system offers
    {"an encoder change for this terminal", bobChairs,
     {2000028, bob, own, Body({{"0", "1280", "720", "25", "1024"}, {"1"}})},
     {"SetEncoderSettings(0,1280,720,25,1024)"}, {},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Adaptive()); }},
    {"an encoder change turning adaptation off",
     [](HandlerEngine& e) {
       // Group 1 of "0" turns adaptation off, and 176 x 144 at 1 frame and 64 kbit/s is accepted,
       // the lower limit of every value the refused cases test.
       e.SetChairmanId(kBob);
       e.SetAdaptive(true);
     },
     {2000028, bob, own, Body({{"1", "176", "144", "1", "64"}, {"0"}})},
     {"SetEncoderSettings(1,176,144,1,64)"}, {}, [](HandlerEngine& e) { EXPECT_FALSE(e.Adaptive()); }},
    {"an encoder change without group 1 keeps adaptation",
     [](HandlerEngine& e) {
       // Without group 1 the flag keeps its earlier value; 1920 x 1080 at 30 frames and 8192
       // kbit/s is accepted, the upper limits.
       e.SetChairmanId(kBob);
       e.SetAdaptive(true);
     },
     {2000028, bob, own, Body({{"0", "1920", "1080", "30", "8192"}})},
     {"SetEncoderSettings(0,1920,1080,30,8192)"}, {},
     [](HandlerEngine& e) { EXPECT_TRUE(e.Adaptive()); }},
    {"an encoder change for another member", bobChairs,
     {2000028, bob, static_cast<uint32_t>(kCarol), Body({{"0", "1280", "720", "25", "1024"}, {"1"}})},
     {}, {}, [](HandlerEngine& e) { EXPECT_FALSE(e.Adaptive()); }},
    {"an encoder change of four items", bobChairs,
     {2000028, bob, own, Body({{"0", "1280", "720", "25"}})}, {},
     {"HandleReconfigEncoderMessage(), -> invalid parameters!"}, Nothing},
    {"an encoder change without a body", bobChairs, {2000028, bob, own, ""}, {},
     {"HandleReconfigEncoderMessage(), -> invalid parameters!"}, Nothing},

    // --- Encoders announced by other members
    {"another member announces its encoder", Nothing,
     {2000029, bob, 0, Body({{"1", "640", "480", "20", "512"}, {"1"}})}, {},
     {"UpdateMemberEncoderParameters()-> memberId:327684 ,streamId:1 ,width:640 ,height:480 "
      ",framerate:20 ,bitrate512 ,NADP:1"},
     [](HandlerEngine& e) {
       // Only stream 1 of Bob's record takes the announced values and group 1's flag; stream 0
       // must keep the width of 1920 it had.
       MemberRecord bob;
       ASSERT_TRUE(e.Members().GetMember(kBob, &bob));
       EXPECT_EQ(bob.width[1], 640);
       EXPECT_EQ(bob.height[1], 480);
       EXPECT_EQ(bob.frameRate[1], 20);
       EXPECT_EQ(bob.bitRate[1], 512);
       EXPECT_EQ(bob.nadp, 1);
       EXPECT_EQ(bob.width[0], 1920);
     }},
    {"an announcement without group 1 is not adaptive", Nothing,
     {2000029, bob, 0, Body({{"0", "352", "288", "15", "256"}})}, {},
     {"UpdateMemberEncoderParameters()-> memberId:327684 ,streamId:0 ,width:352 ,height:288 "
      ",framerate:15 ,bitrate256 ,NADP:0"},
     Nothing},
    {"an announcement for stream 2 changes nothing", Nothing,
     {2000029, bob, 0, Body({{"2", "640", "480", "20", "512"}, {"1"}})}, {}, {},
     [](HandlerEngine& e) {
       // Streams 0 and 1 are the only ones announced, so stream 2 changes nothing, not even the
       // adaptation flag.
       MemberRecord bob;
       ASSERT_TRUE(e.Members().GetMember(kBob, &bob));
       EXPECT_EQ(bob.nadp, 0);
     }},
    {"an announcement with four items", Nothing,
     {2000029, bob, 0, Body({{"0", "352", "288", "15"}})}, {},
     {"HandleEncoderParametersNotifyMessage(), -> invalid parameters!"}, Nothing},
  };
}

TEST_F(ConferenceHandlersTest, EachMessageHasItsCallbacksLinesAndState)
{
  // Every case starts from Reset, so the cases are independent of one another and of their order
  // in the list.
  for (const HandlerCase& c : HandlerCases()) {
    SCOPED_TRACE(c.name);
    Reset();
    c.prepare(*engine);
    Deliver({c.message});
    // Take empties the log, so each comparison covers exactly the events of this delivery.
    EXPECT_EQ(log.Take(), c.events);
    EXPECT_EQ(HandlerLines(), c.lines);
    c.check(*engine);
  }
}

// Encoder values beyond what the system offers never reach the video
// engine, nor change the adaptation flag or its setting.
TEST_F(ConferenceHandlersTest, EncoderValuesTheSystemDoesNotOfferAreRefused)
{
  // Each case changes one value beyond the limits the accepted cases show (streams 0 and 1, width
  // 176 to 1920, height 144 to 1080, 1 to 30 frames, 64 to 8192 kbit/s), or gives text where a
  // number is needed.
  struct Refused
  {
    const char* name;
    std::string stream, width, height, frameRate, kbps;
  };
  const Refused cases[] = {
    {"stream 2", "2", "1280", "720", "25", "1024"},
    {"stream -1", "4294967295", "1280", "720", "25", "1024"},
    {"too wide", "0", "1921", "1080", "25", "1024"},
    {"too narrow", "0", "175", "144", "25", "1024"},
    {"too high", "0", "1920", "1081", "25", "1024"},
    {"too low", "0", "176", "143", "25", "1024"},
    {"negative width", "0", "-1280", "720", "25", "1024"},
    {"no frames", "0", "1280", "720", "0", "1024"},
    {"31 frames", "0", "1280", "720", "31", "1024"},
    {"63 kbit/s", "0", "1280", "720", "25", "63"},
    {"8193 kbit/s", "0", "1280", "720", "25", "8193"},
    {"not a number", "0", "wide", "720", "25", "1024"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // Bob sends the change to this terminal as the chairman, so the refusal can only come from the
    // values.
    engine->SetChairmanId(kBob);
    Deliver({{2000028, SimSetup::kBobMember, SimSetup::kAliceMember,
              Body({{c.stream, c.width, c.height, c.frameRate, c.kbps}, {"1"}})}});
    EXPECT_TRUE(log.Take().empty());
    std::vector<std::string> lines = HandlerLines();
    // Exactly one line is expected, starting with the refusal prefix; the rest of the line,
    // beginning with the stream id, is not compared.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("HandleReconfigEncoderMessage(), -> encoder parameters refused! "
                             "streamId:", 0),
              0u)
        << lines[0];
    EXPECT_FALSE(engine->Adaptive());
    // Group 1 says "1", yet the refused change must not write the adaptation key to the
    // configuration either.
    EXPECT_FALSE(config.Get()->HasKey("video_network_adaptive"));
  }
}

TEST_F(ConferenceHandlersTest, AnEncoderChangeWritesTheAdaptationSetting)
{
  // The first change sets group 1 to 7: any non-zero value turns adaptation on and is written as
  // "1", read back both as an integer and as text.
  engine->SetChairmanId(kBob);
  Deliver({{2000028, SimSetup::kBobMember, SimSetup::kAliceMember,
            Body({{"0", "352", "288", "15", "256"}, {"7"}})}});
  EXPECT_EQ(log.Take(), std::vector<std::string>({"SetEncoderSettings(0,352,288,15,256)"}));
  EXPECT_TRUE(engine->Adaptive());
  EXPECT_EQ(config.Get()->GetInteger("video_network_adaptive", -1), 1);
  EXPECT_EQ(std::string(config.Get()->GetString("video_network_adaptive").GetPointer()), "1");

  // The same values with group 1 of "0" turn the flag off and overwrite the stored setting with
  // "0".
  Deliver({{2000028, SimSetup::kBobMember, SimSetup::kAliceMember,
            Body({{"0", "352", "288", "15", "256"}, {"0"}})}});
  EXPECT_FALSE(engine->Adaptive());
  EXPECT_EQ(std::string(config.Get()->GetString("video_network_adaptive").GetPointer()), "0");
}

// Every handler drops a message without a body, or with text that is not a
// parameter-group document, with its own line.
TEST_F(ConferenceHandlersTest, UnreadableBodiesAreLoggedAndDropped)
{
  // Each entry pairs a message id with the line its handler writes for a body it cannot read; ids
  // 2000015 and 2000028 are expected to write their invalid-parameters line even then.
  struct Unreadable
  {
    uint32_t msgId;
    const char* line;
  };
  const Unreadable cases[] = {
    {2000015, "HandleUpdateMemberListMessage() errors occured, invalid parameters!"},
    {2000017, "HandleVideoUploadRequestMessage(), -> invalid xml format! "},
    {2000018, "HandleVideoStopUploadMessage(), -> invalid xml format! "},
    {2000008, "HandleApplyForChairmanResponseMessage(), -> invalid xml format! "},
    {2000019, "HandleChairmanSettingMessage(), -> invalid xml format! "},
    {2000020, "HandleVoiceMemberListUpdateMessage(), -> invalid xml format!"},
    {2000021, "HandleStartChairmanSyncMessage(), -> invalid xml format! "},
    {2000022, "HandleStopChairmanSyncMessage(), -> invalid xml format! "},
    {2000010, "HandleChairmanSyncActionMessage(), -> invalid xml format! "},
    {2000004, "HandleVoiceRequest(), -> invalid xml format!"},
    {2000023, "HandleBannerTextSettingMessage(), -> invalid xml format!"},
    {2000024, "HandleRollingTexSettingtMeesage(), -> invalid xml format!"},
    {2000025, "HandleStartChairmanSpeechModeMessage(), -> invalid xml format"},
    {2000026, "HandleStopChairmanSpeechModeMeesagsete(), -> invalid xml format!"},
    {2000027, "HandlePTZControlMessage(), -> invalid xml format!"},
    {2000028, "HandleReconfigEncoderMessage(), -> invalid parameters!"},
    {2000029, "HandleEncoderParametersNotifyMessage(), -> invalid xml format!"},
    {2000030, "HandleConferenceComingToEndMessage(), -> invalid xml format!"},
    {2000033, "HandleUpdateConfLockStatusMessage(), -> invalid xml format!"},
    {2000034, "HandleChatMessage(), -> invalid xml format!"},
  };
  for (const Unreadable& c : cases) {
    SCOPED_TRACE(c.msgId);
    // Two unreadable forms per handler: no body at all, and markup that is not a parameter-group
    // document.
    for (const std::string& body : {std::string(), std::string("<html>not ours</html>")}) {
      Reset();
      // Chairman and synchronisation are set so that handlers checking them reach the body; the
      // state checks after the delivery confirm a dropped message leaves both alone.
      engine->SetChairmanId(kOwn);  // the voice request is read by the chairman
      engine->SetSync(true);
      Deliver({{c.msgId, SimSetup::kBobMember, SimSetup::kAliceMember, body}});
      EXPECT_TRUE(log.Take().empty());
      EXPECT_EQ(HandlerLines(), std::vector<std::string>({c.line}));
      EXPECT_EQ(engine->ChairmanId(), kOwn);
      EXPECT_TRUE(engine->Sync());
    }
  }
}

// A body of no groups at all lacks the items every handler needs.
TEST_F(ConferenceHandlersTest, BodiesWithoutGroupsLackTheirParameters)
{
  // A document of zero groups is readable but lacks the first item, so every handler must report
  // missing parameters instead of a format error.
  struct Ungrouped
  {
    uint32_t msgId;
    const char* line;
  };
  const Ungrouped cases[] = {
    {2000015, "HandleUpdateMemberListMessage(), -> invalid parameters! "},
    {2000017, "HandleVideoUploadRequestMessage(), -> invalid parameters! "},
    {2000018, "HandleVideoStopUploadMessage(), -> invalid parameters! "},
    {2000008, "HandleApplyForChairmanResponseMessage(), -> invalid parameters! "},
    {2000019, "HandleChairmanSettingMessage(), -> invalid parameters! "},
    {2000020, "HandleVoiceMemberListUpdateMessage(), -> invalid parameters!"},
    {2000021, "HandleStartChairmanSyncMessage(), -> invalid parameters! "},
    {2000022, "HandleStopChairmanSyncMessage(), -> invalid parameters! "},
    {2000010, "HandleChairmanSyncActionMessage(), -> invalid parameters! "},
    {2000004, "HandleVoiceRequest(), -> invalid parameters!"},
    {2000023, "HandleBannerTextSettingMessage(), -> invalid parameters!"},
    {2000024, "HandleRollingTexSettingtMeesage(), -> invalid parameters!"},
    {2000025, "HandleStartChairmanSpeechModeMessage(), -> invalid parameters! "},
    {2000026, "HandleStopChairmanSpeechModeMeesage(), -> invalid parameters! "},
    {2000027, "HandlePTZControlMessage(), -> invalid parameters! "},
    {2000028, "HandleReconfigEncoderMessage(), -> invalid parameters!"},
    {2000029, "HandleEncoderParametersNotifyMessage(), -> invalid parameters!"},
    {2000030, "HandleConferenceComingToEndMessage(), -> invalid parameters! "},
    {2000033, "HandleUpdateConfLockStatusMessage(), -> invalid parameters!"},
    {2000034, "HandleChatMessage(), -> invalid parameters!"},
  };
  for (const Ungrouped& c : cases) {
    SCOPED_TRACE(c.msgId);
    Reset();
    engine->SetChairmanId(kOwn);
    engine->SetSync(true);
    // Bob sends, addressed to this terminal, so the handlers that check sender or addressee still
    // read the body.
    Deliver({{c.msgId, SimSetup::kBobMember, SimSetup::kAliceMember, Body({})}});
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(HandlerLines(), std::vector<std::string>({c.line}));
  }
}

// ---------------------------------------------------------------------------
// The member list

kivsim::Group Entry(int id, const char* name, int chairman = 0)
{
  // A list entry of three items: id, name and the chairman flag.
  return {N(id), name, N(chairman)};
}

// The fourth item is the value the sink receives with a joined member.
kivsim::Group Entry(int id, const char* name, int chairman, int value)
{
  return {N(id), name, N(chairman), N(value)};
}

// One body without a page header: the two-item group is skipped, Frank's repeated id keeps the
// first name, joined members are reported first in ascending id order, then each one that left,
// followed by the sharing module's own leave call.
TEST_F(ConferenceHandlersTest, AListWithoutPageHeaderIsAppliedAtOnce)
{
  // Carol and Erin have pending requests and leave with this list; only Bob's requests, in both
  // lists, may remain.
  engine->SetRequests({kBob, kCarol}, {kErin, kBob});
  Deliver({{2000015, 0, 0,
            Body({Entry(kOwn, "Alice"), Entry(kBob, "Bob", 1, 1), {"short", "group"},
                  Entry(kGina, "Gina", 0, 1), Entry(kFrank, "Frank"), Entry(kFrank, "Twice")})}});
  EXPECT_EQ(log.Take(), std::vector<std::string>({
                            "OnMemberJoined(327687,Frank,0)",
                            "OnMemberJoined(327688,Gina,1)",
                            "OnMemberLeft(100,Carol)",
                            "AppShare.OnMemberLeft(100)",
                            "OnMemberLeft(1001,Dave)",
                            "AppShare.OnMemberLeft(1001)",
                            "OnMemberLeft(1002,Erin)",
                            "AppShare.OnMemberLeft(1002)",
                        }));
  EXPECT_TRUE(HandlerLines().empty());
  EXPECT_EQ(MemberIds(), std::vector<int>({kOwn, kBob, kFrank, kGina}));
  MemberRecord frank;
  ASSERT_TRUE(engine->Members().GetMember(kFrank, &frank));
  EXPECT_STREQ(frank.name.GetPointer(), "Frank");  // the first of a repeated id
  // Requests of members who have gone are given up.
  EXPECT_EQ(engine->SpeakingRequests(), std::list<int>({kBob}));
  EXPECT_EQ(engine->DataRightRequests(), std::list<int>({kBob}));
}

// The first group of a paged body is the page count and the page index; pages 0 and 1 only collect
// (two, then three members) and the table changes at page 2.
TEST_F(ConferenceHandlersTest, AListInThreePagesChangesTheTableOnlyAfterTheLast)
{
  const std::vector<int> before = MemberIds();
  Deliver({{2000015, 0, 0, Body({{"3", "0"}, Entry(kOwn, "Alice"), Entry(kFrank, "Frank")})}});
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(engine->CollectedMembers(), 2u);
  Deliver({{2000015, 0, 0, Body({{"3", "1"}, Entry(kBob, "Bob")})}});
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(MemberIds(), before);
  EXPECT_EQ(engine->CollectedMembers(), 3u);

  // The last page brings Dave, so after all three pages only Carol and Erin have left and Frank
  // and Gina have joined; the collected pages are emptied.
  Deliver({{2000015, 0, 0, Body({{"3", "2"}, Entry(kGina, "Gina", 0, 1), Entry(kDave, "Dave")})}});
  EXPECT_EQ(log.Take(), std::vector<std::string>({
                            "OnMemberJoined(327687,Frank,0)",
                            "OnMemberJoined(327688,Gina,1)",
                            "OnMemberLeft(100,Carol)",
                            "AppShare.OnMemberLeft(100)",
                            "OnMemberLeft(1002,Erin)",
                            "AppShare.OnMemberLeft(1002)",
                        }));
  EXPECT_EQ(MemberIds(), std::vector<int>({kDave, kOwn, kBob, kFrank, kGina}));
  EXPECT_EQ(engine->CollectedMembers(), 0u);
  EXPECT_TRUE(HandlerLines().empty());
}

// A second page 0 throws away Frank's unfinished list; the new two-page list holds exactly the
// five standard members, so nothing joins or leaves.
TEST_F(ConferenceHandlersTest, APageZeroDiscardsAnUnfinishedList)
{
  Deliver({{2000015, 0, 0, Body({{"2", "0"}, Entry(kFrank, "Frank")})}});
  EXPECT_EQ(engine->CollectedMembers(), 1u);
  // The earlier list never finished; the new one is the whole truth.
  Deliver({{2000015, 0, 0, Body({{"2", "0"}, Entry(kOwn, "Alice"), Entry(kBob, "Bob")})},
           {2000015, 0, 0,
            Body({{"2", "1"}, Entry(kCarol, "Carol"), Entry(kDave, "Dave"), Entry(kErin, "Erin")})}});
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(MemberIds(), std::vector<int>({kCarol, kDave, kErin, kOwn, kBob}));
  EXPECT_TRUE(HandlerLines().empty());
}

// The header-less list replaces the table at once and drops Frank's collected page; it holds the
// five standard members, so no event follows.
TEST_F(ConferenceHandlersTest, AListWithoutHeaderDiscardsAnUnfinishedPagedList)
{
  Deliver({{2000015, 0, 0, Body({{"2", "0"}, Entry(kFrank, "Frank")})},
           {2000015, 0, 0,
            Body({Entry(kOwn, "Alice"), Entry(kBob, "Bob"), Entry(kCarol, "Carol"),
                  Entry(kDave, "Dave"), Entry(kErin, "Erin")})}});
  EXPECT_TRUE(log.Take().empty());  // Frank's page is not part of it
  EXPECT_EQ(engine->CollectedMembers(), 0u);
  // Nor is it taken up again by the paged list's last page.
  Deliver({{2000015, 0, 0, Body({{"2", "1"}, Entry(kGina, "Gina")})}});
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(HandlerLines(), std::vector<std::string>({
                                "HandleUpdateMemberListMessage(), -> page 1 of 2 out of sequence, "
                                "member list discarded!"}));
}

TEST_F(ConferenceHandlersTest, PagesOutOfSequenceDiscardTheListUntilTheNextPageZero)
{
  struct Sequence
  {
    const char* name;
    // Each pair is the page count and page index of one page; every page carries Frank.
    std::vector<std::pair<std::string, std::string>> pages;  // count, index
    std::vector<std::string> lines;
  };
  // Every sequence breaks the rule that pages run 0 to count - 1 under one count; "a page beyond
  // the count" completes a two-page list before page 2 is refused.
  const Sequence sequences[] = {
    {"a page skipped", {{"3", "0"}, {"3", "2"}},
     {"HandleUpdateMemberListMessage(), -> page 2 of 3 out of sequence, member list discarded!"}},
    {"a page repeated", {{"3", "0"}, {"3", "0"}, {"3", "1"}, {"3", "1"}},
     {"HandleUpdateMemberListMessage(), -> page 1 of 3 out of sequence, member list discarded!"}},
    {"the page count changes", {{"3", "0"}, {"4", "1"}},
     {"HandleUpdateMemberListMessage(), -> page 1 of 4 out of sequence, member list discarded!"}},
    {"a page beyond the count", {{"2", "0"}, {"2", "1"}, {"2", "2"}},
     {"HandleUpdateMemberListMessage(), -> page 2 of 2 out of sequence, member list discarded!"}},
    {"a list of no pages", {{"0", "0"}},
     {"HandleUpdateMemberListMessage(), -> page 0 of 0 out of sequence, member list discarded!"}},
    {"a first page that is not page 0", {{"3", "1"}},
     {"HandleUpdateMemberListMessage(), -> page 1 of 3 out of sequence, member list discarded!"}},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.name);
    Reset();
    std::vector<Message> messages;
    for (const auto& page : s.pages)
      messages.push_back({2000015, 0, 0, Body({{page.first, page.second}, Entry(kFrank, "Frank")})});
    Deliver(messages);
    // A completed list ("2 of 2" above) joins Frank once; nothing else.
    std::vector<std::string> events = log.Take();
    // Only member joins and leaves may appear, whether or not a list completed; a completed list
    // is the only source of events here.
    for (const std::string& event : events)
      EXPECT_EQ(event.rfind("OnMember", 0) == 0 || event.rfind("AppShare.OnMemberLeft", 0) == 0,
                true)
          << event;
    EXPECT_EQ(HandlerLines(), s.lines);
    // A discarded list leaves nothing collected, whatever page it stopped at.
    EXPECT_EQ(engine->CollectedMembers(), 0u);

    // Collection starts again at the next page 0.
    Deliver({{2000015, 0, 0, Body({{"1", "0"}, Entry(kOwn, "Alice"), Entry(kBob, "Bob")})}});
    EXPECT_EQ(MemberIds(), std::vector<int>({kOwn, kBob}));
  }
}

// A newcomer is brought into the mode the chairman runs: synchronisation
// starts again for it (start, the kept layout, the data tab).
TEST_F(ConferenceHandlersTest, TheChairmanBringsANewcomerIntoSynchronisation)
{
  // As chairman in synchronisation, this terminal must restart it when Frank joins: the start
  // message names this terminal and a layout message follows it on the simulator's side.
  engine->SetChairmanId(kOwn);
  engine->SetSync(true);
  // Only messages after this sequence number count, so earlier sends such as the join's are not
  // mistaken for the restart.
  const uint64_t mark = sim.LastSeq();
  Deliver({{2000015, 0, 0,
            Body({Entry(kOwn, "Alice"), Entry(kBob, "Bob"), Entry(kCarol, "Carol"),
                  Entry(kDave, "Dave"), Entry(kErin, "Erin"), Entry(kFrank, "Frank")})}});
  EXPECT_EQ(log.Take(), std::vector<std::string>({"OnMemberJoined(327687,Frank,0)"}));
  std::optional<kivsim::ReceivedMessage> start =
      sim.WaitForMessage(2000021, milliseconds(10000), mark);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->Item(0, 0), N(kOwn));
  EXPECT_TRUE(sim.WaitForMessage(2000010, milliseconds(10000), start->seq).has_value());

  // Without a newcomer nothing is sent again.
  const uint64_t after = sim.LastSeq();
  // A list without a newcomer must not restart synchronisation; the sleep gives a possible restart
  // time to arrive before the count is checked.
  Deliver({{2000015, 0, 0, Body({Entry(kOwn, "Alice"), Entry(kBob, "Bob")})}});
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(sim.CountMessages(2000021), 1u) << "after seq " << after;
}

TEST_F(ConferenceHandlersTest, TheChairmanBringsANewcomerIntoLectureMode)
{
  // In lecture mode the newcomer gets the lecture start naming this terminal, and no
  // synchronisation start is sent.
  engine->SetChairmanId(kOwn);
  engine->SetLecture(true);
  const uint64_t mark = sim.LastSeq();
  Deliver({{2000015, 0, 0,
            Body({Entry(kOwn, "Alice"), Entry(kBob, "Bob"), Entry(kCarol, "Carol"),
                  Entry(kDave, "Dave"), Entry(kErin, "Erin"), Entry(kFrank, "Frank")})}});
  std::optional<kivsim::ReceivedMessage> start =
      sim.WaitForMessage(2000025, milliseconds(10000), mark);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->Item(0, 0), N(kOwn));
  EXPECT_EQ(sim.CountMessages(2000021), 0u);
}

// A member that is not the chairman tells a new chairman its encoder, as a
// size class (an 800-pixel-wide encoder is announced as 1280 x 720).
TEST_F(ConferenceHandlersTest, ANewChairmanIsToldThisTerminalsEncoder)
{
  // An 800 x 600 encoder at 25 frames and 768 kbit/s with adaptation on is announced to Bob as
  // 1280 x 720 with 25 and 768 unchanged and a group 1 of "1".
  engine->SetLocalEncoder(800, 600, 25, 768);
  engine->SetAdaptive(true);
  const uint64_t mark = sim.LastSeq();
  Deliver({{2000019, 0, 0, Body({{N(kBob)}})}});
  std::optional<kivsim::ReceivedMessage> notice =
      sim.WaitForMessage(2000029, milliseconds(10000), mark);
  ASSERT_TRUE(notice.has_value());
  // The notice is addressed to the new chairman through the extra parameter and sent as this
  // terminal.
  EXPECT_EQ(notice->extraParam(), SimSetup::kBobMember);
  EXPECT_EQ(notice->senderId(), SimSetup::kAliceMember);
  EXPECT_EQ(notice->groups, kivsim::ParamGroups({{"0", "1280", "720", "25", "768"}, {"1"}}));

  // The chairman itself announces nothing.
  const uint64_t after = sim.LastSeq();
  // The chair passing to this terminal must cause no announcement; the zero-wait lookup after the
  // sleep only checks what has already arrived.
  Deliver({{2000019, 0, 0, Body({{N(kOwn)}})}});
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_FALSE(sim.WaitForMessage(2000029, milliseconds(0), after).has_value());
}

// Without a conference sink the handlers still keep the engine's state
// (the manager's sink lets the dispatcher run).
TEST_F(ConferenceHandlersTest, StateChangesWithoutAConferenceSink)
{
  ::testing::NiceMock<MockMGRCallback> manager;
  // The manager's sink is set so the dispatcher still runs once the conference sink is null.
  engine->SetMGRCallback(&manager);
  engine->SetSinkOnly(nullptr);
  // The answer below carries 99, so it matches and makes this terminal the chairman.
  engine->SetRequestNumber(99);
  Deliver({{2000008, 0, 0, Body({{"1", "99", "0", "0"}})},
           {2000021, SimSetup::kBobMember, 0, Body({{N(kBob)}})},
           {2000033, 0, 0, Body({{"1"}})},
           {2000020, 0, 0, Body({{"327684"}})},
           {2000015, 0, 0, Body({Entry(kOwn, "Alice"), Entry(kBob, "Bob")})},
           {2000016, 0, 0, ""}});
  // With no conference sink only the module calls remain: the voting module hears of the chair,
  // and the sharing module of Carol, Dave and Erin leaving with the two-member list.
  EXPECT_EQ(log.Take(), std::vector<std::string>({"Vote.SetChairman(1)",
                                                  "AppShare.OnMemberLeft(100)",
                                                  "AppShare.OnMemberLeft(1001)",
                                                  "AppShare.OnMemberLeft(1002)"}));
  // Each message's state change must still be applied: chair, answer, synchronisation, lock, Bob's
  // speaking right, the member table and the meeting-over state 2.
  EXPECT_EQ(engine->ChairmanId(), kOwn);
  EXPECT_TRUE(engine->Answered());
  EXPECT_TRUE(engine->Sync());
  EXPECT_TRUE(engine->Locked());
  EXPECT_TRUE(engine->Members().IsMemberSpeaking(kBob));
  EXPECT_EQ(MemberIds(), std::vector<int>({kOwn, kBob}));
  EXPECT_EQ(engine->SessionState(), 2);
  // The mock lives in the test body, so the engine must stop here, before the mock is destroyed at
  // the end of the body and before TearDown runs.
  engine.reset();  // its threads may still call the manager's sink
}

}  // namespace
