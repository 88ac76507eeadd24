/*
 * Shows and edits the other settings: Fill copies the recording and download folders and the
 * prompt sound from the engine, and the two hot keys and the caption colour from the config, into
 * the controls and members. The browse buttons change only the edit boxes, and the colour button
 * changes only m_colour and the swatch. Save later writes those back to the engine and passes the
 * colour to applyColour. A confirmed hot key goes to the config at once instead, so Save never
 * touches hot keys. Fill must run after the dialog window exists, because it subclasses the swatch
 * and sets control text.
 */
#include "AdditionalSettings.h"

#include <shlobj.h>

#include <ptlib.h>
#include <ptlib/config.h>

#include "DialogSupport.h"
#include "HotkeySettingsDlg.h"
#include "KIVProtocol.h"
#include "SettingsRules.h"

using namespace settingsrules;

BEGIN_MESSAGE_MAP(CAdditionalSettings, CDialog)
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_OTHER_RECORDING_BROWSE, &CAdditionalSettings::OnRecordingFolder)
  ON_BN_CLICKED(IDC_OTHER_DOWNLOAD_BROWSE, &CAdditionalSettings::OnDownloadFolder)
  ON_BN_CLICKED(IDC_OTHER_SOUND_BROWSE, &CAdditionalSettings::OnSound)
  ON_BN_CLICKED(IDC_OTHER_KEY_SCREEN_SET, &CAdditionalSettings::OnScreenHotKey)
  ON_BN_CLICKED(IDC_OTHER_KEY_LAYOUT_SET, &CAdditionalSettings::OnLayoutHotKey)
  ON_BN_CLICKED(IDC_OTHER_COLOUR, &CAdditionalSettings::OnColour)
END_MESSAGE_MAP()

CAdditionalSettings::CAdditionalSettings(CKIVProtocol* engine, PConfig* config, HWND controlPanel,
                                         std::function<void(COLORREF)> applyColour)
  : CDialog(IDD), m_engine(engine), m_config(config), m_controlPanel(controlPanel),
    m_applyColour(std::move(applyColour))
{
}

// Frees the last brush OnCtlColor handed out; earlier ones were freed as they were replaced.
CAdditionalSettings::~CAdditionalSettings()
{
  if (m_swatchBrush != nullptr)
    ::DeleteObject(m_swatchBrush);
}

BOOL CAdditionalSettings::PreTranslateMessage(MSG* pMsg)
{
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CAdditionalSettings::Fill()
{
  // Attaching the control lets OnCtlColor recognise the swatch by its window handle.
  m_swatch.SubclassDlgItem(IDC_OTHER_SWATCH, this);
  SetDlgItemText(IDC_OTHER_RECORDING, dialogsupport::FromAnsi(m_engine->GetRecordingFolder()));
  SetDlgItemText(IDC_OTHER_DOWNLOAD, dialogsupport::FromAnsi(m_engine->GetDownloadFolder()));
  SetDlgItemText(IDC_OTHER_SOUND, dialogsupport::FromAnsi(m_engine->GetSystemPromptSound()));
  // A missing entry gives no modifiers and an empty key, which HotKeyText then shows.
  m_screenModifiers = static_cast<int>(m_config->GetInteger(kKeyCatchScreenModifiers, 0));
  m_screenKey = dialogsupport::FromAnsi(m_config->GetString(kKeyCatchScreenKey, PString()));
  m_layoutModifiers = static_cast<int>(m_config->GetInteger(kKeyFullScreenLayoutModifiers, 0));
  m_layoutKey = dialogsupport::FromAnsi(m_config->GetString(kKeyFullScreenLayoutKey, PString()));
  SetDlgItemText(IDC_OTHER_KEY_SCREEN, HotKeyText(m_screenModifiers, m_screenKey.GetString()).c_str());
  SetDlgItemText(IDC_OTHER_KEY_LAYOUT, HotKeyText(m_layoutModifiers, m_layoutKey.GetString()).c_str());
  m_colour = static_cast<COLORREF>(m_config->GetInteger(kVideoFontColor, kDefaultVideoFontColor));
}

// The swatch shows the caption colour as its background.
HBRUSH CAdditionalSettings::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  // Every repaint of the swatch deletes the previous brush before making a new one, so at most one
  // is alive. It lives in a member because the returned brush must stay valid after this call
  // returns.
  if (pWnd != nullptr && pWnd->GetSafeHwnd() == m_swatch.GetSafeHwnd()) {
    if (m_swatchBrush != nullptr)
      ::DeleteObject(m_swatchBrush);
    m_swatchBrush = ::CreateSolidBrush(m_colour);
    pDC->SetBkColor(m_colour);
    return m_swatchBrush;
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CAdditionalSettings::ChooseFolder(int edit, const wchar_t* title)
{
  CString current;
  GetDlgItemText(edit, current);
  // The picker opens at the folder now typed in the edit box. Cancelling, or an empty choice,
  // leaves the box as it was.
  CFolderPickerDialog picker(current, BIF_EDITBOX, this);
  picker.m_strTitle = title;
  if (picker.DoModal() == IDOK && !picker.GetPathName().IsEmpty())
    SetDlgItemText(edit, picker.GetPathName());
}

void CAdditionalSettings::OnRecordingFolder()
{
  ChooseFolder(IDC_OTHER_RECORDING, L"修改会议录制文件保存路径");
}

void CAdditionalSettings::OnDownloadFolder()
{
  ChooseFolder(IDC_OTHER_DOWNLOAD, L"修改文件下载保存路径");
}

void CAdditionalSettings::OnSound()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                     L"wav音频文件(*.wav)|*wav|", this);
  // Cancelling leaves the current sound path in place.
  if (dialog.DoModal() == IDOK)
    SetDlgItemText(IDC_OTHER_SOUND, dialog.GetPathName());
}

void CAdditionalSettings::ChooseHotKey(int hotKeyId, int& modifiers, CString& key, int edit)
{
  // The dialog starts from the current modifiers and key. On cancel, neither the members, which
  // are passed by reference, nor the config change.
  CHotkeySettingsDlg dialog(this, modifiers, key, hotKeyId, m_controlPanel);
  if (dialog.DoModal() != IDOK)
    return;
  modifiers = dialog.Modifiers();
  key = dialog.Key();
  // Kept at once: the key is already registered, whatever the settings
  // dialog ends with.
  m_config->SetInteger(HotKeyModifiersKey(hotKeyId), modifiers);
  m_config->SetString(HotKeyLetterKey(hotKeyId), dialogsupport::ToAnsi(key.GetString()));
  SetDlgItemText(edit, HotKeyText(modifiers, key.GetString()).c_str());
}

void CAdditionalSettings::OnScreenHotKey()
{
  ChooseHotKey(kHotKeyCatchScreen, m_screenModifiers, m_screenKey, IDC_OTHER_KEY_SCREEN);
}

void CAdditionalSettings::OnLayoutHotKey()
{
  ChooseHotKey(kHotKeyFullScreenLayout, m_layoutModifiers, m_layoutKey, IDC_OTHER_KEY_LAYOUT);
}

void CAdditionalSettings::OnColour()
{
  CColorDialog dialog(m_colour, CC_FULLOPEN, this);
  if (dialog.DoModal() == IDOK) {
    m_colour = dialog.GetColor();
    // Repainting runs OnCtlColor again with the new m_colour. The engine sees the colour only in
    // Save.
    Invalidate();
    m_swatch.Invalidate();
  }
}

void CAdditionalSettings::Save()
{
  CString text;
  GetDlgItemText(IDC_OTHER_RECORDING, text);
  // Each field is written back as shown, changed or not, converted to the ANSI form the engine
  // takes.
  m_engine->SetRecordingFolder(dialogsupport::ToAnsi(text.GetString()));
  GetDlgItemText(IDC_OTHER_DOWNLOAD, text);
  m_engine->SetDownloadFolder(dialogsupport::ToAnsi(text.GetString()));
  GetDlgItemText(IDC_OTHER_SOUND, text);
  m_engine->SetSystemPromptSound(dialogsupport::ToAnsi(text.GetString()));
  m_engine->SetVideoFontColor(static_cast<int>(m_colour));
  // An empty callback is skipped, so only the engine gets the colour.
  if (m_applyColour)
    m_applyColour(m_colour);
}
