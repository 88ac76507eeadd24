// The desktop-sharing page of the settings (dialog 193): the second
// stream's frame rate and bit rate and the sharing switches.
#pragma once

#include <afxwin.h>

#include "DialogResources.h"

class CKIVProtocol;
class PConfig;

class CAppShareSettingsDlg : public CDialog
{
public:
  enum { IDD = IDD_APPSHARE_SETTINGS };

  CAppShareSettingsDlg(CKIVProtocol* engine, PConfig* config);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void Fill();
  void Save();

private:
  CComboBox m_frameRate;
  CComboBox m_bitRate;
  CComboBox m_colourQuality;
  CKIVProtocol* m_engine;
  PConfig* m_config;
};
