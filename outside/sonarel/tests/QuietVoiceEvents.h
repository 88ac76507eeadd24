// A voice-engine callback that ignores the engine's notifications: a test
// derives from it and gives only the transport (SendPacket, SendRTCPPacket).
#pragma once

#include "ConferenceVoiceEngineCallback.h"

class QuietVoiceEvents : public IConferenceVoiceEngineCallback
{
public:
  void OnVoiceError(int, int) override {}
  void OnPacketTimeout(int, int, int) override {}
  void OnConnectionState(int, bool, int) override {}
  void OnIncomingSSRCChanged(int, unsigned) override {}
  void OnIncomingCSRCChanged(int, unsigned, bool) override {}
  void OnSpeechLevel(int, int) override {}
  void OnNetworkStatistics(int, int, int, int, int) override {}
  void OnPlayoutFileEnded(int, int) override {}
};
