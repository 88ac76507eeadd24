// A video window (dialog 158): the engine draws a member's picture into its
// picture control; the window draws the caption strip and stands in with
// placeholders while no picture flows. Remote windows belong to the video
// panel, which decides which member's stream each shows; the local window
// sits at the bottom of the control panel.
#pragma once

#include <afxwin.h>
#include <xSkinButton.h>

#include <functional>
#include <memory>
#include <string>

#include "resource.h"

class CKIVProtocol;
class CFullScreenDialog;
namespace Gdiplus { class Image; }

class CVideoRenderDlg : public CDialog
{
public:
  enum { IDD = IDD_VIDEO_RENDER };
  static constexpr int kStripHeight = 24;

  CVideoRenderDlg(CKIVProtocol* engine, CWnd* pParent);
  ~CVideoRenderDlg() override;

  // Who gets the close requests of the strip button (the control panel).
  void SetControlPanel(HWND panel) { m_controlPanel = panel; }

  void SetMember(int memberId);
  int MemberId() const { return m_memberId; }
  void SetStream(int stream) { m_stream = stream; }
  int Stream() const { return m_stream; }
  void SetCaption(const CString& caption);
  const CString& Caption() const { return m_caption; }
  void SetOccupied(bool occupied) { m_occupied = occupied; }
  bool Occupied() const { return m_occupied; }
  // Shows or hides the 24-pixel caption strip; the picture starts below it.
  void ShowCaptionStrip(bool show);
  bool CaptionStrip() const { return m_captionStrip; }
  bool NameOverlay() const { return m_nameOverlay; }
  // The colour of the caption drawn over the placeholder ("video_font_color").
  void SetCaptionColour(COLORREF colour) { m_captionColour = colour; }
  COLORREF CaptionColour() const { return m_captionColour; }
  // Where the caption goes over the placeholder while the strip is hidden.
  static constexpr int kRemoteCaptionAt = 5;
  static constexpr int kLocalCaptionAt = 10;
  static constexpr int kPlaceholderFontPx = 15;
  CFullScreenDialog* FullScreen() const { return m_fullScreen; }
  void CloseFullScreen();
  // The strip the window takes back when its full-screen view closes: the
  // layout may have changed meanwhile.
  void SetStripAfterFullScreen(bool show) { m_stripAfterFullScreen = show; }
  HWND Picture() const { return ::GetDlgItem(m_hWnd, IDC_VIDEO_PICTURE); }

  // Who swaps the windows under two screen points (the video panel).
  std::function<bool(POINT, POINT)> onSwap;
  bool DragArmed() const { return m_dragArmed; }
  bool Dragging() const { return m_dragging; }

  // The video menu of this window with its items enabled and checked as
  // they are now (empty for a window without a member).
  bool BuildVideoMenu(CMenu& menu);
  void OnVideoCommand(UINT id);
  // The strip button's picture now (bitmap resource id; 0 before it has one).
  UINT StripPicture() const { return m_stripPicture; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPaint();
  // What the window draws around the engine's picture (the strip, the
  // free window's picture) and the captions it gives the engine.
  virtual void PaintVideo(CDC& dc, const CRect& picture);
  // Whether the engine draws a picture now (else the placeholder shows).
  virtual bool VideoFlowing();
  virtual int PlaceholderCaptionAt() const { return kRemoteCaptionAt; }
  // The picture control is drawn here while no video flows.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Whether a double click may show this window full screen.
  virtual bool MayGoFullScreen() const { return m_memberId != -1; }
  // The strip was shown or hidden (also around the own full-screen view).
  virtual void StripShown(bool shown) { (void)shown; }
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg virtual void OnStripButton();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  void LayoutChildren();
  void DrawStrip(CDC* pDC, bool always);
  // The loading picture over the area, with the caption at (at, at) of it
  // while the strip is hidden.
  void DrawLoading(CDC& dc, const CRect& area, int at);
  void SetStripPicture(UINT normal, UINT down);
  void RunRemoteVideoSettings();
  bool BelowStrip(CPoint point) const { return !m_captionStrip || point.y >= kStripHeight; }
  void ToggleFullScreen();
  static std::string Ansi(const CString& text);

  CKIVProtocol* m_engine;
  HWND m_controlPanel = nullptr;
  std::unique_ptr<Gdiplus::Image> m_title, m_blank, m_loading;
  bool m_initialised = false;
  bool m_captionStrip = false;
  CFullScreenDialog* m_fullScreen = nullptr;
  bool m_stripAfterFullScreen = false;
  CString m_caption;
  int m_memberId = -1;
  int m_stream = -1;
  bool m_nameOverlay = false;
  bool m_occupied = false;
  bool m_dragArmed = false;
  bool m_dragging = false;
  CPoint m_dragStart;
  HCURSOR m_dragCursor = nullptr;
  bool m_videoInformation = false;
  bool m_originalRatio = false;
  COLORREF m_captionColour;
  CBrush m_background;
  CxSkinButton m_stripButton;
  UINT m_stripPicture = 0;
};

// The own camera's window at the bottom of the control panel: its strip
// button pauses and resumes the own video; no menu, no dragging.
class CLocalVideoRenderDlg : public CVideoRenderDlg
{
public:
  CLocalVideoRenderDlg(CKIVProtocol* engine, CWnd* pParent);

  BOOL OnInitDialog() override;
  bool Running() const { return m_running; }
  void OnStripButton() override;

protected:
  void PaintVideo(CDC& dc, const CRect& picture) override;
  bool VideoFlowing() override;
  int PlaceholderCaptionAt() const override { return kLocalCaptionAt; }
  bool MayGoFullScreen() const override { return true; }
  // The own name goes over the own picture whenever the strip is hidden.
  void StripShown(bool shown) override { m_nameOverlay = !shown; }

private:
  bool m_running = true;
};
