// The main frame's central view and its two panes. The frame's view holds
// a two-row splitter whose panes are views of this class too: the upper
// pane holds the data tabs with the six data-activity modules, the lower
// one the chat window. The frame's view takes 2036 (switch the data tab)
// and 2037 (close the data tabs' full-screen view).
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include <memory>

class CKIVProtocol;
class CChatDlg;
class CTabDlg;
class CSplitterWndEx;
class CWhiteboard;
class CWebShare;
class CAppShare;
class CFileShare;
class CVote;
class CFFplay;

class CMainView : public CView
{
  DECLARE_DYNCREATE(CMainView)

public:
  enum Role { FrameView, DataPane, ChatPane };

  CMainView();
  ~CMainView() override;

  // The frame's view: the engine is given before its window is made.
  void SetEngine(CKIVProtocol* engine) { m_engine = engine; }
  Role GetRole() const { return m_role; }

  CTabDlg* Tabs() const;
  CChatDlg* Chat() const;
  CSplitterWndEx* Splitter() const { return m_splitter.get(); }
  // The data area's height: two thirds of the screen, or all but the chat's
  // bar when the chat is collapsed.
  void SetChatCollapsed(bool collapsed);
  // The split set again for the view's size (after a change of the work
  // area): two thirds of the screen, or the chat's bar when the chat is
  // collapsed, as the chat's collapsing bar shows it.
  void ResetSplit();

  // The screen height the split follows (a seam for tests).
  static int (*ScreenHeight)();

  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  void OnDraw(CDC* pDC) override;
  void PostNcDestroy() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnSwitchDataTab(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCloseDataFullScreen(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  CMainView* FrameViewOf() const;
  int UpperRowHeight(int clientHeight) const;
  void CreateModules();

  CKIVProtocol* m_engine = nullptr;
  Role m_role = FrameView;
  bool m_ownedByFrame = false;
  bool m_chatCollapsed = false;
  std::unique_ptr<CSplitterWndEx> m_splitter;
  std::unique_ptr<CTabDlg> m_tabs;
  std::unique_ptr<CChatDlg> m_chat;
  CWhiteboard* m_whiteboard = nullptr;
  CWebShare* m_webShare = nullptr;
  CAppShare* m_appShare = nullptr;
  CFileShare* m_fileShare = nullptr;
  CVote* m_vote = nullptr;
  CFFplay* m_player = nullptr;

  friend class CMainFrame;
};
