// The video polling dialog (dialog 285): which window of the current layout
// shows the members in turn, and how long each stays.
#pragma once

#include <afxwin.h>

#include "resource.h"

class CKIVProtocol;

class CVideoPollingDlg : public CDialog
{
public:
  enum { IDD = IDD_VIDEO_POLLING };

  // windowCount: the windows of the current layout; controlPanel gets 2032.
  CVideoPollingDlg(CKIVProtocol* engine, int windowCount, HWND controlPanel, CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;

protected:
  afx_msg void OnStart();
  afx_msg void OnCancelButton();
  DECLARE_MESSAGE_MAP()

private:
  CKIVProtocol* m_engine;
  int m_windowCount;
  HWND m_controlPanel;
};
