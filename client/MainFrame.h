// The client's main window: a caption-less frame over the desktop's work
// area. From top to bottom: the drawn title bar, three bands (a spacer, the
// menu bar, a spacer), the central view (the data tabs above the chat) and
// the status band; a docking bar on the left holds the control panel and
// one on the right the video panel, as wide as the layout asks. It hands
// the event sink the windows that take engine events once they exist, and
// takes them back before it goes.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include <array>
#include <memory>

#include "DockPageBar.h"
#include "ExtFrameWnd.h"
#include "FrameGeometry.h"
#include "MyReBar.h"
#include "TitleBar.h"

class CKIVProtocol;
class PConfig;
class CChatDlg;
class CControlPanelDlg;
class CVideoPanelDlg;
class CStatusDialog;
class CProtocolCallback;
class CMainView;
class CMenuDlg;
class CTabDlg;
class CToolDlg;

// Ends the client from one of its windows: the message loop ends, which
// first unwinds every modal loop it runs in (a full-screen view, a notice),
// so no window is destroyed under a loop that still uses it. The application
// then destroys the frame (the data modules go back to the engine) before it
// leaves the conference.
void QuitConference();

class CMainFrame : public CExtFrameWnd
{
public:
  enum : UINT { kLeftBarId = 0xE880, kRightBarId = 0xE881 };
  enum : UINT_PTR { kFrameTimer = 0 };

  CMainFrame(CKIVProtocol* engine, CProtocolCallback* sink);
  ~CMainFrame() override;

  BOOL Create(const RECT& rect);

  // Set once the child windows exist (on the window thread, during creation).
  bool IsReady() const { return m_ready; }
  // The windows that take engine events; null while they do not exist.
  HWND ControlPanel() const;
  CControlPanelDlg* ControlPanelDlg() const { return m_controlPanel; }
  CVideoPanelDlg* VideoPanel() const { return m_videoPanel; }
  CStatusDialog* StatusBand() const { return m_status.get(); }
  CChatDlg* ChatWindow() const;
  CMainView* MainView() const { return m_view.get(); }
  CTabDlg* DataTabs() const;
  CMenuDlg* MenuBar() const { return m_menu.get(); }
  CTitleBar& TitleBar() { return m_titleBar; }
  CNorvaBar& LeftBar() { return m_leftBar; }
  CNorvaBar& RightBar() { return m_rightBar; }
  // The right column's width as the current layout wants it.
  int RightColumnWidth() const { return m_rightBar.m_szVert.cx; }
  int LeftColumnWidth() const { return m_leftBar.m_szVert.cx; }
  bool LeftShown() const { return m_leftShown; }
  bool RightShown() const { return m_rightShown; }
  bool RightNarrow() const { return m_rightNarrow; }
  // The conference's name in the title bar (the engine's, until the
  // command line's is given).
  void SetConferenceName(const CString& name);
  // The process's main window: closing it ends the message loop, and so
  // does its window going.
  void SetQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }

  // The collapsing bars of the side columns: a column shown at its width,
  // or collapsed to its bar.
  void ShowLeftBar(bool show, bool recalc = true);
  void ShowRightBar(bool show, bool recalc = true);
  // One tick of the frame timer: follows a changed work area, then paints
  // the decoration.
  void FrameTick();
  void PaintDecoration() override;

  // The work area the frame covers (a seam for tests).
  static RECT (*WorkArea)();
  static int ScreenWidth();

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // ---- The chairman, member and settings dialogs (MainFrameDialogs.cpp),
  // for the menu bar and the video windows' menus to open. ----
  void OpenApplyChairman();
  void OpenInviteKick(int mode);  // 0 invite, 1 kick
  void OpenNetworkStatus();
  void OpenRecorder();
  void OpenSettings(int page);
  void OpenAbout();
  // Where the settings pages read and write (the running client's
  // configuration; a seam for tests).
  static PConfig* (*SettingsConfiguration)();

protected:
  int DecorationScreenWidth() const override { return ScreenWidth(); }
  void PostNcDestroy() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  DECLARE_MESSAGE_MAP()

private:
  bool CreateBands();
  bool CreateSideBars();
  void ApplySideBars(const framegeometry::SideBars& bars);
  // Has the menu bar's dialog commands open this frame's dialogs (or no
  // longer).
  void SetMenuHandlers(bool set);
  int CurrentLayoutMode() const;

  CKIVProtocol* m_engine;
  CProtocolCallback* m_sink;
  CTitleBar m_titleBar;
  std::array<CMyReBar, 4> m_bands;  // three at the top, the status band's at the bottom
  std::unique_ptr<CToolDlg> m_spacerAbove;
  std::unique_ptr<CMenuDlg> m_menu;
  std::unique_ptr<CToolDlg> m_spacerBelow;
  std::unique_ptr<CStatusDialog> m_status;
  std::unique_ptr<CMainView> m_view;
  CNorvaBar m_leftBar;
  CNorvaBar m_rightBar;
  CControlPanelDlg* m_controlPanel = nullptr;  // pages of the bars, owned by them
  CVideoPanelDlg* m_videoPanel = nullptr;
  RECT m_workArea = {};
  bool m_leftShown = true;
  bool m_rightShown = true;
  bool m_rightNarrow = true;
  int m_decorationTicks = 0;
  HICON m_icon = nullptr;
  bool m_ready = false;
  bool m_quitOnDestroy = true;
};
