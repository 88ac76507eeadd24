// The other-settings page (dialog 276): the recording and download
// folders, the prompt sound, the two hot keys of the control panel and the
// colour of the video captions.
#pragma once

#include <afxwin.h>

#include <functional>

#include "DialogResources.h"

class CKIVProtocol;
class PConfig;

class CAdditionalSettings : public CDialog
{
public:
  enum { IDD = IDD_ADDITIONAL_SETTINGS };

  // controlPanel: where the hot keys are registered; applyColour gives a
  // confirmed caption colour to the video windows.
  CAdditionalSettings(CKIVProtocol* engine, PConfig* config, HWND controlPanel,
                      std::function<void(COLORREF)> applyColour);
  ~CAdditionalSettings() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void Fill();
  void Save();

  COLORREF CaptionColour() const { return m_colour; }

protected:
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnRecordingFolder();
  afx_msg void OnDownloadFolder();
  afx_msg void OnSound();
  afx_msg void OnScreenHotKey();
  afx_msg void OnLayoutHotKey();
  afx_msg void OnColour();
  DECLARE_MESSAGE_MAP()

private:
  void ChooseFolder(int edit, const wchar_t* title);
  void ChooseHotKey(int hotKeyId, int& modifiers, CString& key, int edit);

  int m_screenModifiers = 0;
  int m_layoutModifiers = 0;
  COLORREF m_colour = 0xFFFF;
  CString m_screenKey;
  CString m_layoutKey;
  CStatic m_swatch;
  CKIVProtocol* m_engine;
  PConfig* m_config;
  HWND m_controlPanel;
  std::function<void(COLORREF)> m_applyColour;
  HBRUSH m_swatchBrush = nullptr;
};
