// Device, recording and video-setting operations: audio devices, volumes,
// mutes and levels through the audio manager; the video engine's
// configuration, devices, windows, captions and per-stream picture options
// through the video manager; recording; the folders and the prompt sound
// kept in the configuration; the camera-control settings. Run on the
// caller's thread. The video operations are the video manager's
// (media/VideoOperations.cpp).
//
// NOT BUILT YET. Until these operations are written each answers as it does
// when the component behind it is missing: 18 when an operation that needs a
// conference is called outside one, otherwise 1 (failure); false from a flag
// getter; the empty text from a text getter; StopAudio 0 (audio was not
// running) and GetVideoCaptureDeviceStatus 0 (no capture device).
#include "KIVProtocolImpl.h"

namespace {

int ConferenceOperationNotBuilt(const CConnectionMgr& connections)
{
  return connections.IsConferenceConnected() ? e_kiv_refused : e_kiv_not_in_conference;
}

}  // namespace

int CKIVProtocolImpl::GetMicVolume(int* /*volume*/)
{
  return ConferenceOperationNotBuilt(*m_pConnectionMgr);
}

int CKIVProtocolImpl::GetSpeakerVolume(int* /*volume*/)
{
  return ConferenceOperationNotBuilt(*m_pConnectionMgr);
}

int CKIVProtocolImpl::SetMicVolume(int /*volume*/)
{
  return ConferenceOperationNotBuilt(*m_pConnectionMgr);
}

int CKIVProtocolImpl::SetSpeakerVolume(int /*volume*/)
{
  return ConferenceOperationNotBuilt(*m_pConnectionMgr);
}

int CKIVProtocolImpl::GetVoiceProcessing(bool* /*echoCancellation*/, bool* /*noiseSuppression*/,
                                         bool* /*gainControl*/, bool* /*voiceDetection*/)
{
  return ConferenceOperationNotBuilt(*m_pConnectionMgr);
}

int CKIVProtocolImpl::SetVoiceProcessing(bool /*echoCancellation*/, bool /*noiseSuppression*/,
                                         bool /*gainControl*/, bool /*voiceDetection*/)
{
  return ConferenceOperationNotBuilt(*m_pConnectionMgr);
}

int CKIVProtocolImpl::SetNetworkAdaptive(bool /*enable*/)
{
  return e_kiv_refused;
}

bool CKIVProtocolImpl::GetNetworkAdaptive()
{
  return false;
}

int CKIVProtocolImpl::GetMediaStatistics(MediaStatistics* /*statistics*/, int /*kind*/)
{
  return ConferenceOperationNotBuilt(*m_pConnectionMgr);
}

bool CKIVProtocolImpl::IsPlayoutTest()
{
  return false;
}

bool CKIVProtocolImpl::IsLoopbackTest()
{
  return false;
}

int CKIVProtocolImpl::StartAudio(int /*recordingDevice*/, int /*playoutDevice*/, int /*codec*/,
                                 bool /*echoCancellation*/, bool /*noiseSuppression*/,
                                 bool /*gainControl*/, bool /*voiceDetection*/, int /*usage*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::StopAudio()
{
  return 0;
}

int CKIVProtocolImpl::GetNumOfRecordingDevices(int* /*count*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::GetNumOfPlayoutDevices(int* /*count*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::GetRecordingDeviceName(int /*index*/, char* /*name*/, char* /*guid*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::GetPlayoutDeviceName(int /*index*/, char* /*name*/, char* /*guid*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::QueryRecordingDeviceStatus(bool* /*available*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::QueryPlayoutDeviceStatus(bool* /*available*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetRecordingDevice(int /*index*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetPlayoutDevice(int /*index*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetSystemOutputMute(bool /*mute*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::GetSystemOutputMute(bool* /*mute*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetInputMute(bool /*mute*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::GetInputMute(bool* /*mute*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetSystemInputMute(bool /*mute*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::GetSystemInputMute(bool* /*mute*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::GetSpeechInputLevel(unsigned* /*level*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::GetSpeechOutputLevel(unsigned* /*level*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::StartRecording(int /*frameRate*/, int /*quality*/)
{
  return e_kiv_refused;
}

bool CKIVProtocolImpl::IsRecording()
{
  return false;
}

int CKIVProtocolImpl::CheckRecorder()
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::StopRecording()
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetRecordingFolder(const PString& /*folder*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetDownloadFolder(const PString& /*folder*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetSystemPromptSound(const PString& /*waveFile*/)
{
  return e_kiv_refused;
}

PString CKIVProtocolImpl::GetRecordingFolder()
{
  return PString();
}

PString CKIVProtocolImpl::GetDownloadFolder()
{
  return PString();
}

PString CKIVProtocolImpl::GetSystemPromptSound()
{
  return PString();
}

int CKIVProtocolImpl::GetPTZSettings(std::list<PString>& /*protocolNames*/,
                                     int* /*protocolIndex*/, int* /*portIndex*/,
                                     int* /*baudRateIndex*/, int* /*dataBitsIndex*/,
                                     int* /*stopBitsIndex*/, int* /*parityIndex*/,
                                     bool* /*remoteControl*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetPTZSettings(int /*protocolIndex*/, int /*portIndex*/,
                                     int /*baudRateIndex*/, int /*dataBitsIndex*/,
                                     int /*stopBitsIndex*/, int /*parityIndex*/,
                                     bool /*remoteControl*/)
{
  return e_kiv_refused;
}

bool CKIVProtocolImpl::GetRecordingDeviceStatus()
{
  return false;
}

bool CKIVProtocolImpl::GetPlayoutDeviceStatus()
{
  return false;
}

