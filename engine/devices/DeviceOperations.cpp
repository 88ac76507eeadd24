// Device, recording and video-setting operations: recording; the folders
// and the prompt sound kept in the configuration; the camera-control
// settings. Run on the caller's thread. The audio operations are in
// AudioOperations.cpp, over the audio manager; the video operations are the
// video manager's (media/VideoOperations.cpp).
//
// NOT BUILT YET. Until these operations are written each answers as it does
// when the component behind it is missing: 18 when an operation that needs a
// conference is called outside one, otherwise 1 (failure); false from a flag
// getter; the empty text from a text getter; GetVideoCaptureDeviceStatus 0
// (no capture device).
#include "KIVProtocolImpl.h"

namespace {

int ConferenceOperationNotBuilt(const CConnectionMgr& connections)
{
  return connections.IsConferenceConnected() ? e_kiv_refused : e_kiv_not_in_conference;
}

}  // namespace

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

