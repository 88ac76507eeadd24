// The monitor's window-free rules: the status line's texts (code page 936,
// written out here byte by byte), the video-blocking monitor's decisions,
// and the statistics shares of the two readers.
#include <gtest/gtest.h>

#include <string>

#include "MonitorRules.h"
#include "RecordingName.h"

namespace {

// 会议模式: 自由模式 / 主席同步模式 / 主席同主讲模式 / 主席模式
const std::string kMode = "\xbb\xe1\xd2\xe9\xc4\xa3\xca\xbd: ";
const std::string kFree = kMode + "\xd7\xd4\xd3\xc9\xc4\xa3\xca\xbd";
const std::string kSync = kMode + "\xd6\xf7\xcf\xaf\xcd\xac\xb2\xbd\xc4\xa3\xca\xbd";
const std::string kLecture = kMode + "\xd6\xf7\xcf\xaf\xcd\xac\xd6\xf7\xbd\xb2\xc4\xa3\xca\xbd";
const std::string kChairman = kMode + "\xd6\xf7\xcf\xaf\xc4\xa3\xca\xbd";
// 视频:↑ 音频:↑ 数据:↑, "kbps  ↓"
const std::string kVideo = "\xca\xd3\xc6\xb5:\xa1\xfc";
const std::string kAudio = "\xd2\xf4\xc6\xb5:\xa1\xfc";
const std::string kData = "\xca\xfd\xbe\xdd:\xa1\xfc";
const std::string kDown = "kbps  \xa1\xfd";

// Builds the std::string from the PString's pointer and length, so the comparison covers exactly
// GetLength() bytes and the code-page bytes are compared as they are, with no conversion.
std::string Text(const PString& s)
{
  return std::string(s.GetPointer(), static_cast<size_t>(s.GetLength()));
}

TEST(StatusTextsTest, IdleTexts)
{
  // Default figures give the no-chairman mode and zero everywhere; the codec text is its label
  // followed by " + " between two empty names.
  StatusFigures f;  // no chairman, no traffic, no codecs
  const StatusTexts t = ComposeStatusTexts(f);
  EXPECT_EQ(kFree, Text(t.mode));
  EXPECT_EQ("\xb1\xe0\xc2\xeb\xd0\xad\xd2\xe9:  + ", Text(t.codec));  // 编码协议: with two empty names
  EXPECT_EQ(kVideo + "0" + kDown + "0kbps", Text(t.video));
  EXPECT_EQ(kAudio + "0" + kDown + "0kbps", Text(t.audio));
  EXPECT_EQ(kData + "0" + kDown + "0kbps", Text(t.data));
}

TEST(StatusTextsTest, ModeTexts)
{
  struct Case
  {
    int chairman;
    bool sync, lecture;
    const std::string* text;
  } cases[] = {
      {-1, true, true, &kFree},  // no chairman whatever the flags say
      {7, true, true, &kSync},
      {7, false, true, &kLecture},
      {7, false, false, &kChairman},
  };
  // The chairman id decides first: -1 yields the free mode whatever the flags say; with a
  // chairman, sync takes precedence over lecture, and with neither flag set the plain chairman
  // mode is shown.
  for (const Case& c : cases) {
    StatusFigures f;
    f.chairmanId = c.chairman;
    f.chairmanSync = c.sync;
    f.lectureMode = c.lecture;
    EXPECT_EQ(*c.text, Text(ComposeStatusTexts(f).mode)) << c.chairman << c.sync << c.lecture;
  }
}

TEST(StatusTextsTest, RatesAreKbitPerSecondOfTheTimeThatPassed)
{
  StatusFigures f;
  f.chairmanId = 3;
  f.videoCodec = "H.264";
  f.audioCodec = "L16";
  // Rates are bytes * 8 / 1024 per second of seconds passed, truncated toward zero: 30000 * 8 /
  // 1024 = 234.375 gives 234, 127 bytes give 0.99 so 0, and 1280 bytes give exactly 10.
  f.videoBytesSent = 30000;      // 234.375 kbit in one second
  f.videoBytesReceived = 127;    // less than one
  f.audioBytesSent = 4000;       // 31.25
  f.audioBytesReceived = 4096;   // 32
  f.dataBytesSent = 1280;
  f.dataBytesReceived = 0;
  StatusTexts t = ComposeStatusTexts(f);
  EXPECT_EQ("\xb1\xe0\xc2\xeb\xd0\xad\xd2\xe9: H.264 + L16", Text(t.codec));
  EXPECT_EQ(kVideo + "234" + kDown + "0kbps", Text(t.video));
  EXPECT_EQ(kAudio + "31" + kDown + "32kbps", Text(t.audio));
  EXPECT_EQ(kData + "10" + kDown + "0kbps", Text(t.data));

  // Same bytes divided by 2.5 s: video 234.375 / 2.5 = 93.75 gives 93, audio 31.25 / 2.5 = 12.5
  // and 32 / 2.5 = 12.8 both give 12, and data 10 / 2.5 = 4.
  f.seconds = 2.5;  // a late run: the same bytes over more time
  t = ComposeStatusTexts(f);
  EXPECT_EQ(kVideo + "93" + kDown + "0kbps", Text(t.video));
  EXPECT_EQ(kAudio + "12" + kDown + "12kbps", Text(t.audio));
  EXPECT_EQ(kData + "4" + kDown + "0kbps", Text(t.data));
}

TEST(BlockingMonitorTest, OffCountsNothingAndNeverWarns)
{
  BlockingMonitorState s;
  s.lastWarning = -1000;
  for (int64_t now = 0; now < 100; ++now) {
    // With monitoring off (third argument false), every step returns 0, counts no mark, and moves
    // adaptationTime to now, so the window keeps restarting.
    EXPECT_EQ(0, StepBlockingMonitor(s, now, false, true));
    EXPECT_EQ(0, s.blockingCount);
    EXPECT_EQ(now, s.adaptationTime);
  }
}

TEST(BlockingMonitorTest, ThreeMarksInAWindowWarnOnceTwoDoNot)
{
  BlockingMonitorState s;
  s.lastWarning = -1000;  // long ago
  s.adaptationTime = 1;   // joined at 1 s
  // A window of more than 20 s with two marks: no warning, the window restarts.
  EXPECT_EQ(0, StepBlockingMonitor(s, 1, true, true));
  EXPECT_EQ(0, StepBlockingMonitor(s, 5, true, true));
  EXPECT_EQ(2, s.blockingCount);
  // The window closes only when now - adaptationTime is more than 20: at 21 the difference is
  // exactly 20, at 22 it is 21, so the two marks are dropped and the window restarts at 22.
  EXPECT_EQ(0, StepBlockingMonitor(s, 21, true, false));  // exactly 20 s: still counting
  EXPECT_EQ(0, StepBlockingMonitor(s, 22, true, false));  // more than 20 s
  EXPECT_EQ(0, s.blockingCount);
  EXPECT_EQ(22, s.adaptationTime);

  // Three marks in the next window: one warning when it closes.
  EXPECT_EQ(0, StepBlockingMonitor(s, 23, true, true));
  EXPECT_EQ(0, StepBlockingMonitor(s, 24, true, true));
  EXPECT_EQ(0, StepBlockingMonitor(s, 30, true, true));
  // 43 - 22 = 21 closes the window holding three marks, so the step returns the count 3, records
  // the warning time and resets the count.
  EXPECT_EQ(3, StepBlockingMonitor(s, 43, true, false));
  EXPECT_EQ(43, s.lastWarning);
  EXPECT_EQ(0, s.blockingCount);

  // After a warning, counting pauses for 20 s: marks are not counted.
  EXPECT_EQ(0, StepBlockingMonitor(s, 50, true, true));
  // 63 - 43 = 20 is still inside the pause, so the mark is not counted and adaptationTime follows
  // now; at 64 the difference of 21 ends the pause.
  EXPECT_EQ(0, StepBlockingMonitor(s, 63, true, true));
  EXPECT_EQ(0, s.blockingCount);
  EXPECT_EQ(63, s.adaptationTime);
  // Then it counts again.
  EXPECT_EQ(0, StepBlockingMonitor(s, 64, true, true));
  EXPECT_EQ(1, s.blockingCount);
}

TEST(StatisticsSharesTest, OneReaderDoesNotTakeTheOthersBytes)
{
  CStatisticsShares shares;
  MediaStreamFigures sent;
  sent.name = "H.264";
  sent.bytesSinceLastReading = 1000;
  sent.packetsSinceLastReading = 10;
  sent.lostPacketsSinceLastReading = 1;
  sent.packetsTotal = 10;
  // Each Add goes into a separate share for each reader, and a Take hands back and zeroes only the
  // share of the reader that asks, so the status line and the media statistics never take each
  // other's bytes.
  shares.AddVideoSending(0, sent);

  MediaStatistics status;
  ASSERT_TRUE(shares.TakeVideo(CStatisticsShares::kStatusLine, 0, status));
  EXPECT_EQ(1000, status.sending.bytesSinceLastReading);
  EXPECT_EQ(10, status.sending.lossPercent);

  sent.bytesSinceLastReading = 500;
  sent.packetsSinceLastReading = 5;
  sent.lostPacketsSinceLastReading = 5;
  sent.packetsTotal = 15;
  shares.AddVideoSending(0, sent);
  MediaStatistics media;
  ASSERT_TRUE(shares.TakeVideo(CStatisticsShares::kMediaStatistics, 0, media));
  EXPECT_EQ(1500, media.sending.bytesSinceLastReading);  // both readings
  EXPECT_EQ(15, media.sending.packetsSinceLastReading);
  // Loss percent is lost * 100 / packets of the share taken: 1 of 10 gives 10, the media reader's
  // 6 of 15 gives 40, and the status line's second share of 5 of 5 gives 100. packetsTotal and the
  // name come from the latest figures.
  EXPECT_EQ(40, media.sending.lossPercent);               // 6 of 15
  EXPECT_EQ(15, media.sending.packetsTotal);
  EXPECT_EQ(PString("H.264"), media.sending.name);
  ASSERT_TRUE(shares.TakeVideo(CStatisticsShares::kStatusLine, 0, status));
  EXPECT_EQ(500, status.sending.bytesSinceLastReading);  // only what came since its reading
  EXPECT_EQ(100, status.sending.lossPercent);
  ASSERT_TRUE(shares.TakeVideo(CStatisticsShares::kStatusLine, 0, status));
  EXPECT_EQ(0, status.sending.bytesSinceLastReading);
  // An empty share of 0 packets still takes successfully and reports a loss of 0.
  EXPECT_EQ(0, status.sending.lossPercent);

  MediaStreamFigures received;
  received.bytesSinceLastReading = 77;
  shares.AddVideoReceiving(1, received);
  ASSERT_TRUE(shares.TakeVideo(CStatisticsShares::kMediaStatistics, 1, media));
  EXPECT_EQ(77, media.receiving.bytesSinceLastReading);
  EXPECT_EQ(0, media.sending.bytesSinceLastReading);
  // Stream 2 was never added, so TakeVideo fails for it; stream 1 has only receiving figures, and
  // its sending side reads as zero.
  EXPECT_FALSE(shares.TakeVideo(CStatisticsShares::kStatusLine, 2, status));

  PString codec;
  uint32_t up = 1, down = 1;
  // TakeAudio fails until AddAudio has been called; later, a share already taken returns true with
  // 0 up and 0 down.
  EXPECT_FALSE(shares.TakeAudio(CStatisticsShares::kStatusLine, codec, up, down));
  shares.AddAudio("L16", 100, 200);
  shares.AddAudio("L16", 10, 20);
  ASSERT_TRUE(shares.TakeAudio(CStatisticsShares::kMediaStatistics, codec, up, down));
  EXPECT_EQ(PString("L16"), codec);
  EXPECT_EQ(110u, up);
  EXPECT_EQ(220u, down);
  ASSERT_TRUE(shares.TakeAudio(CStatisticsShares::kStatusLine, codec, up, down));
  EXPECT_EQ(110u, up);
  ASSERT_TRUE(shares.TakeAudio(CStatisticsShares::kStatusLine, codec, up, down));
  EXPECT_EQ(0u, up);
  EXPECT_EQ(0u, down);
}

TEST(RecordingNameTest, NamesAndTheirUniqueness)
{
  const RecordingTime t{2014, 11, 5, 9, 3, 7};
  auto none = [](const PString&) { return false; };
  // The name is the folder, one backslash (not doubled when the folder already ends in one), then
  // year, month, day, hour, minute and second without zero padding, then ".avi". 2014, 11, 5, 9,
  // 3, 7 gives 2014115937, and an empty folder gives c:\.
  EXPECT_EQ(PString("D:\\rec\\2014115937.avi"), RecordingFileName("D:\\rec", t, none));
  EXPECT_EQ(PString("D:\\rec\\2014115937.avi"), RecordingFileName("D:\\rec\\", t, none));
  EXPECT_EQ(PString("c:\\2014115937.avi"), RecordingFileName("", t, none));
  const RecordingTime late{2026, 12, 31, 23, 59, 59};
  EXPECT_EQ(PString("c:\\20261231235959.avi"), RecordingFileName("", late, none));

  // Taken names are never reused.
  auto firstTwoTaken = [](const PString& name) {
    return name == PString("c:\\2014115937.avi") || name == PString("c:\\2014115937-2.avi");
  };
  // When names are taken, suffixes from -2 upward are tried and the first free one is returned;
  // when every candidate is taken, an empty PString comes back.
  EXPECT_EQ(PString("c:\\2014115937-3.avi"), RecordingFileName("", t, firstTwoTaken));
  EXPECT_EQ(PString(), RecordingFileName("", t, [](const PString&) { return true; }));
}

}  // namespace
