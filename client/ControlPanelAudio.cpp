// The control panel's microphone and speaker: the sliders, the mute
// toggles on their icons and the level meters.
#include "ControlPanelDlg.h"

#include "KIVProtocol.h"
#include "PanelRules.h"

using namespace panelrules;

// Any control id other than the microphone icon's is treated as the speaker. The picture is stored
// even before the button exists and is used as its skin later.
void CControlPanelDlg::SetMeter(int controlId, int picture)
{
  const bool microphone = controlId == IDC_PANEL_MIC_ICON;
  (microphone ? m_micPicture : m_speakerPicture) = picture;
  CxSkinButton& meter = microphone ? m_micIcon : m_speakerIcon;
  if (meter.m_hWnd != nullptr)  // the level's picture in every state
    meter.SetSkin(static_cast<UINT>(picture), 0);
}

void CControlPanelDlg::OnMicIcon()
{
  // The picture is chosen from the state before the flip: muting shows 224, unmuting 205.
  m_engine->SetInputMute(!m_micMuted);
  SetMeter(IDC_PANEL_MIC_ICON, m_micMuted ? 205 : 224);
  m_micMuted = !m_micMuted;
}

void CControlPanelDlg::OnSpeakerIcon()
{
  // As with the microphone: muting shows 225, unmuting 203.
  m_engine->SetSystemOutputMute(!m_speakerMuted);
  SetMeter(IDC_PANEL_SPEAKER_ICON, m_speakerMuted ? 203 : 225);
  m_speakerMuted = !m_speakerMuted;
}

void CControlPanelDlg::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
  if (pScrollBar == nullptr)
    return;
  // Only the two sliders are handled. The position is read from the slider itself, not from the
  // scroll message.
  const bool microphone = pScrollBar->m_hWnd == m_micSlider.m_hWnd;
  if (!microphone && pScrollBar->m_hWnd != m_speakerSlider.m_hWnd)
    return;
  const int position = (microphone ? m_micSlider : m_speakerSlider).GetPos();
  bool& muted = microphone ? m_micMuted : m_speakerMuted;
  auto mute = [&](bool on) { return microphone ? m_engine->SetInputMute(on) : m_engine->SetSystemOutputMute(on); };
  // Position 0 mutes. Any positive value (up to 255) first clears a mute, then sets the volume.
  if (position > 0) {
    if (muted) {
      mute(false);
      muted = false;
    }
    if (microphone)
      m_engine->SetMicVolume(position);
    else
      m_engine->SetSpeakerVolume(position);
    SetMeter(microphone ? IDC_PANEL_MIC_ICON : IDC_PANEL_SPEAKER_ICON, microphone ? 205 : 203);
  } else {
    mute(true);
    muted = true;
    SetMeter(microphone ? IDC_PANEL_MIC_ICON : IDC_PANEL_SPEAKER_ICON, microphone ? 224 : 225);
  }
}

void CControlPanelDlg::UpdateMeters()
{
  // Runs every 100 ms from the meter timer. A muted side is not polled, and a failed read
  // (non-zero result) or an unchanged level leaves the picture alone.
  unsigned level = 0;
  if (!m_micMuted && m_engine->GetSpeechInputLevel(&level) == 0 && level != m_micLevel) {
    m_micLevel = level;
    SetMeter(IDC_PANEL_MIC_ICON, MeterPicture(true, false, level));
  }
  // The speaker follows its own level whatever the microphone did.
  if (!m_speakerMuted && m_engine->GetSpeechOutputLevel(&level) == 0 && level != m_speakerLevel) {
    m_speakerLevel = level;
    SetMeter(IDC_PANEL_SPEAKER_ICON, MeterPicture(false, false, level));
  }
}
