// The frame the main window is made from: no maximise box, and the few
// pixels of frame decoration that the caption-less window shows (a dark
// corner at the top right, the bands' blue beside the title bar) painted
// over whatever the default handling draws there.
#pragma once

#include <afxwin.h>
#include <afxext.h>

class CExtFrameWnd : public CFrameWnd
{
public:
  // Run by the owner's timer: repaints the decoration after a repaint.
  virtual void PaintDecoration() {}

  bool RepaintFlag() const { return m_repaint; }

protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The decoration rectangles on the window's own DC.
  void FillDecoration();
  // The screen width the decoration is placed by (a seam for tests).
  virtual int DecorationScreenWidth() const { return ::GetSystemMetrics(SM_CXSCREEN); }

  bool m_repaint = false;
};
