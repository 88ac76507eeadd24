// Inviting logged-in users into the conference, or removing members from
// it (dialog 287). The invite list follows the launcher's user block
// "MYSHARE", the kick list the engine's member list, every 500 ms.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include "DialogResources.h"

class CKIVProtocol;

class CInviteKickDlg : public CDialog
{
public:
  enum { IDD = IDD_INVITE_KICK };
  enum { kInvite = 0, kKick = 1 };

  CInviteKickDlg(CWnd* pParent, int mode, CKIVProtocol* engine);
  ~CInviteKickDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The block and mutex the invite list reads (tests use their own).
  static void SetSharedBlockNames(const wchar_t* block, const wchar_t* mutex);
  // How long an invitation waits for the launcher to take it.
  static constexpr DWORD kLauncherWaitMs = 5000;

  // One tick of the list (the 500 ms timer runs it too).
  void RefreshList();

protected:
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnAction();
  afx_msg void OnCancelButton();
  DECLARE_MESSAGE_MAP()

private:
  void RefreshFromBlock();
  void RefreshFromMembers();
  void FollowRows(const std::vector<int>& present, int ownId, const std::vector<CString>& names);

  int m_mode;
  CButton m_actionButton;
  CButton m_cancelButton;
  CListCtrl m_list;
  HWND m_launcherWindow = nullptr;
  HANDLE m_mutex = nullptr;
  CKIVProtocol* m_engine;
};
