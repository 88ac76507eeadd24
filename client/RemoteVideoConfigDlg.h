// A member's video encoder and camera, set from this terminal (dialog 281):
// the chairman's way to change what another terminal sends, and anyone's
// way to change their own.
#pragma once

#include <afxwin.h>

#include "DialogResources.h"
#include "DialogRules.h"
#include "PTZButton.h"

class CKIVProtocol;
class PConfig;

class CRemoteVideoConfigDlg : public CDialog
{
public:
  enum { IDD = IDD_REMOTE_VIDEO };

  CRemoteVideoConfigDlg(CWnd* pParent, const CString& memberName, int memberId, int stream, CKIVProtocol* engine,
                        PConfig* config);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  afx_msg void OnSet();
  afx_msg void OnCancelButton();
  DECLARE_MESSAGE_MAP()

private:
  CComboBox m_resolution;
  CComboBox m_frameRate;
  CComboBox m_bitRate;
  CString m_memberName;
  int m_memberId;
  int m_stream;
  CComboBox m_adaptive;
  CPTZButton m_ptz[11];
  CKIVProtocol* m_engine;
  PConfig* m_config;
  dialogrules::EncoderChoice m_read;
};
