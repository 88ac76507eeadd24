// The client's main window: the control panel in the left column, the
// video panel in the right column (as wide as the layout asks), the chat
// along the bottom between them; the data tabs, the bands and the docking
// side bars take their places here as they are built. It hands the event
// sink the handles of the windows that take engine events once they exist,
// and takes them back before it goes.
#pragma once

#include <afxwin.h>

#include <memory>

class CKIVProtocol;
class CChatDlg;
class CControlPanelDlg;
class CVideoPanelDlg;
class CStatusDialog;
class CProtocolCallback;

class CMainFrame : public CWnd
{
public:
  CMainFrame(CKIVProtocol* engine, CProtocolCallback* sink);
  ~CMainFrame() override;

  BOOL Create(const RECT& rect);

  // Set once the child windows exist (on the window thread, during creation).
  bool IsReady() const { return m_ready; }
  // The panels that take engine events; null while they do not exist.
  HWND ControlPanel() const;
  CControlPanelDlg* ControlPanelDlg() const { return m_controlPanel.get(); }
  CVideoPanelDlg* VideoPanel() const { return m_videoPanel.get(); }
  CStatusDialog* StatusBand() const { return m_status.get(); }
  // The right column's width as the current layout wants it.
  int RightColumnWidth() const { return m_rightWidth; }
  CChatDlg* ChatWindow() const { return m_chat.get(); }
  // Ends the message loop when the window goes (the process's main window).
  void SetQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }

  static constexpr int kChatHeight = 260;

  // ---- The chairman, member and settings dialogs (MainFrameDialogs.cpp),
  // for the menu bar and the video windows' menus to open. ----
  void OpenApplyChairman();
  void OpenInviteKick(int mode);  // 0 invite, 1 kick
  void OpenNetworkStatus();
  void OpenRecorder();
  void OpenRemoteVideo(int memberId, int stream);
  void OpenSettings(int page);
  void OpenAbout();

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

private:
  CKIVProtocol* m_engine;
  CProtocolCallback* m_sink;
  std::unique_ptr<CChatDlg> m_chat;
  std::unique_ptr<CControlPanelDlg> m_controlPanel;
  std::unique_ptr<CVideoPanelDlg> m_videoPanel;
  std::unique_ptr<CStatusDialog> m_status;
  int m_leftWidth = 0;
  int m_rightWidth = 0;
  bool m_ready = false;
  bool m_quitOnDestroy = true;
};
