// The voice engine behind IConferenceVoiceEngine. This machine has no sound
// devices, so its devices are its own: each recording device is a tone of
// its own frequency (a listener can tell who speaks), the one playout device
// a speaker that plays into nothing or, when the environment variable
// SONAREL_PLAYOUT_WAV names a file ("%u" in it stands for the local SSRC),
// into that WAV file. One voice channel per engine; its datagrams go through
// the external transport (the callback). A clock thread runs every 20 ms:
// it captures, encodes and sends one frame, sends a sender report every
// 5 s, and mixes one frame of every sender for the speaker.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AudioMixer.h"
#include "ConferenceVoiceEngine.h"
#include "LevelMeter.h"
#include "VoiceCodecs.h"
#include "WavWriter.h"

namespace sonarel {

// The tone of each recording device, in Hz.
constexpr int kToneFrequencies[] = {440, 660, 880};
constexpr int kRecordingDeviceCount = 3;
constexpr int kPlayoutDeviceCount = 1;
constexpr int kRtcpIntervalTicks = 250;  // 5 s of 20 ms ticks
constexpr int kFileFormatPcm16k = 7;

class CVoiceEngine final : public IConferenceVoiceEngine
{
public:
  // Without the clock thread the engine runs only when Tick is called.
  explicit CVoiceEngine(bool clockThread = true);
  ~CVoiceEngine();
  CVoiceEngine(const CVoiceEngine&) = delete;
  CVoiceEngine& operator=(const CVoiceEngine&) = delete;

  bool Init(int options) override;
  int SetNsStatus(bool enable, int mode) override;
  int GetNsStatus(bool* enabled, int* mode) override;
  int SetAgcStatus(bool enable, int mode) override;
  int GetAgcStatus(bool* enabled, int* mode) override;
  int SetEcStatus(bool enable, int mode) override;
  int GetEcStatus(bool* enabled, int* mode) override;
  int GetNumOfCodecs() override;
  int GetCodec(int index, VoiceCodecRecord* codec) override;
  int SetSendCodec(int channel, const VoiceCodecRecord* codec) override;
  int GetSendCodec(int channel, VoiceCodecRecord* codec) override;
  int SetVadStatus(int channel, bool enable, int mode, bool disableDtx) override;
  int GetVadStatus(int channel, bool* enabled, int* mode, bool* dtxDisabled) override;
  int StartPlayingFileLocally(int channel, const char* fileName, bool loop, int format,
                              float volumeScaling, int startMilliseconds,
                              int stopMilliseconds) override;
  int StopPlayingFileLocally(int channel) override;
  int IsPlayingFileLocally(int channel) override;
  int GetNumOfRecordingDevices(int* count) override;
  int GetNumOfPlayoutDevices(int* count) override;
  int GetRecordingDeviceName(int index, char* name, char* guid) override;
  int GetPlayoutDeviceName(int index, char* name, char* guid) override;
  int GetRecordingDeviceStatus(bool* available) override;
  int GetPlayoutDeviceStatus(bool* available) override;
  int SetRecordingDevice(int index, int channelSelection) override;
  int SetPlayoutDevice(int index) override;
  int RegisterExternalTransport(int channel) override;
  int ReceivedRTPPacket(int channel, const void* data, int length) override;
  int ReceivedRTCPPacket(int channel, const void* data, int length) override;
  int SetLocalSSRC(int channel, unsigned ssrc) override;
  int SetRTCPStatus(int channel, bool enable) override;
  int SetSystemInputMute(bool mute) override;
  int GetSystemInputMute(bool* mute) override;
  int SetSystemOutputMute(bool mute) override;
  int GetSystemOutputMute(bool* mute) override;
  int SetMicVolume(int volume) override;
  int GetMicVolume(int* volume) override;
  int SetSpeakerVolume(int volume) override;
  int GetSpeakerVolume(int* volume) override;
  int SetInputMute(int channel, bool mute) override;
  int GetInputMute(int channel, bool* mute) override;
  int GetSpeechInputLevel(unsigned* level) override;
  int GetSpeechOutputLevel(int channel, unsigned* level) override;
  int CreateChannel() override;
  int DeleteChannel(int channel) override;
  int StartReceive(int channel) override;
  int StartPlayout(int channel) override;
  int StartSend(int channel) override;
  int StopSend(int channel) override;
  int RegisterCallback(IConferenceVoiceEngineCallback* callback) override;

  // Counters for tests and statistics (under the lock).
  uint32_t SentRtpPackets();
  uint32_t SentRtcpPackets();
  uint32_t ReceivedRtcpReports();

  // One 20 ms step of the clock thread; public so that the core can be
  // driven without the thread.
  void Tick();

  // The recording tap: while it is on, every tick keeps what this terminal
  // hears and says (the speaker's mix plus the own microphone's frame), at
  // most 5 s of it, for a recorder to take. Turning it off drops the rest.
  void SetRecordingTap(bool on);
  // Moves up to `capacity` of the kept samples (16 kHz mono) to `samples`;
  // the number moved.
  std::size_t TakeRecordingMix(int16_t* samples, std::size_t capacity);

private:
  struct Datagram
  {
    bool rtcp;
    std::vector<uint8_t> bytes;
  };

  bool IsChannel(int channel) const { return m_channelExists && channel == 0; }
  void Capture(Frame& frame);
  void SendFrame(const Frame& frame, std::vector<Datagram>& out);
  void Playout();
  void StopClock();
  void ClockLoop();

  std::mutex m_mutex;  // guards every field below but the clock thread's own
  IConferenceVoiceEngineCallback* m_callback = nullptr;
  const bool m_clockThread;
  bool m_initialised = false;
  bool m_ns = false, m_agc = false, m_ec = false;
  int m_nsMode = 0, m_agcMode = 0, m_ecMode = 0;
  int m_recordingDevice = 0;
  int m_playoutDevice = 0;
  bool m_systemInputMute = false, m_systemOutputMute = false;
  int m_micVolume = 128, m_speakerVolume = 128;

  bool m_channelExists = false;
  bool m_externalTransport = false;
  bool m_receiving = false, m_playing = false, m_sending = false;
  bool m_rtcp = false;
  bool m_inputMute = false;
  bool m_vad = false, m_dtxDisabled = false;
  int m_vadMode = 0;
  VoiceCodecRecord m_sendCodec;
  uint32_t m_ssrc = 0;
  bool m_ssrcSet = false;
  uint16_t m_sequence = 0;
  uint32_t m_timestamp = 0;
  uint32_t m_packetCount = 0, m_octetCount = 0;
  uint32_t m_rtcpSent = 0, m_rtcpReceived = 0;
  int m_ticksSinceRtcp = 0;
  bool m_lastFrameSent = false;  // for the marker of a talk spurt's first packet
  double m_phase = 0;

  CVoiceActivityDetector m_vadDetector;
  CLevelMeter m_inputMeter, m_outputMeter;
  CAudioMixer m_mixer;
  CWavWriter m_wav;
  bool m_wavTried = false;

  bool m_tapOn = false;
  std::vector<int16_t> m_tap;  // oldest first
  Frame m_lastCapture;         // this tick's microphone frame, when sending

  std::vector<int16_t> m_fileSamples;
  std::size_t m_filePosition = 0;
  bool m_filePlaying = false, m_fileLoop = false;
  float m_fileScale = 1.0f;

  std::thread m_clock;
  std::mutex m_clockMutex;  // guards m_stop
  std::condition_variable m_clockWake;
  bool m_stop = false;
};

}  // namespace sonarel
