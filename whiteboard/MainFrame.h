// CMainFrame: the whiteboard module's top-level window, shown by the client
// as a data tab. It holds the drawing view and runs every call of the
// module interface on its own window thread: the interface posts a
// message, the frame acts on it.
//
// Records of other members are copied into a queue the frame owns; only a
// wake-up travels in the posted message, never a pointer.
//
// It also imports pictures and documents as boards of page images: a
// document is printed by the virtual printer on a worker thread while the
// wait dialog is up, and the printer's registered progress messages bring
// the pages (FrameImport.cpp).
#pragma once

#include <afxext.h>

#include "ActionQueue.h"
#include "NavigationDlg.h"
#include "PlaxToolBar.h"
#include "PrintFrontEnd.h"
#include "PrintPages.h"
#include "WaitingDlg.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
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
// The wait dialog is up: start printing.
constexpr UINT WM_PLAX_START_PRINT = WM_USER + 107;
// The print worker is done: wParam the print id, lParam its result.
constexpr UINT WM_PLAX_PRINT_DONE = WM_USER + 108;
// Sent as the module goes (the client is leaving): a running import is
// cancelled and waited for, a bounded time, to put things back.
constexpr UINT WM_PLAX_END_IMPORT = WM_USER + 109;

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

  // The queue of received records, shared with the module interface.
  const std::shared_ptr<plax::CActionQueue>& ActionQueue() const { return m_actions; }

  // The toolbar marks the chosen tool.
  void MarkTool(uint32_t command);
  uint32_t MarkedTool() const { return m_markedTool; }
  bool HasOperateRight() const { return m_operateRight; }

  // The printer the frame prints documents with (Papyra's by default).
  void SetPrintFrontEnd(const PrintFrontEnd& frontEnd) { m_frontEnd = frontEnd; }
  // The registered progress message of that index (PrintMessage).
  static UINT PrintMessageId(int index);
  uint32_t CurrentPrintId() const { return m_printId; }
  CWaitingDlg& WaitDialog() { return m_waitDlg; }
  uint32_t LastImportedBoard() const { return m_lastImportedBoard; }

protected:
  void PostNcDestroy() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg LRESULT OnAction(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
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
  afx_msg void OnSharePicture();
  afx_msg LRESULT OnStartPrint(WPARAM, LPARAM);
  afx_msg LRESULT OnPrintDone(WPARAM, LPARAM);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

private:
  // The tool takes the width and colour the pickers show.
  void TakePickedWidthAndColour();
  // Import (FrameImport.cpp).
  std::wstring CreatorFolder() const;
  void ImportPicture(const std::wstring& path, const std::wstring& name, bool jpeg);
  void ImportDocument(const std::wstring& path, const std::wstring& name);
  void OnPrintMessage(int index, WPARAM printId, LPARAM value);
  void OnPrintFinished(uint32_t pages);
  // The wait dialog's text and cancel button, while it is shown.
  void ShowPrintState(const wchar_t* text, bool enableCancel);
  void CloseWaitDialog();
  // The print worker's count of spooler jobs, shared with the window thread.
  using JobCount = std::shared_ptr<std::atomic<uint32_t>>;
  // The workers inside the front end and their print ids, shared with them
  // (its lock guards the rest).
  struct ImportWorkers {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<uint32_t> printIds;
  };
  static void PrintWorker(HWND frame, PrintFrontEnd frontEnd, uint32_t printId, std::wstring document,
                          std::wstring creatorFolder, std::wstring outputFolder, JobCount jobCount,
                          std::shared_ptr<ImportWorkers> workers);
  // As the module goes: cancels every print still inside the front end and
  // waits for them at most `waitMs`; whether none is left.
  bool EndImport(DWORD waitMs);

  CMyTabView* m_tabView = nullptr;
  CPlaxToolBar m_toolBar;
  CMyReBar m_rebar;
  CNavigationDlg m_navigation;
  uint32_t m_localId = 0;
  std::string m_printFolder;
  uint32_t m_maxPrintPages = 0xFFFFFFFF;
  uint32_t m_markedTool = 0xFFFFFFFF;
  bool m_operateRight = true;
  // Records waiting for the window thread.
  std::shared_ptr<plax::CActionQueue> m_actions = std::make_shared<plax::CActionQueue>();

  // Document import. Everything but the worker's job count is touched
  // only on the window thread. A worker is never waited for: a print the
  // user gave up may keep its worker in the front end for long, and the
  // next import starts a worker of its own, with a job count of its own.
  PrintFrontEnd m_frontEnd;
  CWaitingDlg m_waitDlg;
  std::wstring m_documentPath, m_documentName;
  uint32_t m_printId = 1;
  bool m_printing = false;
  bool m_aborted = false;
  uint32_t m_totalPages = 0;
  uint32_t m_spoolerJobId = 0;
  JobCount m_jobCount = std::make_shared<std::atomic<uint32_t>>(0);
  std::shared_ptr<ImportWorkers> m_workers = std::make_shared<ImportWorkers>();
  uint32_t m_finishedJobs = 0;
  uint32_t m_lastImportedBoard = 0;
};
