#include "WhiteBoardImpl.h"

#include <new>

#include "MainFrame.h"

CWhiteBoardImpl::CWhiteBoardImpl()
{
  CMainFrame* frame = new (std::nothrow) CMainFrame;
  // A frame whose window failed is deleted with it (PostNcDestroy).
  if (frame && frame->Create(nullptr, L"Plax", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault)) {
    m_hFrame = frame->GetSafeHwnd();
    m_actions = frame->ActionQueue();
  }
}

// On the frame's thread, as the whiteboard was made and its callback set
// there. The frame window stays: the client shows it until the process
// ends. A document import still running is ended first (the client is
// leaving).
CWhiteBoardImpl::~CWhiteBoardImpl()
{
  if (!m_hFrame || !::IsWindow(m_hFrame))
    return;
  ::SendMessageW(m_hFrame, WM_PLAX_END_IMPORT, 0, 0);
  if (::GetWindowThreadProcessId(m_hFrame, nullptr) != ::GetCurrentThreadId())
    return;
  if (CMainFrame* frame = Frame())
    frame->SetCallback(nullptr);
}

CMainFrame* CWhiteBoardImpl::Frame() const
{
  return m_hFrame ? dynamic_cast<CMainFrame*>(CWnd::FromHandlePermanent(m_hFrame)) : nullptr;
}

KIVWindowHandle CWhiteBoardImpl::GetWindowHandle()
{
  return reinterpret_cast<KIVWindowHandle>(m_hFrame);
}

void CWhiteBoardImpl::SetLocalId(uint32_t memberId)
{
  if (CMainFrame* frame = Frame())
    frame->SetLocalId(memberId);
}

void CWhiteBoardImpl::SetPrintFolder(const char* folder)
{
  if (CMainFrame* frame = Frame())
    frame->SetPrintFolder(folder);
}

// Any thread (the engine's message processor): the copy waits in the
// frame's queue.
bool CWhiteBoardImpl::ReceiveAction(const void* record, uint32_t length)
{
  uint64_t serial = 0;
  if (!m_actions || !m_actions->Push(record, length, &serial))
    return false;
  if (::PostMessageW(m_hFrame, WM_PLAX_ACTION, 0, 0))
    return true;
  // The posted-message limit is the whole window thread's: an earlier
  // wake-up of this frame usually still waits in it, and the frame's timer
  // looks for records no wake-up announced. Only a frame that is gone
  // drops the copy.
  if (::IsWindow(m_hFrame))
    return true;
  m_actions->Withdraw(serial);
  return false;
}

void CWhiteBoardImpl::Post(unsigned message, uintptr_t wParam, intptr_t lParam)
{
  if (m_hFrame)
    ::PostMessageW(m_hFrame, message, WPARAM(wParam), LPARAM(lParam));
}

void CWhiteBoardImpl::Refresh(uint32_t fileId)
{
  Post(WM_PLAX_REFRESH, fileId, 0);
}

void CWhiteBoardImpl::SetReady(uint32_t value)
{
  Post(WM_PLAX_READY, value, 0);
}

void CWhiteBoardImpl::SetScrollPosition(uint32_t xPercent, uint32_t yPercent)
{
  Post(WM_PLAX_SCROLL, xPercent, yPercent);
}

void CWhiteBoardImpl::SetOperateRight(bool granted)
{
  Post(WM_PLAX_RIGHT, granted ? 1 : 0, 0);
}

void CWhiteBoardImpl::AnnounceCurrentPage()
{
  Post(WM_PLAX_ANNOUNCE, 0, 0);
}

void CWhiteBoardImpl::ShareScreen()
{
  Post(WM_PLAX_SHARE_SCREEN, 0, 0);
}

void CWhiteBoardImpl::SetMaxPrintPages(uint32_t pages)
{
  if (CMainFrame* frame = Frame())
    frame->SetMaxPrintPages(pages);
}

void CWhiteBoardImpl::SetCallback(CPlaxCallback* callback)
{
  if (CMainFrame* frame = Frame())
    frame->SetCallback(callback);
}
