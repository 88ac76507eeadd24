// The audio page of the settings (dialog 192): recording and playout
// devices and the four voice-processing switches.
#pragma once

#include <afxwin.h>

#include "DialogResources.h"

class CKIVProtocol;
class PConfig;

class CAudioSettingsDlg : public CDialog
{
public:
  enum { IDD = IDD_AUDIO_SETTINGS };

  CAudioSettingsDlg(CKIVProtocol* engine, PConfig* config);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void Fill();
  void Save();

  // The engine operations and key of one side (recording or playout).
  struct Side;

private:
  void FillSide(const Side& side, CComboBox& box, CString& remembered);
  void SaveSide(const Side& side, CComboBox& box, CString& remembered);

  CComboBox m_input;
  CComboBox m_output;
  CString m_inputName;
  CString m_outputName;
  CKIVProtocol* m_engine;
  PConfig* m_config;
};
