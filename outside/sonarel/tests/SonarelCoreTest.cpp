// The voice engine's window-free core: codecs, RTP/RTCP, jitter buffer,
// mixer, meters, WAV writer, and the engine driven tick by tick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "AudioMixer.h"
#include "JitterBuffer.h"
#include "LevelMeter.h"
#include "QuietVoiceEvents.h"
#include "RtpPacket.h"
#include "ToneAnalysis.h"
#include "VoiceCodecs.h"
#include "VoiceEngine.h"
#include "WavWriter.h"

using namespace sonarel;

namespace {

// Builds a full frame holding kFrameSamples copies of one value, so a test can tell frames apart
// by their first sample or check saturation on a constant.
Frame Constant(int16_t value)
{
  return Frame(kFrameSamples, value);
}

std::vector<double> ScanFrequencies()
{
  // The candidates run from 200 to 2000 Hz in 20 Hz steps. Every device tone (440, 660, 880) lies
  // on this grid, so StrongestTone can return it exactly.
  std::vector<double> f;
  for (int hz = 200; hz <= 2000; hz += 20)
    f.push_back(hz);
  return f;
}

}  // namespace

TEST(SonarelCodecs, G711GoldenValues)
{
  // Values of the G.711 tables: zero, both ends of the scale.
  struct Case { int16_t linear; uint8_t mu; uint8_t a; };
  const Case cases[] = {
    {0, 0xFF, 0xD5},
    {32767, 0x80, 0xAA},
    {-32768, 0x00, 0x2A},
    {-1, 0x7F, 0x55},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.mu, LinearToMuLaw(c.linear)) << c.linear;
    EXPECT_EQ(c.a, LinearToALaw(c.linear)) << c.linear;
  }
  // Decoding goes the other way. For A-law the code for zero decodes to 8, not 0, so the round
  // trip is not exact.
  EXPECT_EQ(0, MuLawToLinear(0xFF));
  EXPECT_EQ(32124, MuLawToLinear(0x80));
  EXPECT_EQ(-32124, MuLawToLinear(0x00));
  EXPECT_EQ(8, ALawToLinear(0xD5));
  EXPECT_EQ(32256, ALawToLinear(0xAA));
  EXPECT_EQ(-32256, ALawToLinear(0x2A));
}

TEST(SonarelCodecs, EveryCodecCarriesATone)
{
  // The table order is fixed here: payload types 0, 8, 103 and 104, in that order.
  ASSERT_EQ(4, CodecCount());
  const int payloadTypes[] = {0, 8, 103, 104};
  for (int i = 0; i < CodecCount(); ++i) {
    const VoiceCodecRecord& codec = CodecAt(i);
    EXPECT_EQ(payloadTypes[i], codec.payloadType);
    // Five frames of 440 Hz through the codec and back.
    std::vector<int16_t> heard;
    for (int f = 0; f < 5; ++f) {
      Frame frame(kFrameSamples);
      for (std::size_t s = 0; s < kFrameSamples; ++s)
        frame[s] = static_cast<int16_t>(12000 * std::sin(2 * 3.14159265358979 * 440 *
                                                         (f * kFrameSamples + s) / kInternalRate));
      std::vector<uint8_t> payload;
      EncodeFrame(codec, frame.data(), payload);
      // The first two codecs give one byte per sample and the others two, per 20 ms frame. Type 0
      // at 8000 Hz gives 8000 / 50 = 160 bytes.
      EXPECT_EQ(static_cast<std::size_t>(codec.sampleRate / 50 * (i < 2 ? 1 : 2)), payload.size());
      Frame decoded;
      ASSERT_TRUE(DecodeFrame(codec, payload.data(), payload.size(), decoded));
      heard.insert(heard.end(), decoded.begin(), decoded.end());
      // One extra byte leaves a payload that is no whole frame, which DecodeFrame must refuse.
      payload.push_back(0);
      EXPECT_FALSE(DecodeFrame(codec, payload.data(), payload.size(), decoded)) << "odd size";
    }
    // The tone must survive every codec: over the 100 ms decoded (5 frames of 20 ms), the
    // strongest bin must still be 440 Hz.
    EXPECT_EQ(440, tonetest::StrongestTone(heard, 0, heard.size(), kInternalRate, ScanFrequencies()))
        << codec.payloadType;
  }
}

TEST(SonarelRtp, BuildsTheFixedHeader)
{
  RtpHeader header;
  header.marker = true;
  header.payloadType = 8;
  header.sequence = 0x1234;
  header.timestamp = 0x01020304;
  header.ssrc = 0x00050002;
  // The expected layout starts with two bytes carrying version 2, the marker bit and payload type
  // 8. Then come sequence, timestamp and SSRC, big-endian, and finally the payload unchanged.
  const std::vector<uint8_t> packet = BuildRtpPacket(header, {0xAB, 0xCD});
  const std::vector<uint8_t> expected = {0x80, 0x88, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04,
                                         0x00, 0x05, 0x00, 0x02, 0xAB, 0xCD};
  EXPECT_EQ(expected, packet);
}

TEST(SonarelRtp, ParsesOrRefusesPackets)
{
  // This is a 12-byte fixed header with SSRC 2 plus 4 payload bytes. The edits after the list
  // change the first byte of cases 2 to 4.
  const std::vector<uint8_t> base = {0x80, 0x00, 0, 1, 0, 0, 0, 160, 0, 0, 0, 2, 9, 9, 9, 9};
  struct Case { const char* name; std::vector<uint8_t> bytes; bool ok; std::size_t payload; };
  // Worked sizes: the extension case is 12 + 4 extension header + 4 for its one word + 1 payload
  // byte = 21, leaving a payload of 1. In the padding case the last byte, 2, strips 2 of the 4
  // bytes after the header, leaving 2. A count of 0, or one larger than the payload, is refused.
  std::vector<Case> cases = {
    {"plain", base, true, 4},
    {"eleven bytes", std::vector<uint8_t>(base.begin(), base.begin() + 11), false, 0},
    {"version 1", base, false, 0},
    {"one contributing source", base, true, 0},
    {"contributing sources past the end", base, false, 0},
    {"extension of one word", {0x90, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0xBE, 0xDE, 0, 1, 1, 2, 3, 4, 7}, true, 1},
    {"extension past the end", {0x90, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0xBE, 0xDE, 0, 9, 1, 2, 3, 4}, false, 0},
    {"padding of two", {0xA0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 5, 6, 0, 2}, true, 2},
    {"padding longer than the payload", {0xA0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 5, 6, 0, 9}, false, 0},
    {"padding count zero", {0xA0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 5, 6, 0, 0}, false, 0},
  };
  // 0x40 is version 1. 0x81 and 0x82 add one and two contributing sources of 4 bytes each: one
  // uses up the whole 4-byte payload (length 0), and two run 4 bytes past the end.
  cases[2].bytes[0] = 0x40;
  cases[3].bytes[0] = 0x81;
  cases[4].bytes[0] = 0x82;
  for (const Case& c : cases) {
    RtpHeader header;
    const uint8_t* payload = nullptr;
    // Starts at 99 so that an accepted packet whose length was never written fails the payload
    // check.
    std::size_t length = 99;
    EXPECT_EQ(c.ok, ParseRtpPacket(c.bytes.data(), c.bytes.size(), header, payload, length)) << c.name;
    if (c.ok) {
      EXPECT_EQ(c.payload, length) << c.name;
      EXPECT_EQ(2u, header.ssrc) << c.name;
    }
  }
}

TEST(SonarelRtp, SenderReportWithSourceDescription)
{
  SenderReport report;
  report.ssrc = 0x00050002;
  report.ntpTime = 0x0102030405060708ull;
  report.rtpTimestamp = 77;
  report.packetCount = 250;
  report.octetCount = 40000;
  const std::vector<uint8_t> packet = BuildRtcpReport(report, "sonarel-1");
  // SR: V=2 RC=0, PT 200, length 6 words; SDES: V=2 SC=1, PT 202, SSRC,
  // CNAME (1) of 9 bytes, end, padding to the word: 4 + 4 + 2 + 9 + 1 -> 20.
  ASSERT_EQ(28u + 20u, packet.size());
  // The SR is 28 bytes, 7 words, so its length field reads 6 (words minus one). Likewise the
  // 20-byte SDES reads 4. The first 16 bytes end with the 64-bit NTP time, big-endian.
  const std::vector<uint8_t> head = {0x80, 200, 0, 6, 0x00, 0x05, 0x00, 0x02, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(head, std::vector<uint8_t>(packet.begin(), packet.begin() + 16));
  const std::vector<uint8_t> sdes = {0x81, 202, 0, 4, 0x00, 0x05, 0x00, 0x02, 1, 9, 's'};
  EXPECT_EQ(sdes, std::vector<uint8_t>(packet.begin() + 28, packet.begin() + 39));

  std::vector<SenderReport> reports;
  ASSERT_TRUE(ParseRtcpCompound(packet.data(), packet.size(), reports));
  ASSERT_EQ(1u, reports.size());
  EXPECT_EQ(250u, reports[0].packetCount);
  EXPECT_EQ(0x0102030405060708ull, reports[0].ntpTime);

  // Lengths that do not add up to the datagram are refused.
  EXPECT_FALSE(ParseRtcpCompound(packet.data(), packet.size() - 1, reports));
  std::vector<uint8_t> longer = packet;
  longer.push_back(0);
  EXPECT_FALSE(ParseRtcpCompound(longer.data(), longer.size(), reports));
  EXPECT_FALSE(ParseRtcpCompound(packet.data(), 7, reports));
}

TEST(SonarelJitterBuffer, ReordersConcealsAndDropsLateFrames)
{
  CJitterBuffer buffer;
  Frame out;
  EXPECT_FALSE(buffer.Pop(out)) << "empty";
  // 11 is accepted, but one frame alone is not enough for Pop to start playout.
  EXPECT_TRUE(buffer.Push(11, Constant(11)));
  EXPECT_FALSE(buffer.Pop(out)) << "still filling";
  EXPECT_TRUE(buffer.Push(10, Constant(10)));
  EXPECT_FALSE(buffer.Push(10, Constant(10))) << "duplicate";
  EXPECT_TRUE(buffer.Push(13, Constant(13)));  // 12 lost

  // Playout starts from the lowest sequence pushed, 10. The gap at 12 comes out as a zero frame
  // and is counted by Concealed().
  const int16_t expected[] = {10, 11, 0, 13};
  for (int16_t value : expected) {
    ASSERT_TRUE(buffer.Pop(out));
    EXPECT_EQ(value, out[0]);
  }
  EXPECT_EQ(1u, buffer.Concealed());
  // 12 now lies behind the playout point and is refused as late; after that the buffer is empty.
  EXPECT_FALSE(buffer.Push(12, Constant(12))) << "late";
  EXPECT_FALSE(buffer.Pop(out)) << "ran dry";
}

TEST(SonarelJitterBuffer, StaysBoundedAndFollowsAJump)
{
  CJitterBuffer buffer;
  // 65530 through 5 across the 16-bit wrap is 6 + 6 = 12 frames, and the buffer keeps all of them.
  for (uint16_t s = 65530; s != 6; ++s)  // across the wrap
    buffer.Push(s, Constant(static_cast<int16_t>(s & 0xFF)));
  EXPECT_EQ(12u, buffer.Count());
  // Far ahead: the buffer starts again from the new frame.
  EXPECT_TRUE(buffer.Push(40000, Constant(7)));
  EXPECT_EQ(1u, buffer.Count());
  EXPECT_LE(buffer.Count(), CJitterBuffer::kCapacity);
}

TEST(SonarelMixer, SumsSendersWithSaturation)
{
  CAudioMixer mixer;
  for (uint16_t s = 0; s < 2; ++s) {
    mixer.Push(1, s, Constant(1000));
    mixer.Push(2, s, Constant(2000));
    mixer.Push(3, s, Constant(30000));
  }
  Frame mixed;
  // MixNext returns 3, the number of senders mixed. Their sum, 1000 + 2000 + 30000 = 33000, is
  // clamped to 32767.
  EXPECT_EQ(3u, mixer.MixNext(mixed));
  EXPECT_EQ(32767, mixed[0]);

  CAudioMixer two;
  two.Push(1, 0, Constant(1000));
  two.Push(1, 1, Constant(1000));
  two.Push(2, 0, Constant(-3000));
  two.Push(2, 1, Constant(-3000));
  EXPECT_EQ(2u, two.MixNext(mixed));
  // 1000 + (-3000) = -2000. Any index would do, since the frames are constant.
  EXPECT_EQ(-2000, mixed[5]);
}

TEST(SonarelMixer, BoundsTheNumberOfSenders)
{
  CAudioMixer mixer;
  for (uint32_t ssrc = 0; ssrc < CAudioMixer::kMaxSenders; ++ssrc)
    EXPECT_TRUE(mixer.Push(ssrc, 0, Constant(1)));
  EXPECT_FALSE(mixer.Push(999, 0, Constant(1)));
  EXPECT_EQ(CAudioMixer::kMaxSenders, mixer.SenderCount());
  // Silent senders are forgotten after two seconds of ticks.
  Frame mixed;
  // The loop runs kIdleTicks + 2 mixes, which leaves every sender idle long enough to be dropped;
  // after that SSRC 999 fits again.
  for (int t = 0; t <= CAudioMixer::kIdleTicks + 1; ++t)
    mixer.MixNext(mixed);
  EXPECT_EQ(0u, mixer.SenderCount());
  EXPECT_TRUE(mixer.Push(999, 0, Constant(1)));
}

TEST(SonarelMeters, LevelSteps)
{
  struct Case { int peak; unsigned level; };
  // Peaks up to 64 read as level 0, and full scale, 32767, reads 9.
  const Case cases[] = {{0, 0}, {16, 0}, {64, 0}, {66, 1}, {1000, 4}, {4096, 6}, {16384, 8}, {32767, 9}};
  for (const Case& c : cases)
    EXPECT_EQ(c.level, CLevelMeter::LevelOfPeak(c.peak)) << c.peak;

  CLevelMeter meter;
  for (int i = 0; i < 9; ++i)
    meter.Add(Constant(16384));
  EXPECT_EQ(0u, meter.Level()) << "updated every ten frames";
  meter.Add(Constant(16384));
  // The tenth frame brings the update: a peak of 16384 reads 8.
  EXPECT_EQ(8u, meter.Level());
  for (int i = 0; i < 10; ++i)
    meter.Add(Constant(0));
  // Ten silent frames bring the level back to 0, so the level follows the latest ten frames
  // instead of holding the highest one.
  EXPECT_EQ(0u, meter.Level());
}

TEST(SonarelMeters, VoiceActivityWithHangover)
{
  CVoiceActivityDetector vad;
  EXPECT_FALSE(vad.Add(Constant(0)));
  // A constant 50 stays unvoiced and 3000 is voiced. After that, kHangoverFrames silent frames
  // still count as voice before the detector goes quiet.
  EXPECT_FALSE(vad.Add(Constant(50)));
  EXPECT_TRUE(vad.Add(Constant(3000)));
  for (int i = 0; i < CVoiceActivityDetector::kHangoverFrames; ++i)
    EXPECT_TRUE(vad.Add(Constant(0))) << i;
  EXPECT_FALSE(vad.Add(Constant(0)));
}

TEST(SonarelWav, HeaderAndSamples)
{
  // OwnTempPath gives this test a file of its own in the test temp directory. The scope below
  // destroys the writer, so Close writes the sizes before the file is read.
  const std::string path = tonetest::OwnTempPath(testing::TempDir(), "sonarel_wav_test.wav");
  {
    CWavWriter writer;
    ASSERT_TRUE(writer.Open(path, 16000));
    writer.Write(Constant(-2));
    writer.Write(Constant(3));
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, file);
  unsigned char header[48];
  // Reads 44 header bytes plus the first two sample bytes, 48 in all. The first sample, -2,
  // appears little-endian as FE FF.
  ASSERT_EQ(48u, std::fread(header, 1, 48, file));
  std::fclose(file);
  // Both size fields show what Close wrote, not Open: the data size, 1280, is two frames of
  // two-byte samples, and the RIFF size is 36 more.
  const unsigned char expected[44] = {
    'R', 'I', 'F', 'F', 0x24, 0x05, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
    16, 0, 0, 0, 1, 0, 1, 0, 0x80, 0x3E, 0, 0, 0x00, 0x7D, 0, 0, 2, 0, 16, 0,
    'd', 'a', 't', 'a', 0x00, 0x05, 0, 0};  // 1280 bytes of samples
  EXPECT_EQ(0, std::memcmp(expected, header, 44));
  EXPECT_EQ(0xFE, header[44]);
  EXPECT_EQ(0xFF, header[45]);
  std::remove(path.c_str());
}

namespace {

// A transport that keeps what the engine sends.
class CapturingTransport : public QuietVoiceEvents
{
public:
  // Keeps a copy of each RTP datagram in rtp and returns 0 as success; RTCP goes to rtcp the same
  // way.
  int SendPacket(int, const void* data, int length) override
  {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    rtp.emplace_back(p, p + length);
    return 0;
  }
  int SendRTCPPacket(int, const void* data, int length) override
  {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    rtcp.emplace_back(p, p + length);
    return 0;
  }
  std::vector<std::vector<uint8_t>> rtp, rtcp;
};

// Brings one engine to a sending channel: Init before CreateChannel, and a registered transport
// before StartSend, without which StartSend fails. Rate -1 takes the codec's own rate, and device
// picks the tone: 0 for 440 Hz, 1 for 660 Hz.
void StartChannel(CVoiceEngine& engine, CapturingTransport& transport, int device, unsigned ssrc,
                  int payloadType)
{
  ASSERT_TRUE(engine.Init(0));
  engine.RegisterCallback(&transport);
  ASSERT_EQ(0, engine.CreateChannel());
  VoiceCodecRecord codec = *FindCodec(payloadType);
  codec.rate = -1;
  ASSERT_EQ(0, engine.SetSendCodec(0, &codec));
  ASSERT_EQ(0, engine.RegisterExternalTransport(0));
  ASSERT_EQ(0, engine.SetRecordingDevice(device, 2));
  ASSERT_EQ(0, engine.StartPlayout(0));
  ASSERT_EQ(0, engine.StartReceive(0));
  ASSERT_EQ(0, engine.SetLocalSSRC(0, ssrc));
  ASSERT_EQ(0, engine.SetRTCPStatus(0, true));
  ASSERT_EQ(0, engine.StartSend(0));
}

}  // namespace

TEST(SonarelEngine, SendsTwentyMillisecondPacketsAndAReportEveryFiveSeconds)
{
  // false means no clock thread, so each Tick is one 20 ms step and the test controls time.
  CVoiceEngine engine(false);
  CapturingTransport transport;
  StartChannel(engine, transport, 0, 0x00050002, 0);
  // 250 ticks are 5 s, so exactly 250 RTP packets and one sender report go out.
  for (int t = 0; t < kRtcpIntervalTicks; ++t)
    engine.Tick();
  ASSERT_EQ(static_cast<std::size_t>(kRtcpIntervalTicks), transport.rtp.size());
  ASSERT_EQ(1u, transport.rtcp.size());

  RtpHeader first, second;
  const uint8_t* payload;
  std::size_t length;
  ASSERT_TRUE(ParseRtpPacket(transport.rtp[0].data(), transport.rtp[0].size(), first, payload, length));
  EXPECT_EQ(160u, length);  // 20 ms of PCMU
  // The first packet starts a talk spurt and carries the marker; the next does not.
  EXPECT_TRUE(first.marker);
  ASSERT_TRUE(ParseRtpPacket(transport.rtp[1].data(), transport.rtp[1].size(), second, payload, length));
  EXPECT_EQ(0x00050002u, second.ssrc);
  EXPECT_EQ(0, second.payloadType);
  EXPECT_FALSE(second.marker);
  EXPECT_EQ(static_cast<uint16_t>(first.sequence + 1), second.sequence);
  // Each 20 ms at 8000 Hz advances the timestamp by 160 samples and the sequence by one.
  EXPECT_EQ(first.timestamp + 160, second.timestamp);

  std::vector<SenderReport> reports;
  ASSERT_TRUE(ParseRtcpCompound(transport.rtcp[0].data(), transport.rtcp[0].size(), reports));
  ASSERT_EQ(1u, reports.size());
  EXPECT_EQ(0x00050002u, reports[0].ssrc);
  EXPECT_EQ(static_cast<uint32_t>(kRtcpIntervalTicks), reports[0].packetCount);
  // Octets count payload only: 250 packets of 160 bytes make 40000.
  EXPECT_EQ(160u * kRtcpIntervalTicks, reports[0].octetCount);

  unsigned level = 0;
  ASSERT_EQ(0, engine.GetSpeechInputLevel(&level));
  // The input level counts only while sending; as in LevelSteps, a peak of 16384 reads 8.
  EXPECT_EQ(8u, level);  // a tone at -6 dBFS
}

TEST(SonarelEngine, VoiceDetectionLeavesSilenceUnsent)
{
  CVoiceEngine engine(false);
  CapturingTransport transport;
  StartChannel(engine, transport, 0, 7, 8);
  // VAD is on and DTX is not disabled, so frames judged silent are not sent.
  ASSERT_EQ(0, engine.SetVadStatus(0, true, 0, false));
  engine.Tick();
  // From here every captured frame is silent, so after the hangover nothing more is sent.
  ASSERT_EQ(0, engine.SetInputMute(0, true));
  for (int t = 0; t < 30; ++t)
    engine.Tick();
  // One voiced frame, then the hangover, then nothing.
  EXPECT_EQ(1u + CVoiceActivityDetector::kHangoverFrames, transport.rtp.size());
  ASSERT_EQ(0, engine.SetInputMute(0, false));
  // Unmuting makes the next frame voiced again. Because the tick before it sent nothing, its
  // packet must carry the marker.
  engine.Tick();
  ASSERT_EQ(2u + CVoiceActivityDetector::kHangoverFrames, transport.rtp.size());
  RtpHeader header;
  const uint8_t* payload;
  std::size_t length;
  ASSERT_TRUE(ParseRtpPacket(transport.rtp.back().data(), transport.rtp.back().size(), header,
                             payload, length));
  EXPECT_TRUE(header.marker) << "first packet of a talk spurt";
  EXPECT_EQ(8, header.payloadType);
}

TEST(SonarelEngine, TwoEnginesHearEachOthersTone)
{
  // "%u" becomes each engine's local SSRC in decimal, so each engine writes a WAV file of its own.
  // The variable is set before the engines are made.
  const std::string pattern = tonetest::OwnTempPath(testing::TempDir(), "sonarel_core_%u.wav");
#if defined(_WIN32)
  _putenv_s("SONAREL_PLAYOUT_WAV", pattern.c_str());
#else
  setenv("SONAREL_PLAYOUT_WAV", pattern.c_str(), 1);
#endif
  {
    CVoiceEngine alice(false), bob(false);
    CapturingTransport toBob, toAlice;
    StartChannel(alice, toBob, 0, 0x00050001, 103);  // 440 Hz
    StartChannel(bob, toAlice, 1, 0x00050002, 103);  // 660 Hz
    // On each tick each engine sends one frame, and the packets go straight to the other engine
    // before the next tick, with no delay or loss.
    for (int t = 0; t < 50; ++t) {
      alice.Tick();
      bob.Tick();
      for (auto& packet : toBob.rtp)
        EXPECT_EQ(0, bob.ReceivedRTPPacket(0, packet.data(), static_cast<int>(packet.size())));
      for (auto& packet : toAlice.rtp)
        alice.ReceivedRTPPacket(0, packet.data(), static_cast<int>(packet.size()));
      toBob.rtp.clear();
      toAlice.rtp.clear();
    }
    unsigned level = 0;
    ASSERT_EQ(0, bob.GetSpeechOutputLevel(0, &level));
    // Playout was started in StartChannel, so Bob reports the level of what he hears. Channel 1
    // never exists, since an engine has only one channel.
    EXPECT_GE(level, 7u);
    EXPECT_EQ(-1, bob.GetSpeechOutputLevel(1, &level)) << "no such channel";
    EXPECT_EQ(0, bob.DeleteChannel(0));
    EXPECT_EQ(0, alice.DeleteChannel(0));
  }
#if defined(_WIN32)
  _putenv_s("SONAREL_PLAYOUT_WAV", "");
#else
  unsetenv("SONAREL_PLAYOUT_WAV");
#endif
  // 0x00050002 is 327682 and 0x00050001 is 327681 in decimal, the names "%u" gave Bob's and
  // Alice's files. The engines were destroyed at the end of the scope, which closed their WAV
  // writers, so the sizes are final.
  const std::string bobFile = tonetest::OwnTempPath(testing::TempDir(), "sonarel_core_327682.wav");
  const std::string aliceFile = tonetest::OwnTempPath(testing::TempDir(), "sonarel_core_327681.wav");
  const tonetest::WavSamples atBob = tonetest::ReadWav(bobFile);
  const tonetest::WavSamples atAlice = tonetest::ReadWav(aliceFile);
  std::remove(bobFile.c_str());
  std::remove(aliceFile.c_str());
  ASSERT_TRUE(atBob.valid);
  ASSERT_TRUE(atAlice.valid);
  // 50 ticks wrote 50 frames: the speaker writes one frame every tick, even before the jitter
  // buffer has anything to play.
  ASSERT_EQ(50u * kFrameSamples, atBob.samples.size());
  // The last 400 ms (the first frames fill the jitter buffer).
  const std::size_t window = 20 * kFrameSamples;
  // Bob hears Alice's device 0 at 440 Hz, and Alice hears Bob's device 1 at 660 Hz.
  EXPECT_EQ(440, tonetest::StrongestTone(atBob.samples, atBob.samples.size() - window, window,
                                         kInternalRate, ScanFrequencies()));
  EXPECT_EQ(660, tonetest::StrongestTone(atAlice.samples, atAlice.samples.size() - window, window,
                                         kInternalRate, ScanFrequencies()));
}

TEST(SonarelEngine, RefusesWhatItCannotDo)
{
  CVoiceEngine engine(false);
  // Channel calls need Init first; after it an engine holds a single channel 0.
  EXPECT_EQ(-1, engine.CreateChannel()) << "before Init";
  ASSERT_TRUE(engine.Init(0));
  ASSERT_EQ(0, engine.CreateChannel());
  EXPECT_EQ(-1, engine.CreateChannel()) << "one channel per engine";
  EXPECT_EQ(-1, engine.StartSend(0)) << "no transport registered";
  VoiceCodecRecord codec = *FindCodec(0);
  // Two codec requests are refused: a rate other than the codec's own, and payload type 18, which
  // is not in the table.
  codec.rate = 32000;
  EXPECT_EQ(-1, engine.SetSendCodec(0, &codec));
  codec.payloadType = 18;
  codec.rate = -1;
  EXPECT_EQ(-1, engine.SetSendCodec(0, &codec));
  // Recording devices run from 0 to 2, so 3 is out of range.
  EXPECT_EQ(-1, engine.SetRecordingDevice(3, 2));
  // Format 7 is kFileFormatPcm16k. A missing file fails and leaves nothing playing.
  EXPECT_EQ(-1, engine.StartPlayingFileLocally(0, "no-such-file.pcm", true, 7, 1.0f, 0, 0));
  EXPECT_EQ(0, engine.IsPlayingFileLocally(0));
  const uint8_t shortPacket[] = {0x80, 0};
  // Two bytes are too short for either packet kind, so both entry points refuse them.
  EXPECT_EQ(-1, engine.ReceivedRTPPacket(0, shortPacket, 2));
  EXPECT_EQ(-1, engine.ReceivedRTCPPacket(0, shortPacket, 2));
}

TEST(SonarelEngine, TheRecordingTapKeepsWhatTheTerminalSaysWhileItIsOn)
{
  CVoiceEngine engine(false);
  CapturingTransport transport;
  StartChannel(engine, transport, 0, 0x00050003, 103);  // the 440 Hz microphone
  // Room for six seconds of samples, more than the tap ever keeps.
  std::vector<int16_t> samples(kInternalRate * 6);
  engine.Tick();
  // The tap was off during that tick, so nothing was kept.
  EXPECT_EQ(0u, engine.TakeRecordingMix(samples.data(), samples.size())) << "the tap is off";

  engine.SetRecordingTap(true);
  for (int t = 0; t < 50; ++t)  // one second
    engine.Tick();
  // 50 ticks of one frame each make one second, kInternalRate samples. With no remote sender the
  // mix is silent, so what is kept is the microphone's 440 Hz tone.
  ASSERT_EQ(static_cast<std::size_t>(kInternalRate), engine.TakeRecordingMix(samples.data(), samples.size()));
  samples.resize(kInternalRate);
  const double tone = tonetest::GoertzelPower(samples, 0, samples.size(), 440, kInternalRate);
  const double other = tonetest::GoertzelPower(samples, 0, samples.size(), 1000, kInternalRate);
  // 440 Hz must carry over 100 times the power at 1000 Hz; the +1 keeps the bound above zero if
  // that power is zero.
  EXPECT_GT(tone, 100 * (other + 1));
  EXPECT_EQ(0u, engine.TakeRecordingMix(samples.data(), samples.size())) << "taken once";

  // At most five seconds wait for a recorder; turning the tap off drops them.
  samples.resize(kInternalRate * 6);
  // 300 ticks make six seconds, but at most five seconds are kept.
  for (int t = 0; t < 300; ++t)
    engine.Tick();
  EXPECT_EQ(static_cast<std::size_t>(5 * kInternalRate), engine.TakeRecordingMix(samples.data(), samples.size()));
  engine.Tick();
  // This tick kept one frame, but turning the tap off drops it before anything takes it.
  engine.SetRecordingTap(false);
  EXPECT_EQ(0u, engine.TakeRecordingMix(samples.data(), samples.size()));
}
