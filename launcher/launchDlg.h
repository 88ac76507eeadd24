// The login window: the remembered manager servers, the account and the
// password. A successful login saves them, turns this window into the
// invisible owner of the conference list window and opens that window.
// Closing this window logs out of the manager.
#pragma once

#include <afxwin.h>
#include <xSkinButton.h>

#include <memory>

#include <ptlib.h>
#include <ptlib/config.h>

#include "KIVProtocol.h"
#include "LauncherEnvironment.h"
#include "LauncherSettings.h"
#include "SkinPicture.h"
#include "SkinnedWindow.h"
#include "resource.h"

class CConfListDlg;

class ClaunchDlg : public CDialog
{
public:
  enum { IDD = IDD_LAUNCH_DIALOG };

  // Starts tracing, opens "conference.ini" of the program folder and
  // creates the engine (unless the environment brings one).
  explicit ClaunchDlg(const LauncherEnvironment& environment = LauncherEnvironment::Default(),
                      CWnd* pParent = nullptr);
  ~ClaunchDlg() override;

  // Button 1005 and Enter.
  void Login();

  CKIVProtocol* GetEngine() const { return m_pProtocol; }
  // The conference list window after a successful login, else null.
  CConfListDlg* GetConfListDlg() const { return m_pConfListDlg; }
  const CLauncherSettings& GetSettings() const { return m_settings; }

  // The text shown for a refused login (result of CKIVProtocol::LoginToManager).
  static const wchar_t* LoginErrorText(int result);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnDestroy();
  afx_msg void OnBnClickedLogin();
  afx_msg void OnBnClickedCancel();
  afx_msg void OnBnClickedClose();
  DECLARE_MESSAGE_MAP()

private:
  bool InCloseArea(CPoint point) const;
  // The skin, the texts and the close mark (WM_PAINT, and WM_PRINTCLIENT
  // for window captures).
  void DrawSkin(CDC& dc);

  LauncherEnvironment m_environment;
  HICON m_hIcon;
  HCURSOR m_hHand;
  CSkinPicture m_skin;
  CBrush m_whiteBrush;

  CComboBox m_cbServer;
  CString m_strAccount;
  CString m_strPassword;
  CButton m_chkRemember;
  CxSkinButton m_btnLogin;
  CxSkinButton m_btnCancel;
  CxSkinButton m_btnClose;

  CLauncherSettings m_settings;
  // Handed to the engine, which keeps it: lives until the process ends.
  PConfig* m_pConfig;
  CKIVProtocol* m_pProtocol;
  CConfListDlg* m_pConfListDlg;
};
