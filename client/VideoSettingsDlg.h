// The video page of the settings (dialog 191): capture device, size, frame
// rate, bit rate, drawing and transport, and the picture switches.
#pragma once

#include <afxwin.h>

#include "DialogResources.h"

class CKIVProtocol;
class PConfig;

class CVideoSettingsDlg : public CDialog
{
public:
  enum { IDD = IDD_VIDEO_SETTINGS };

  CVideoSettingsDlg(CKIVProtocol* engine, PConfig* config);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void Fill();
  void Save();

protected:
  afx_msg void OnDeviceChanged();
  afx_msg void OnAdjust();
  DECLARE_MESSAGE_MAP()

private:
  // Lists the sizes of the device named `device` and selects the
  // configured stream-0 size when it offers it.
  void ListSizes(const CString& device);

  CComboBox m_device;
  CComboBox m_resolution;
  CComboBox m_frameRate;
  CComboBox m_bitRate;
  CComboBox m_renderMode;
  CComboBox m_transport;
  CKIVProtocol* m_engine;
  PConfig* m_config;
};
