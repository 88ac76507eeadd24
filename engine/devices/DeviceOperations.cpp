// Device, recording and video-setting operations (the audio ones are in
// AudioOperations.cpp): the video engine's
// configuration, devices, windows, captions and per-stream picture options
// through the video manager; recording; the folders and the prompt sound
// kept in the configuration; the camera-control settings. Run on the
// caller's thread.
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

int CKIVProtocolImpl::StartVideoEngine(VideoEngineConfig /*config*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::StopVideoEngine()
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetVideoEngineConfig(VideoEngineConfig /*config*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::GetVideoEngineConfig(VideoEngineConfig* /*config*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::GetVideoDeviceList(std::list<VideoDeviceInfo>& /*devices*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::QueryVideoEngineText(PString* /*text*/, int /*first*/, int /*second*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetVideoEngineOption(int /*value*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::ShowVideoAdjustDialog(KIVWindowHandle /*owner*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetVideoEngineSetting(int /*value*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetLocalVideoWindow(KIVWindowHandle /*window*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::CheckRemoteVideo(int /*memberId*/, int /*stream*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::CheckLocalVideo()
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetRemoteVideoCaption(int /*memberId*/, int /*stream*/,
                                            const PString& /*text*/, int /*line*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetLocalVideoCaption(const PString& /*text*/, int /*line*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetVideoOriginalRatio(int /*memberId*/, int /*stream*/,
                                            bool /*originalRatio*/)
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

int CKIVProtocolImpl::EnableLocalVideo(bool /*enable*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::RefreshVideoInfo(int /*memberId*/, int /*stream*/, bool /*show*/)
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

int CKIVProtocolImpl::SetVideoRenderMode(int /*mode*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::SetVideoDeinterlace(bool /*deinterlace*/)
{
  return e_kiv_refused;
}

int CKIVProtocolImpl::GetVideoCaptureDeviceStatus()
{
  return 0;
}

void CKIVProtocolImpl::SetVideoColorEnhancement(int /*memberId*/, int /*stream*/,
                                                bool /*enable*/)
{
}

bool CKIVProtocolImpl::GetVideoColorEnhancement(int /*memberId*/, int /*stream*/)
{
  return false;
}

void CKIVProtocolImpl::SetVideoDenoise(int /*memberId*/, int /*stream*/, bool /*enable*/)
{
}

bool CKIVProtocolImpl::GetVideoDenoise(int /*memberId*/, int /*stream*/)
{
  return false;
}

void CKIVProtocolImpl::AdjustVideoBrightness(int /*memberId*/, int /*stream*/,
                                             bool /*brighter*/)
{
}
