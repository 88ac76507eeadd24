// Device, recording and video-setting operations: network adaptation, media
// statistics, recording, the folders and the prompt sound kept in the
// configuration. Run on the caller's thread. The audio operations are in
// AudioOperations.cpp, over the audio manager; the video operations are the
// video manager's (media/VideoOperations.cpp); the camera settings are in
// CameraHost.cpp.
//
// The recorder (capturo.dll) is made by the first start and lives as long
// as the engine; it is given the running voice engine at every start and
// lets go of it before audio stops. Without the recorder library in the
// build, recording is refused.
#include <ctime>

#include "AppShare.h"
#include "AudioMgr.h"
#include "DeviceState.h"
#include "FileShare.h"
#include "KIVProtocolImpl.h"
#include "RecordingName.h"
#include "VideoMgr.h"

#if defined(KIV_HAVE_CAPTURO)
#  include "Recorder.h"
#endif

namespace {

PString ConfigText(PConfig* config, const char* key)
{
  return config != nullptr ? config->GetString(key) : PString();
}

[[maybe_unused]] RecordingTime LocalTimeNow()
{
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return RecordingTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace

void CKIVProtocolImpl::CreateDeviceState()
{
  m_pDeviceState = new CDeviceState;
}

void CKIVProtocolImpl::DestroyDeviceState()
{
  if (m_pDeviceState == nullptr)
    return;
  {
    // A recording still running is completed, and the recorder lets go of
    // the voice engine before the audio manager destroys it. The recorder
    // itself stays with its library, which offers no way to give it back.
    PWaitAndSignal lock(m_pDeviceState->recorderMutex);
#if defined(KIV_HAVE_CAPTURO)
    if (m_pRecorder != nullptr) {
      m_pRecorder->Stop();
      m_pRecorder->SetVoiceEngine(nullptr, 0);
      m_pRecorder = nullptr;
    }
#endif
    m_recording = 0;
  }
  delete m_pDeviceState;
  m_pDeviceState = nullptr;
}

void CKIVProtocolImpl::ReleaseRecorderVoiceEngine()
{
  PWaitAndSignal lock(m_pDeviceState->recorderMutex);
#if defined(KIV_HAVE_CAPTURO)
  if (m_pRecorder != nullptr)
    m_pRecorder->SetVoiceEngine(nullptr, 0);
#endif
}

int CKIVProtocolImpl::SetNetworkAdaptive(bool enable)
{
  m_networkAdaptive = enable ? 1 : 0;
  if (m_pConfig != nullptr)
    m_pConfig->SetInteger("enable_network_adaptive", enable ? 1 : 0);
  return e_kiv_ok;
}

bool CKIVProtocolImpl::GetNetworkAdaptive()
{
  return m_networkAdaptive != 0;
}

// Drains the sources of one kind into the shares, so that the status line's
// share keeps what this reading took from the counters.
int CKIVProtocolImpl::GetMediaStatistics(MediaStatistics* statistics, int kind)
{
  if (!m_pConnectionMgr->IsConferenceConnected())
    return e_kiv_not_in_conference;
  if (statistics == nullptr)
    return e_kiv_refused;
  CStatisticsShares& shares = m_pDeviceState->shares;
  if (kind == 0 || kind == 2) {
    const int stream = kind == 0 ? 0 : 1;
    MediaStatistics sending;
    MediaStatistics receiving;
    if (m_pConnectionMgr->GetChannelStatistics(stream, sending))
      shares.AddVideoSending(stream, sending.sending);
    if (m_pVideoMgr != nullptr && m_pVideoMgr->ReadStatistics(stream, &receiving))
      shares.AddVideoReceiving(stream, receiving.receiving);
    return shares.TakeVideo(CStatisticsShares::kMediaStatistics, stream, *statistics)
               ? e_kiv_ok
               : e_kiv_refused;
  }
  if (kind != 1)
    return e_kiv_refused;
  PString codec;
  uint32_t sent = 0;
  uint32_t received = 0;
  if (!m_pAudioMgr->ReadStatistics(codec, sent, received))
    return e_kiv_refused;  // audio is not running: nothing to tell
  shares.AddAudio(codec, sent, received);
  shares.TakeAudio(CStatisticsShares::kMediaStatistics, codec, sent, received);
  statistics->sending.name = codec;
  statistics->sending.bytesSinceLastReading = static_cast<int32_t>(sent);
  statistics->receiving.bytesSinceLastReading = static_cast<int32_t>(received);
  return e_kiv_ok;
}

int CKIVProtocolImpl::StartRecording(int frameRate, int quality)
{
#if defined(KIV_HAVE_CAPTURO)
  PWaitAndSignal lock(m_pDeviceState->recorderMutex);
  if (m_pRecorder == nullptr) {
    m_pRecorder = CreateNewRecoder();
    if (m_pRecorder == nullptr)
      return e_kiv_refused;
  }
  if (m_recording)
    return e_kiv_ok;  // one recording at a time: the running one goes on
  // The voice engine of now: audio may have been restarted since the last
  // recording, and the recorder must never hold a destroyed one.
  m_pRecorder->SetVoiceEngine(m_pAudioMgr->GetVoiceEngine(), 0);
  const PString path = RecordingFileName(ConfigText(m_pConfig, "recording_folder"),
                                         LocalTimeNow(),
                                         [](const PString& name) { return PFile::Exists(name); });
  if (path.IsEmpty())
    return e_kiv_refused;
  // The frame rate and quality are the recorder's to judge: they pass as given.
  const bool started = m_pRecorder->Start(path, frameRate, quality);
  m_recording = started ? 1 : 0;
  return started ? e_kiv_ok : e_kiv_refused;
#else
  (void)frameRate;
  (void)quality;
  return e_kiv_refused;
#endif
}

bool CKIVProtocolImpl::IsRecording()
{
  return m_recording != 0;
}

int CKIVProtocolImpl::CheckRecorder()
{
#if defined(KIV_HAVE_CAPTURO)
  PWaitAndSignal lock(m_pDeviceState->recorderMutex);
  if (m_pRecorder != nullptr && m_recording)
    return m_pRecorder->IsRecording() ? e_kiv_ok : e_kiv_refused;
#endif
  return e_kiv_refused;
}

int CKIVProtocolImpl::StopRecording()
{
#if defined(KIV_HAVE_CAPTURO)
  PWaitAndSignal lock(m_pDeviceState->recorderMutex);
  if (m_pRecorder == nullptr || !m_recording)
    return e_kiv_refused;
  m_recording = 0;
  return m_pRecorder->Stop() ? e_kiv_ok : e_kiv_refused;
#else
  return e_kiv_refused;
#endif
}

int CKIVProtocolImpl::SetRecordingFolder(const PString& folder)
{
  if (m_pConfig == nullptr)
    return e_kiv_refused;
  m_pConfig->SetString("recording_folder", folder);
  return e_kiv_ok;
}

int CKIVProtocolImpl::SetDownloadFolder(const PString& folder)
{
  if (m_pConfig == nullptr)
    return e_kiv_refused;
  m_pConfig->SetString("download_folder", folder);
  if (CModuleSlot<CFileShare>::Use fileShare(m_pFileShare); fileShare)
    fileShare->SetDownloadFolder(folder);
  return e_kiv_ok;
}

int CKIVProtocolImpl::SetSystemPromptSound(const PString& waveFile)
{
  if (m_pConfig == nullptr)
    return e_kiv_refused;
  m_pConfig->SetString("system_prompt_sound", waveFile);
  if (CModuleSlot<CAppShare>::Use appShare(m_pAppShare); appShare)
    appShare->SetPromptSound(waveFile);
  return e_kiv_ok;
}

PString CKIVProtocolImpl::GetRecordingFolder()
{
  return ConfigText(m_pConfig, "recording_folder");
}

PString CKIVProtocolImpl::GetDownloadFolder()
{
  return ConfigText(m_pConfig, "download_folder");
}

PString CKIVProtocolImpl::GetSystemPromptSound()
{
  return ConfigText(m_pConfig, "system_prompt_sound");
}
