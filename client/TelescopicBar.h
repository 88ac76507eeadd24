// The collapsing bar: above the chat (kind 0) it collapses and restores the
// chat; at the inner edge of the left (1) or right (2) column it collapses
// and restores that column. A click near its middle toggles it; the arrow
// points where the next click moves things.
#pragma once

#include <afxwin.h>

#include <functional>
#include <memory>

#include "ControlRules.h"

namespace Gdiplus { class Image; }

class CTelescopicBar : public CWnd
{
public:
  static constexpr UINT kControlId = 190;

  CTelescopicBar(int kind, int state);
  ~CTelescopicBar() override;

  // A visible child with id 190.
  BOOL Create(CWnd* pParent, const RECT& rect);

  int Kind() const { return m_kind; }
  int State() const { return m_state; }
  // The cursor over the arrow.
  HCURSOR HandCursor() const { return m_hand; }
  void SetState(int state);

  // Who carries out a toggle (the main view's split, the frame's columns).
  std::function<void(controlrules::BarAction)> onToggle;

protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

private:
  bool InCentre(CPoint point) const;

  int m_kind;
  std::unique_ptr<Gdiplus::Image> m_horizontal;
  std::unique_ptr<Gdiplus::Image> m_vertical;
  int m_state;
  HCURSOR m_hand = nullptr;
};
