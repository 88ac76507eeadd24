/*
 * The desktop-sharing page of the settings: Fill reads the engine's video configuration and the
 * stored switches into the controls, and Save writes them back. The frame rate and bit rate belong
 * to streams[1] of the engine configuration. The three check boxes are stored as integers in
 * PConfig, and two of them are also passed to the engine directly. Save re-reads the whole engine
 * configuration, changes only streams[1]'s rates and captureBlt, and then writes the configuration
 * back, so every other field keeps the engine's value.
 */
#include "AppShareSettingsDlg.h"

#include <ptlib.h>
#include <ptlib/config.h>

#include "DialogSupport.h"
#include "KIVProtocol.h"
#include "SettingsRules.h"

using namespace settingsrules;

CAppShareSettingsDlg::CAppShareSettingsDlg(CKIVProtocol* engine, PConfig* config)
  : CDialog(IDD), m_engine(engine), m_config(config)
{
}

BOOL CAppShareSettingsDlg::PreTranslateMessage(MSG* pMsg)
{
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CAppShareSettingsDlg::Fill()
{
  m_frameRate.SubclassDlgItem(IDC_SHARE_FRAME_RATE, this);
  m_bitRate.SubclassDlgItem(IDC_SHARE_BIT_RATE, this);
  m_colourQuality.SubclassDlgItem(IDC_SHARE_COLOUR, this);
  VideoEngineConfig config = {};
  m_engine->GetVideoEngineConfig(&config);
  for (const std::wstring& text : FrameRateTexts(30))
    m_frameRate.AddString(text.c_str());
  // FindStringExact gives CB_ERR (-1) when the engine's rate matches no listed text, which leaves
  // the box without a selection; Save then handles that case.
  m_frameRate.SetCurSel(m_frameRate.FindStringExact(-1, FpsText(config.streams[1].frameRate).c_str()));
  for (const std::wstring& text : AppShareBitRateTexts())
    m_bitRate.AddString(text.c_str());
  m_bitRate.SetCurSel(m_bitRate.FindStringExact(-1, KbpsText(config.streams[1].bitRate).c_str()));
  // The colour box has a single entry; Save never reads it.
  m_colourQuality.AddString(L"32位");
  m_colourQuality.SetCurSel(0);
  // A missing key reads as 0, so each switch starts unchecked; any nonzero stored value checks it.
  CheckDlgButton(IDC_SHARE_AUDIT, m_config->GetInteger(kAppShareAuditControlRight, 0) != 0);
  CheckDlgButton(IDC_SHARE_CAPTURE_BLT, m_config->GetInteger(kAppShareCaptureBlt, 0) != 0);
  CheckDlgButton(IDC_SHARE_EXTRA_INFO, m_config->GetInteger(kAppShareShowExtraInfo, 0) != 0);
}

void CAppShareSettingsDlg::Save()
{
  VideoEngineConfig config = {};
  m_engine->GetVideoEngineConfig(&config);
  // Either index is -1 when its box has no selection.
  const int fps = m_frameRate.GetCurSel();
  const int kbps = m_bitRate.GetCurSel();
  // The rate is read back as item text and its leading number parsed; an unselected box passes an
  // empty string together with kFallbackFrameRate.
  config.streams[1].frameRate = ParseLeadingNumber(
    fps < 0 ? std::wstring() : dialogsupport::ItemText(m_frameRate.GetSafeHwnd(), fps).GetString(), kFallbackFrameRate);
  config.streams[1].bitRate = ParseLeadingNumber(
    kbps < 0 ? std::wstring() : dialogsupport::ItemText(m_bitRate.GetSafeHwnd(), kbps).GetString(), kFallbackBitRate);
  const bool audit = IsDlgButtonChecked(IDC_SHARE_AUDIT) == BST_CHECKED;
  m_config->SetInteger(kAppShareAuditControlRight, audit ? 1 : 0);
  m_engine->SetAppShareAuditControlRight(audit);
  const bool captureBlt = IsDlgButtonChecked(IDC_SHARE_CAPTURE_BLT) == BST_CHECKED;
  m_config->SetInteger(kAppShareCaptureBlt, captureBlt ? 1 : 0);
  // captureBlt reaches the engine only through the configuration written at the end of Save, not
  // through a call of its own.
  config.captureBlt = captureBlt ? 1 : 0;
  const bool extraInfo = IsDlgButtonChecked(IDC_SHARE_EXTRA_INFO) == BST_CHECKED;
  m_config->SetInteger(kAppShareShowExtraInfo, extraInfo ? 1 : 0);
  m_engine->SetAppShareShowExtraInfo(extraInfo);
  // Written last, so the rate changes and captureBlt reach the engine together in one call.
  m_engine->SetVideoEngineConfig(config);
}
