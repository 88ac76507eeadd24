// The engine's video operations: the video engine's configuration, devices
// and options, the local preview, and the windows, captions and picture
// effects of the member streams shown here, all through the video manager.
// Stream indexes other than 0 and 1 are refused.
#include "KIVProtocolImpl.h"

#include "VideoEngine.h"
#include "VideoMgr.h"

#include <sstream>

namespace {

// Only indexes 0 and 1 name a stream the manager keeps; every wrapper below checks this first and
// then fails with 1, returns false or does nothing.
bool ValidStream(int stream)
{
  return stream == 0 || stream == 1;
}

}  // namespace

// As with the other int operations here, 0 means success and 1 failure. The network-adaptive flag
// is stored before the start, so it stays set even when the start fails.
int CKIVProtocolImpl::StartVideoEngine(VideoEngineConfig config)
{
  m_networkAdaptive = config.networkAdaptive;
  return m_pVideoMgr->Start(config) ? 0 : 1;
}

int CKIVProtocolImpl::StopVideoEngine()
{
  // With no video engine there is nothing to stop and the result is 1; otherwise the engine's own
  // result is passed on.
  CVideoEngine* videoEngine = m_pVideoMgr->VideoEngine();
  return videoEngine != nullptr ? videoEngine->Stop() : 1;
}

int CKIVProtocolImpl::SetVideoEngineConfig(VideoEngineConfig config)
{
  m_networkAdaptive = config.networkAdaptive;
  const bool applied = m_pVideoMgr->SetConfig(config);
  // The encoder parameters are announced whether or not the manager applied the configuration.
  AnnounceEncoderParameters();
  return applied ? 0 : 1;
}

int CKIVProtocolImpl::GetVideoEngineConfig(VideoEngineConfig* config)
{
  // Returns 0 either way; with no engine the caller's record is left as it was.
  if (CVideoEngine* videoEngine = m_pVideoMgr->VideoEngine())
    videoEngine->GetConfig(config);
  return 0;
}

int CKIVProtocolImpl::GetVideoDeviceList(std::list<VideoDeviceInfo>& devices)
{
  if (CVideoEngine* videoEngine = m_pVideoMgr->VideoEngine())
    videoEngine->GetDeviceList(devices);
  return 0;
}

int CKIVProtocolImpl::QueryVideoEngineText(PString* text, int first, int second)
{
  // The buffer starts zeroed, so with no engine the text comes back empty.
  char buffer[256] = {};
  if (CVideoEngine* videoEngine = m_pVideoMgr->VideoEngine())
    videoEngine->QueryText(buffer, first, second);
  // Forcing the last byte to zero keeps the copy into the PString within the 256 bytes even when
  // the engine fills all of them.
  buffer[sizeof buffer - 1] = '\0';
  if (text != nullptr)
    *text = buffer;
  return 0;
}

int CKIVProtocolImpl::SetVideoEngineOption(int value)
{
  if (CVideoEngine* videoEngine = m_pVideoMgr->VideoEngine())
    videoEngine->SetOption(value);
  return 0;
}

int CKIVProtocolImpl::ShowVideoAdjustDialog(KIVWindowHandle owner)
{
  if (CVideoEngine* videoEngine = m_pVideoMgr->VideoEngine())
    videoEngine->ShowAdjustDialog(owner);
  return 0;
}

int CKIVProtocolImpl::SetVideoEngineSetting(int value)
{
  if (CVideoEngine* videoEngine = m_pVideoMgr->VideoEngine())
    videoEngine->SetSetting(value);
  return 0;
}

int CKIVProtocolImpl::SetLocalVideoWindow(KIVWindowHandle window)
{
  return m_pVideoMgr->SetLocalWindow(window) ? 0 : 1;
}

int CKIVProtocolImpl::CheckRemoteVideo(int memberId, int stream)
{
  // The && stops at an invalid index, so the manager is never asked about it and the answer is 1.
  return ValidStream(stream) && m_pVideoMgr->IsVideoShown(uint32_t(memberId), stream) ? 0 : 1;
}

int CKIVProtocolImpl::CheckLocalVideo()
{
  return m_pVideoMgr->IsLocalVideoShown() ? 0 : 1;
}

int CKIVProtocolImpl::SetRemoteVideoCaption(int memberId, int stream, const PString& text,
                                            int line)
{
  return ValidStream(stream) && m_pVideoMgr->SetCaption(uint32_t(memberId), stream, text, line)
             ? 0
             : 1;
}

int CKIVProtocolImpl::SetLocalVideoCaption(const PString& text, int line)
{
  return m_pVideoMgr->SetLocalCaption(text, line) ? 0 : 1;
}

int CKIVProtocolImpl::SetVideoOriginalRatio(int memberId, int stream, bool originalRatio)
{
  return ValidStream(stream) &&
                 m_pVideoMgr->SetOriginalRatio(uint32_t(memberId), stream, originalRatio)
             ? 0
             : 1;
}

int CKIVProtocolImpl::EnableLocalVideo(bool enable)
{
  CVideoEngine* videoEngine = m_pVideoMgr->VideoEngine();
  // 1 when there is no engine or the engine refuses.
  return videoEngine != nullptr && videoEngine->EnableLocalVideo(enable) ? 0 : 1;
}

int CKIVProtocolImpl::RefreshVideoInfo(int memberId, int stream, bool show)
{
  // ReadCounters also resets the manager's bytes and frames, so each call reports the period since
  // the one before.
  int bytes = 0, frames = 0, width = 0, height = 0;
  if (!ValidStream(stream) ||
      !m_pVideoMgr->ReadCounters(uint32_t(memberId), stream, &bytes, &frames, &width, &height))
    return 1;
  PString line;
  if (show) {
    std::ostringstream text;
    // bytes / 128 is bytes × 8 / 1024, in kilobits: 64000 bytes show as 500kbps, giving for
    // example "640 x 480 25fps 500kbps".
    text << width << " x " << height << " " << frames << "fps"
         << " " << bytes / 128 << "kbps";
    line = text.str().c_str();
  }
  m_pVideoMgr->SetCaption(uint32_t(memberId), stream, line, 1);
  m_pVideoMgr->IsVideoShown(uint32_t(memberId), stream);
  return 0;
}

int CKIVProtocolImpl::SetVideoRenderMode(int mode)
{
  return m_pVideoMgr->SetRenderMode(mode) ? 0 : 1;
}

// The colour of the captions: kept for the next start, and given at once to
// every renderer, so that the captions drawn from now on take it.
void CKIVProtocolImpl::SetVideoFontColor(int colour)
{
  // Without a configuration the colour reaches the renderers only and is not kept for the next
  // start.
  if (m_pConfig != nullptr)
    m_pConfig->SetInteger("video_font_color", colour);
  m_pVideoMgr->SetFontColour(colour);
}

int CKIVProtocolImpl::SetVideoDeinterlace(bool deinterlace)
{
  if (CVideoEngine* videoEngine = m_pVideoMgr->VideoEngine())
    videoEngine->SetDeinterlace(deinterlace);
  return 0;
}

int CKIVProtocolImpl::GetVideoCaptureDeviceStatus()
{
  CVideoEngine* videoEngine = m_pVideoMgr->VideoEngine();
  // With no video engine the status is 0.
  return videoEngine != nullptr ? videoEngine->GetCaptureDeviceStatus() : 0;
}

void CKIVProtocolImpl::SetVideoColorEnhancement(int memberId, int stream, bool enable)
{
  if (ValidStream(stream))
    m_pVideoMgr->SetColourEnhancement(uint32_t(memberId), stream, enable);
}

bool CKIVProtocolImpl::GetVideoColorEnhancement(int memberId, int stream)
{
  // For an invalid index the getters answer false, the same as an effect that is off.
  return ValidStream(stream) && m_pVideoMgr->GetColourEnhancement(uint32_t(memberId), stream);
}

void CKIVProtocolImpl::SetVideoDenoise(int memberId, int stream, bool enable)
{
  if (ValidStream(stream))
    m_pVideoMgr->SetNoiseReduction(uint32_t(memberId), stream, enable);
}

bool CKIVProtocolImpl::GetVideoDenoise(int memberId, int stream)
{
  return ValidStream(stream) && m_pVideoMgr->GetNoiseReduction(uint32_t(memberId), stream);
}

void CKIVProtocolImpl::AdjustVideoBrightness(int memberId, int stream, bool brighter)
{
  if (ValidStream(stream))
    m_pVideoMgr->AdjustBrightness(uint32_t(memberId), stream, brighter);
}
