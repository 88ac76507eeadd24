// The network figures of every terminal of the conference (dialog 290),
// read from the member table once a second. The opener switches the
// server's reports on before and off after.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include "DialogResources.h"

class CKIVProtocol;
struct MemberRecord;

class CTerminalsNetworkStatusDlg : public CDialog
{
public:
  enum { IDD = IDD_NETWORK_STATUS };

  CTerminalsNetworkStatusDlg(CWnd* pParent, CKIVProtocol* engine);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // One tick (the 1000 ms timer runs it too).
  void Refresh();

protected:
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClose();
  afx_msg void OnOkButton();
  DECLARE_MESSAGE_MAP()

private:
  void ShowFigures(int row, const MemberRecord& member);

  CListCtrl m_list;
  CKIVProtocol* m_engine;
};
