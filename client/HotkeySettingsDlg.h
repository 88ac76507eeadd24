// Choosing a hot key of the control panel (dialog 291): the modifiers and a
// letter. The new key is registered with Windows on OK; when another
// program holds it, the dialog says so and stays open, and the old key
// stays in force.
#pragma once

#include <afxwin.h>

#include "DialogResources.h"

class CHotkeySettingsDlg : public CDialog
{
public:
  enum { IDD = IDD_HOTKEY_SETTINGS };

  // controlPanel: the window the hot keys are registered for (none: the
  // choice is only kept).
  CHotkeySettingsDlg(CWnd* pParent, int modifiers, const CString& key, int hotKeyId, HWND controlPanel);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int Modifiers() const { return m_modifiers; }
  const CString& Key() const { return m_key; }

protected:
  afx_msg void OnOkButton();
  afx_msg void OnCancelButton();
  DECLARE_MESSAGE_MAP()

private:
  int m_modifiers;
  CString m_key;
  int m_hotKeyId;
  CComboBox m_letters;
  HWND m_controlPanel;
};
