#include "FullScreenDialog.h"

#include <algorithm>
#include <vector>

namespace {

// The views open on this thread, innermost last, and the message hook that
// takes their closing keys while any is open.
thread_local std::vector<CFullScreenDialog*> t_openViews;
thread_local HHOOK t_keyHook = nullptr;

}  // namespace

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
  if (t_openViews.empty())
    t_keyHook = ::SetWindowsHookExW(WH_GETMESSAGE, &CFullScreenDialog::TakeClosingKeys, nullptr, ::GetCurrentThreadId());
  t_openViews.push_back(this);
  if ((m_counted = ClientEventSink()) != nullptr)
    m_counted->FullScreenOpened(m_kind);
  return TRUE;
}

LRESULT CALLBACK CFullScreenDialog::TakeClosingKeys(int code, WPARAM removal, LPARAM message)
{
  // Taken as the key leaves the queue, before the pre-translation of the
  // content and its modules: each of them keeps Escape for itself.
  MSG* msg = reinterpret_cast<MSG*>(message);
  if (code == HC_ACTION && removal == PM_REMOVE && msg->message == WM_KEYDOWN &&
      ClosesFullScreen(static_cast<UINT>(msg->wParam)) && !ModifierHeld()) {
    for (auto view = t_openViews.rbegin(); view != t_openViews.rend(); ++view) {
      const HWND dialog = (*view)->m_hWnd;
      if (dialog != nullptr && (msg->hwnd == dialog || ::IsChild(dialog, msg->hwnd))) {
        ::PostMessageW(dialog, WM_CLOSE, 0, 0);
        msg->message = WM_NULL;
        break;
      }
    }
  }
  return ::CallNextHookEx(nullptr, code, removal, message);
}

bool CFullScreenDialog::ModifierHeld()
{
  // The thread's key state as of the key being taken from the queue.
  for (int key : {VK_CONTROL, VK_SHIFT, VK_MENU, VK_LWIN, VK_RWIN})
    if (::GetKeyState(key) & 0x8000)
      return true;
  return false;
}

bool CFullScreenDialog::MoveHome(const CRect& rect, bool visible)
{
  if (m_oldParent == nullptr)
    return false;  // already given back
  m_oldRect = rect;
  m_wasVisible = visible;
  return true;
}

CFullScreenDialog* CFullScreenDialog::Holding(HWND content)
{
  for (CFullScreenDialog* view : t_openViews)
    if (content != nullptr && view->m_content == content && view->m_oldParent != nullptr)
      return view;
  return nullptr;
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
  const auto open = std::find(t_openViews.begin(), t_openViews.end(), this);
  if (open != t_openViews.end()) {
    t_openViews.erase(open);
    if (t_openViews.empty() && t_keyHook != nullptr) {
      ::UnhookWindowsHookEx(t_keyHook);
      t_keyHook = nullptr;
    }
  }
  RestoreContent();
  if (m_counted != nullptr) {
    m_counted->FullScreenClosed(m_kind);
    m_counted = nullptr;
  }
  CDialog::OnDestroy();
}
