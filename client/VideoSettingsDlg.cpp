/*
 * Moves the video settings between the engine, the settings store and the page's controls. Fill
 * must run once the dialog window exists, because it attaches the combo-box members to the
 * dialog's controls before filling and selecting them; Save reads those same controls, so it needs
 * Fill first. Fill and Save both read the engine's current video configuration and change only
 * stream 0 and a few flags, so the other fields keep their values. Choosing another device
 * refreshes the size list through ListSizes.
 */
#include "VideoSettingsDlg.h"

#include <list>
#include <vector>

#include <ptlib.h>
#include <ptlib/config.h>

#include "DialogSupport.h"
#include "KIVProtocol.h"
#include "SettingsRules.h"

using namespace settingsrules;

BEGIN_MESSAGE_MAP(CVideoSettingsDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_VIDEO_DEVICE, &CVideoSettingsDlg::OnDeviceChanged)
  ON_BN_CLICKED(IDC_VIDEO_ADJUST, &CVideoSettingsDlg::OnAdjust)
END_MESSAGE_MAP()

namespace {

void SelectText(CComboBox& box, const std::wstring& text)
{
  // FindStringExact gives -1 when the text is absent, and SetCurSel(-1) clears the selection, so a
  // configured value the list lacks shows nothing selected.
  box.SetCurSel(box.FindStringExact(-1, text.c_str()));
}

void AddAll(CComboBox& box, const std::vector<std::wstring>& texts)
{
  for (const std::wstring& text : texts)
    box.AddString(text.c_str());
}

std::wstring SelectedText(CComboBox& box)
{
  const int item = box.GetCurSel();
  // Gives an empty string when nothing is selected; Save's parsers then fall back to their
  // defaults.
  return item < 0 ? std::wstring() : std::wstring(dialogsupport::ItemText(box.GetSafeHwnd(), item).GetString());
}

}  // namespace

CVideoSettingsDlg::CVideoSettingsDlg(CKIVProtocol* engine, PConfig* config)
  : CDialog(IDD), m_engine(engine), m_config(config)
{
}

BOOL CVideoSettingsDlg::PreTranslateMessage(MSG* pMsg)
{
  // Messages that IsEnterOrEscape flags are consumed here, so the base dialog never turns Enter or
  // Escape into closing the page.
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CVideoSettingsDlg::Fill()
{
  // Subclassing only works on controls the dialog window already has, which is why Fill cannot run
  // before the window is created.
  m_device.SubclassDlgItem(IDC_VIDEO_DEVICE, this);
  m_resolution.SubclassDlgItem(IDC_VIDEO_RESOLUTION, this);
  m_frameRate.SubclassDlgItem(IDC_VIDEO_FRAME_RATE, this);
  m_bitRate.SubclassDlgItem(IDC_VIDEO_BIT_RATE, this);
  m_renderMode.SubclassDlgItem(IDC_VIDEO_RENDER_MODE, this);
  m_transport.SubclassDlgItem(IDC_VIDEO_TRANSPORT, this);

  VideoEngineConfig config = {};
  m_engine->GetVideoEngineConfig(&config);
  std::list<VideoDeviceInfo> devices;
  m_engine->GetVideoDeviceList(devices);
  std::vector<std::wstring> names;
  for (const VideoDeviceInfo& device : devices) {
    names.push_back(dialogsupport::FromAnsi(device.name).GetString());
    m_device.AddString(names.back().c_str());
  }
  // An exact name only: a prefix would show (and save) another device.
  const int chosen = ChooseVideoDevice(names, dialogsupport::FromAnsi(config.captureDevice).GetString());
  // A chosen value of -1, meaning no exact match, leaves the box empty and the size list unfilled.
  m_device.SetCurSel(chosen);
  if (chosen >= 0)
    ListSizes(names[static_cast<size_t>(chosen)].c_str());

  AddAll(m_frameRate, FrameRateTexts(30));
  SelectText(m_frameRate, FpsText(config.streams[0].frameRate));
  AddAll(m_bitRate, VideoBitRateTexts());
  SelectText(m_bitRate, KbpsText(config.streams[0].bitRate));
  AddAll(m_renderMode, {L"Direct3D", L"Directdraw"});
  // The stored integer is the position of the item in this list, so the order of the added texts
  // must match what is saved and read.
  m_renderMode.SetCurSel(static_cast<int>(m_config->GetInteger(kVideoRenderMode, 0)));
  AddAll(m_transport, {L"自动选择", L"UDP", L"TCP"});
  m_transport.SetCurSel(static_cast<int>(m_config->GetInteger(kVideoTransmitMode, 0)));

  CheckDlgButton(IDC_VIDEO_ADAPTIVE, m_config->GetInteger(kVideoNetworkAdaptive, 0) != 0);
  CheckDlgButton(IDC_VIDEO_NO_MOSAIC, m_config->GetInteger(kVideoDisableMosaic, 0) != 0);
  CheckDlgButton(IDC_VIDEO_DEINTERLACE, m_config->GetInteger(kVideoDeinterlace, 0) != 0);
  CheckDlgButton(IDC_VIDEO_FLIP, m_config->GetInteger(kVideoFlip, 0) != 0);
}

void CVideoSettingsDlg::ListSizes(const CString& device)
{
  VideoEngineConfig config = {};
  m_engine->GetVideoEngineConfig(&config);
  std::list<VideoDeviceInfo> devices;
  m_engine->GetVideoDeviceList(devices);
  // Every call starts from an empty list, so switching devices never mixes the sizes of two
  // devices; an unknown device leaves the list empty.
  m_resolution.ResetContent();
  for (const VideoDeviceInfo& info : devices) {
    if (device != dialogsupport::FromAnsi(info.name))
      continue;
    for (const VideoPictureSize& size : info.sizes)
      m_resolution.AddString(SizeText(size.width, size.height).c_str());
    break;
  }
  // The configured size stays selected only when the new device offers it.
  SelectText(m_resolution, SizeText(config.streams[0].width, config.streams[0].height));
}

void CVideoSettingsDlg::OnDeviceChanged()
{
  ListSizes(SelectedText(m_device).c_str());
}

void CVideoSettingsDlg::OnAdjust()
{
  m_engine->ShowVideoAdjustDialog(m_hWnd);
}

void CVideoSettingsDlg::Save()
{
  VideoEngineConfig config = {};
  m_engine->GetVideoEngineConfig(&config);
  // With no device selected, both the engine's device name and the stored device are left
  // unchanged.
  if (m_device.GetCurSel() >= 0) {
    const PString name = dialogsupport::ToAnsi(SelectedText(m_device).c_str());
    KIVCopyText(config.captureDevice, sizeof config.captureDevice, name, sizeof config.captureDevice - 1);
    m_config->SetString(kVideoDevice, name);
  }
  int width = 0, height = 0;
  // A size is taken only when its text parses; otherwise stream 0 keeps its current width and
  // height.
  if (m_resolution.GetCurSel() >= 0 && ParseSize(SelectedText(m_resolution), &width, &height)) {
    config.streams[0].width = width;
    config.streams[0].height = height;
  }
  // With nothing selected, or text without a leading number, the fallback constants are used.
  config.streams[0].frameRate = ParseLeadingNumber(SelectedText(m_frameRate), kFallbackFrameRate);
  config.streams[0].bitRate = ParseLeadingNumber(SelectedText(m_bitRate), kFallbackBitRate);

  // -1 (no selection) is saved as 0, the first item.
  const int renderMode = m_renderMode.GetCurSel() < 0 ? 0 : m_renderMode.GetCurSel();
  m_config->SetInteger(kVideoRenderMode, renderMode);
  m_config->SetInteger(kVideoTransmitMode, m_transport.GetCurSel() < 0 ? 0 : m_transport.GetCurSel());
  const bool adaptive = IsDlgButtonChecked(IDC_VIDEO_ADAPTIVE) == BST_CHECKED;
  m_config->SetInteger(kVideoNetworkAdaptive, adaptive ? 1 : 0);
  // The adaptive switch goes both to the store and to the engine configuration. The mosaic switch
  // below goes only to the store.
  config.networkAdaptive = adaptive ? 1 : 0;
  m_config->SetInteger(kVideoDisableMosaic, IsDlgButtonChecked(IDC_VIDEO_NO_MOSAIC) == BST_CHECKED ? 1 : 0);
  const bool deinterlace = IsDlgButtonChecked(IDC_VIDEO_DEINTERLACE) == BST_CHECKED;
  m_config->SetInteger(kVideoDeinterlace, deinterlace ? 1 : 0);
  const bool flip = IsDlgButtonChecked(IDC_VIDEO_FLIP) == BST_CHECKED;
  m_config->SetInteger(kVideoFlip, flip ? 1 : 0);
  // The stream's orientation byte is 0 for a flipped picture.
  config.streams[0].flag = flip ? 0 : 1;

  // Render mode and deinterlacing are not fields of the configuration, so they are passed to the
  // engine by their own calls.
  m_engine->SetVideoEngineConfig(config);
  m_engine->SetVideoRenderMode(renderMode);
  m_engine->SetVideoDeinterlace(deinterlace);
}
