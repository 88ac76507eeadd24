/*
 * Drives the external voice engine for one terminal. StartAudio, under m_lock, makes the engine
 * through the factory and creates one channel. It then picks the send codec, routes the channel's
 * packets through this object and applies device, processing and volume settings; StopAudio undoes
 * all of it and frees the engine. Outgoing RTP and RTCP come back through SendPacket and
 * SendRTCPPacket, which, depending on the usage, go to the connection manager, straight back into
 * the engine, or nowhere. Incoming audio datagrams are classified and fed to the same channel, and
 * every other public call goes through WhenRunning, so it reaches the engine only between a
 * successful start and the stop.
 */
#include "AudioMgr.h"

#include <cstdio>

#include "AudioDatagram.h"

namespace {

// The sound a playout test plays in a loop: 16-bit mono PCM at 16 kHz.
const char* const kTestSoundFolder = "/opt/quorvanet20/";
const char* const kTestSoundFile = "bin/audio_test.pcm";
const int kTestSoundFormat = 7;

// Fixed settings of the voice processing and the devices.
const int kNoiseSuppressionMode = 6;
const int kGainControlMode = 1;
const int kEchoCancellationMode = 2;
const int kVoiceDetectionMode = 0;
// Passed with every choice of recording device, both at start and in SetRecordingDevice, so a
// later device change keeps the same channel selection.
const int kRecordingChannelSelection = 2;
// Both volumes are set at every start, before sending begins; SetMicVolume and SetSpeakerVolume
// can change them afterwards.
const int kStartMicVolume = 150;
const int kStartSpeakerVolume = 200;

// The voice engine's payload types whose codec picks its own rate.
bool IsAdaptiveRateCodec(int payloadType)
{
  // Only a codec that matched the requested payload type gets its rate set to -1 for these types;
  // a fallback codec keeps the rate the engine listed for it.
  return payloadType == 103 || payloadType == 104;
}

}  // namespace

CAudioMgr::VoiceEngineFactory CAudioMgr::SonarelFactory()
{
  // The default factory is the voice engine's own static create and destroy pair, so the engine is
  // always freed by the same side that made it.
  return VoiceEngineFactory{&IConferenceVoiceEngine::CreateEngine,
                            &IConferenceVoiceEngine::DestroyEngine};
}

// Only stores its arguments: no voice engine exists until StartAudio, and the channel stays -1
// until a start creates one.
CAudioMgr::CAudioMgr(CConnectionMgr* connectionMgr, const VoiceEngineFactory& factory)
  : m_pConnectionMgr(connectionMgr),
    m_factory(factory),
    m_pVoiceEngine(nullptr),
    m_channel(-1),
    m_running(false),
    m_usage(e_usage_conference),
    m_bytesSent(0),
    m_bytesReceived(0)
{
}

CAudioMgr::~CAudioMgr()
{
  // A running engine is stopped and freed through the factory; a manager that never started, or
  // that already stopped, has nothing to free.
  StopAudio();
}

void CAudioMgr::DestroyVoiceEngine()
{
  // The pointer and the channel are reset even when there was no engine, so a failed start leaves
  // the manager as it was before it.
  if (m_pVoiceEngine != nullptr)
    m_factory.destroy(m_pVoiceEngine);
  m_pVoiceEngine = nullptr;
  m_channel = -1;
}

bool CAudioMgr::StartAudio(int recordingDevice, int playoutDevice, int codec,
                           bool echoCancellation, bool noiseSuppression, bool gainControl,
                           bool voiceDetection, int usage)
{
  // The lock keeps a start from overlapping a stop, a wrapper or a received datagram. A second
  // start while running keeps the running engine and its settings untouched and reports success.
  PWaitAndSignal lock(m_lock);
  if (m_running)
    return true;

  PTRACE(2, "Starting audio engine, inputDevice:" << recordingDevice << " ,outputDevice:"
            << playoutDevice << " ,usage:" << usage);

  m_pVoiceEngine = m_factory.create();
  // Stored before any send callback can run, because SendDatagram picks the route by this usage.
  m_usage = usage;
  if (m_pVoiceEngine == nullptr || !m_pVoiceEngine->Init(0)) {
    std::printf("Init voice engine failed!\n");
    std::fflush(stdout);
    // Nothing of a failed start is kept: the next start makes a new engine.
    DestroyVoiceEngine();
    return false;
  }
  IConferenceVoiceEngine& voice = *m_pVoiceEngine;

  // From here the results of the set-up calls are only traced; apart from the codec count, none of
  // them stops the start.
  int result = voice.RegisterCallback(this);
  PTRACE(2, "RegisterCallback() -> " << result);
  m_channel = voice.CreateChannel();
  PTRACE(2, "CreateChannel() -> " << m_channel);

  // The requested codec, or the voice engine's last one when it lists
  // no such codec. A voice engine without codecs cannot carry audio.
  const int codecCount = voice.GetNumOfCodecs();
  VoiceCodecRecord record = VoiceCodecRecord();
  bool found = false;
  // Stops at the first codec whose payload type matches. When none matches, record holds what the
  // last GetCodec call wrote. Example: requested 9 among listed types 0, 8, 9 ends the loop at
  // index 2 with that codec.
  for (int i = 0; i < codecCount && !found; ++i)
    found = voice.GetCodec(i, &record) == 0 && record.payloadType == codec;
  // Checked after the loop, because with no codecs the loop never ran; the channel already created
  // is deleted before the engine is destroyed.
  if (codecCount <= 0) {
    PTRACE(2, "GetNumOfCodecs() -> " << codecCount << ", audio cannot start");
    voice.DeleteChannel(m_channel);
    DestroyVoiceEngine();
    return false;
  }
  if (found && IsAdaptiveRateCodec(record.payloadType))
    record.rate = -1;
  result = voice.SetSendCodec(m_channel, &record);
  PTRACE(2, "SetSendCodec() -> " << result << " ,codec id = " << record.payloadType);

  // Outgoing packets of the channel then arrive at SendPacket and SendRTCPPacket of the callback
  // registered above.
  result = voice.RegisterExternalTransport(m_channel);
  PTRACE(2, "RegisterExternalTransport() -> " << result);
  result = voice.SetRecordingDevice(recordingDevice, kRecordingChannelSelection);
  PTRACE(2, "SetRecordingDevice() -> " << result << " ,device = " << recordingDevice);
  result = voice.SetPlayoutDevice(playoutDevice);
  PTRACE(2, "SetPlayoutDevice() -> " << result << " ,device = " << playoutDevice);
  result = voice.StartPlayout(m_channel);
  PTRACE(2, "StartPlayout() -> " << result);
  // A playout test also plays the test sound locally in a loop. Sending still starts below, but
  // SendDatagram drops every packet for this usage.
  if (usage == e_usage_playout_test) {
    const PString file = PString(kTestSoundFolder) + kTestSoundFile;
    result = voice.StartPlayingFileLocally(m_channel, file, true, kTestSoundFormat, 1.0f, 0, 0);
    PTRACE(2, "StartPlayingFileLocally() -> " << result << " ,file = " << file);
  }
  result = voice.StartReceive(m_channel);
  PTRACE(2, "StartReceive() -> " << result);
  // The channel's SSRC is the own member id, or 0 when there is no connection manager.
  const uint32_t ownMemberId = m_pConnectionMgr != nullptr ? m_pConnectionMgr->GetOwnMemberId() : 0;
  result = voice.SetLocalSSRC(m_channel, ownMemberId);
  PTRACE(2, "SetLocalSSRC() -> " << result << " ,ssrc = " << ownMemberId);

  result = voice.SetNsStatus(noiseSuppression, kNoiseSuppressionMode);
  PTRACE(2, "SetNsStatus() -> " << result << " ,enable = " << noiseSuppression);
  result = voice.SetEcStatus(echoCancellation, kEchoCancellationMode);
  PTRACE(2, "SetEcStatus() -> " << result << " ,enable = " << echoCancellation);
  result = voice.SetAgcStatus(gainControl, kGainControlMode);
  PTRACE(2, "SetAgcStatus() -> " << result << " ,enable = " << gainControl);
  result = voice.SetVadStatus(m_channel, voiceDetection, kVoiceDetectionMode, false);
  PTRACE(2, "SetVadStatus() -> " << result << " ,enable = " << voiceDetection);
  result = voice.SetRTCPStatus(m_channel, true);
  PTRACE(2, "SetRTCPStatus() -> " << result);

  result = voice.SetSystemInputMute(false);
  PTRACE(2, "SetSystemInputMute() -> " << result);
  result = voice.SetSystemOutputMute(false);
  PTRACE(2, "SetSystemOutputMute() -> " << result);
  result = voice.SetMicVolume(kStartMicVolume);
  PTRACE(2, "SetMicVolume() -> " << result << " ,volume = " << kStartMicVolume);
  result = voice.SetSpeakerVolume(kStartSpeakerVolume);
  PTRACE(2, "SetSpeakerVolume() -> " << result << " ,volume = " << kStartSpeakerVolume);

  // Sending starts last, once every device, processing and volume setting is in place.
  result = voice.StartSend(m_channel);
  PTRACE(2, "StartSend() -> " << result);

  // The byte counters restart with each run, so statistics from an earlier run do not carry over.
  m_running = true;
  m_bytesSent = 0;
  m_bytesReceived = 0;
  return true;
}

bool CAudioMgr::StopAudio()
{
  PWaitAndSignal lock(m_lock);
  // With no run there is no engine; false tells the caller that nothing was stopped.
  if (!m_running)
    return false;
  IConferenceVoiceEngine& voice = *m_pVoiceEngine;
  // A local file plays only in the playout test; the check stops one only when it is playing.
  if (voice.IsPlayingFileLocally(m_channel) != 0)
    voice.StopPlayingFileLocally(m_channel);
  voice.StopSend(m_channel);
  voice.DeleteChannel(m_channel);
  // Destroying the voice engine ends its playout, its receiving and its
  // thread: no send callback runs after this.
  DestroyVoiceEngine();
  m_running = false;
  return true;
}

bool CAudioMgr::IsRunning()
{
  PWaitAndSignal lock(m_lock);
  return m_running;
}

// On the voice engine's thread, without the lock: the voice engine stays
// alive while its thread runs (it is destroyed only after that thread ended).
int CAudioMgr::SendDatagram(const void* data, int length, bool rtcp)
{
  // The usage is atomic because this runs on the engine's thread while StartAudio writes it under
  // the lock.
  switch (m_usage.load()) {
    case e_usage_conference:
      if (m_pConnectionMgr == nullptr)
        return -1;
      // The sent count grows by the length whatever SendAudioDatagram does; a negative length adds
      // 0.
      m_pConnectionMgr->SendAudioDatagram(data, length);
      m_bytesSent += static_cast<uint32_t>(length > 0 ? length : 0);
      return 0;
    // Loopback packets count in neither byte counter, and the rtcp flag picks which receive call
    // gets them.
    case e_usage_loopback_test:
      // The user hears the own voice: straight back into the voice engine.
      if (rtcp)
        m_pVoiceEngine->ReceivedRTCPPacket(m_channel, data, length);
      else
        m_pVoiceEngine->ReceivedRTPPacket(m_channel, data, length);
      return 0;
    // The playout test and any other usage report the packet as sent by returning 0.
    default:
      return 0;  // playout test: nothing leaves the terminal
  }
}

int CAudioMgr::SendPacket(int /*channel*/, const void* data, int length)
{
  // The engine's channel argument is ignored: the manager works with its one channel.
  return SendDatagram(data, length, false);
}

int CAudioMgr::SendRTCPPacket(int /*channel*/, const void* data, int length)
{
  return SendDatagram(data, length, true);
}

// On the audio receive thread.
void CAudioMgr::OnAudioDatagram(const BYTE* data, PINDEX length)
{
  // Holding the lock here keeps StopAudio from freeing the engine while a datagram is being fed to
  // it.
  PWaitAndSignal lock(m_lock);
  // Datagrams that arrive before a start or after a stop, and empty ones, are dropped without
  // being counted.
  if (!m_running || length <= 0)
    return;
  // Counted before classifying, so too-short and unknown datagrams count as received too.
  m_bytesReceived += static_cast<uint32_t>(length);
  const std::size_t size = static_cast<std::size_t>(length);
  switch (ClassifyAudioDatagram(data, size)) {
    case AudioDatagramKind::Rtcp:
      // An exception from the engine is traced and that datagram is lost, and the receive thread
      // keeps running.
      try {
        m_pVoiceEngine->ReceivedRTCPPacket(m_channel, data, static_cast<int>(length));
      }
      catch (...) {
        PTRACE(2, "Exception occured in function  ReceivedRTCPPacket()");
      }
      break;
    case AudioDatagramKind::Rtp:
      try {
        m_pVoiceEngine->ReceivedRTPPacket(m_channel, data, static_cast<int>(length));
      }
      catch (...) {
        PTRACE(2, "Exception occured in function  ReceivedRTPPacket()");
      }
      break;
    default:
      break;  // too short, or neither RTP nor RTCP
  }
}

IConferenceVoiceEngine* CAudioMgr::GetVoiceEngine()
{
  PWaitAndSignal lock(m_lock);
  // The pointer stays valid only until StopAudio, and the caller gets no lock with it.
  return m_running ? m_pVoiceEngine : nullptr;
}

// --- Locked wrappers ---------------------------------------------------------

bool CAudioMgr::SetNoiseSuppression(bool enable)
{
  // Each processing wrapper passes the same fixed mode as StartAudio, so only the enable flag
  // changes.
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.SetNsStatus(enable, kNoiseSuppressionMode); });
}

bool CAudioMgr::SetGainControl(bool enable)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.SetAgcStatus(enable, kGainControlMode); });
}

bool CAudioMgr::SetEchoCancellation(bool enable)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.SetEcStatus(enable, kEchoCancellationMode); });
}

bool CAudioMgr::SetVoiceDetection(bool enable)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) {
    // Channel-bound calls use the one channel created at start.
    return v.SetVadStatus(m_channel, enable, kVoiceDetectionMode, false);
  });
}

bool CAudioMgr::ReceivedRTP(const void* data, int length)
{
  // Unlike OnAudioDatagram, these two feed the engine without classifying the data or counting its
  // bytes.
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.ReceivedRTPPacket(m_channel, data, length); });
}

bool CAudioMgr::ReceivedRTCP(const void* data, int length)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.ReceivedRTCPPacket(m_channel, data, length); });
}

bool CAudioMgr::SetSystemInputMute(bool mute)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.SetSystemInputMute(mute); });
}

bool CAudioMgr::SetSystemOutputMute(bool mute)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.SetSystemOutputMute(mute); });
}

bool CAudioMgr::SetMicVolume(int volume)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.SetMicVolume(volume); });
}

bool CAudioMgr::SetSpeakerVolume(int volume)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.SetSpeakerVolume(volume); });
}

bool CAudioMgr::GetSystemInputMute(bool* mute)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetSystemInputMute(mute); });
}

bool CAudioMgr::GetSystemOutputMute(bool* mute)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetSystemOutputMute(mute); });
}

bool CAudioMgr::GetMicVolume(int* volume)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetMicVolume(volume); });
}

bool CAudioMgr::GetSpeakerVolume(int* volume)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetSpeakerVolume(volume); });
}

bool CAudioMgr::IsNoiseSuppressionOn()
{
  // The mode out-value is discarded; only the enable flag, which starts false, is returned.
  return FlagWhenRunning([](IConferenceVoiceEngine& v, bool& on) {
    int mode = 0;
    return v.GetNsStatus(&on, &mode);
  });
}

bool CAudioMgr::IsGainControlOn()
{
  return FlagWhenRunning([](IConferenceVoiceEngine& v, bool& on) {
    int mode = 0;
    return v.GetAgcStatus(&on, &mode);
  });
}

bool CAudioMgr::IsEchoCancellationOn()
{
  return FlagWhenRunning([](IConferenceVoiceEngine& v, bool& on) {
    int mode = 0;
    return v.GetEcStatus(&on, &mode);
  });
}

bool CAudioMgr::IsVoiceDetectionOn()
{
  // Captures by reference to reach m_channel; the other flag getters need no channel and capture
  // nothing.
  return FlagWhenRunning([&](IConferenceVoiceEngine& v, bool& on) {
    int mode = 0;
    bool dtxDisabled = false;
    return v.GetVadStatus(m_channel, &on, &mode, &dtxDisabled);
  });
}

bool CAudioMgr::IsPlayoutTest()
{
  PWaitAndSignal lock(m_lock);
  // The usage is reported only while running, so a stopped manager is in no test.
  return m_running && m_usage == e_usage_playout_test;
}

bool CAudioMgr::IsLoopbackTest()
{
  PWaitAndSignal lock(m_lock);
  return m_running && m_usage == e_usage_loopback_test;
}

bool CAudioMgr::GetNumOfRecordingDevices(int* count)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetNumOfRecordingDevices(count); });
}

bool CAudioMgr::GetNumOfPlayoutDevices(int* count)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetNumOfPlayoutDevices(count); });
}

bool CAudioMgr::GetRecordingDeviceName(int index, char* name, char* guid)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetRecordingDeviceName(index, name, guid); });
}

bool CAudioMgr::GetPlayoutDeviceName(int index, char* name, char* guid)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetPlayoutDeviceName(index, name, guid); });
}

bool CAudioMgr::GetRecordingDeviceStatus(bool* available)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetRecordingDeviceStatus(available); });
}

bool CAudioMgr::GetPlayoutDeviceStatus(bool* available)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetPlayoutDeviceStatus(available); });
}

// A status call that fails leaves the flag unwritten: that is no device.
bool CAudioMgr::IsRecordingDeviceAvailable()
{
  return FlagWhenRunning([](IConferenceVoiceEngine& v, bool& on) { return v.GetRecordingDeviceStatus(&on); });
}

bool CAudioMgr::IsPlayoutDeviceAvailable()
{
  return FlagWhenRunning([](IConferenceVoiceEngine& v, bool& on) { return v.GetPlayoutDeviceStatus(&on); });
}

bool CAudioMgr::SetRecordingDevice(int index)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) {
    return v.SetRecordingDevice(index, kRecordingChannelSelection);
  });
}

bool CAudioMgr::SetPlayoutDevice(int index)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.SetPlayoutDevice(index); });
}

bool CAudioMgr::SetInputMute(bool mute)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.SetInputMute(m_channel, mute); });
}

bool CAudioMgr::GetInputMute(bool* mute)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetInputMute(m_channel, mute); });
}

bool CAudioMgr::GetSpeechInputLevel(unsigned* level)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetSpeechInputLevel(level); });
}

bool CAudioMgr::GetSpeechOutputLevel(unsigned* level)
{
  return WhenRunning([&](IConferenceVoiceEngine& v) { return v.GetSpeechOutputLevel(m_channel, level); });
}

bool CAudioMgr::ReadStatistics(PString& codecName, uint32_t& bytesSent, uint32_t& bytesReceived)
{
  PWaitAndSignal lock(m_lock);
  if (!m_running)
    return false;
  VoiceCodecRecord codec = VoiceCodecRecord();
  if (m_pVoiceEngine->GetSendCodec(m_channel, &codec) == 0) {
    // The last byte is forced to a terminator so that a name filling the whole buffer still ends
    // inside it. When GetSendCodec fails, codecName keeps its old value, but the counters are
    // still read and reset.
    codec.name[sizeof codec.name - 1] = '\0';
    codecName = codec.name;
  }
  // exchange reads and zeroes each counter in one step, so bytes a send callback adds in between
  // land in the next period.
  bytesSent = m_bytesSent.exchange(0);
  bytesReceived = m_bytesReceived.exchange(0);
  return true;
}
