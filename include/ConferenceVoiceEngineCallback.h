// The outside voice engine's callback (sonarel.dll). It has no virtual
// destructor; the voice engine never deletes it. The eight notifications come
// first and carry nothing the conference needs; SendPacket and SendRTCPPacket
// receive every outgoing datagram, on the voice engine's thread.
#pragma once

class IConferenceVoiceEngineCallback
{
public:
  virtual void OnVoiceError(int channel, int error) = 0;
  virtual void OnPacketTimeout(int channel, int direction, int milliseconds) = 0;
  virtual void OnConnectionState(int channel, bool alive, int silenceMilliseconds) = 0;
  virtual void OnIncomingSSRCChanged(int channel, unsigned ssrc) = 0;
  virtual void OnIncomingCSRCChanged(int channel, unsigned csrc, bool added) = 0;
  virtual void OnSpeechLevel(int channel, int level) = 0;
  virtual void OnNetworkStatistics(int channel, int fractionLost, int jitter,
                                   int roundTripMilliseconds, int packetsLost) = 0;
  virtual void OnPlayoutFileEnded(int channel, int fileId) = 0;

  // An RTP (RTCP) datagram to send; 0 when it was taken.
  virtual int SendPacket(int channel, const void* data, int length) = 0;
  virtual int SendRTCPPacket(int channel, const void* data, int length) = 0;

protected:
  // Not deleted through this interface.
  ~IConferenceVoiceEngineCallback() {}
};
