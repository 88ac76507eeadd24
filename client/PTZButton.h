// A camera button of the remote video dialog: the camera moves while the
// button is held down and stops when it is released, or when the button
// loses the mouse otherwise (a window popping up, a press of Alt+Tab).
#pragma once

#include <afxwin.h>

class CKIVProtocol;

class CPTZButton : public CButton
{
public:
  CPTZButton() = default;

  void Setup(CKIVProtocol* engine, int memberId, int command);
  bool IsMoving() const { return m_moving; }

protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  DECLARE_MESSAGE_MAP()

private:
  void Stop();

  int m_command = 0;
  int m_memberId = 0;
  CKIVProtocol* m_engine = nullptr;
  bool m_moving = false;
};
