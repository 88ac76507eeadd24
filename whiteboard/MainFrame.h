// CMainFrame: the whiteboard module's top-level window, shown by the client
// as a data tab. It holds the drawing view and runs every call of the
// module interface on its own window thread: the interface posts a
// message, the frame acts on it.
//
// Records of other members are copied into a queue the frame owns; only a
// wake-up travels in the posted message, never a pointer.
#pragma once

#include <afxext.h>

#include "NavigationDlg.h"
#include "PlaxToolBar.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class CPlaxView;
class CMyTabView;
class CPlaxCallback;

// The module interface's messages to the frame.
constexpr UINT WM_PLAX_ACTION = WM_USER + 100;
constexpr UINT WM_PLAX_REFRESH = WM_USER + 101;
constexpr UINT WM_PLAX_READY = WM_USER + 102;
constexpr UINT WM_PLAX_SCROLL = WM_USER + 103;
constexpr UINT WM_PLAX_RIGHT = WM_USER + 104;
constexpr UINT WM_PLAX_ANNOUNCE = WM_USER + 105;
constexpr UINT WM_PLAX_SHARE_SCREEN = WM_USER + 106;

class CMainFrame : public CFrameWndEx
{
  DECLARE_DYNAMIC(CMainFrame)

public:
  CMainFrame();
  ~CMainFrame() override;

  CPlaxView* GetView() const;
  CMyTabView* GetTabView() const { return m_tabView; }
  CNavigationDlg& Navigation() { return m_navigation; }
  CPlaxToolBar& ToolBar() { return m_toolBar; }
  void SetLocalId(uint32_t memberId);
  void SetPrintFolder(const char* folder);
  void SetMaxPrintPages(uint32_t pages);
  void SetCallback(CPlaxCallback* callback);

  // Any thread: queues a copy of a received record and wakes the frame.
  // False when there is nothing to queue, no memory or the post failed.
  bool QueueAction(const void* record, uint32_t length);

  // The toolbar marks the chosen tool.
  void MarkTool(uint32_t command);
  uint32_t MarkedTool() const { return m_markedTool; }
  bool HasOperateRight() const { return m_operateRight; }

protected:
  void PostNcDestroy() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg LRESULT OnAction(WPARAM, LPARAM);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  afx_msg LRESULT OnReady(WPARAM, LPARAM);
  afx_msg LRESULT OnScroll(WPARAM, LPARAM);
  afx_msg LRESULT OnRight(WPARAM, LPARAM);
  afx_msg LRESULT OnAnnounce(WPARAM, LPARAM);
  afx_msg void OnTool(UINT id);
  afx_msg void OnColourChosen();
  afx_msg void OnWidthChosen();
  afx_msg void OnSavePicture();
  afx_msg LRESULT OnShareScreen(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  struct Queued {
    uint64_t serial;
    std::vector<uint8_t> record;
  };

  CMyTabView* m_tabView = nullptr;
  CPlaxToolBar m_toolBar;
  CMyReBar m_rebar;
  CNavigationDlg m_navigation;
  uint32_t m_localId = 0;
  std::string m_printFolder;
  uint32_t m_maxPrintPages = 0xFFFFFFFF;
  uint32_t m_markedTool = 0xFFFFFFFF;
  bool m_operateRight = true;
  // Records waiting for the window thread; the lock guards the queue and
  // the serial number only.
  std::mutex m_queueLock;
  std::deque<Queued> m_queue;
  uint64_t m_nextSerial = 0;
};
