// The conference list window: shown after a successful login, it is the
// engine's CMGRCallback. It lists the conferences, asks for a conference's
// password, starts the conference client, publishes the shared blocks for
// the client, probes the media servers and answers the client's copy-data
// requests.
//
// Threads: the CMGRCallback operations run on the engine's message
// processor. The user list goes straight into "MYSHARE" and a server list
// straight to the prober (both have their own locks); everything that
// touches a window or the kept conference list is queued and handled on the
// window's thread (WM_KIV_MANAGER_EVENT), so the kept list has no lock.
#pragma once

#include <afxwin.h>
#include <xSkinButton.h>

#include <deque>
#include <list>
#include <mutex>

#include <ptlib.h>

#include "KIVProtocol.h"
#include "LauncherEnvironment.h"
#include "ListCtrlEx.h"
#include "MGRCallback.h"
#include "MediaServerProber.h"
#include "SharedBlocks.h"
#include "SkinPicture.h"
#include "SkinnedWindow.h"
#include "resource.h"

// Posted to the list window when manager events wait in its queue.
#define WM_KIV_MANAGER_EVENT (WM_APP + 0x101)

class CConfListDlg : public CDialog, public CMGRCallback
{
public:
  enum { IDD = IDD_CONF_LIST };

  // Timers of the window.
  static const UINT_PTR kProbeTimer = 0;      // every 2000 ms once probing started
  static const UINT_PTR kInviteTimer = 1;     // 1000 ms after an accepted invitation
  static const UINT_PTR kRestartTimer = 2;    // polls until a crashed client is gone
  static const UINT kRestartDelayMs = 3000;
  static const UINT kRestartPollMs = 250;
  static const UINT kRestartGiveUpMs = 30000;
  static const int kHotKeyId = 10001;         // Alt+F4

  CConfListDlg(CKIVProtocol* engine, const LauncherEnvironment& environment, CWnd* pParent = nullptr);
  ~CConfListDlg() override;

  // The manager address as typed at login (before the window is created).
  void SetManagerAddress(const PString& address) { m_managerAddress = address; }

  // CMGRCallback, on the engine's message-processor thread.
  void OnConferenceListUpdated(std::list<ConferenceRecord> conferences) override;
  void OnConferenceOnlineNumsUpdated(int conferenceId, int onlineCount) override;
  void OnMGROnlineMemberListUpdated(std::list<OnlineUserRecord> users) override;
  void OnJoinConference(int conferenceId, const PString& password) override;
  void OnClusterServerListUpdated(std::list<ServerRecord> servers) override;

  // Builds the client's command line for the conference and starts it.
  void StartConferenceClient(ConferenceRecord conference);
  // Join the selected conference (command 1003, Enter, double click).
  void JoinSelectedConference();
  // Exit request (buttons 1005, 1013, the close area).
  void RequestExit();

  CListCtrlEx& GetConferenceList() { return m_listConf; }
  CMediaServerProber& GetProber() { return m_prober; }
  const std::list<ConferenceRecord>& GetKeptConferences() const { return m_conferences; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnPaint();
  afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  afx_msg void OnBnClickedJoin();
  afx_msg void OnBnClickedExit();
  afx_msg void OnNMDblclkList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnLvnItemchangedList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2);
  afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnManagerEvent(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  struct ManagerEvent
  {
    enum Kind { ConferenceList, OnlineCount, Invitation, StartProbing } kind = ConferenceList;
    std::list<ConferenceRecord> conferences;
    int conferenceId = 0;
    int onlineCount = 0;
    PString password;
  };

  // Engine thread: waits (500 ms steps) until the window exists, queues the
  // event and wakes the window.
  void QueueEvent(ManagerEvent event);
  void ShowConferences(const std::list<ConferenceRecord>& conferences);
  void ShowOnlineCount(int conferenceId, int onlineCount);
  void HandleInvitation(int conferenceId, const PString& password);
  void StartProbing();
  const ConferenceRecord* FindConference(int conferenceId) const;
  bool InCloseArea(CPoint point) const;
  // The environment's clock (the tick count unless a test gives its own).
  DWORD Now() const;
  // The skin, the greeting and the marks (WM_PAINT, WM_PRINTCLIENT).
  void DrawSkin(CDC& dc);
  bool InMinimiseArea(CPoint point) const;

  CKIVProtocol* m_engine;          // not owned
  LauncherEnvironment m_environment;
  PString m_managerAddress;
  HICON m_hIcon;
  HCURSOR m_hHand;
  CSkinPicture m_skin;
  CListCtrlEx m_listConf;
  CxSkinButton m_btnJoin;
  CxSkinButton m_btnExit;
  CxSkinButton m_btnClose;

  // Window thread only.
  std::list<ConferenceRecord> m_conferences;
  ConferenceRecord m_invited;          // started when kInviteTimer fires
  ConferenceRecord m_restart;          // started once the crashed client is gone
  DWORD m_restartRequested = 0;        // Now() of the restart request
  bool m_probing = false;

  // The shared blocks before the prober, which writes into them.
  CSharedBlocks m_blocks;
  CMediaServerProber m_prober;

  std::mutex m_eventLock;              // m_events, m_window
  std::deque<ManagerEvent> m_events;
  HWND m_window = nullptr;             // set while the window exists
  bool m_destroyed = false;
};
