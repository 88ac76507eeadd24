#include "PTZButton.h"

#include "DialogRules.h"
#include "KIVProtocol.h"

BEGIN_MESSAGE_MAP(CPTZButton, CButton)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

void CPTZButton::Setup(CKIVProtocol* engine, int memberId, int command)
{
  m_engine = engine;
  m_memberId = memberId;
  m_command = command;
}

void CPTZButton::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (m_engine != nullptr) {
    m_engine->ControlPTZ(m_memberId, m_command);
    m_moving = true;
  }
  CButton::OnLButtonDown(nFlags, point);
}

void CPTZButton::OnLButtonUp(UINT nFlags, CPoint point)
{
  Stop();
  CButton::OnLButtonUp(nFlags, point);
}

// Without this a camera that lost its button up (the capture taken by
// another window) would keep turning until someone pressed again.
void CPTZButton::OnCaptureChanged(CWnd* pWnd)
{
  if (pWnd != this)
    Stop();
  CButton::OnCaptureChanged(pWnd);
}

void CPTZButton::Stop()
{
  if (!m_moving)
    return;
  m_moving = false;
  m_engine->ControlPTZ(m_memberId, dialogrules::kPTZStop);
}
