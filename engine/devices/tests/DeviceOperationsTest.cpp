// The device operations of an engine in and out of a conference on the
// simulator, the status line it reports about once a second (idle, and
// with Alice's voice flowing), and the videos asked for again after the
// signal channel was reopened.
#include "DeviceTestSupport.h"
#include "EngineTestSupport.h"
#include "TraceCapture.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace enginetest;
using devicetest::TempConfig;
using ::testing::_;

const uint32_t kAlice = SimSetup::kAliceMember;
const uint32_t kBob = SimSetup::kBobMember;
const int kL16 = 103;  // 16-bit PCM at 16 kHz: 256 kbit/s of samples
const milliseconds kWait(20000);

// 会议模式: 自由模式, and the labels of the rate texts (code page 936).
const std::string kFreeMode =
    "\xbb\xe1\xd2\xe9\xc4\xa3\xca\xbd: \xd7\xd4\xd3\xc9\xc4\xa3\xca\xbd";
const std::string kVideoUp = "\xca\xd3\xc6\xb5:\xa1\xfc";  // 视频:↑
const std::string kAudioUp = "\xd2\xf4\xc6\xb5:\xa1\xfc";  // 音频:↑
const std::string kDown = "kbps  \xa1\xfd";                // kbps  ↓

// What was counted by the moment of a status line: the bytes the engine
// counted each way as its interface readings gave them, added up from the
// start, and the voice packets the simulator had from Alice and passed to her.
struct ProbeCounts
{
  uint64_t engineSent = 0, engineReceived = 0;
  uint64_t simFromAlice = 0, simToAlice = 0;
};

struct StatusLine
{
  std::string mode, codec, video, audio, data;
  Clock::time_point at;
  ProbeCounts probe;  // read as it came
};

// Notes every status line the engine reports.
class StatusSink : public testing::NiceMock<MockMCUCallback>
{
public:
  StatusSink()
  {
    ON_CALL(*this, OnConferenceStatus(_, _, _, _, _))
        .WillByDefault([this](const PString& mode, const PString& codec, const PString& video,
                              const PString& audio, const PString& data) {
          StatusLine line{mode.AsStdString(), codec.AsStdString(), video.AsStdString(),
                          audio.AsStdString(), data.AsStdString(), Clock::now(), {}};
          std::lock_guard<std::mutex> lock(mutex);
          if (probe)
            line.probe = probe();
          lines.push_back(line);
        });
  }
  // Read at each status line, beside it: what the other side counted by then.
  void SetProbe(std::function<ProbeCounts()> read)
  {
    std::lock_guard<std::mutex> lock(mutex);
    probe = std::move(read);
  }
  std::vector<StatusLine> Lines()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
  size_t Count()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return lines.size();
  }
  StatusLine Last()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return lines.empty() ? StatusLine() : lines.back();
  }
  // The up and down figures of a rate text "<label>S" + kDown + "Rkbps".
  static bool Rates(const std::string& text, const std::string& label, long* up, long* down)
  {
    if (text.compare(0, label.size(), label) != 0)
      return false;
    const size_t at = text.find(kDown, label.size());
    if (at == std::string::npos || text.size() < at + kDown.size() + 4)
      return false;
    *up = std::strtol(text.substr(label.size(), at - label.size()).c_str(), nullptr, 10);
    *down = std::strtol(text.substr(at + kDown.size()).c_str(), nullptr, 10);
    return text.compare(text.size() - 4, 4, "kbps") == 0;
  }

  std::mutex mutex;
  std::vector<StatusLine> lines;
  std::function<ProbeCounts()> probe;
};

class DeviceOperationsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
  }
  void TearDown() override
  {
    alice.StopAudio();
    bob.StopAudio();
  }

  // Declared before the engines, so that they outlive their callers.
  StatusSink aliceSink, bobSink;
  kivsim::Simulator sim;
  CKIVProtocolImpl alice{nullptr};
  CKIVProtocolImpl bob{nullptr};
};

TEST_F(DeviceOperationsTest, ResultsOutsideAConferenceWithoutAudioAndWithIt)
{
  TempConfig config("devices");
  CKIVProtocolImpl engine{config.Get()};
  int volume = -1;
  bool flag = false;
  unsigned level = 0;
  MediaStatistics statistics;
  std::list<PString> names;
  int index = 0;
  struct Operation
  {
    const char* name;
    std::function<int()> call;
    int outside, joined, withAudio;
  } operations[] = {
      {"SetMicVolume", [&] { return engine.SetMicVolume(100); }, 18, 1, 0},
      {"GetMicVolume", [&] { return engine.GetMicVolume(&volume); }, 18, 1, 0},
      {"SetSpeakerVolume", [&] { return engine.SetSpeakerVolume(90); }, 18, 1, 0},
      {"GetSpeakerVolume", [&] { return engine.GetSpeakerVolume(&volume); }, 18, 1, 0},
      {"GetVoiceProcessing", [&] { return engine.GetVoiceProcessing(&flag, &flag, &flag, &flag); }, 18, 1, 0},
      {"GetSpeechInputLevel", [&] { return engine.GetSpeechInputLevel(&level); }, 1, 1, 0},
      {"SetInputMute", [&] { return engine.SetInputMute(false); }, 1, 1, 0},
      {"GetMediaStatistics video", [&] { return engine.GetMediaStatistics(&statistics, 0); }, 18, 0, 0},
      {"GetMediaStatistics second video", [&] { return engine.GetMediaStatistics(&statistics, 2); }, 18, 0, 0},
      {"GetMediaStatistics audio", [&] { return engine.GetMediaStatistics(&statistics, 1); }, 18, 1, 0},
      {"GetMediaStatistics other", [&] { return engine.GetMediaStatistics(&statistics, 3); }, 18, 1, 1},
      {"SetNetworkAdaptive", [&] { return engine.SetNetworkAdaptive(true); }, 0, 0, 0},
      {"SetRecordingFolder", [&] { return engine.SetRecordingFolder("D:\\rec"); }, 0, 0, 0},
      {"StopRecording", [&] { return engine.StopRecording(); }, 1, 1, 1},
      {"CheckRecorder", [&] { return engine.CheckRecorder(); }, 1, 1, 1},
      {"SetPTZSettings", [&] { return engine.SetPTZSettings(0, -1, 6, 3, 0, 0, true); }, 1, 1, 1},
      {"GetPTZSettings outside", [&] { return engine.GetPTZSettings(names, &index, &index, &index, &index, &index, &index, &flag); }, 1, -1, -1},
  };
  for (const Operation& op : operations)
    EXPECT_EQ(op.outside, op.call()) << op.name << " outside a conference";
  ASSERT_EQ(0, JoinSim(engine, sim, kAlice, "Alice"));
  for (const Operation& op : operations) {
    if (op.joined >= 0) {
      EXPECT_EQ(op.joined, op.call()) << op.name << " joined, no audio";
    }
  }
  ASSERT_EQ(0, engine.StartAudio(0, -2, kL16, false, false, false, false, 0));
  for (const Operation& op : operations) {
    if (op.withAudio >= 0) {
      EXPECT_EQ(op.withAudio, op.call()) << op.name << " with audio";
    }
  }
  EXPECT_EQ(90, volume);
  EXPECT_EQ(PString("L16"), statistics.sending.name) << "the audio reading names the send codec";
  EXPECT_TRUE(engine.GetNetworkAdaptive());
  EXPECT_EQ(1, config.Get()->GetInteger("enable_network_adaptive", 0));
  EXPECT_EQ(PString("D:\\rec"), engine.GetRecordingFolder());
  EXPECT_NE(0, engine.StopAudio());
  engine.LeaveConference();
}

TEST_F(DeviceOperationsTest, FoldersAndThePromptSoundAreKeptInTheConfiguration)
{
  TempConfig config("devices");
  CKIVProtocolImpl engine{config.Get()};
  EXPECT_EQ(PString(), engine.GetDownloadFolder());
  EXPECT_EQ(0, engine.SetDownloadFolder("E:\\down"));
  EXPECT_EQ(0, engine.SetSystemPromptSound("sound\\msg.wav"));
  EXPECT_EQ(0, engine.SetRecordingFolder("F:\\rec"));
  EXPECT_EQ(PString("E:\\down"), config.Get()->GetString("download_folder"));
  EXPECT_EQ(PString("sound\\msg.wav"), engine.GetSystemPromptSound());
  EXPECT_EQ(PString("F:\\rec"), engine.GetRecordingFolder());
  // Without a configuration nothing can be kept.
  CKIVProtocolImpl bare{nullptr};
  EXPECT_EQ(1, bare.SetRecordingFolder("F:\\rec"));
  EXPECT_EQ(PString(), bare.GetRecordingFolder());
}

TEST_F(DeviceOperationsTest, TheStatusLineIdleAndWithVoiceFlowing)
{
  ASSERT_EQ(0, JoinSim(alice, sim, kAlice, "Alice"));
  ASSERT_EQ(0, JoinSim(bob, sim, kBob, "Bob"));
  alice.SetMCUCallback(&aliceSink);
  bob.SetMCUCallback(&bobSink);

  // Idle: no chairman, nothing sent but signalling.
  ASSERT_TRUE(WaitUntil([&] { return aliceSink.Count() >= 2; }, kWait));
  StatusLine idle = aliceSink.Last();
  EXPECT_EQ(kFreeMode, idle.mode);
  EXPECT_EQ(kVideoUp + "0" + kDown + "0kbps", idle.video);
  EXPECT_EQ(kAudioUp + "0" + kDown + "0kbps", idle.audio);

  // Alice talks to Bob and Bob to Alice.
  ASSERT_EQ(0, alice.StartAudio(0, -2, kL16, false, false, false, false, 0));
  ASSERT_EQ(0, bob.StartAudio(1, -2, kL16, false, false, false, false, 0));
  ASSERT_TRUE(sim.WaitForAudioTraffic(
      kAlice, [](const kivsim::AudioTraffic& t) { return t.forwarded >= 100; }, kWait));

  // The status line shows kbit/s (of 1024 bit) over the time that passed
  // since the line before, truncated. Beside each line (in its callback, as
  // soon as the line has taken its share) the engine's counts are read
  // through the interface: over the lines from the first to the last, the
  // rates shown times the time between the lines must give the bytes the
  // engine counted between them, but for the truncation and the moments
  // between a line and its reading. Those counts must match the voice that
  // went: the simulator's packets from Alice and to her, each 640 bytes of
  // samples (20 ms) with a 12-byte header. How many went depends on how much
  // time the machine gives the voice, not on any figure here. Meanwhile the
  // statistics are read through the interface again and again by another
  // thread: each reading takes its own share, all of them together the
  // engine's counts, and the status line still shows all the voice.
  std::mutex readMutex;  // orders the interface readings of both threads
  uint64_t readSent = 0, readReceived = 0;
  int readings = 0;
  const auto readInterface = [&] {
    MediaStatistics statistics;
    if (alice.GetMediaStatistics(&statistics, 1) != 0)
      return false;
    readSent += uint32_t(statistics.sending.bytesSinceLastReading);
    readReceived += uint32_t(statistics.receiving.bytesSinceLastReading);
    return true;
  };
  // The probe reads what lives in this function: it is gone before they are.
  struct ProbeOff
  {
    StatusSink& sink;
    ~ProbeOff() { sink.SetProbe(nullptr); }
  } probeOff{aliceSink};
  aliceSink.SetProbe([&] {
    std::lock_guard<std::mutex> lock(readMutex);
    readInterface();
    const kivsim::AudioTraffic t = sim.AudioTrafficOf(kAlice);
    return ProbeCounts{readSent, readReceived, t.rtpReceived, t.delivered};
  });
  const size_t first = aliceSink.Count();  // every line from here on has a probe
  uint64_t loopSent = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        {
          std::lock_guard<std::mutex> lock(readMutex);
          const uint64_t before = readSent;
          if (readInterface()) {
            loopSent += readSent - before;
            ++readings;
          }
        }
        const std::vector<StatusLine> lines = aliceSink.Lines();
        return lines.size() >= first + 5 && lines.back().at - lines[first].at >= milliseconds(4000);
      },
      kWait * 2));
  const std::vector<StatusLine> lines = aliceSink.Lines();
  double shownUp = 0, shownDown = 0, truncation = 0;  // bytes
  for (size_t i = first + 1; i < lines.size(); ++i) {
    long up = 0, down = 0;
    ASSERT_TRUE(StatusSink::Rates(lines[i].audio, kAudioUp, &up, &down)) << lines[i].audio;
    const double seconds = std::chrono::duration<double>(lines[i].at - lines[i - 1].at).count();
    shownUp += up * 128.0 * seconds;
    shownDown += down * 128.0 * seconds;
    truncation += 128.0 * seconds;
  }
  const ProbeCounts& from = lines[first].probe;
  const ProbeCounts& to = lines.back().probe;
  const double countedUp = double(to.engineSent - from.engineSent);
  const double countedDown = double(to.engineReceived - from.engineReceived);
  ASSERT_GT(countedUp, 0);
  ASSERT_GT(countedDown, 0);
  // A packet or two may be counted between a line and its reading; the
  // moments of the lines are taken in their callbacks, a little after the
  // engine took its own.
  const double kPacket = 652;
  EXPECT_NEAR(shownUp, countedUp, countedUp * 0.03 + truncation + 2 * kPacket)
      << "bytes shown sent against those counted";
  EXPECT_NEAR(shownDown, countedDown, countedDown * 0.03 + truncation + 2 * kPacket)
      << "bytes shown received against those counted";
  // The engine's counts against the packets that went (a few may be on the
  // way at either end; the occasional RTCP report is small).
  const double wentUp = double(to.simFromAlice - from.simFromAlice) * kPacket;
  const double wentDown = double(to.simToAlice - from.simToAlice) * kPacket;
  EXPECT_NEAR(countedUp, wentUp, wentUp * 0.05 + 4 * kPacket) << "bytes counted sent against the packets";
  EXPECT_NEAR(countedDown, wentDown, wentDown * 0.05 + 4 * kPacket)
      << "bytes counted received against the packets";
  EXPECT_GT(readings, 20);
  EXPECT_GT(loopSent, 0u) << "the readings through the interface see the voice too";
  const std::string codec = lines.back().codec;
  EXPECT_EQ(" + L16", codec.substr(codec.size() - 6));
}

TEST_F(DeviceOperationsTest, TheStatusLineWithVideoFlowing)
{
  ASSERT_EQ(0, JoinSim(alice, sim, kAlice, "Alice"));
  ASSERT_EQ(0, JoinSim(bob, sim, kBob, "Bob"));
  alice.SetMCUCallback(&aliceSink);
  bob.SetMCUCallback(&bobSink);
  ASSERT_TRUE(WaitUntil([&] { return bob.GetMemberCount() == 2; }, kWait));
  VideoEngineConfig config;
  std::memset(&config, 0, sizeof config);
  config.streams[0] = VideoStreamConfig{352, 288, 15, 1024, 15, 1, 1, 0, 1};
  config.streams[1] = VideoStreamConfig{800, 600, 5, 1024, 15, 1, 1, 0, 1};
  ASSERT_EQ(0, alice.StartVideoEngine(config));
  ASSERT_EQ(0, bob.StartVideoEngine(config));
  int window = 0;
  ASSERT_EQ(0, bob.OpenMemberVideo(static_cast<int>(kAlice), 0, &window, false));

  // Alice's camera goes up, Bob receives it: both see it in their video text.
  long up = 0, down = 0;
  EXPECT_TRUE(WaitUntil(
      [&] { return StatusSink::Rates(aliceSink.Last().video, kVideoUp, &up, &down) && up > 0; },
      kWait))
      << aliceSink.Last().video;
  EXPECT_TRUE(WaitUntil(
      [&] { return StatusSink::Rates(bobSink.Last().video, kVideoUp, &up, &down) && down > 0; },
      kWait))
      << bobSink.Last().video;
  EXPECT_EQ(0, up) << "Bob sends no video";
  alice.StopVideoEngine();
  bob.StopVideoEngine();
}

TEST_F(DeviceOperationsTest, WatchedVideosAreAskedForAgainAfterTheSignalChannelWasReopened)
{
  ASSERT_EQ(0, JoinSim(alice, sim, kAlice, "Alice"));
  ASSERT_EQ(0, JoinSim(bob, sim, kBob, "Bob"));
  alice.SetMCUCallback(&aliceSink);
  bob.SetMCUCallback(&bobSink);
  ASSERT_TRUE(WaitUntil([&] { return bob.GetMemberCount() == 2; }, kWait));
  int window = 0;
  ASSERT_EQ(0, bob.OpenMemberVideo(static_cast<int>(kAlice), 0, &window, false));
  ASSERT_EQ(0, bob.OpenMemberVideo(static_cast<int>(kAlice), 1, &window, false));
  ASSERT_TRUE(sim.WaitForCount(2000002, 2, kWait));

  kivtest::TraceCapture trace(2);  // every line of the engine is of level 2
  const uint64_t mark = sim.LastSeq();
  ASSERT_EQ(1, sim.CloseChannel(kBob, kivsim::kSignalChannel));
  ASSERT_TRUE(sim.WaitForCount(2000002, 2, kWait, mark));
  std::vector<std::string> asked;
  uint64_t after = mark;
  for (int i = 0; i < 2; ++i) {
    auto request = sim.WaitForMessage(2000002, kWait, after);
    ASSERT_TRUE(request);
    after = request->seq;
    asked.push_back(request->Item(0, 0) + "," + request->Item(0, 1) + "," + request->Item(0, 2));
  }
  const std::string bobText = std::to_string(kBob);
  const std::string aliceText = std::to_string(kAlice);
  EXPECT_EQ(std::vector<std::string>({bobText + "," + aliceText + ",0",
                                      bobText + "," + aliceText + ",1"}),
            asked);
  EXPECT_TRUE(trace.Has("Reopen all videos ......"));
  // The marks stay: Bob still watches both.
  EXPECT_TRUE(bob.IsMemberVideoOpened(static_cast<int>(kAlice), 0));
  EXPECT_TRUE(bob.IsMemberVideoOpened(static_cast<int>(kAlice), 1));
}

}  // namespace
