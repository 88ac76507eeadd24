/*
 * Removes the maximise box at creation. On each paint, non-client paint or activation message, it
 * fills three rectangles on the window DC and sets m_repaint, and then lets the default handling
 * run.
 */
#include "ExtFrameWnd.h"

#include "ClientColours.h"

BOOL CExtFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
  cs.style &= ~WS_MAXIMIZEBOX;
  return CFrameWnd::PreCreateWindow(cs);
}

void CExtFrameWnd::FillDecoration()
{
  HDC dc = ::GetWindowDC(m_hWnd);
  if (dc == nullptr)
    return;
  CRect window;
  GetWindowRect(&window);
  auto fill = [dc](int x, int y, int w, int h, COLORREF colour) {
    const RECT r = {x, y, x + w, y + h};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
  };
  // Window-DC coordinates start at the window's top-left corner, so this strip sits 4 pixels wide
  // at the right edge.
  fill(window.Width() - 4, 2, 4, 25, RGB(52, 83, 166));
  fill(0, 27, 4, 22, clientcolours::kPanelBlue);
  // Placed by the screen width rather than the window's, so it meets the right edge only when the
  // window spans the screen.
  fill(DecorationScreenWidth() - 20, 27, 20, 22, clientcolours::kPanelBlue);
  ::ReleaseDC(m_hWnd, dc);
}

LRESULT CExtFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  // Messages that arrive once the window is gone get 0 and no default handling.
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd))
    return 0;
  if (message == WM_PAINT || message == WM_NCPAINT || message == WM_NCACTIVATE) {
    FillDecoration();
    m_repaint = true;
  }
  return CFrameWnd::DefWindowProc(message, wParam, lParam);
}
