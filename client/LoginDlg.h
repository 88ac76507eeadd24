// The joining dialog: shows "正在加入会议, 请您稍候 ..." and, on its first
// timer tick, joins the conference through the engine (the call blocks until
// the server answers or the engine gives up). A refusal is shown for two
// seconds with its text; the dialog then ends either way.
#pragma once

#include <afxwin.h>

#include <ptlib.h>

class CKIVProtocol;

class CLoginDlg : public CDialog
{
public:
  enum { IDD = 129 };

  struct JoinArguments
  {
    PString serverAddress;
    int signalPort = 0;
    int videoPort = 0;
    int videoPort2 = 0;
    int audioPort = 0;
    int memberId = 0;
    PString userName;
    bool clusterMode = false;
    PString clusterAddress;
    int clusterPort = 0;
  };

  CLoginDlg(CKIVProtocol* engine, const JoinArguments& arguments, CWnd* pParent = nullptr);
  ~CLoginDlg() override;

  bool Succeeded() const { return m_success != 0; }
  // How long a refusal stays on screen.
  static constexpr DWORD kNoticeMs = 2000;

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

private:
  CKIVProtocol* m_engine;
  JoinArguments m_arguments;
  CString m_text;
  unsigned char m_success = 0;
  bool m_joined = false;
  HBRUSH m_brush = nullptr;
};
