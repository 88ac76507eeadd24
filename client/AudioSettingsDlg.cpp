/*
 * The audio page of the settings: one pair of routines fills and saves both device lists, driven
 * by a Side that holds the engine operations and the config key of recording or playout.
 * RecordingSide and PlayoutSide return static Side instances. Fill records the name selected in
 * each box in m_inputName or m_outputName. Save compares the box's current text with that name and
 * only switches the engine device and writes the key when the text differs. The four
 * voice-processing switches are read from the engine in Fill and always sent back in Save.
 */
#include "AudioSettingsDlg.h"

#include <vector>

#include <ptlib.h>
#include <ptlib/config.h>

#include "DialogSupport.h"
#include "KIVProtocol.h"
#include "SettingsRules.h"

using namespace settingsrules;

// The recording and the playout side differ only in these.
struct CAudioSettingsDlg::Side
{
  // Member-function pointers, called as (m_engine->*side.count)(...), so a single routine serves
  // both the recording and the playout side.
  int (CKIVProtocol::*count)(int*);
  int (CKIVProtocol::*name)(int, char*, char*);
  int (CKIVProtocol::*choose)(int);
  const char* key;
  // The entry listed at item 0, ahead of the engine's devices; it is also the name used when the
  // config holds none.
  const wchar_t* windowsDefault;
};

namespace {

const CAudioSettingsDlg::Side* RecordingSide();
const CAudioSettingsDlg::Side* PlayoutSide();

}  // namespace

// The remembered names start at the default entries, so a side whose box stays disabled keeps
// those names.
CAudioSettingsDlg::CAudioSettingsDlg(CKIVProtocol* engine, PConfig* config)
  : CDialog(IDD), m_inputName(kDefaultRecorder), m_outputName(kDefaultPlayout), m_engine(engine), m_config(config)
{
}

BOOL CAudioSettingsDlg::PreTranslateMessage(MSG* pMsg)
{
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CAudioSettingsDlg::FillSide(const Side& side, CComboBox& box, CString& remembered)
{
  int count = 0;
  (m_engine->*side.count)(&count);
  // With no devices, the box is disabled and SaveSide later skips it because of that.
  if (count <= 0) {
    box.EnableWindow(FALSE);
    return;
  }
  box.EnableWindow(TRUE);
  // An empty stored name falls back to the default entry.
  remembered = dialogsupport::FromAnsi(static_cast<const char*>(m_config->GetString(side.key, PString())));
  if (remembered.IsEmpty())
    remembered = side.windowsDefault;
  // Mirrors the box item for item: index 0 holds the default entry and index i+1 holds engine
  // device i, so ChooseAudioItem's index can go straight to SetCurSel.
  std::vector<std::wstring> items = {side.windowsDefault};
  box.AddString(side.windowsDefault);
  for (int i = 0; i < count; ++i) {
    // Both buffers are zeroed, and the last byte is forced to a terminator, so a name that fills
    // all 256 bytes still ends.
    char name[256] = {};
    char guid[256] = {};
    (m_engine->*side.name)(i, name, guid);
    name[sizeof name - 1] = '\0';
    items.push_back(dialogsupport::FromUtf8(name).GetString());
    box.AddString(items.back().c_str());
  }
  // By exact name: a remembered "Mic" must not select "Mic Array" and so
  // switch the device at the next save.
  box.SetCurSel(ChooseAudioItem(items, remembered.GetString()));
}

void CAudioSettingsDlg::Fill()
{
  m_input.SubclassDlgItem(IDC_AUDIO_INPUT, this);
  m_output.SubclassDlgItem(IDC_AUDIO_OUTPUT, this);
  FillSide(*RecordingSide(), m_input, m_inputName);
  FillSide(*PlayoutSide(), m_output, m_outputName);
  bool echo = false, noise = false, gain = false, vad = false;
  m_engine->GetVoiceProcessing(&echo, &noise, &gain, &vad);
  CheckDlgButton(IDC_AUDIO_ECHO, echo);
  CheckDlgButton(IDC_AUDIO_NOISE, noise);
  CheckDlgButton(IDC_AUDIO_GAIN, gain);
  CheckDlgButton(IDC_AUDIO_VAD, vad);
}

void CAudioSettingsDlg::SaveSide(const Side& side, CComboBox& box, CString& remembered)
{
  if (!box.IsWindowEnabled())
    return;
  const int item = box.GetCurSel();
  // With nothing selected, nothing is changed or stored.
  if (item < 0)
    return;
  const CString text = dialogsupport::ItemText(box.GetSafeHwnd(), item);
  // Unchanged text means no engine call and no config write, so opening the dialog and pressing OK
  // leaves the device alone.
  if (text == remembered)
    return;
  remembered = text;
  (m_engine->*side.choose)(AudioDeviceIndex(item));
  // The stored value is built by AudioDeviceKeyValue from both the position and the text, then
  // converted to the ANSI code page.
  m_config->SetString(side.key, dialogsupport::ToAnsi(AudioDeviceKeyValue(item, text.GetString()).c_str()));
}

void CAudioSettingsDlg::Save()
{
  SaveSide(*RecordingSide(), m_input, m_inputName);
  SaveSide(*PlayoutSide(), m_output, m_outputName);
  // Sent on every save, whether or not a switch changed.
  m_engine->SetVoiceProcessing(IsDlgButtonChecked(IDC_AUDIO_ECHO) == BST_CHECKED,
                               IsDlgButtonChecked(IDC_AUDIO_NOISE) == BST_CHECKED,
                               IsDlgButtonChecked(IDC_AUDIO_GAIN) == BST_CHECKED,
                               IsDlgButtonChecked(IDC_AUDIO_VAD) == BST_CHECKED);
}

namespace {

const CAudioSettingsDlg::Side* RecordingSide()
{
  // A function-local static, built on the first call; later calls return the same pointer.
  static const CAudioSettingsDlg::Side side = {&CKIVProtocol::GetNumOfRecordingDevices,
                                               &CKIVProtocol::GetRecordingDeviceName,
                                               &CKIVProtocol::SetRecordingDevice, kAudioRecorderDevice,
                                               kDefaultRecorder};
  return &side;
}

const CAudioSettingsDlg::Side* PlayoutSide()
{
  static const CAudioSettingsDlg::Side side = {&CKIVProtocol::GetNumOfPlayoutDevices,
                                               &CKIVProtocol::GetPlayoutDeviceName,
                                               &CKIVProtocol::SetPlayoutDevice, kAudioPlayoutDevice,
                                               kDefaultPlayout};
  return &side;
}

}  // namespace
