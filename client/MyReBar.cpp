/*
 * Stretches its first child window over the whole bar on each resize, paints nothing itself, and
 * swallows Return and Escape key-downs before any band sees them.
 */
#include "MyReBar.h"

BEGIN_MESSAGE_MAP(CMyReBar, CReBar)
  ON_WM_SIZE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CMyReBar::PreCreateWindow(CREATESTRUCT& cs)
{
  // The plain bar preparation: the band control's own class stays.
  return CControlBar::PreCreateWindow(cs);
}

void CMyReBar::OnSize(UINT nType, int cx, int cy)
{
  CReBar::OnSize(nType, cx, cy);
  if (HWND child = ::GetWindow(m_hWnd, GW_CHILD))
    ::MoveWindow(child, 0, 0, cx, cy, TRUE);
}

void CMyReBar::OnPaint()
{
  // Building the paint DC validates the update region, so the bar does no drawing of its own.
  CPaintDC dc(this);
}

BOOL CMyReBar::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return TRUE;
  return CReBar::PreTranslateMessage(pMsg);
}
