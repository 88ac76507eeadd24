// The data tabs (dialog 227): the windows of the six data-activity modules,
// one shown at a time, with a row of tab buttons below and a button that
// shows the whole tab dialog full screen. Switching follows the conference:
// while the chairman steers, a click gives one notice and returns to the
// conference's tab; a switch from the server is followed silently. The
// tab buttons show their pictures (the checked tab its down picture), the
// full-screen button another picture while its window is open.
#pragma once

#include <afxwin.h>
#include <xSkinButton.h>

#include <array>

#include "FrameRules.h"
#include "resource.h"

class CKIVProtocol;
class CFullScreenDialog;

// A data tab's button: a skinned button whose check state also answers
// BM_GETCHECK and BM_SETCHECK, so the dialog checks and reads its tabs as
// it would push-like check boxes (the checked tab shows its down picture).
class CTabButton : public CxSkinButton
{
protected:
  afx_msg LRESULT OnGetCheck(WPARAM, LPARAM);
  afx_msg LRESULT OnSetCheck(WPARAM state, LPARAM);
  DECLARE_MESSAGE_MAP()
};

class CTabDlg : public CDialog, private framerules::DataTabEnvironment
{
public:
  enum { IDD = IDD_DATA_TABS };

  CTabDlg(CKIVProtocol* engine, CWnd* pParent);
  ~CTabDlg() override;

  // The one data-tab dialog of the process (null while none exists).
  static CTabDlg* Instance();

  // Puts a module's window in its own tab (0 whiteboard ... 5 media
  // sharing); false for an invalid window or tab, or a tab already taken. A
  // module that was not created leaves its tab empty.
  bool AddModuleWindow(int tab, HWND window);
  // Message 2036 of the main view.
  void OnSwitchMessage(int tab, bool fromServer) { m_rules.OnSwitchMessage(tab, fromServer, *this); }
  void SwitchTo(int tab) { m_rules.SwitchTo(tab, *this); }
  int ShownTab() const { return m_rules.Shown(); }
  HWND ModuleWindow(int tab) const { return m_modules[static_cast<size_t>(tab)]; }
  CFullScreenDialog* FullScreen() const { return m_fullScreen; }
  CTabButton& Button(int tab) { return m_buttons[static_cast<size_t>(tab)]; }
  CxSkinButton& FullScreenButton() { return m_fullScreenButton; }

  static UINT TabButton(int tab);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}

protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTab(UINT id);
  afx_msg void OnFullScreen();
  DECLARE_MESSAGE_MAP()

private:
  bool LayoutChangeAllowed() override;
  int DataLayout() override;
  void SetDataLayout(int tab) override;
  void Notice() override;
  void Show(int tab) override;
  void PressTab(int tab) override;

  CKIVProtocol* m_engine;
  std::array<HWND, framerules::kDataTabCount> m_modules = {};
  framerules::DataTabRules m_rules;
  CFullScreenDialog* m_fullScreen = nullptr;
  std::array<CTabButton, framerules::kDataTabCount> m_buttons;
  CxSkinButton m_fullScreenButton;
  CBrush m_background;
  bool m_layoutDone = false;
};
