// CAudioMgr: the conference's use of the outside voice engine (sonarel.dll).
// It makes and sets up the voice engine when the client starts audio,
// carries the voice engine's outgoing RTP and RTCP to the conference
// server's audio channel (no envelope, no queue), hands the datagrams of
// that channel to the voice engine, and puts a lock and a running check in
// front of every device, volume, mute, level and voice-processing call.
//
// Threads: the client's window thread starts, stops and calls the wrappers;
// the voice engine's own thread calls SendPacket and SendRTCPPacket (they
// take no lock); the audio receive thread calls OnAudioDatagram.
#pragma once

#include <ptlib.h>

#include <atomic>
#include <cstdint>

#include "ConferenceVoiceEngine.h"
#include "ConnectionMgr.h"

class CAudioMgr : public IConferenceVoiceEngineCallback, public CAudioDatagramSink
{
public:
  enum Usage
  {
    e_usage_conference = 0,
    e_usage_playout_test = 1,
    e_usage_loopback_test = 2,
  };

  // How the voice engine is made and given back: sonarel.dll's two static
  // functions, unless a caller supplies others.
  struct VoiceEngineFactory
  {
    IConferenceVoiceEngine* (*create)();
    void (*destroy)(IConferenceVoiceEngine*);
  };
  static VoiceEngineFactory SonarelFactory();

  // The connection manager may be null (then conference usage sends nothing).
  explicit CAudioMgr(CConnectionMgr* connectionMgr,
                     const VoiceEngineFactory& factory = SonarelFactory());
  ~CAudioMgr();
  CAudioMgr(const CAudioMgr&) = delete;
  CAudioMgr& operator=(const CAudioMgr&) = delete;

  // True when audio runs afterwards (also when it already ran).
  bool StartAudio(int recordingDevice, int playoutDevice, int codec, bool echoCancellation,
                  bool noiseSuppression, bool gainControl, bool voiceDetection, int usage);
  // False when audio was not running.
  bool StopAudio();
  bool IsRunning();

  // IConferenceVoiceEngineCallback: the notifications carry nothing the
  // conference needs.
  void OnVoiceError(int, int) override {}
  void OnPacketTimeout(int, int, int) override {}
  void OnConnectionState(int, bool, int) override {}
  void OnIncomingSSRCChanged(int, unsigned) override {}
  void OnIncomingCSRCChanged(int, unsigned, bool) override {}
  void OnSpeechLevel(int, int) override {}
  void OnNetworkStatistics(int, int, int, int, int) override {}
  void OnPlayoutFileEnded(int, int) override {}
  int SendPacket(int channel, const void* data, int length) override;
  int SendRTCPPacket(int channel, const void* data, int length) override;

  // CAudioDatagramSink: a datagram of the audio channel (not a probe).
  void OnAudioDatagram(const BYTE* data, PINDEX length) override;

  // Locked wrappers: false when audio is not running (getters then leave
  // their out-values as they were) or when the voice engine refused.
  bool SetNoiseSuppression(bool enable);
  bool SetGainControl(bool enable);
  bool SetEchoCancellation(bool enable);
  bool SetVoiceDetection(bool enable);
  bool ReceivedRTP(const void* data, int length);
  bool ReceivedRTCP(const void* data, int length);
  bool SetSystemInputMute(bool mute);
  bool SetSystemOutputMute(bool mute);
  bool SetMicVolume(int volume);
  bool SetSpeakerVolume(int volume);
  bool GetSystemInputMute(bool* mute);
  bool GetSystemOutputMute(bool* mute);
  bool GetMicVolume(int* volume);
  bool GetSpeakerVolume(int* volume);
  // The reported enable flags; false when not running.
  bool IsNoiseSuppressionOn();
  bool IsGainControlOn();
  bool IsEchoCancellationOn();
  bool IsVoiceDetectionOn();
  bool IsPlayoutTest();
  bool IsLoopbackTest();
  bool GetNumOfRecordingDevices(int* count);
  bool GetNumOfPlayoutDevices(int* count);
  bool GetRecordingDeviceName(int index, char* name, char* guid);
  bool GetPlayoutDeviceName(int index, char* name, char* guid);
  bool GetRecordingDeviceStatus(bool* available);
  bool GetPlayoutDeviceStatus(bool* available);
  bool IsRecordingDeviceAvailable();  // the flag itself; false when not running
  bool IsPlayoutDeviceAvailable();
  bool SetRecordingDevice(int index);
  bool SetPlayoutDevice(int index);
  bool SetInputMute(bool mute);
  bool GetInputMute(bool* mute);
  bool GetSpeechInputLevel(unsigned* level);
  bool GetSpeechOutputLevel(unsigned* level);

  // Audio statistics: the send codec's name and the bytes sent and received
  // since the last reading, which starts the next period. False (nothing
  // read or reset) when not running.
  bool ReadStatistics(PString& codecName, uint32_t& bytesSent, uint32_t& bytesReceived);

  // The running voice engine (null when stopped), for the recorder.
  IConferenceVoiceEngine* GetVoiceEngine();

private:
  // Runs a voice-engine call under the lock when audio runs; true when it
  // answered 0.
  template <typename Call>
  bool WhenRunning(Call call)
  {
    PWaitAndSignal lock(m_lock);
    return m_running && call(*m_pVoiceEngine) == 0;
  }
  // The enable flag of a voice-processing status getter.
  template <typename Call>
  bool FlagWhenRunning(Call call)
  {
    bool enabled = false;
    return WhenRunning([&](IConferenceVoiceEngine& voice) { return call(voice, enabled); }) &&
           enabled;
  }

  int SendDatagram(const void* data, int length, bool rtcp);
  void DestroyVoiceEngine();

  CConnectionMgr* m_pConnectionMgr;  // not owned
  const VoiceEngineFactory m_factory;
  IConferenceVoiceEngine* m_pVoiceEngine;
  int m_channel;
  PMutex m_lock;  // taken by every operation but the two send callbacks
  bool m_running;
  std::atomic<int> m_usage;  // read by the voice engine's thread

  // This engine's audio byte counters (a process may run several engines).
  std::atomic<uint32_t> m_bytesSent;
  std::atomic<uint32_t> m_bytesReceived;
};
