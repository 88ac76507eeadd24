// The outside voice engine (sonarel.dll), bound through its import library:
// capture, playout, codecs, voice processing and RTP/RTCP on voice channels.
// The engine makes one with IConferenceVoiceEngine::CreateEngine and gives it
// back with IConferenceVoiceEngine::DestroyEngine; the interface has no
// virtual destructor and begins with Init. Results are 0 for success and -1
// for failure unless said otherwise.
#pragma once

#include "ConferenceVoiceEngineCallback.h"

#if defined(_WIN32)
#  if defined(SONAREL_EXPORTS)
#    define SONAREL_API __declspec(dllexport)
#  else
#    define SONAREL_API __declspec(dllimport)
#  endif
#else
#  define SONAREL_API
#endif

// One codec as the voice engine lists it. The engine relies on the payload
// type (first), the name and the rate; a rate of -1 lets the codec choose.
struct VoiceCodecRecord
{
  int payloadType;
  char name[32];
  int sampleRate;   // Hz
  int packetSize;   // samples per packet
  int channels;
  int rate;         // bits per second
};

class IConferenceVoiceEngine
{
public:
  // False when the engine cannot be used.
  virtual bool Init(int options) = 0;

  virtual int SetNsStatus(bool enable, int mode) = 0;
  virtual int GetNsStatus(bool* enabled, int* mode) = 0;
  virtual int SetAgcStatus(bool enable, int mode) = 0;
  virtual int GetAgcStatus(bool* enabled, int* mode) = 0;
  virtual int SetEcStatus(bool enable, int mode) = 0;
  virtual int GetEcStatus(bool* enabled, int* mode) = 0;

  // The number of codec records; GetCodec fills the index-th.
  virtual int GetNumOfCodecs() = 0;
  virtual int GetCodec(int index, VoiceCodecRecord* codec) = 0;
  virtual int SetSendCodec(int channel, const VoiceCodecRecord* codec) = 0;
  virtual int GetSendCodec(int channel, VoiceCodecRecord* codec) = 0;

  // Voice-activity detection; while it is on and no discontinuous
  // transmission is asked to be disabled, silent frames are not sent.
  virtual int SetVadStatus(int channel, bool enable, int mode, bool disableDtx) = 0;
  virtual int GetVadStatus(int channel, bool* enabled, int* mode, bool* dtxDisabled) = 0;

  // Plays a sound file into the channel's playout. Format 7: 16-bit mono
  // PCM at 16 kHz. IsPlayingFileLocally is non-zero while it plays.
  virtual int StartPlayingFileLocally(int channel, const char* fileName, bool loop, int format,
                                      float volumeScaling, int startMilliseconds,
                                      int stopMilliseconds) = 0;
  virtual int StopPlayingFileLocally(int channel) = 0;
  virtual int IsPlayingFileLocally(int channel) = 0;

  // Devices. Names and identifiers are UTF-8 and fill at most 128 bytes
  // each (terminated). Index -1 and -2 select the default device.
  virtual int GetNumOfRecordingDevices(int* count) = 0;
  virtual int GetNumOfPlayoutDevices(int* count) = 0;
  virtual int GetRecordingDeviceName(int index, char* name, char* guid) = 0;
  virtual int GetPlayoutDeviceName(int index, char* name, char* guid) = 0;
  virtual int GetRecordingDeviceStatus(bool* available) = 0;
  virtual int GetPlayoutDeviceStatus(bool* available) = 0;
  virtual int SetRecordingDevice(int index, int channelSelection) = 0;
  virtual int SetPlayoutDevice(int index) = 0;

  // Outgoing datagrams of the channel then go to the callback's SendPacket
  // and SendRTCPPacket; incoming ones come in through the two calls below.
  virtual int RegisterExternalTransport(int channel) = 0;
  virtual int ReceivedRTPPacket(int channel, const void* data, int length) = 0;
  virtual int ReceivedRTCPPacket(int channel, const void* data, int length) = 0;
  virtual int SetLocalSSRC(int channel, unsigned ssrc) = 0;
  virtual int SetRTCPStatus(int channel, bool enable) = 0;

  // Volumes 0-255; levels 0-9.
  virtual int SetSystemInputMute(bool mute) = 0;
  virtual int GetSystemInputMute(bool* mute) = 0;
  virtual int SetSystemOutputMute(bool mute) = 0;
  virtual int GetSystemOutputMute(bool* mute) = 0;
  virtual int SetMicVolume(int volume) = 0;
  virtual int GetMicVolume(int* volume) = 0;
  virtual int SetSpeakerVolume(int volume) = 0;
  virtual int GetSpeakerVolume(int* volume) = 0;
  virtual int SetInputMute(int channel, bool mute) = 0;
  virtual int GetInputMute(int channel, bool* mute) = 0;
  virtual int GetSpeechInputLevel(unsigned* level) = 0;
  virtual int GetSpeechOutputLevel(int channel, unsigned* level) = 0;

  // The channel id (>= 0), or -1.
  virtual int CreateChannel() = 0;
  virtual int DeleteChannel(int channel) = 0;
  virtual int StartReceive(int channel) = 0;
  virtual int StartPlayout(int channel) = 0;
  virtual int StartSend(int channel) = 0;
  virtual int StopSend(int channel) = 0;

  virtual int RegisterCallback(IConferenceVoiceEngineCallback* callback) = 0;

  // Null when no engine can be made. DestroyEngine stops every channel and
  // frees the engine; no callback runs after it returns.
  SONAREL_API static IConferenceVoiceEngine* CreateEngine();
  SONAREL_API static void DestroyEngine(IConferenceVoiceEngine* engine);

protected:
  ~IConferenceVoiceEngine() {}
};

// The voice engine's recording tap (what this terminal hears and says,
// 16 kHz mono 16-bit), for the recorder: turned on, samples are kept (at
// most 5 s) until taken; the number taken is returned.
extern "C" {
SONAREL_API void SonarelSetRecordingTap(IConferenceVoiceEngine* engine, bool on);
SONAREL_API int SonarelTakeRecordingMix(IConferenceVoiceEngine* engine, short* samples,
                                        int capacity);
}
