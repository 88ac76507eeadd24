#include "FullScreenDialog.h"

BEGIN_MESSAGE_MAP(CFullScreenDialog, CDialog)
  ON_WM_DESTROY()
  ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CFullScreenDialog::CFullScreenDialog(CWnd* content, CWnd* pParent, CProtocolCallback::FullScreenKind kind)
  : CDialog(IDD, pParent), m_content(content != nullptr ? content->m_hWnd : nullptr), m_kind(kind)
{
}

BOOL CFullScreenDialog::OnInitDialog()
{
  CDialog::OnInitDialog();
  if (HMENU system = ::GetSystemMenu(m_hWnd, FALSE))
    ::DeleteMenu(system, 0, MF_BYPOSITION);
  if (m_content == nullptr || !::IsWindow(m_content)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  MoveWindow(0, 0, width, height, FALSE);
  CRect client;
  GetClientRect(&client);
  HWND area = ::GetDlgItem(m_hWnd, IDC_FULL_SCREEN_AREA);
  ::MoveWindow(area, 0, 0, client.Width(), client.Height(), FALSE);
  ::GetWindowRect(m_content, &m_oldRect);
  // Read before the move: inside this dialog, not shown yet, it would
  // always count as hidden.
  m_wasVisible = ::IsWindowVisible(m_content) != FALSE;
  m_oldParent = ::GetParent(m_content);
  ::SetParent(m_content, area);
  if (m_oldParent != nullptr)
    ::MapWindowPoints(nullptr, m_oldParent, reinterpret_cast<POINT*>(&m_oldRect), 2);
  ::MoveWindow(m_content, 0, 0, client.Width(), client.Height(), TRUE);
  ::ShowWindow(m_content, SW_SHOW);
  if ((m_counted = ClientEventSink()) != nullptr)
    m_counted->FullScreenOpened(m_kind);
  return TRUE;
}

BOOL CFullScreenDialog::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && ClosesFullScreen(static_cast<UINT>(pMsg->wParam))) {
    Close();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CFullScreenDialog::OnCancel()
{
  Close();
}

void CFullScreenDialog::Close()
{
  // The content goes back while this dialog still stands: taking a window out
  // of one that is being destroyed is what the window system handles worst.
  RestoreContent();
  EndDialog(IDCANCEL);
}

LRESULT CFullScreenDialog::OnNcHitTest(CPoint point)
{
  const LRESULT hit = CDialog::OnNcHitTest(point);
  return hit == HTCAPTION ? HTCLIENT : hit;
}

void CFullScreenDialog::RestoreContent()
{
  if (m_content != nullptr && ::IsWindow(m_content) && m_oldParent != nullptr && ::IsWindow(m_oldParent)) {
    ::SetParent(m_content, m_oldParent);
    ::MoveWindow(m_content, m_oldRect.left, m_oldRect.top, m_oldRect.Width(), m_oldRect.Height(), TRUE);
    if (!m_wasVisible)
      ::ShowWindow(m_content, SW_HIDE);
  }
  m_oldParent = nullptr;  // given back once
}

void CFullScreenDialog::OnDestroy()
{
  RestoreContent();
  if (m_counted != nullptr) {
    m_counted->FullScreenClosed(m_kind);
    m_counted = nullptr;
  }
  CDialog::OnDestroy();
}
