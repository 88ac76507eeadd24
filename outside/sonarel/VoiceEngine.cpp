/*
 * Runs the conference voice engine on a 20 ms tick, driven by its own clock thread when
 * constructed for one. Under m_mutex, each tick captures a tone frame and, when sending, encodes
 * it into RTP plus a periodic RTCP report. When playing out, it mixes receive buffers, a local
 * file and the optional recording tap. Datagrams reach the callback after the lock is released.
 * Received packets are decoded before locking and then pushed into the mixer.
 */
#include "VoiceEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RtpPacket.h"

namespace sonarel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kToneAmplitude = 16384;  // -6 dBFS
// Longest test sound kept in memory: ten minutes at 16 kHz.
constexpr long kMaxFileSamples = 10L * 60 * kInternalRate;

// Seconds since 1900 in the high word, the fraction in the low word.
uint64_t NtpNow()
{
  using namespace std::chrono;
  const auto since1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch());
  // 2208988800 is the number of seconds from 1900 to 1970, the NTP epoch offset.
  const uint64_t seconds = static_cast<uint64_t>(since1970.count() / 1000000) + 2208988800ull;
  // Microseconds scaled to units of 1/2^32 s: 500000 us becomes 2^31, half a second.
  const uint64_t fraction = (static_cast<uint64_t>(since1970.count() % 1000000) << 32) / 1000000;
  return seconds << 32 | fraction;
}

}  // namespace

CVoiceEngine::CVoiceEngine(bool clockThread)
  : m_clockThread(clockThread)
{
  m_sendCodec = CodecAt(0);
  // A sender's first sequence number and timestamp are not predictable.
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  // Mixing in the object's address gives two engines made at the same instant different seeds.
  const uint64_t seed = static_cast<uint64_t>(now) ^ reinterpret_cast<uintptr_t>(this);
  m_sequence = static_cast<uint16_t>(seed * 2654435761u >> 7);
  m_timestamp = static_cast<uint32_t>(seed * 40503u >> 3);
  m_ssrc = static_cast<uint32_t>(seed * 2246822519u >> 11);
}

CVoiceEngine::~CVoiceEngine()
{
  StopClock();
}

bool CVoiceEngine::Init(int /*options*/)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Repeated calls only return true; the clock thread starts at most once, and only when the
  // constructor asked for it.
  if (!m_initialised) {
    m_initialised = true;
    if (m_clockThread)
      m_clock = std::thread([this] { ClockLoop(); });
  }
  return true;
}

void CVoiceEngine::StopClock()
{
  {
    std::lock_guard<std::mutex> lock(m_clockMutex);
    m_stop = true;
  }
  m_clockWake.notify_all();
  if (m_clock.joinable())
    m_clock.join();
  // The WAV file is closed only after the clock thread has been joined, so no tick can still be
  // writing it.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_wav.Close();
}

// Runs on the clock thread: a tick every 20 ms of the steady clock. A
// thread held up catches up with quick ticks, but never by more than
// 200 ms; beyond that the lost time is skipped.
void CVoiceEngine::ClockLoop()
{
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::milliseconds(kFrameMilliseconds);
  auto next = clock::now() + period;
  std::unique_lock<std::mutex> lock(m_clockMutex);
  while (!m_stop) {
    // Returns true only when woken with m_stop set; a timeout falls through to a tick.
    if (m_clockWake.wait_until(lock, next, [this] { return m_stop; }))
      break;
    // The clock mutex is released during the tick so StopClock can set m_stop without waiting for
    // the tick to finish.
    lock.unlock();
    Tick();
    lock.lock();
    next += period;
    const auto now = clock::now();
    // Example: after a 1 s stall, next becomes now, so one immediate tick follows and then 20 ms
    // spacing resumes; a 150 ms lag is made up with back-to-back ticks instead.
    if (now - next > std::chrono::milliseconds(200))
      next = now;
  }
}

void CVoiceEngine::Tick()
{
  std::vector<Datagram> out;
  IConferenceVoiceEngineCallback* callback;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copied under the lock so the sends below use one pointer even if RegisterCallback runs
    // meanwhile.
    callback = m_callback;
    if (m_sending) {
      Frame frame;
      Capture(frame);
      if (m_tapOn)
        m_lastCapture = frame;
      SendFrame(frame, out);
      if (m_rtcp && ++m_ticksSinceRtcp >= kRtcpIntervalTicks) {
        m_ticksSinceRtcp = 0;
        SenderReport report;
        report.ssrc = m_ssrc;
        report.ntpTime = NtpNow();
        report.rtpTimestamp = m_timestamp;
        report.packetCount = m_packetCount;
        report.octetCount = m_octetCount;
        char cname[32];
        std::snprintf(cname, sizeof cname, "sonarel-%u", m_ssrc);
        out.push_back(Datagram{true, BuildRtcpReport(report, cname)});
        ++m_rtcpSent;
      }
    }
    if (m_playing)
      Playout();
    if (!m_externalTransport)
      out.clear();  // no network of our own: only the external transport sends
  }
  // Outside the lock: a loopback transport hands the datagram straight back.
  if (callback == nullptr)
    return;
  for (const Datagram& datagram : out) {
    const int length = static_cast<int>(datagram.bytes.size());
    if (datagram.rtcp)
      callback->SendRTCPPacket(0, datagram.bytes.data(), length);
    else
      callback->SendPacket(0, datagram.bytes.data(), length);
  }
}

// The microphone: the recording device's tone, silent while muted.
void CVoiceEngine::Capture(Frame& frame)
{
  frame.assign(kFrameSamples, 0);
  // Phase step per 16 kHz sample: 2*pi*f/16000 radians.
  const double step = 2 * kPi * kToneFrequencies[m_recordingDevice] / kInternalRate;
  for (std::size_t i = 0; i < kFrameSamples; ++i) {
    if (!m_systemInputMute)
      frame[i] = static_cast<int16_t>(std::lround(kToneAmplitude * std::sin(m_phase)));
    // The phase advances even under system mute, so the tone resumes without a jump.
    m_phase += step;
  }
  m_phase = std::fmod(m_phase, 2 * kPi);
  // The input meter sees the frame after system input mute but before m_inputMute, so only the
  // former shows as silence on the meter.
  m_inputMeter.Add(frame);
  if (m_inputMute)
    frame.assign(kFrameSamples, 0);
}

void CVoiceEngine::SendFrame(const Frame& frame, std::vector<Datagram>& out)
{
  // The detector runs on every frame, sent or not, so its hangover stays current.
  const bool voiced = m_vadDetector.Add(frame);
  // Timestamp units per frame: 160 for 8 kHz codecs, 320 for 16 kHz, and 640 for 32 kHz.
  const uint32_t samples =
      static_cast<uint32_t>(m_sendCodec.sampleRate) * kFrameMilliseconds / 1000;
  // With voice detection on (and discontinuous transmission allowed) the
  // silence between talk spurts is not sent; the first packet of a spurt
  // carries the marker bit.
  if (!m_vad || m_dtxDisabled || voiced) {
    RtpHeader header;
    // The marker is set on the first packet after StartSend or after a suppressed silent frame.
    header.marker = !m_lastFrameSent;
    header.payloadType = m_sendCodec.payloadType;
    header.sequence = m_sequence++;
    header.timestamp = m_timestamp;
    header.ssrc = m_ssrc;
    std::vector<uint8_t> payload;
    EncodeFrame(m_sendCodec, frame.data(), payload);
    out.push_back(Datagram{false, BuildRtpPacket(header, payload)});
    ++m_packetCount;
    m_octetCount += static_cast<uint32_t>(payload.size());
    m_lastFrameSent = true;
  }
  else {
    m_lastFrameSent = false;
  }
  // Advances for suppressed frames too, so the silent gap shows in the receiver's timestamps.
  m_timestamp += samples;
}

// The speaker: every sender's next frame and the local sound file, mixed.
void CVoiceEngine::Playout()
{
  Frame mixed;
  // Called on every playout tick so each sender's buffer drains and idle senders age out; the
  // contributor count is not used.
  m_mixer.MixNext(mixed);
  if (m_filePlaying) {
    for (std::size_t i = 0; i < kFrameSamples && m_filePlaying; ++i) {
      if (m_filePosition >= m_fileSamples.size()) {
        // An empty sample list ends playback even when looping, since position 0 holds no sample
        // to read.
        if (!m_fileLoop || m_fileSamples.empty()) {
          m_filePlaying = false;
          break;
        }
        m_filePosition = 0;
      }
      // The file sample is scaled by the volume factor, added to the network mix, then clamped to
      // 16 bits.
      const long value = std::lround(mixed[i] + m_fileScale * m_fileSamples[m_filePosition++]);
      mixed[i] = static_cast<int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
    }
  }
  // System output mute silences file and network audio alike, before the meter, WAV and tap see
  // them.
  if (m_systemOutputMute)
    mixed.assign(kFrameSamples, 0);
  m_outputMeter.Add(mixed);

  if (!m_wavTried) {
    const char* pattern = std::getenv("SONAREL_PLAYOUT_WAV");
    // With %u in the pattern, the file waits until SetLocalSSRC has run so its name carries that
    // SSRC; otherwise it opens on the first playout tick. Either way it is tried once.
    const bool needsSsrc = pattern != nullptr && std::strstr(pattern, "%u") != nullptr;
    if (pattern == nullptr || pattern[0] == '\0') {
      m_wavTried = true;
    }
    else if (!needsSsrc || m_ssrcSet) {
      m_wavTried = true;
      std::string path(pattern);
      const std::size_t at = path.find("%u");
      if (at != std::string::npos)
        path.replace(at, 2, std::to_string(m_ssrc));
      m_wav.Open(path, kInternalRate);
    }
  }
  m_wav.Write(mixed);

  if (m_tapOn) {
    constexpr std::size_t kTapLimit = 5 * kInternalRate;
    for (std::size_t i = 0; i < kFrameSamples; ++i) {
      long value = mixed[i];
      // m_lastCapture is filled only on ticks that captured; on other ticks only the playout is
      // recorded.
      if (i < m_lastCapture.size())
        value += m_lastCapture[i];
      m_tap.push_back(static_cast<int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value));
    }
    m_lastCapture.clear();
    // Keeps the latest five seconds, 80000 samples, dropping the oldest.
    if (m_tap.size() > kTapLimit)
      m_tap.erase(m_tap.begin(), m_tap.begin() + static_cast<std::ptrdiff_t>(m_tap.size() - kTapLimit));
  }
}

void CVoiceEngine::SetRecordingTap(bool on)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_tapOn = on;
  m_tap.clear();
  m_lastCapture.clear();
}

std::size_t CVoiceEngine::TakeRecordingMix(int16_t* samples, std::size_t capacity)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Hands out the oldest samples first, at most 'capacity', and removes them from the tap.
  const std::size_t count = capacity < m_tap.size() ? capacity : m_tap.size();
  std::copy(m_tap.begin(), m_tap.begin() + static_cast<std::ptrdiff_t>(count), samples);
  m_tap.erase(m_tap.begin(), m_tap.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

// --- Local sound file --------------------------------------------------------

int CVoiceEngine::StartPlayingFileLocally(int channel, const char* fileName, bool loop,
                                          int format, float volumeScaling,
                                          int startMilliseconds, int stopMilliseconds)
{
  if (fileName == nullptr || format != kFileFormatPcm16k)
    return -1;
  std::vector<int16_t> samples;
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr)
    return -1;
  unsigned char pair[2];
  // Raw little-endian 16-bit samples, stopped at ten minutes (9,600,000 samples); a trailing odd
  // byte is ignored.
  while (static_cast<long>(samples.size()) < kMaxFileSamples &&
         std::fread(pair, 1, 2, file) == 2)
    samples.push_back(static_cast<int16_t>(static_cast<uint16_t>(pair[0] | pair[1] << 8)));
  std::fclose(file);

  const std::size_t perMillisecond = kInternalRate / 1000;
  // 16 samples per millisecond: a start of 1000 and a stop of 3000 keep samples 16000 up to 48000;
  // a stop of 0 or less means the file's end.
  const std::size_t first = startMilliseconds > 0 ? startMilliseconds * perMillisecond : 0;
  std::size_t last = stopMilliseconds > 0 ? stopMilliseconds * perMillisecond : samples.size();
  if (last > samples.size())
    last = samples.size();
  if (first >= last)
    return -1;

  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel))
    return -1;
  m_fileSamples.assign(samples.begin() + static_cast<std::ptrdiff_t>(first),
                       samples.begin() + static_cast<std::ptrdiff_t>(last));
  m_filePosition = 0;
  m_fileLoop = loop;
  m_fileScale = volumeScaling;
  m_filePlaying = true;
  return 0;
}

int CVoiceEngine::StopPlayingFileLocally(int channel)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel))
    return -1;
  m_filePlaying = false;
  m_fileSamples.clear();
  return 0;
}

int CVoiceEngine::IsPlayingFileLocally(int channel)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return IsChannel(channel) && m_filePlaying ? 1 : 0;
}

// --- Network -------------------------------------------------------------------

int CVoiceEngine::RegisterExternalTransport(int channel)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel))
    return -1;
  m_externalTransport = true;
  return 0;
}

int CVoiceEngine::ReceivedRTPPacket(int channel, const void* data, int length)
{
  if (data == nullptr || length <= 0)
    return -1;
  RtpHeader header;
  const uint8_t* payload = nullptr;
  std::size_t payloadLength = 0;
  // Parsing and decoding need no engine state, so they run before the lock.
  if (!ParseRtpPacket(static_cast<const uint8_t*>(data), static_cast<std::size_t>(length), header,
                      payload, payloadLength))
    return -1;
  const VoiceCodecRecord* codec = FindCodec(header.payloadType);
  Frame frame;
  if (codec == nullptr || !DecodeFrame(*codec, payload, payloadLength, frame))
    return -1;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel) || !m_receiving)
    return -1;
  // Also -1 when the mixer drops the frame: late, duplicate, or no room for a new sender.
  return m_mixer.Push(header.ssrc, header.sequence, frame) ? 0 : -1;
}

int CVoiceEngine::ReceivedRTCPPacket(int channel, const void* data, int length)
{
  if (data == nullptr || length <= 0)
    return -1;
  std::vector<SenderReport> reports;
  if (!ParseRtcpCompound(static_cast<const uint8_t*>(data), static_cast<std::size_t>(length),
                         reports))
    return -1;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel) || !m_receiving)
    return -1;
  // Only sender reports are counted; other RTCP packets in the compound are accepted but not
  // counted.
  m_rtcpReceived += static_cast<uint32_t>(reports.size());
  return 0;
}

int CVoiceEngine::SetLocalSSRC(int channel, unsigned ssrc)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel))
    return -1;
  m_ssrc = ssrc;
  m_ssrcSet = true;
  return 0;
}

int CVoiceEngine::SetRTCPStatus(int channel, bool enable)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel))
    return -1;
  m_rtcp = enable;
  return 0;
}

// --- Channel ---------------------------------------------------------------------

int CVoiceEngine::CreateChannel()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // One channel at most, and only after Init.
  if (!m_initialised || m_channelExists)
    return -1;
  m_channelExists = true;
  return 0;
}

int CVoiceEngine::DeleteChannel(int channel)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel))
    return -1;
  m_channelExists = false;
  m_externalTransport = false;
  m_receiving = m_playing = m_sending = false;
  m_filePlaying = false;
  m_mixer.Clear();
  m_wav.Close();
  return 0;
}

int CVoiceEngine::StartReceive(int channel)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel))
    return -1;
  m_receiving = true;
  return 0;
}

int CVoiceEngine::StartPlayout(int channel)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel))
    return -1;
  m_playing = true;
  return 0;
}

int CVoiceEngine::StartSend(int channel)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Sending needs a registered external transport, since Tick discards datagrams without one.
  if (!IsChannel(channel) || !m_externalTransport)
    return -1;
  m_sending = true;
  m_lastFrameSent = false;
  return 0;
}

int CVoiceEngine::StopSend(int channel)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel))
    return -1;
  m_sending = false;
  return 0;
}

int CVoiceEngine::RegisterCallback(IConferenceVoiceEngineCallback* callback)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_callback = callback;
  return 0;
}

uint32_t CVoiceEngine::SentRtpPackets()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_packetCount;
}

uint32_t CVoiceEngine::SentRtcpPackets()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_rtcpSent;
}

uint32_t CVoiceEngine::ReceivedRtcpReports()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_rtcpReceived;
}

}  // namespace sonarel
