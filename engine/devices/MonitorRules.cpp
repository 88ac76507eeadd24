/*
 * Builds the status line's texts, steps the video-blocking monitor and keeps the statistics
 * shares. Each Add call folds one source reading into every reader's share under one mutex, and
 * each Take call copies and zeroes only the calling reader's share. Two readers can therefore
 * drain the same resetting sources without taking each other's bytes. The text and monitor
 * functions keep no state of their own: the caller holds the monitor state.
 */
#include "MonitorRules.h"

#include <cmath>

namespace {

// The labels, in code page 936.
const char kModeLabel[] = "\xbb\xe1\xd2\xe9\xc4\xa3\xca\xbd: ";                      // 会议模式:
const char kFreeMode[] = "\xd7\xd4\xd3\xc9\xc4\xa3\xca\xbd";                          // 自由模式
const char kSyncMode[] = "\xd6\xf7\xcf\xaf\xcd\xac\xb2\xbd\xc4\xa3\xca\xbd";          // 主席同步模式
const char kLectureMode[] = "\xd6\xf7\xcf\xaf\xcd\xac\xd6\xf7\xbd\xb2\xc4\xa3\xca\xbd";  // 主席同主讲模式
const char kChairmanMode[] = "\xd6\xf7\xcf\xaf\xc4\xa3\xca\xbd";                      // 主席模式
const char kCodecLabel[] = "\xb1\xe0\xc2\xeb\xd0\xad\xd2\xe9: ";                     // 编码协议:
const char kVideoLabel[] = "\xca\xd3\xc6\xb5:";                                       // 视频:
const char kAudioLabel[] = "\xd2\xf4\xc6\xb5:";                                       // 音频:
const char kDataLabel[] = "\xca\xfd\xbe\xdd:";                                        // 数据:
const char kUp[] = "\xa1\xfc";                                                        // ↑
const char kDown[] = "\xa1\xfd";                                                      // ↓

// kbit/s of a byte count over the seconds, truncated toward zero.
PString Rate(double bytes, double seconds)
{
  // The negated test also catches NaN, so a zero, negative or NaN span counts as one second.
  if (!(seconds > 0))
    seconds = 1;
  // Bytes / 128 is kbit (8 bits per byte, 1024 bits per kbit): 256000 bytes over 2 s gives 2000 /
  // 2 = 1000.
  const double kbps = std::trunc(bytes / 128.0 / seconds);
  return PString(static_cast<long long>(kbps));
}

PString RateText(const char* label, double sent, double received, double seconds)
{
  return PString(label) + kUp + Rate(sent, seconds) + "kbps  " + kDown +
         Rate(received, seconds) + "kbps";
}

int64_t Distance(int64_t a, int64_t b)
{
  return a > b ? a - b : b - a;
}

}  // namespace

StatusTexts ComposeStatusTexts(const StatusFigures& f)
{
  StatusTexts texts;
  // No chairman (-1) is free mode whatever the flags say; sync is tested before lecture, so sync
  // wins when both are set.
  const char* mode = f.chairmanId == -1 ? kFreeMode
                     : f.chairmanSync   ? kSyncMode
                     : f.lectureMode    ? kLectureMode
                                        : kChairmanMode;
  texts.mode = PString(kModeLabel) + mode;
  texts.codec = PString(kCodecLabel) + f.videoCodec + " + " + f.audioCodec;
  texts.video = RateText(kVideoLabel, f.videoBytesSent, f.videoBytesReceived, f.seconds);
  texts.audio = RateText(kAudioLabel, f.audioBytesSent, f.audioBytesReceived, f.seconds);
  texts.data = RateText(kDataLabel, f.dataBytesSent, f.dataBytesReceived, f.seconds);
  return texts;
}

int StepBlockingMonitor(BlockingMonitorState& state, int64_t now, bool networkAdaptive,
                         bool videoBlocked, int64_t windowSeconds)
{
  // Inside the window after a warning, or with adaptation off, the count and its clock restart at
  // every step, so no marks carry into a later window. Distance is absolute, so a clock that steps
  // back behaves the same way.
  if (Distance(now, state.lastWarning) <= windowSeconds || !networkAdaptive) {
    state.adaptationTime = now;
    state.blockingCount = 0;
    return 0;
  }
  if (videoBlocked)
    ++state.blockingCount;
  // Example with a window of 20: adaptationTime 85 and now 100 keeps counting; at 106 the window
  // has ended.
  if (Distance(now, state.adaptationTime) <= windowSeconds)
    return 0;
  // Exactly two marks do not warn: more than two are needed. A warning resets lastWarning, which
  // silences the next window.
  const int counted = state.blockingCount > 2 ? state.blockingCount : 0;
  if (counted != 0)
    state.lastWarning = now;
  state.adaptationTime = now;
  state.blockingCount = 0;
  return counted;
}

void CStatisticsShares::Add(MediaStreamFigures& into, const MediaStreamFigures& from)
{
  // Only the period fields add up; lossPercent is left alone because TakeVideo works it out from
  // the summed packets.
  into.bytesSinceLastReading += from.bytesSinceLastReading;
  into.packetsSinceLastReading += from.packetsSinceLastReading;
  into.lostPacketsSinceLastReading += from.lostPacketsSinceLastReading;
}

void CStatisticsShares::AddVideoSending(int stream, const MediaStreamFigures& figures)
{
  if (stream < 0 || stream >= kStreamCount)
    return;
  std::lock_guard<std::mutex> lock(m_mutex);
  // The latest reading overwrites whole figures, while each share only accumulates the period
  // fields.
  m_latest[stream].sending = figures;
  for (Share& share : m_shares)
    Add(share.video[stream].sending, figures);
}

void CStatisticsShares::AddVideoReceiving(int stream, const MediaStreamFigures& figures)
{
  if (stream < 0 || stream >= kStreamCount)
    return;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_latest[stream].receiving = figures;
  for (Share& share : m_shares)
    Add(share.video[stream].receiving, figures);
}

void CStatisticsShares::AddAudio(const PString& codecName, uint32_t bytesSent,
                                 uint32_t bytesReceived)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // m_audioSeen lets TakeAudio tell a zero reading from no reading. The uint32_t sums wrap on
  // overflow.
  m_audioCodec = codecName;
  m_audioSeen = true;
  for (Share& share : m_shares) {
    share.audioSent += bytesSent;
    share.audioReceived += bytesReceived;
  }
}

bool CStatisticsShares::TakeVideo(Reader reader, int stream, MediaStatistics& out)
{
  if (stream < 0 || stream >= kStreamCount || reader < 0 || reader >= kReaderCount)
    return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  MediaStatistics& share = m_shares[reader].video[stream];
  // Non-period fields such as names come from the latest reading, and the period fields are then
  // replaced by this reader's share.
  out = m_latest[stream];
  for (int half = 0; half < 2; ++half) {
    MediaStreamFigures& to = half == 0 ? out.sending : out.receiving;
    MediaStreamFigures& from = half == 0 ? share.sending : share.receiving;
    to.bytesSinceLastReading = from.bytesSinceLastReading;
    to.packetsSinceLastReading = from.packetsSinceLastReading;
    to.lostPacketsSinceLastReading = from.lostPacketsSinceLastReading;
    // Loss is computed over everything accumulated since this reader's last take, not over the
    // latest reading.
    to.lossPercent = KIVLossPercent(from.lostPacketsSinceLastReading, from.packetsSinceLastReading);
    // Only this reader's half restarts; the other reader's share keeps its bytes.
    from = MediaStreamFigures();
  }
  return true;
}

bool CStatisticsShares::TakeAudio(Reader reader, PString& codecName, uint32_t& bytesSent,
                                  uint32_t& bytesReceived)
{
  if (reader < 0 || reader >= kReaderCount)
    return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  // Before any AddAudio the outputs are left untouched.
  if (!m_audioSeen)
    return false;
  Share& share = m_shares[reader];
  codecName = m_audioCodec;
  bytesSent = share.audioSent;
  bytesReceived = share.audioReceived;
  share.audioSent = 0;
  share.audioReceived = 0;
  return true;
}
