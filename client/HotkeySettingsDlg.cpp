/*
 * Lets the user choose modifier check boxes and a letter from A to Z for one control-panel hot
 * key. OK requires at least one modifier. If the choice changed and the control panel window
 * exists, it replaces the Windows registration under m_hotKeyId and puts the old one back on
 * failure. The values are kept and the dialog ends only on success. Enter and Escape are
 * swallowed.
 */
#include "HotkeySettingsDlg.h"

#include "DialogSupport.h"
#include "SettingsRules.h"

using namespace settingsrules;

BEGIN_MESSAGE_MAP(CHotkeySettingsDlg, CDialog)
  ON_BN_CLICKED(IDC_DLG_ACTION, &CHotkeySettingsDlg::OnOkButton)
  ON_BN_CLICKED(IDC_DLG_CANCEL, &CHotkeySettingsDlg::OnCancelButton)
END_MESSAGE_MAP()

namespace {

// Windows' MOD_ bits are ours: 1 Alt, 2 Control, 4 Shift.
static_assert(MOD_ALT == kModAlt && MOD_CONTROL == kModControl && MOD_SHIFT == kModShift, "modifier bits");

bool Register(HWND window, int id, int modifiers, const CString& key)
{
  if (!IsValidHotKey(modifiers, key.GetString()))
    return false;
  // Windows' virtual-key codes for letters equal the uppercase characters, so key[0] serves as the
  // key code.
  return ::RegisterHotKey(window, id, static_cast<UINT>(modifiers), static_cast<UINT>(key[0])) != FALSE;
}

}  // namespace

CHotkeySettingsDlg::CHotkeySettingsDlg(CWnd* pParent, int modifiers, const CString& key, int hotKeyId,
                                       HWND controlPanel)
  : CDialog(IDD, pParent), m_modifiers(modifiers), m_key(key), m_hotKeyId(hotKeyId), m_controlPanel(controlPanel)
{
}

BOOL CHotkeySettingsDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_letters.SubclassDlgItem(IDC_HOTKEY_LETTER, this);
  wchar_t letter[2] = {L'A', L'\0'};
  for (; letter[0] <= L'Z'; ++letter[0])
    m_letters.AddString(letter);
  // An unknown key makes FindStringExact return -1, which clears the selection. OK then treats it
  // as A.
  m_letters.SetCurSel(m_letters.FindStringExact(-1, HotKeyLetter(m_key.GetString()).c_str()));
  CheckDlgButton(IDC_HOTKEY_CONTROL, (m_modifiers & kModControl) != 0);
  CheckDlgButton(IDC_HOTKEY_ALT, (m_modifiers & kModAlt) != 0);
  CheckDlgButton(IDC_HOTKEY_SHIFT, (m_modifiers & kModShift) != 0);
  return TRUE;
}

BOOL CHotkeySettingsDlg::PreTranslateMessage(MSG* pMsg)
{
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CHotkeySettingsDlg::OnOkButton()
{
  const int modifiers = HotKeyModifiers(IsDlgButtonChecked(IDC_HOTKEY_CONTROL) == BST_CHECKED,
                                        IsDlgButtonChecked(IDC_HOTKEY_ALT) == BST_CHECKED,
                                        IsDlgButtonChecked(IDC_HOTKEY_SHIFT) == BST_CHECKED);
  const int item = m_letters.GetCurSel();
  // With no selection the key is taken as A.
  const CString key = item < 0 ? CString(L"A") : dialogsupport::ItemText(m_letters.GetSafeHwnd(), item);
  // A bare letter would take that key from every program.
  if (modifiers == 0) {
    AfxShowMessageBox(m_hWnd, L"快捷键必须包含Control、Alt或Shift", L"错误", MB_OK | MB_ICONINFORMATION);
    return;
  }
  // An unchanged choice, or no control-panel window, skips registration entirely.
  if (m_controlPanel != nullptr && ::IsWindow(m_controlPanel) && (modifiers != m_modifiers || key != m_key)) {
    // The id's old registration goes first (Windows refuses a second one
    // under the same id) and comes back when the new key cannot be had.
    ::UnregisterHotKey(m_controlPanel, m_hotKeyId);
    if (!Register(m_controlPanel, m_hotKeyId, modifiers, key)) {
      // The old key's re-registration result is not checked.
      Register(m_controlPanel, m_hotKeyId, m_modifiers, m_key);
      AfxShowMessageBox(m_hWnd, L"热键已经被占用", L"错误", MB_OK | MB_ICONINFORMATION);
      return;
    }
  }
  m_modifiers = modifiers;
  m_key = key;
  EndDialog(IDOK);
}

void CHotkeySettingsDlg::OnCancelButton()
{
  EndDialog(IDCANCEL);
}
