// The camera-control page of the settings (dialog 288): the camera's
// protocol and serial line, and whether the chairman may steer it.
#pragma once

#include <afxwin.h>

#include "DialogResources.h"

class CKIVProtocol;

class CPTZSettingsDlg : public CDialog
{
public:
  enum { IDD = IDD_PTZ_SETTINGS };

  explicit CPTZSettingsDlg(CKIVProtocol* engine);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void Fill();
  void Save();

private:
  CComboBox m_port;
  CComboBox m_protocol;
  CComboBox m_baudRate;
  CComboBox m_dataBits;
  CComboBox m_stopBits;
  CComboBox m_parity;
  CComboBox m_remote;
  CKIVProtocol* m_engine;
};
