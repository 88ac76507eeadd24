// Starting a recording of the conference (dialog 256): frame rate and
// picture quality.
#pragma once

#include <afxwin.h>

#include "DialogResources.h"

class CKIVProtocol;

class CRecorderDlg : public CDialog
{
public:
  enum { IDD = IDD_RECORDER };

  // controlPanel gets 2029 once the recording started.
  CRecorderDlg(CWnd* pParent, CKIVProtocol* engine, HWND controlPanel);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  afx_msg void OnStart();
  afx_msg void OnCancelButton();
  DECLARE_MESSAGE_MAP()

private:
  CComboBox m_frameRate;
  CComboBox m_quality;
  CKIVProtocol* m_engine;
  HWND m_controlPanel;
};
