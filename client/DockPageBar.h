// The docking side bars of the main frame: CDockPageBar, a resizable
// docking bar that holds page windows and shows one at a time, and
// CNorvaBar, the frame's own kind. The client uses each bar as a bare
// container for a single page: nothing of the non-client area is reserved
// or painted, so the page covers the bar (less 5 pixels at the bottom).
// With several pages their tabs lie along the bar's bottom edge. The
// bar's docking context can dock the bar beside another, or merge its
// pages into another bar.
#pragma once

#include <SizingControlBar.h>
#include <afx/DockContext.h>

#include <functional>
#include <memory>
#include <vector>

class CDockPageBar;

// A caption button, 23 x 21 pixels at its position (window coordinates).
class CMyButton
{
public:
  virtual ~CMyButton() = default;
  virtual CRect GetButtonRect() const { return CRect(m_left, m_top, m_left + 23, m_top + 21); }
  virtual void Paint(CDC* pDC);

  bool m_pushed = false;
  bool m_raised = false;
  int m_left = 0;
  int m_top = 0;
};

class CCloseButton : public CMyButton
{
public:
  void Paint(CDC* pDC) override;
};

class CStudButton : public CMyButton
{
public:
  CStudButton();
  ~CStudButton() override;
  void Paint(CDC* pDC) override;
  int m_state = 2;

private:
  HBITMAP m_bitmaps[4] = {};
};

// One page of a bar.
struct DockPage
{
  CWnd* window = nullptr;
  std::unique_ptr<CWnd> owned;  // the page object, destroyed with the bar
  CString title;
  HICON icon = nullptr;
  int tabWidth = 0;
  CRect tab;
  int key = 1;
};

// Dragging a bar (or one of its pages) onto another bar or a side of the frame.
class CDockPageBarContext : public CDockContext
{
public:
  explicit CDockPageBarContext(CControlBar* pBar) : CDockContext(pBar) {}
  ~CDockPageBarContext() override;

  void StartDrag(CPoint pt) override;
  void Move(CPoint pt) override;
  void EndDrag() override;
  void CancelDrag() override;

  unsigned m_dockFlags = 0;          // side chosen (0x100 left ... 0x800 bottom), 0 none
  CRect m_targetRect;                // where the bar would go
  CDockPageBar* m_mergeTarget = nullptr;
  CRect m_mergeRect;
  bool m_overSelf = false;
  bool m_pageDrag = false;           // one page, not the whole bar
  std::vector<CDockPageBar*> m_created;  // bars made for dragged pages

private:
  void DrawTracker(const CRect& rect);
  CRect m_drawn;
};

class CDockPageBar : public CSizingControlBar
{
  DECLARE_DYNAMIC(CDockPageBar)

public:
  CDockPageBar();
  ~CDockPageBar() override;

  BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper, UINT nID,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP) override;
  using CSizingControlBar::Create;

  // Any side, with the bar's own docking context (made once).
  void EnableDockingForBar();
  // Creates the dialog page from its template with the bar as parent and
  // adds it; the bar owns the page from then on. Null (and the page
  // destroyed) when either fails.
  CWnd* AddDialogPage(std::unique_ptr<CDialog> page, UINT templateId);
  // Makes the window a child page of the bar, hidden, the current entry.
  void AddPage(CWnd* window, std::unique_ptr<CWnd> owned = nullptr);
  void AttachPage(std::unique_ptr<DockPage> page);
  void SelectPage(int key);
  std::unique_ptr<DockPage> DetachActivePage();
  void MergeBar(CDockPageBar* other);
  virtual void LayoutPages();

  int PageCount() const { return static_cast<int>(m_pages.size()); }
  CWnd* PageWindow(int i) const { return m_pages[static_cast<size_t>(i)]->window; }
  const CRect& TabRect(int i) const { return m_pages[static_cast<size_t>(i)]->tab; }
  int ActivePage() const { return m_activePage; }
  int StudState() const { return m_studState; }
  DockPage* CurrentPage() const { return m_current; }

  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  // One brush for every child control of every bar (the panels' blue).
  static HBRUSH ChildBrush();

protected:
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnNcPaint();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  friend class CDockPageBarContext;

  std::vector<std::unique_ptr<DockPage>> m_pages;
  std::vector<CDockPageBarContext*> m_contexts;  // the first is m_pDockContext (the base deletes it)
  std::vector<std::unique_ptr<CDockPageBar>> m_createdBars;
  CString m_title;
  CCloseButton m_closeButton;
  CStudButton m_studButton;
  CFont m_font;
  HBITMAP m_bitmaps[12] = {};
  int m_activePage = -1;
  int m_tabHeight = 29;
  bool m_focus = false;
  int m_studState = 2;
  DockPage* m_current = nullptr;

private:
  void PlaceButtons();
  int HitTestWindow(CPoint windowPoint) const;
  std::vector<int> Keys() const;
};

// The frame's side bar.
class CNorvaBar : public CDockPageBar
{
  DECLARE_DYNAMIC(CNorvaBar)
};
