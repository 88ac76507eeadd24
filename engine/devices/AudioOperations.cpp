// The engine's audio operations: each forwards to one operation of the audio
// manager, which takes its lock and answers failure without calling the
// voice engine while audio is not running. Run on the caller's thread.
#include <cstring>

#include "AudioMgr.h"
#include "KIVProtocolImpl.h"

namespace {

int Result(bool succeeded)
{
  return succeeded ? e_kiv_ok : e_kiv_refused;
}

struct DeviceText
{
  static constexpr size_t kSize = 128;
  char name[kSize] = {};
  char guid[kSize] = {};

  bool CopyTo(char* nameOut, char* guidOut)
  {
    name[kSize - 1] = '\0';
    guid[kSize - 1] = '\0';
    if (nameOut != nullptr)
      std::memcpy(nameOut, name, std::strlen(name) + 1);
    if (guidOut != nullptr)
      std::memcpy(guidOut, guid, std::strlen(guid) + 1);
    return true;
  }
};

}  // namespace

int CKIVProtocolImpl::GetMicVolume(int* volume)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  // Without audio nothing was read: a failure, never a volume of 0.
  return Result(m_pAudioMgr->GetMicVolume(volume));
}

int CKIVProtocolImpl::GetSpeakerVolume(int* volume)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  return Result(m_pAudioMgr->GetSpeakerVolume(volume));
}

int CKIVProtocolImpl::SetMicVolume(int volume)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  return Result(m_pAudioMgr->SetMicVolume(volume));
}

int CKIVProtocolImpl::SetSpeakerVolume(int volume)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  return Result(m_pAudioMgr->SetSpeakerVolume(volume));
}

int CKIVProtocolImpl::GetVoiceProcessing(bool* echoCancellation, bool* noiseSuppression,
                                         bool* gainControl, bool* voiceDetection)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if (echoCancellation != nullptr)
    *echoCancellation = m_pAudioMgr->IsEchoCancellationOn();
  if (noiseSuppression != nullptr)
    *noiseSuppression = m_pAudioMgr->IsNoiseSuppressionOn();
  if (gainControl != nullptr)
    *gainControl = m_pAudioMgr->IsGainControlOn();
  if (voiceDetection != nullptr)
    *voiceDetection = m_pAudioMgr->IsVoiceDetectionOn();
  // The flags read false without audio; that they were not read is said.
  return Result(m_pAudioMgr->GetVoiceEngine() != nullptr);
}

int CKIVProtocolImpl::SetVoiceProcessing(bool echoCancellation, bool noiseSuppression,
                                         bool gainControl, bool voiceDetection)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  // Switches already as asked need nothing; one that had to change and
  // did not (audio not running, the voice engine refused) is a failure.
  CAudioMgr& audio = *m_pAudioMgr;
  bool applied = true;
  if (audio.IsEchoCancellationOn() != echoCancellation)
    applied = audio.SetEchoCancellation(echoCancellation) && applied;
  if (audio.IsNoiseSuppressionOn() != noiseSuppression)
    applied = audio.SetNoiseSuppression(noiseSuppression) && applied;
  if (audio.IsGainControlOn() != gainControl)
    applied = audio.SetGainControl(gainControl) && applied;
  if (audio.IsVoiceDetectionOn() != voiceDetection)
    applied = audio.SetVoiceDetection(voiceDetection) && applied;
  return Result(applied);
}

bool CKIVProtocolImpl::IsPlayoutTest()
{
  return m_pAudioMgr->IsPlayoutTest();
}

bool CKIVProtocolImpl::IsLoopbackTest()
{
  return m_pAudioMgr->IsLoopbackTest();
}

int CKIVProtocolImpl::StartAudio(int recordingDevice, int playoutDevice, int codec,
                                 bool echoCancellation, bool noiseSuppression, bool gainControl,
                                 bool voiceDetection, int usage)
{
  return Result(m_pAudioMgr->StartAudio(recordingDevice, playoutDevice, codec, echoCancellation,
                                        noiseSuppression, gainControl, voiceDetection, usage));
}

int CKIVProtocolImpl::StopAudio()
{
  // The recorder must not hold the voice engine that stopping destroys.
  ReleaseRecorderVoiceEngine();
  return m_pAudioMgr->StopAudio() ? 1 : 0;
}

int CKIVProtocolImpl::GetNumOfRecordingDevices(int* count)
{
  return Result(m_pAudioMgr->GetNumOfRecordingDevices(count));
}

int CKIVProtocolImpl::GetNumOfPlayoutDevices(int* count)
{
  return Result(m_pAudioMgr->GetNumOfPlayoutDevices(count));
}

// The voice engine fills at most 128 bytes of each; they are read into
// buffers of our own, so that what reaches the caller is always terminated.
int CKIVProtocolImpl::GetRecordingDeviceName(int index, char* name, char* guid)
{
  DeviceText text;
  return Result(m_pAudioMgr->GetRecordingDeviceName(index, text.name, text.guid) &&
                text.CopyTo(name, guid));
}

int CKIVProtocolImpl::GetPlayoutDeviceName(int index, char* name, char* guid)
{
  DeviceText text;
  return Result(m_pAudioMgr->GetPlayoutDeviceName(index, text.name, text.guid) &&
                text.CopyTo(name, guid));
}

int CKIVProtocolImpl::QueryRecordingDeviceStatus(bool* available)
{
  return Result(m_pAudioMgr->GetRecordingDeviceStatus(available));
}

int CKIVProtocolImpl::QueryPlayoutDeviceStatus(bool* available)
{
  return Result(m_pAudioMgr->GetPlayoutDeviceStatus(available));
}

int CKIVProtocolImpl::SetRecordingDevice(int index)
{
  return Result(m_pAudioMgr->SetRecordingDevice(index));
}

int CKIVProtocolImpl::SetPlayoutDevice(int index)
{
  return Result(m_pAudioMgr->SetPlayoutDevice(index));
}

int CKIVProtocolImpl::SetSystemOutputMute(bool mute)
{
  return Result(m_pAudioMgr->SetSystemOutputMute(mute));
}

int CKIVProtocolImpl::GetSystemOutputMute(bool* mute)
{
  return Result(m_pAudioMgr->GetSystemOutputMute(mute));
}

int CKIVProtocolImpl::SetInputMute(bool mute)
{
  return Result(m_pAudioMgr->SetInputMute(mute));
}

int CKIVProtocolImpl::GetInputMute(bool* mute)
{
  return Result(m_pAudioMgr->GetInputMute(mute));
}

int CKIVProtocolImpl::SetSystemInputMute(bool mute)
{
  return Result(m_pAudioMgr->SetSystemInputMute(mute));
}

int CKIVProtocolImpl::GetSystemInputMute(bool* mute)
{
  return Result(m_pAudioMgr->GetSystemInputMute(mute));
}

int CKIVProtocolImpl::GetSpeechInputLevel(unsigned* level)
{
  return Result(m_pAudioMgr->GetSpeechInputLevel(level));
}

int CKIVProtocolImpl::GetSpeechOutputLevel(unsigned* level)
{
  return Result(m_pAudioMgr->GetSpeechOutputLevel(level));
}

bool CKIVProtocolImpl::GetRecordingDeviceStatus()
{
  return m_pAudioMgr->IsRecordingDeviceAvailable();
}

bool CKIVProtocolImpl::GetPlayoutDeviceStatus()
{
  return m_pAudioMgr->IsPlayoutDeviceAvailable();
}
