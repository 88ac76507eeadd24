/*
 * A splitter whose 3-pixel gap is drawn only by the window class's splitter-blue background.
 * Splitter drawing and painting are left empty. A mouse move reaches the base tracking only when
 * SplitterMayTrack allows it for the cursor's screen row and the screen height.
 */
#include "SplitterWndEx.h"

#include "ClientColours.h"
#include "FrameGeometry.h"

namespace {
int SystemScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }
}

// A function pointer, so the screen height can be supplied from elsewhere.
int (*CSplitterWndEx::ScreenHeight)() = SystemScreenHeight;

BEGIN_MESSAGE_MAP(CSplitterWndEx, CSplitterWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CSplitterWndEx::CSplitterWndEx()
{
  m_cySplitterGap = 3;
}

BOOL CSplitterWndEx::PreCreateWindow(CREATESTRUCT& cs)
{
  if (!CSplitterWnd::PreCreateWindow(cs))
    return FALSE;
  // The gap shows the window's own background.
  static HBRUSH background = ::CreateSolidBrush(clientcolours::kSplitterBlue);
  cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), background, nullptr);
  return TRUE;
}

void CSplitterWndEx::OnDrawSplitter(CDC*, ESplitType, const CRect&)
{
}

void CSplitterWndEx::OnPaint()
{
  // BeginPaint and EndPaint validate the area without drawing, leaving the class background
  // visible.
  CPaintDC dc(this);
}

void CSplitterWndEx::OnMouseMove(UINT nFlags, CPoint point)
{
  CPoint screen = point;
  ClientToScreen(&screen);
  if (framegeometry::SplitterMayTrack(screen.y, ScreenHeight()))
    CSplitterWnd::OnMouseMove(nFlags, point);
}
