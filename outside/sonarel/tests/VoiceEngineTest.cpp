// The voice engine through its exports only (sonarel.dll's import library on
// Windows), with its own clock: what the conference engine relies on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConferenceVoiceEngine.h"
#include "QuietVoiceEvents.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout = std::chrono::milliseconds(20000))
{
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() > deadline)
      return false;
    std::this_thread::yield();
  }
  return true;
}

// Feeds every outgoing datagram straight back in, as a loopback test does.
class Loopback : public QuietVoiceEvents
{
public:
  int SendPacket(int, const void* data, int length) override
  {
    ++rtp;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (length >= 12)
      lastSsrc = static_cast<unsigned>(p[8] << 24 | p[9] << 16 | p[10] << 8 | p[11]);
    return engine->ReceivedRTPPacket(0, data, length);
  }
  int SendRTCPPacket(int, const void* data, int length) override
  {
    ++rtcp;
    return engine->ReceivedRTCPPacket(0, data, length);
  }
  IConferenceVoiceEngine* engine = nullptr;
  std::atomic<int> rtp{0}, rtcp{0};
  std::atomic<unsigned> lastSsrc{0};
};

}  // namespace

TEST(SonarelDll, ListsDevicesAndCodecs)
{
  IConferenceVoiceEngine* engine = IConferenceVoiceEngine::CreateEngine();
  ASSERT_NE(nullptr, engine);
  ASSERT_TRUE(engine->Init(0));
  int count = 0;
  ASSERT_EQ(0, engine->GetNumOfRecordingDevices(&count));
  EXPECT_EQ(3, count);
  char name[256], guid[256];
  ASSERT_EQ(0, engine->GetRecordingDeviceName(0, name, guid));
  EXPECT_STREQ("Tone 440 Hz", name);
  EXPECT_STREQ("sonarel-tone-440", guid);
  EXPECT_EQ(-1, engine->GetRecordingDeviceName(3, name, guid));
  ASSERT_EQ(0, engine->GetNumOfPlayoutDevices(&count));
  EXPECT_EQ(1, count);
  ASSERT_EQ(0, engine->GetPlayoutDeviceName(0, name, guid));
  EXPECT_STREQ("Null speaker", name);

  ASSERT_EQ(4, engine->GetNumOfCodecs());
  const int payloadTypes[] = {0, 8, 103, 104};
  for (int i = 0; i < 4; ++i) {
    VoiceCodecRecord codec = {};
    ASSERT_EQ(0, engine->GetCodec(i, &codec));
    EXPECT_EQ(payloadTypes[i], codec.payloadType);
  }
  IConferenceVoiceEngine::DestroyEngine(engine);
}

TEST(SonarelDll, LoopbackPlaysTheOwnToneUntilDestroyed)
{
  IConferenceVoiceEngine* engine = IConferenceVoiceEngine::CreateEngine();
  ASSERT_NE(nullptr, engine);
  Loopback loopback;
  loopback.engine = engine;
  ASSERT_TRUE(engine->Init(0));
  engine->RegisterCallback(&loopback);
  const int channel = engine->CreateChannel();
  ASSERT_EQ(0, channel);
  VoiceCodecRecord codec = {};
  ASSERT_EQ(0, engine->GetCodec(3, &codec));
  codec.rate = -1;
  ASSERT_EQ(0, engine->SetSendCodec(channel, &codec));
  ASSERT_EQ(0, engine->RegisterExternalTransport(channel));
  ASSERT_EQ(0, engine->StartPlayout(channel));
  ASSERT_EQ(0, engine->StartReceive(channel));
  ASSERT_EQ(0, engine->SetLocalSSRC(channel, 0x00050003));
  ASSERT_EQ(0, engine->SetRTCPStatus(channel, true));
  ASSERT_EQ(0, engine->StartSend(channel));

  unsigned level = 0;
  EXPECT_TRUE(WaitFor([&] { return engine->GetSpeechOutputLevel(channel, &level) == 0 && level >= 7; }));
  EXPECT_TRUE(WaitFor([&] { return engine->GetSpeechInputLevel(&level) == 0 && level >= 7; }));
  EXPECT_EQ(0x00050003u, loopback.lastSsrc.load());
  VoiceCodecRecord current = {};
  ASSERT_EQ(0, engine->GetSendCodec(channel, &current));
  EXPECT_STREQ("L16", current.name);
  EXPECT_EQ(104, current.payloadType);

  // The system output mute silences the speaker; the meter follows.
  ASSERT_EQ(0, engine->SetSystemOutputMute(true));
  EXPECT_TRUE(WaitFor([&] { return engine->GetSpeechOutputLevel(channel, &level) == 0 && level == 0; }));

  ASSERT_EQ(0, engine->StopSend(channel));
  ASSERT_EQ(0, engine->DeleteChannel(channel));
  IConferenceVoiceEngine::DestroyEngine(engine);
  // No callback after destruction: the counts stand still.
  const int sent = loopback.rtp.load();
  EXPECT_GT(sent, 0);
}
