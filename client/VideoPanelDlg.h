// The video panel (dialog 133), page of the right column: sixteen remote
// video windows arranged in one of nine layouts. Which member's stream each
// window shows, and every move of the arrangement, is decided by the
// window-free table (videolayout::Table); the panel moves the windows after
// it, tells the engine the arrangement and asks the control panel to open
// and close videos.
#pragma once

#include <afxwin.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "FrameGeometry.h"
#include "VideoLayout.h"
#include "resource.h"

class CKIVProtocol;
class CTelescopicBar;
class CVideoRenderDlg;
class CFullScreenDialog;
struct VideoLayoutRecord;

class CVideoPanelDlg : public CDialog
{
public:
  enum { IDD = IDD_VIDEO_PANEL };

  CVideoPanelDlg(CKIVProtocol* engine, CWnd* pParent);
  ~CVideoPanelDlg() override;

  // The screen width the column layout and the side columns follow (a seam
  // for tests of both screen classes).
  static int (*ScreenWidth)();

  // Who gets the open (2033), close (2027) and stop-polling (2043) messages.
  void SetControlPanel(HWND panel);
  // Who resizes the side columns for a layout (the main frame).
  std::function<void(const framegeometry::SideBars&)> onSideBars;

  bool ArrangeVideoWindows(int mode, bool force, bool compact);
  bool AssignWindow(int index, int memberId, int stream, const CString& caption);
  bool ReleaseWindow(int memberId, int stream);
  bool MakeRoom();
  bool GetWindowMember(int index, int& memberId, int& stream, CString& caption) const;
  HWND FindPicture(int memberId, int stream) const;
  bool SwapWindowsAt(POINT first, POINT second);
  bool SwapWindows(int i, int j);
  void BuildLayoutRecord(VideoLayoutRecord& record) const;
  void SetCaptionColour(COLORREF colour);
  // Tells the engine the arrangement (after an assignment, release or swap).
  void ReportLayout();

  // The whole panel full screen (not in the column layout); false opens
  // nothing or closes it. Returns when the full-screen view is closed.
  bool OpenFullScreenLayout(bool open);
  CFullScreenDialog* FullScreenLayout() const { return m_fullScreen; }
  // Every full-screen view of the panel and its windows.
  void CloseAllFullScreen();

  // The menu's and the layout picker's layout change: refused with a notice
  // while the chairman steers the layout; otherwise arranges, stops polling
  // on a mode change and tells the engine. The frame's own first layout is
  // applied unasked, without that check.
  bool ChangeLayout(int mode, bool asked = true);
  // The chairman's layout: no permission check, nothing sent back.
  bool SynchroniseLayout(const VideoLayoutRecord& record);

  int LayoutMode() const { return m_table.Mode(); }
  int WindowCount() const { return m_table.Count(); }
  // The window object at a window index (the order changes with swaps).
  CVideoRenderDlg* WindowAt(int index) const;
  CTelescopicBar* Bar() const { return m_bar.get(); }
  const videolayout::Table& Table() const { return m_table; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg LRESULT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()

private:
  // Moves every window after the current plan (after an arrangement).
  void Place();
  // Gives the windows at these indexes their content and place; the others,
  // a video shown full screen among them, stay as they are.
  void Update(std::initializer_list<int> indexes);
  void ShowContent(int index);
  void PlaceWindow(int index);
  void Send(const std::vector<videolayout::Request>& requests, bool post);

  CKIVProtocol* m_engine;
  HWND m_controlPanel = nullptr;
  std::array<std::unique_ptr<CVideoRenderDlg>, videolayout::kWindowCount> m_windows;  // by identity
  std::unique_ptr<CTelescopicBar> m_bar;
  videolayout::Table m_table;
  // The mode last set by a layout change; none yet (0, as the state starts
  // zeroed), so the frame's first change to the column stops polling too.
  int m_layoutMode = 0;
  bool m_initialised = false;
  CFullScreenDialog* m_fullScreen = nullptr;
};
