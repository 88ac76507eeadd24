// The audio manager over a recording voice engine: the start and stop
// sequences, the usage modes, the datagram receipt and the wrappers.
#include "AudioDatagram.h"
#include "AudioMgr.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A voice engine that writes down every call and answers as told.
class RecordingVoiceEngine final : public IConferenceVoiceEngine
{
public:
  // Each call the manager makes, in order. Most entries come from Log and some carry their
  // arguments, such as "SetNsStatus 6". Init, GetNumOfCodecs, IsPlayingFileLocally and
  // CreateChannel push their names directly. GetCodec and the two receive methods never write
  // here, so they are absent from every expected sequence.
  std::vector<std::string> calls;
  // GetNumOfCodecs and GetCodec answer from this list, so the order matters. CodecChoice shows
  // that a request for a payload type not listed (18) ends on the last entry, PCMA. Clearing the
  // list makes StartAudio fail after Init.
  std::vector<VoiceCodecRecord> codecs = {
    {0, "PCMU", 8000, 160, 1, 64000},
    {103, "L16", 16000, 320, 1, 256000},
    {104, "L16", 32000, 640, 1, 512000},
    {8, "PCMA", 8000, 160, 1, 64000},
  };
  // Init returns this without consulting result. False makes StartAudio print its failure, hand
  // the engine to DestroyRecording and return false.
  bool initResult = true;
  // Init, GetNumOfCodecs, GetCodec, CreateChannel, IsPlayingFileLocally and the two receive
  // methods ignore it. Setting it to -1 turns each wrapper's answer to false.
  int result = 0;  // what every other call answers
  // IsPlayingFileLocally returns this. StartPlayingFileLocally makes it nonzero, so StopAudio
  // after a playout test sees a file playing and calls StopPlayingFileLocally;
  // StopPlayingFileLocally sets it back to 0.
  int playing = 0;
  // Makes both receive methods throw before they store anything, so the packet lists stay
  // unchanged by a throwing call.
  bool throwOnReceive = false;
  // Holds the last codec given to SetSendCodec and is returned by GetSendCodec. The tests read its
  // payloadType and rate to see which list entry the manager picked and what rate it set.
  VoiceCodecRecord sendCodec = VoiceCodecRecord();
  unsigned ssrc = 0;
  // Second argument of SetRecordingDevice. The tests expect 2 both after a start and after
  // SetRecordingDevice(1).
  int recordingChannelSelection = 0;
  // Arguments of the last StartPlayingFileLocally, checked in the playout-test part of UsageModes.
  std::string playedFile;
  int playedFormat = 0;
  bool playedLoop = false;
  // A byte copy of each packet handed to the receive methods, so the tests can count what the
  // manager passed on per kind.
  std::vector<std::vector<uint8_t>> rtp, rtcp;

  // Shared path for the logged calls: it records the entry and answers result.
  int Log(const std::string& call) { calls.push_back(call); return result; }

  bool Init(int) override { calls.push_back("Init"); return initResult; }
  int SetNsStatus(bool, int mode) override { return Log("SetNsStatus " + std::to_string(mode)); }
  // The status getters give fixed values: noise suppression on, gain control off, echo
  // cancellation on and voice detection off. Whatever was set before, the Is...On wrappers read
  // these values back.
  int GetNsStatus(bool* on, int*) override { *on = true; return Log("GetNsStatus"); }
  int SetAgcStatus(bool, int mode) override { return Log("SetAgcStatus " + std::to_string(mode)); }
  int GetAgcStatus(bool* on, int*) override { *on = false; return Log("GetAgcStatus"); }
  int SetEcStatus(bool, int mode) override { return Log("SetEcStatus " + std::to_string(mode)); }
  int GetEcStatus(bool* on, int*) override { *on = true; return Log("GetEcStatus"); }
  int GetNumOfCodecs() override { calls.push_back("GetNumOfCodecs"); return static_cast<int>(codecs.size()); }
  // Uses at(), so an index at or past the list size throws std::out_of_range instead of reading
  // past the vector. It answers 0 whatever result holds.
  int GetCodec(int index, VoiceCodecRecord* codec) override
  {
    *codec = codecs.at(static_cast<std::size_t>(index));
    return 0;
  }
  int SetSendCodec(int, const VoiceCodecRecord* codec) override { sendCodec = *codec; return Log("SetSendCodec"); }
  int GetSendCodec(int, VoiceCodecRecord* codec) override { *codec = sendCodec; return Log("GetSendCodec"); }
  // Logs the mode and the dtx flag. A start with the fixture's flags is expected to give
  // "SetVadStatus 0 false".
  int SetVadStatus(int, bool, int mode, bool dtx) override
  {
    return Log("SetVadStatus " + std::to_string(mode) + (dtx ? " true" : " false"));
  }
  int GetVadStatus(int, bool* on, int*, bool*) override { *on = false; return Log("GetVadStatus"); }
  int StartPlayingFileLocally(int, const char* file, bool loop, int format, float, int, int) override
  {
    playedFile = file;
    playedLoop = loop;
    playedFormat = format;
    playing = 78;
    return Log("StartPlayingFileLocally");
  }
  int StopPlayingFileLocally(int) override { playing = 0; return Log("StopPlayingFileLocally"); }
  // Answers playing, not result, and logs without Log.
  int IsPlayingFileLocally(int) override { calls.push_back("IsPlayingFileLocally"); return playing; }
  int GetNumOfRecordingDevices(int* n) override { *n = 3; return Log("GetNumOfRecordingDevices"); }
  int GetNumOfPlayoutDevices(int* n) override { *n = 1; return Log("GetNumOfPlayoutDevices"); }
  // Each name is written as one letter and a terminator: two bytes, which the caller's buffer must
  // hold.
  int GetRecordingDeviceName(int, char* name, char*) override { name[0] = 'm'; name[1] = 0; return Log("GetRecordingDeviceName"); }
  int GetPlayoutDeviceName(int, char* name, char*) override { name[0] = 's'; name[1] = 0; return Log("GetPlayoutDeviceName"); }
  int GetRecordingDeviceStatus(bool* on) override { *on = true; return Log("GetRecordingDeviceStatus"); }
  int GetPlayoutDeviceStatus(bool* on) override { *on = true; return Log("GetPlayoutDeviceStatus"); }
  int SetRecordingDevice(int index, int selection) override
  {
    recordingChannelSelection = selection;
    return Log("SetRecordingDevice " + std::to_string(index));
  }
  int SetPlayoutDevice(int index) override { return Log("SetPlayoutDevice " + std::to_string(index)); }
  int RegisterExternalTransport(int) override { return Log("RegisterExternalTransport"); }
  // Copies exactly length bytes from data. DatagramClassification hands over buffers of exactly
  // that size, so any read past their end is caught. It answers 0 whatever result holds.
  int ReceivedRTPPacket(int, const void* data, int length) override
  {
    if (throwOnReceive)
      throw std::runtime_error("bad packet");
    const uint8_t* p = static_cast<const uint8_t*>(data);
    rtp.emplace_back(p, p + length);
    return 0;
  }
  int ReceivedRTCPPacket(int, const void* data, int length) override
  {
    if (throwOnReceive)
      throw std::runtime_error("bad packet");
    const uint8_t* p = static_cast<const uint8_t*>(data);
    rtcp.emplace_back(p, p + length);
    return 0;
  }
  int SetLocalSSRC(int, unsigned value) override { ssrc = value; return Log("SetLocalSSRC"); }
  int SetRTCPStatus(int, bool on) override { return Log(on ? "SetRTCPStatus true" : "SetRTCPStatus false"); }
  int SetSystemInputMute(bool) override { return Log("SetSystemInputMute"); }
  int GetSystemInputMute(bool* mute) override { *mute = true; return Log("GetSystemInputMute"); }
  int SetSystemOutputMute(bool) override { return Log("SetSystemOutputMute"); }
  int GetSystemOutputMute(bool* mute) override { *mute = true; return Log("GetSystemOutputMute"); }
  int SetMicVolume(int v) override { return Log("SetMicVolume " + std::to_string(v)); }
  // The volume getters answer 150 and 200.
  int GetMicVolume(int* v) override { *v = 150; return Log("GetMicVolume"); }
  int SetSpeakerVolume(int v) override { return Log("SetSpeakerVolume " + std::to_string(v)); }
  int GetSpeakerVolume(int* v) override { *v = 200; return Log("GetSpeakerVolume"); }
  int SetInputMute(int, bool) override { return Log("SetInputMute"); }
  int GetInputMute(int, bool* mute) override { *mute = true; return Log("GetInputMute"); }
  // The input and output levels differ (7 and 6), so a test can tell which getter a wrapper
  // reached.
  int GetSpeechInputLevel(unsigned* level) override { *level = 7; return Log("GetSpeechInputLevel"); }
  int GetSpeechOutputLevel(int, unsigned* level) override { *level = 6; return Log("GetSpeechOutputLevel"); }
  // Channel 0, not result, is always returned.
  int CreateChannel() override { calls.push_back("CreateChannel"); return 0; }
  int DeleteChannel(int) override { return Log("DeleteChannel"); }
  int StartReceive(int) override { return Log("StartReceive"); }
  int StartPlayout(int) override { return Log("StartPlayout"); }
  int StartSend(int) override { return Log("StartSend"); }
  int StopSend(int) override { return Log("StopSend"); }
  int RegisterCallback(IConferenceVoiceEngineCallback*) override { return Log("RegisterCallback"); }
};

// The factory hands out the engines a test prepared, and counts.
std::vector<RecordingVoiceEngine*> g_prepared;
// Counts handed-out and given-back engines. These globals outlive a test, so SetUp zeroes them.
int g_created = 0;
int g_destroyed = 0;

// Hands out the prepared engines first in, first out, and returns nullptr once the queue is empty.
// A start then finds no voice engine at all. The engines belong to the test, not to the factory.
IConferenceVoiceEngine* CreateRecording()
{
  if (g_prepared.empty())
    return nullptr;
  ++g_created;
  RecordingVoiceEngine* engine = g_prepared.front();
  g_prepared.erase(g_prepared.begin());
  return engine;
}

// Deletes nothing, because each engine is a fixture member or a test local. It only counts the
// give-back and appends "DestroyEngine", so a test can see where in the call order the manager
// gave the engine back.
void DestroyRecording(IConferenceVoiceEngine* engine)
{
  ++g_destroyed;
  static_cast<RecordingVoiceEngine*>(engine)->calls.push_back("DestroyEngine");
}

// Create and destroy functions the manager uses in place of a real voice engine.
const CAudioMgr::VoiceEngineFactory kRecordingFactory = {&CreateRecording, &DestroyRecording};

class AudioMgrTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // voice is handed out first and second next. A start that fails or stops gives its engine back
    // for good, so the following start receives second.
    g_prepared = {&voice, &second};
    g_created = g_destroyed = 0;
  }
  // Clears the queue so that no pointer into this fixture's engines is left for the next test.
  void TearDown() override { g_prepared.clear(); }

  // Both devices -2. The four flags come out as echo cancellation and gain control on, noise
  // suppression and voice detection off, as the enable values in the first test's trace show. A
  // codec of 0 selects PCMU and a usage of 0 selects a conference.
  bool Start(int codec = 0, int usage = 0)
  {
    return audio.StartAudio(-2, -2, codec, true, false, true, false, usage);
  }

  RecordingVoiceEngine voice;
  RecordingVoiceEngine second;
  // Declared after the engines, so it is destroyed before them. Anything it does to its engine on
  // destruction still finds the engine alive.
  CAudioMgr audio{nullptr, kRecordingFactory};
};

TEST_F(AudioMgrTest, StartSetsUpTheVoiceEngineInOrder)
{
  // Collects the trace lines written while it lives. Every set-up line checked below must come at
  // level 2.
  kivtest::TraceCapture trace(2);
  ASSERT_TRUE(Start(0));
  // GetCodec is missing here because the recorder does not log it. SetRecordingDevice and
  // SetPlayoutDevice show the -2 devices Start passed.
  const std::vector<std::string> expected = {
    "Init", "RegisterCallback", "CreateChannel", "GetNumOfCodecs", "SetSendCodec",
    "RegisterExternalTransport", "SetRecordingDevice -2", "SetPlayoutDevice -2", "StartPlayout",
    "StartReceive", "SetLocalSSRC", "SetNsStatus 6", "SetEcStatus 2", "SetAgcStatus 1",
    "SetVadStatus 0 false", "SetRTCPStatus true", "SetSystemInputMute", "SetSystemOutputMute",
    "SetMicVolume 150", "SetSpeakerVolume 200", "StartSend"};
  EXPECT_EQ(expected, voice.calls);
  // The manager asks for selection 2 on its own; Start passes no such value.
  EXPECT_EQ(2, voice.recordingChannelSelection);
  EXPECT_TRUE(audio.IsRunning());

  // Every call after Init that sets something up is logged with its name and
  // result, in the order made.
  const std::vector<std::string> logged = {
    "RegisterCallback() -> 0", "CreateChannel() -> 0", "SetSendCodec() -> 0 ,codec id = 0",
    "RegisterExternalTransport() -> 0", "SetRecordingDevice() -> 0", "SetPlayoutDevice() -> 0",
    "StartPlayout() -> 0", "StartReceive() -> 0", "SetLocalSSRC() -> 0",
    "SetNsStatus() -> 0 ,enable = 0", "SetEcStatus() -> 0 ,enable = 1",
    "SetAgcStatus() -> 0 ,enable = 1", "SetVadStatus() -> 0 ,enable = 0", "SetRTCPStatus() -> 0",
    "SetSystemInputMute() -> 0", "SetSystemOutputMute() -> 0", "SetMicVolume() -> 0",
    "SetSpeakerVolume() -> 0", "StartSend() -> 0"};
  // Only lines with "() -> " count as set-up lines. Init's own result is not among them.
  std::vector<std::string> lines;
  for (const kivtest::TraceCapture::Line& line : trace.Lines())
    if (line.text.find("() -> ") != std::string::npos) {
      EXPECT_EQ(2u, line.level) << line.text;
      lines.push_back(line.text);
    }
  // An extra or missing logged call fails here, before the prefixes are compared one by one.
  ASSERT_EQ(logged.size(), lines.size());
  for (size_t i = 0; i < logged.size(); ++i)
    EXPECT_EQ(0u, lines[i].find(logged[i])) << lines[i];
}

TEST_F(AudioMgrTest, ASecondStartMakesNoSecondVoiceEngine)
{
  ASSERT_TRUE(Start());
  // The call count before the second start; an unchanged count proves that the second start made
  // no engine call.
  const std::size_t calls = voice.calls.size();
  EXPECT_TRUE(Start());
  EXPECT_EQ(1, g_created);
  EXPECT_EQ(calls, voice.calls.size());
  // second was never handed out.
  EXPECT_TRUE(second.calls.empty());
}

TEST_F(AudioMgrTest, CodecChoice)
{
  // rate is what the manager put into the codec given to SetSendCodec.
  struct Case { int requested; int chosen; int rate; };
  const Case cases[] = {
    {0, 0, 64000},
    {103, 103, -1},    // picks its own rate
    {104, 104, -1},
    {8, 8, 64000},
    {18, 8, 64000},    // not listed: the last codec of the list
  };
  // Each case queues a local engine, replacing the fixture's queue, and uses a fresh manager. One
  // case's start cannot then fall into another's.
  for (const Case& c : cases) {
    // Declared before the manager, so the manager is destroyed first and its engine is still alive
    // at that moment.
    RecordingVoiceEngine engine;
    g_prepared = {&engine};
    CAudioMgr manager(nullptr, kRecordingFactory);
    // The four processing flags are all off here, and both devices are 0.
    ASSERT_TRUE(manager.StartAudio(0, 0, c.requested, false, false, false, false, 0));
    EXPECT_EQ(c.chosen, engine.sendCodec.payloadType) << c.requested;
    EXPECT_EQ(c.rate, engine.sendCodec.rate) << c.requested;
    // Gives the engine back while the local still exists.
    EXPECT_TRUE(manager.StopAudio());
  }
}

TEST_F(AudioMgrTest, FailedStartsKeepNothing)
{
  // Init refused: the voice engine is given back, and the next start makes a new one.
  voice.initResult = false;
  ::testing::internal::CaptureStdout();
  // The failure is reported on stdout, which is captured and matched exactly.
  EXPECT_FALSE(Start());
  EXPECT_EQ("Init voice engine failed!\n", ::testing::internal::GetCapturedStdout());
  EXPECT_EQ(1, g_destroyed);
  // Nothing was called between Init and the give-back.
  EXPECT_EQ((std::vector<std::string>{"Init", "DestroyEngine"}), voice.calls);
  EXPECT_FALSE(audio.IsRunning());

  // A voice engine without codecs cannot carry audio.
  second.codecs.clear();
  // This start gets second. Init succeeds, but with no codec the start fails and second is given
  // back.
  EXPECT_FALSE(Start());
  EXPECT_EQ(2, g_destroyed);
  EXPECT_EQ("DestroyEngine", second.calls.back());
  // Neither a send codec nor sending was set up before the refusal.
  EXPECT_EQ(0, std::count(second.calls.begin(), second.calls.end(), "SetSendCodec"));
  EXPECT_EQ(0, std::count(second.calls.begin(), second.calls.end(), "StartSend"));

  // No voice engine at all.
  EXPECT_FALSE(Start());
  // The third start failed because the factory had nothing left, so there is nothing to stop.
  EXPECT_FALSE(audio.StopAudio());
}

TEST_F(AudioMgrTest, StopEndsThePlaybackThenSendingAndGivesTheEngineBack)
{
  // Stopping a manager that never started answers false and touches no engine.
  EXPECT_FALSE(audio.StopAudio()) << "not running";
  EXPECT_TRUE(voice.calls.empty());

  ASSERT_TRUE(Start(0, CAudioMgr::e_usage_playout_test));
  // Cleared, so that only the calls made by the stop remain.
  voice.calls.clear();
  EXPECT_TRUE(audio.StopAudio());
  // The local playback is stopped first, then sending, then the channel is deleted, and only then
  // is the engine given back.
  EXPECT_EQ((std::vector<std::string>{"IsPlayingFileLocally", "StopPlayingFileLocally", "StopSend",
                                      "DeleteChannel", "DestroyEngine"}),
            voice.calls);
  EXPECT_FALSE(audio.IsRunning());
  // A second stop finds nothing running.
  EXPECT_FALSE(audio.StopAudio());
}

TEST_F(AudioMgrTest, UsageModes)
{
  // A 12-byte packet with version-2 first byte 0x80 and zeros from the fifth byte on.
  const uint8_t packet[12] = {0x80, 0, 0, 1};
  // Conference usage without a connection manager: nowhere to send.
  ASSERT_TRUE(Start(0, CAudioMgr::e_usage_conference));
  // The manager was built with a null first argument, so in a conference the send has nowhere to
  // go and answers -1.
  EXPECT_EQ(-1, audio.SendPacket(0, packet, 12));
  EXPECT_FALSE(audio.IsPlayoutTest());
  EXPECT_FALSE(audio.IsLoopbackTest());
  // This gives voice back; the playout test below gets second.
  audio.StopAudio();

  // Playout test: the test sound loops, nothing leaves.
  ASSERT_TRUE(Start(0, CAudioMgr::e_usage_playout_test));
  // The playout test plays this sound file from the engine itself, in format 7, looping.
  EXPECT_EQ("/opt/quorvanet20/bin/audio_test.pcm", second.playedFile);
  EXPECT_EQ(7, second.playedFormat);
  EXPECT_TRUE(second.playedLoop);
  // The send answers 0 yet hands nothing back, so second's receive list stays empty.
  EXPECT_EQ(0, audio.SendPacket(0, packet, 12));
  EXPECT_EQ(0, audio.SendRTCPPacket(0, packet, 12));
  EXPECT_TRUE(second.rtp.empty());
  EXPECT_TRUE(audio.IsPlayoutTest());
  EXPECT_FALSE(audio.IsLoopbackTest());
  PString codec;
  uint32_t sent = 1, received = 1;
  // Nothing is counted as sent in a playout test, so sent comes back 0 although it held 1.
  ASSERT_TRUE(audio.ReadStatistics(codec, sent, received));
  EXPECT_EQ(0u, sent);
  audio.StopAudio();
  EXPECT_FALSE(audio.IsPlayoutTest());

  // Loopback test: the own datagrams come back into the voice engine.
  RecordingVoiceEngine third;
  // second was given back by the stop above, so a new engine has to be queued.
  g_prepared = {&third};
  ASSERT_TRUE(Start(0, CAudioMgr::e_usage_loopback_test));
  EXPECT_EQ(0, audio.SendPacket(0, packet, 12));
  // This 8-byte datagram, with second byte 0, would be TooShort under ClassifyAudioDatagram. It
  // still lands in the RTCP list, so loopback routes each datagram by the send call it came
  // through.
  EXPECT_EQ(0, audio.SendRTCPPacket(0, packet, 8));
  EXPECT_EQ(1u, third.rtp.size());
  EXPECT_EQ(1u, third.rtcp.size());
  EXPECT_TRUE(audio.IsLoopbackTest());
  EXPECT_EQ(0, std::count(third.calls.begin(), third.calls.end(), "StartPlayingFileLocally"));
  EXPECT_TRUE(audio.StopAudio());  // before 'third' goes
}

TEST_F(AudioMgrTest, DatagramClassification)
{
  struct Case { const char* name; std::vector<uint8_t> bytes; AudioDatagramKind kind; };
  std::vector<uint8_t> rtp12(12, 0);
  rtp12[0] = 0x80;
  rtp12[1] = 96;
  std::vector<uint8_t> rtp11(rtp12.begin(), rtp12.end() - 1);
  std::vector<uint8_t> v1(rtp12);
  v1[0] = 0x40;
  const std::vector<Case> cases = {
    {"empty", {}, AudioDatagramKind::TooShort},
    {"one byte", {0x80}, AudioDatagramKind::TooShort},
    // The packet type alone makes RTCP, at any length from its second byte
    // on: the voice engine reads what a short one holds.
    {"RTCP type, 2 bytes", {0x80, 200}, AudioDatagramKind::Rtcp},
    {"goodbye without sources, 4 bytes", {0x80, 203, 0, 0}, AudioDatagramKind::Rtcp},
    {"RTCP type, 7 bytes", {0x80, 201, 0, 1, 0, 0, 0}, AudioDatagramKind::Rtcp},
    {"sender report header, 8 bytes", {0x80, 200, 0, 1, 0, 0, 0, 5}, AudioDatagramKind::Rtcp},
    {"type 192, 8 bytes", {0x80, 192, 0, 1, 0, 0, 0, 5}, AudioDatagramKind::Rtcp},
    {"type 195", {0x80, 195, 0, 1, 0, 0, 0, 5}, AudioDatagramKind::Rtcp},
    {"type 207", {0x80, 207, 0, 1, 0, 0, 0, 5}, AudioDatagramKind::Rtcp},
    {"type 200 in a version 1 first byte", {0x40, 200, 0, 1, 0, 0, 0, 5}, AudioDatagramKind::Rtcp},
    {"type 199 is no RTCP", {0x80, 199, 0, 1, 0, 0, 0, 5}, AudioDatagramKind::TooShort},
    {"RTP, 12 bytes", rtp12, AudioDatagramKind::Rtp},
    {"RTP, 11 bytes", rtp11, AudioDatagramKind::TooShort},
    {"version 1", v1, AudioDatagramKind::Other},
    {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, AudioDatagramKind::Other},
  };
  // A running engine is needed; the receipt takes nothing while stopped.
  ASSERT_TRUE(Start());
  uint32_t total = 0;
  for (const Case& c : cases) {
    // On failure the message names the kind that was actually returned.
    EXPECT_EQ(c.kind, ClassifyAudioDatagram(c.bytes.data(), c.bytes.size()))
        << c.name << ": " << AudioDatagramKindName(ClassifyAudioDatagram(c.bytes.data(), c.bytes.size()));
    // What the receipt hands on follows the classification; every datagram counts.
    const std::size_t rtpBefore = voice.rtp.size(), rtcpBefore = voice.rtcp.size();
    // A copy of exactly its length, so that a read past the end is caught.
    std::vector<uint8_t> exact(c.bytes);
    // The empty case is handed over as a null pointer with length 0.
    audio.OnAudioDatagram(exact.empty() ? nullptr : exact.data(), static_cast<PINDEX>(exact.size()));
    // Every datagram's bytes are added, including too-short and other ones, because received
    // counts every datagram.
    total += static_cast<uint32_t>(exact.size());
    // Only RTP datagrams reach ReceivedRTPPacket and only RTCP ones reach ReceivedRTCPPacket;
    // too-short and other ones reach neither.
    EXPECT_EQ(rtpBefore + (c.kind == AudioDatagramKind::Rtp ? 1 : 0), voice.rtp.size()) << c.name;
    EXPECT_EQ(rtcpBefore + (c.kind == AudioDatagramKind::Rtcp ? 1 : 0), voice.rtcp.size()) << c.name;
  }
  PString codec;
  uint32_t sent = 0, received = 0;
  ASSERT_TRUE(audio.ReadStatistics(codec, sent, received));
  EXPECT_EQ(total, received);
  // Start() chose payload type 0, which the codec list names PCMU.
  EXPECT_EQ("PCMU", std::string(codec.GetPointer()));
  // Reading resets the received count, so the second read gives 0.
  ASSERT_TRUE(audio.ReadStatistics(codec, sent, received));
  EXPECT_EQ(0u, received) << "read and reset";
}

TEST_F(AudioMgrTest, NothingIsTakenWhileStopped)
{
  const uint8_t rtp[12] = {0x80, 96};
  // Arrives before any start and is dropped.
  audio.OnAudioDatagram(rtp, 12);
  ASSERT_TRUE(Start());
  PString codec;
  uint32_t sent = 0, received = 7;
  ASSERT_TRUE(audio.ReadStatistics(codec, sent, received));
  // The datagram from before the start was neither counted nor passed on.
  EXPECT_EQ(0u, received);
  EXPECT_TRUE(voice.rtp.empty());
}

TEST_F(AudioMgrTest, CountersBelongToOneManager)
{
  // other receives second from the queue, so each manager holds its own engine.
  CAudioMgr other(nullptr, kRecordingFactory);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(other.StartAudio(0, 0, 0, false, false, false, false, 0));
  const uint8_t rtp[20] = {0x80, 96};
  audio.OnAudioDatagram(rtp, 20);
  PString codec;
  uint32_t sent = 0, received = 0;
  // The 20 bytes given to audio do not show in other's count.
  ASSERT_TRUE(other.ReadStatistics(codec, sent, received));
  EXPECT_EQ(0u, received);
  ASSERT_TRUE(audio.ReadStatistics(codec, sent, received));
  EXPECT_EQ(20u, received);
}

TEST_F(AudioMgrTest, AThrowingVoiceEngineDoesNotStopTheReceipt)
{
  kivtest::TraceCapture trace(2);
  ASSERT_TRUE(Start());
  voice.throwOnReceive = true;
  const uint8_t rtp[12] = {0x80, 96};
  const uint8_t rtcp[8] = {0x80, 200, 0, 1};
  // voice throws on both datagrams; the manager catches each throw and writes it to the trace.
  audio.OnAudioDatagram(rtp, 12);
  audio.OnAudioDatagram(rtcp, 8);
  EXPECT_TRUE(trace.Has("Exception occured in function  ReceivedRTPPacket()"));
  EXPECT_TRUE(trace.Has("Exception occured in function  ReceivedRTCPPacket()"));
  voice.throwOnReceive = false;
  audio.OnAudioDatagram(rtp, 12);  // the lock was released
  // The two throwing calls stored nothing, so only this datagram is in the list.
  EXPECT_EQ(1u, voice.rtp.size());
}

TEST_F(AudioMgrTest, WrappersAnswerFalseWhenStoppedAndForwardWhenRunning)
{
  // Sentinel values: a wrapper that refuses must leave each of them as it was.
  int number = -5;
  bool flag = false;
  unsigned level = 99;
  char name[128] = "x";
  EXPECT_FALSE(audio.GetMicVolume(&number));
  EXPECT_FALSE(audio.GetSystemInputMute(&flag));
  EXPECT_FALSE(audio.GetSpeechInputLevel(&level));
  EXPECT_FALSE(audio.GetRecordingDeviceName(0, name, name));
  EXPECT_FALSE(audio.SetMicVolume(100));
  EXPECT_FALSE(audio.IsNoiseSuppressionOn());
  EXPECT_FALSE(audio.IsRecordingDeviceAvailable());
  EXPECT_EQ(-5, number);
  EXPECT_FALSE(flag);
  EXPECT_EQ(99u, level);
  EXPECT_STREQ("x", name);
  // While stopped, no wrapper reached the engine.
  EXPECT_TRUE(voice.calls.empty());

  ASSERT_TRUE(Start());
  // Cleared, so the list below holds only the wrapper calls.
  voice.calls.clear();
  EXPECT_TRUE(audio.GetMicVolume(&number));
  EXPECT_EQ(150, number);
  EXPECT_TRUE(audio.GetSpeechInputLevel(&level));
  EXPECT_EQ(7u, level);
  EXPECT_TRUE(audio.GetSpeechOutputLevel(&level));
  EXPECT_EQ(6u, level);
  EXPECT_TRUE(audio.SetRecordingDevice(1));
  // SetRecordingDevice(1) passes index 1 with selection 2, the same selection as at start.
  EXPECT_EQ(2, voice.recordingChannelSelection);
  // Turning a setting on passes the same modes as the start does: 6 for noise suppression, 1 for
  // gain control, 2 for echo cancellation and 0 without dtx for voice detection.
  EXPECT_TRUE(audio.SetNoiseSuppression(true));
  EXPECT_TRUE(audio.SetGainControl(true));
  EXPECT_TRUE(audio.SetEchoCancellation(true));
  EXPECT_TRUE(audio.SetVoiceDetection(true));
  EXPECT_TRUE(audio.IsNoiseSuppressionOn());
  // The getters report the recorder's fixed answers, so gain control reads off although it was
  // just set on.
  EXPECT_FALSE(audio.IsGainControlOn());
  EXPECT_TRUE(audio.IsEchoCancellationOn());
  EXPECT_FALSE(audio.IsVoiceDetectionOn());
  EXPECT_TRUE(audio.IsRecordingDeviceAvailable());
  EXPECT_TRUE(audio.IsPlayoutDeviceAvailable());
  EXPECT_EQ((std::vector<std::string>{"GetMicVolume", "GetSpeechInputLevel", "GetSpeechOutputLevel",
                                      "SetRecordingDevice 1", "SetNsStatus 6", "SetAgcStatus 1",
                                      "SetEcStatus 2", "SetVadStatus 0 false", "GetNsStatus",
                                      "GetAgcStatus", "GetEcStatus", "GetVadStatus",
                                      "GetRecordingDeviceStatus", "GetPlayoutDeviceStatus"}),
            voice.calls);

  // A refusal of the voice engine is a failure.
  voice.result = -1;
  // With result -1 the setter answers false, and so does the getter, although the engine filled in
  // a value.
  EXPECT_FALSE(audio.SetMicVolume(100));
  EXPECT_FALSE(audio.IsNoiseSuppressionOn());
  // The engine pointer is still handed out after its calls have been refused.
  EXPECT_EQ(&voice, audio.GetVoiceEngine());
}

}  // namespace
