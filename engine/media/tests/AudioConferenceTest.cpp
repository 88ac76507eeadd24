// Two terminals hear each other through the conference-server simulator:
// two engines in this process, each with the voice engine of sonarel (its
// microphones are tones: Alice talks at 440 Hz, Bob at 660 Hz; its speaker
// writes what it plays to a WAV file named after the member id).
#include "EngineTestSupport.h"
#include "ToneAnalysis.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace enginetest;

const uint32_t kAlice = SimSetup::kAliceMember;  // 327683
const uint32_t kBob = SimSetup::kBobMember;      // 327684
const int kAliceTone = 0;                        // recording device "Tone 440 Hz"
const int kBobTone = 1;                          // "Tone 660 Hz"
const int kL16 = 103;                            // 16-bit PCM at 16 kHz
const int kSampleRate = 16000;
const milliseconds kWait(20000);

class CallbackSink : public MockMCUCallback
{
};

// One file per process, test and member: ctest may run the tests of this
// program in parallel processes, and another run of the tests may be going
// on beside this one.
std::string WavPrefix()
{
  return tonetest::OwnTempPath(testing::TempDir(), std::string("audio_conference_") +
                                                       testing::UnitTest::GetInstance()->current_test_info()->name() +
                                                       "_");
}

std::string WavOf(uint32_t memberId)
{
  return WavPrefix() + std::to_string(memberId) + ".wav";
}

void SetPlayoutPattern(const std::string& pattern)
{
#if defined(_WIN32)
  _putenv_s("SONAREL_PLAYOUT_WAV", pattern.c_str());
#else
  if (pattern.empty())
    unsetenv("SONAREL_PLAYOUT_WAV");
  else
    setenv("SONAREL_PLAYOUT_WAV", pattern.c_str(), 1);
#endif
}

std::vector<double> ScanFrequencies()
{
  std::vector<double> f;
  for (int hz = 200; hz <= 2000; hz += 20)
    f.push_back(hz);
  return f;
}

unsigned OutputLevel(CKIVProtocol& engine)
{
  unsigned level = 99;
  return engine.GetSpeechOutputLevel(&level) == 0 ? level : 99;
}

unsigned InputLevel(CKIVProtocol& engine)
{
  unsigned level = 99;
  return engine.GetSpeechInputLevel(&level) == 0 ? level : 99;
}

class AudioConferenceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::remove(WavOf(kAlice).c_str());
    std::remove(WavOf(kBob).c_str());
    SetPlayoutPattern(WavPrefix() + "%u.wav");
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
    ASSERT_EQ(0, JoinSim(alice, sim, kAlice, "Alice"));
    ASSERT_EQ(0, JoinSim(bob, sim, kBob, "Bob"));
    alice.SetMCUCallback(&aliceSink);
    bob.SetMCUCallback(&bobSink);
  }

  void TearDown() override
  {
    alice.StopAudio();
    bob.StopAudio();
    SetPlayoutPattern("");
    std::remove(WavOf(kAlice).c_str());
    std::remove(WavOf(kBob).c_str());
  }

  testing::NiceMock<CallbackSink> aliceSink, bobSink;
  kivsim::Simulator sim;
  CKIVProtocolImpl alice{nullptr};
  CKIVProtocolImpl bob{nullptr};
};

TEST_F(AudioConferenceTest, AlicesToneReachesBobUntilSheMutes)
{
  EXPECT_EQ(1, alice.SetInputMute(true)) << "audio not started yet";
  ASSERT_EQ(0, alice.StartAudio(kAliceTone, -2, kL16, false, false, false, false, 0));
  ASSERT_EQ(0, bob.StartAudio(kBobTone, -2, kL16, false, false, false, false, 0));

  // Alice's packets carry her member id as source id: the server relays
  // them to Bob under her id.
  ASSERT_TRUE(sim.WaitForAudioTraffic(
      kAlice, [](const kivsim::AudioTraffic& t) { return t.forwarded >= 50; }, kWait));
  EXPECT_GE(sim.AudioTrafficOf(kBob).delivered, 50u);
  // The meters move: Alice's microphone, Bob's speaker.
  EXPECT_TRUE(WaitUntil([&] { return InputLevel(alice) >= 7 && InputLevel(alice) <= 9; }, kWait));
  EXPECT_TRUE(WaitUntil([&] { return OutputLevel(bob) >= 7 && OutputLevel(bob) <= 9; }, kWait));

  // Alice mutes: her packets go on, silent. Marker: 100 more of them
  // (2 s) reach Bob.
  ASSERT_EQ(0, alice.SetInputMute(true));
  bool muted = false;
  ASSERT_EQ(0, alice.GetInputMute(&muted));
  EXPECT_TRUE(muted);
  const uint64_t before = sim.AudioTrafficOf(kAlice).forwarded;
  ASSERT_TRUE(sim.WaitForAudioTraffic(
      kAlice, [&](const kivsim::AudioTraffic& t) { return t.forwarded >= before + 100; }, kWait));
  EXPECT_TRUE(WaitUntil([&] { return OutputLevel(bob) == 0; }, kWait));

  // RTCP went too (a report every 5 s).
  EXPECT_TRUE(sim.WaitForAudioTraffic(
      kAlice, [](const kivsim::AudioTraffic& t) { return t.rtcpReceived >= 1; }, kWait));

  EXPECT_NE(0, bob.StopAudio());
  EXPECT_NE(0, alice.StopAudio());

  // What Bob's speaker played: Alice's tone, then silence to the end.
  const tonetest::WavSamples heard = tonetest::ReadWav(WavOf(kBob));
  ASSERT_TRUE(heard.valid);
  ASSERT_EQ(kSampleRate, heard.sampleRate);
  const std::size_t window = kSampleRate / 5;  // 200 ms
  ASSERT_GT(heard.samples.size(), 20 * window);
  bool found = false;
  for (std::size_t at = 0; at + window <= heard.samples.size() && !found; at += window / 2)
    found = tonetest::StrongestTone(heard.samples, at, window, kSampleRate, ScanFrequencies()) == 440;
  EXPECT_TRUE(found) << "no 440 Hz peak in Bob's speaker";
  const std::size_t tail = heard.samples.size() - 5 * window;  // the last second
  EXPECT_EQ(0, tonetest::StrongestTone(heard.samples, tail, 5 * window, kSampleRate,
                                       ScanFrequencies()))
      << "Alice still heard after she muted";

  // And Alice heard Bob.
  const tonetest::WavSamples atAlice = tonetest::ReadWav(WavOf(kAlice));
  ASSERT_TRUE(atAlice.valid);
  const std::size_t last = atAlice.samples.size() - 5 * window;
  EXPECT_EQ(660, tonetest::StrongestTone(atAlice.samples, last, 5 * window, kSampleRate,
                                         ScanFrequencies()));
}

TEST_F(AudioConferenceTest, UsageModesAndASecondStart)
{
  // Playout test: nothing reaches the server. Marker: Bob's audio does.
  ASSERT_EQ(0, alice.StartAudio(kAliceTone, -2, kL16, false, false, false, false, 1));
  EXPECT_TRUE(alice.IsPlayoutTest());
  EXPECT_FALSE(alice.IsLoopbackTest());
  EXPECT_EQ(0, alice.StartAudio(kAliceTone, -2, kL16, false, false, false, false, 2))
      << "a second start changes nothing";
  EXPECT_TRUE(alice.IsPlayoutTest());
  ASSERT_EQ(0, bob.StartAudio(kBobTone, -2, kL16, false, false, false, false, 0));
  ASSERT_TRUE(sim.WaitForAudioTraffic(
      kBob, [](const kivsim::AudioTraffic& t) { return t.rtpReceived >= 50; }, kWait));
  EXPECT_EQ(0u, sim.AudioTrafficOf(kAlice).rtpReceived);
  EXPECT_NE(0, alice.StopAudio());
  EXPECT_EQ(0, alice.StopAudio()) << "already stopped";

  // Loopback test: nothing reaches the server either, and Alice hears
  // herself.
  ASSERT_EQ(0, alice.StartAudio(kAliceTone, -2, kL16, false, false, false, false, 2));
  EXPECT_TRUE(alice.IsLoopbackTest());
  EXPECT_TRUE(WaitUntil([&] { return OutputLevel(alice) >= 7 && OutputLevel(alice) <= 9; }, kWait));
  const uint64_t bobBefore = sim.AudioTrafficOf(kBob).rtpReceived;
  ASSERT_TRUE(sim.WaitForAudioTraffic(
      kBob, [&](const kivsim::AudioTraffic& t) { return t.rtpReceived >= bobBefore + 50; }, kWait));
  EXPECT_EQ(0u, sim.AudioTrafficOf(kAlice).rtpReceived);
}

TEST_F(AudioConferenceTest, AudioOperationsOutsideAConferenceAndBeforeTheStart)
{
  CKIVProtocolImpl alone{nullptr};
  int volume = -1;
  bool flag = true;
  EXPECT_EQ(18, alone.SetMicVolume(100));
  EXPECT_EQ(18, alone.GetMicVolume(&volume));
  EXPECT_EQ(18, alone.SetSpeakerVolume(100));
  EXPECT_EQ(18, alone.GetVoiceProcessing(&flag, &flag, &flag, &flag));
  EXPECT_EQ(18, alone.SetVoiceProcessing(true, true, true, true));

  // Joined, audio not started: refused (the getters too: they read
  // nothing and leave the value), nothing running.
  EXPECT_EQ(1, alice.SetMicVolume(100));
  EXPECT_EQ(1, alice.GetMicVolume(&volume));
  EXPECT_EQ(-1, volume);
  EXPECT_EQ(1, alice.SetInputMute(true));
  unsigned level = 42;
  EXPECT_EQ(1, alice.GetSpeechInputLevel(&level));
  EXPECT_EQ(42u, level);
  int count = 0;
  EXPECT_EQ(1, alice.GetNumOfRecordingDevices(&count));
  EXPECT_FALSE(alice.GetRecordingDeviceStatus());
  EXPECT_EQ(1, alice.GetVoiceProcessing(&flag, &flag, &flag, &flag));
  EXPECT_FALSE(flag);
  EXPECT_EQ(1, alice.SetVoiceProcessing(true, false, false, false));  // nothing could change
  EXPECT_EQ(0, alice.SetVoiceProcessing(false, false, false, false));  // nothing had to
  EXPECT_EQ(0, alice.StopAudio());

  // Started: the voice engine answers.
  ASSERT_EQ(0, alice.StartAudio(-2, -2, kL16, true, false, true, false, 0));
  EXPECT_EQ(0, alice.SetMicVolume(100));
  EXPECT_EQ(0, alice.GetMicVolume(&volume));
  EXPECT_EQ(100, volume);
  EXPECT_EQ(0, alice.GetNumOfRecordingDevices(&count));
  EXPECT_EQ(3, count);
  char name[256] = {0}, guid[256] = {0};
  EXPECT_EQ(0, alice.GetRecordingDeviceName(1, name, guid));
  EXPECT_STREQ("Tone 660 Hz", name);
  EXPECT_EQ(1, alice.GetRecordingDeviceName(3, name, guid));
  EXPECT_TRUE(alice.GetRecordingDeviceStatus());
  bool ec = false, ns = true, agc = false, vad = true;
  EXPECT_EQ(0, alice.GetVoiceProcessing(&ec, &ns, &agc, &vad));
  EXPECT_TRUE(ec);
  EXPECT_FALSE(ns);
  EXPECT_TRUE(agc);
  EXPECT_FALSE(vad);
  EXPECT_EQ(0, alice.SetVoiceProcessing(false, true, true, true));
  EXPECT_EQ(0, alice.GetVoiceProcessing(&ec, &ns, &agc, &vad));
  EXPECT_FALSE(ec);
  EXPECT_TRUE(ns);
  EXPECT_TRUE(agc);
  EXPECT_TRUE(vad);
  EXPECT_NE(0, alice.StopAudio());
}

}  // namespace
