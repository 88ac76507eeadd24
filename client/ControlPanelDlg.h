// The control panel (dialog 102), page of the left column: the member list
// with each member's chairman, data-right, speaking and video state, the
// buttons for the own rights and the layout, the volume sliders with their
// meters, and the window that takes the engine's member events and the
// client's own requests to open and close members' videos.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <xSkinButton.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordInbox.h"
#include "SortListCtrl.h"
#include "resource.h"

class CKIVProtocol;
class CTelescopicBar;
class CVideoPanelDlg;
class CLocalVideoRenderDlg;
class CConfLayoutSettingDlg;

class CControlPanelDlg : public CDialog
{
public:
  enum { IDD = IDD_CONTROL_PANEL };

  // Timers.
  enum : UINT_PTR { kMeterTimer = 0, kWatchTimer = 1, kPollingTimer = 2, kRightsTimer = 3, kDiskTimer = 4,
                    kServerListTimer = 5 };
  // Hot keys: the screen to the whiteboard, the full-screen layout.
  enum { kCaptureHotKey = 1000, kFullScreenHotKey = 1001 };
  static constexpr DWORD kServerMutexWaitMs = 500;
  static constexpr int kTipDisplayMs = 10000;

  CKIVProtocol* Engine() const { return m_engine; }
  // The layout picker (hidden until its button is clicked).
  CConfLayoutSettingDlg* LayoutPicker() const { return m_layoutPicker.get(); }

  // The hot-key settings (written by the hot-key settings page).
  struct HotKeySettings
  {
    int captureModifiers = 0;
    std::wstring captureKey;
    int fullScreenModifiers = 0;
    std::wstring fullScreenKey;
  };
  // Where they are read from (the configuration; a seam for tests).
  static HotKeySettings (*ReadHotKeys)();
  // What a request for the speaking (kind 0) or data-operation right (1)
  // shows: the parent, the kind, the text, the member and the display time.
  static std::function<void(CWnd*, int, const CString&, int, int)> showRightRequest;
  // What happens when the chairman removed this member.
  static std::function<void(CWnd*)> runKickedCountdown;
  // The launcher's media-server block and its mutex.
  static const wchar_t* serverBlockName;
  static const wchar_t* serverMutexName;
  // Below this much free space on the recording disk the recording stops.
  static constexpr unsigned long long kLowDiskBytes = 0x12C00000ull;
  // The free space of the disk holding a folder; false when it cannot be
  // read (a seam for tests).
  static bool (*FreeDiskBytes)(const wchar_t* folder, unsigned long long* bytes);

  CControlPanelDlg(CKIVProtocol* engine, CWnd* pParent);
  ~CControlPanelDlg() override;

  void SetVideoPanel(CVideoPanelDlg* panel) { m_videoPanel = panel; }
  void SetRoomSize(int roomSize) { m_roomSize = roomSize; }
  void SetWelcome(bool on) { m_welcome = on; }

  CSortListCtrl& Members() { return m_list; }
  CLocalVideoRenderDlg* LocalVideo() const { return m_local.get(); }
  CTelescopicBar* Bar() const { return m_bar.get(); }
  // The own video in the square below the controls (created the first time).
  void PlaceLocalVideo();
  // The settings dialog on a page (0 video, 1 audio, ... 4 other).
  void OpenSettings(int page);
  // A new caption colour for the own video and the video panel's windows.
  void ApplyCaptionColour(COLORREF colour);
  int RowOf(int memberId) const;
  // The skinned buttons: the list header, the filter's mark, the six
  // action buttons and the two meters (by control id; null for others).
  CxSkinButton* SkinButton(int controlId);
  int MicMeterPicture() const { return m_micPicture; }
  int SpeakerMeterPicture() const { return m_speakerPicture; }
  bool MicMuted() const { return m_micMuted; }
  bool SpeakerMuted() const { return m_speakerMuted; }
  int PollingWindow() const { return m_pollingWindow; }
  int PollingSeconds() const { return m_pollingSeconds; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // One step of video polling (timer 2).
  void PollingStep();
  // Timers 0, 3 and 4, run by the timer and by tests.
  void UpdateMeters();
  void UpdateOwnRights();
  void CheckRecordingDisk();
  // Timer 5: hands the launcher's media-server list to the engine; false
  // when the block is missing, busy beyond the wait or empty.
  bool ReadServerList();
  bool ServerListWatched() const { return m_serverMutex != nullptr && m_serverView != nullptr; }
  const std::vector<int>& HotKeysRegistered() const { return m_hotKeys; }

protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSpeak();
  afx_msg void OnDataRight();
  afx_msg void OnRecord();
  afx_msg void OnLayoutPicker();
  afx_msg void OnVideoSettings();
  afx_msg void OnAudioSettings();
  afx_msg void OnMicIcon();
  afx_msg void OnSpeakerIcon();
  afx_msg void OnFilterChange();
  afx_msg void OnMemberClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnMemberJoined(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMemberLeft(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCloseVideo(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOpenVideo(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRecordingStarted(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRecordingStopped(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSpeakingChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDataRightChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEngineReady(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStartPolling(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStopPolling(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSyncLayout(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPrepareSyncLayout(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDisconnected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMeetingOver(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChairmanChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSpeakingRequest(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDataRightRequest(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnKicked(WPARAM wParam, LPARAM lParam);
  afx_msg void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void AddMemberRow(int memberId, const CString& name, bool fromTable);
  void UpdateHeader();
  void SetPicture(int memberId, int column, int picture);
  void SetMeter(int controlId, int picture);
  CString MemberName(int memberId) const;
  bool CloseVideo(int memberId, int stream, bool force);
  bool OpenVideo(int memberId, int stream, int windowIndex, bool force);
  void Notice(const wchar_t* text);
  LRESULT OnRightRequest(UINT message, WPARAM wParam);
  void RegisterHotKeys();
  void UnregisterHotKeys();
  void OpenServerBlock();
  void CloseServerBlock();

  CKIVProtocol* m_engine;
  // The items of the member events, the requests and the layout, and the
  // requests to open and close videos.
  CRecordInbox m_inbox;
  CVideoPanelDlg* m_videoPanel = nullptr;
  CSortListCtrl m_list;
  CImageList m_images;
  void SkinButtons();

  CxSkinButton m_header;
  CxSkinButton m_filterIcon;
  CxSkinButton m_speak;
  CxSkinButton m_dataRight;
  CxSkinButton m_record;
  CxSkinButton m_layout;
  CxSkinButton m_videoSettings;
  CxSkinButton m_audioSettings;
  CxSkinButton m_micIcon;
  CxSkinButton m_speakerIcon;
  CSliderCtrl m_micSlider;
  CSliderCtrl m_speakerSlider;
  std::unique_ptr<CTelescopicBar> m_bar;
  std::unique_ptr<CLocalVideoRenderDlg> m_local;
  std::unique_ptr<CConfLayoutSettingDlg> m_layoutPicker;
  CBrush m_background;
  bool m_layoutDone = false;
  bool m_micMuted = false;
  bool m_speakerMuted = false;
  bool m_welcome = false;
  int m_watchTicks = 0;
  bool m_cameraWorked = false;
  int m_pollingWindow = 0;
  int m_pollingSeconds = 0;
  int m_roomSize = 0;
  CString m_lastChairman;
  CString m_recordingFolder;
  unsigned m_micLevel = ~0u;
  unsigned m_speakerLevel = ~0u;
  int m_micPicture = 205;
  int m_speakerPicture = 203;
  std::vector<int> m_hotKeys;
  HANDLE m_serverMapping = nullptr;
  void* m_serverView = nullptr;
  HANDLE m_serverMutex = nullptr;
};
