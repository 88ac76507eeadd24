#include "WhiteBoardImpl.h"

#include <new>

#include "MainFrame.h"

CWhiteBoardImpl::CWhiteBoardImpl() : m_frame(new (std::nothrow) CMainFrame)
{
  if (m_frame && !m_frame->Create(nullptr, L"Plax", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault)) {
    // A frame whose window failed is deleted with it (PostNcDestroy).
    m_frame = nullptr;
  }
  if (m_frame)
    m_window = reinterpret_cast<KIVWindowHandle>(m_frame->GetSafeHwnd());
}

// The frame window stays: the client shows it until the process ends. A
// document import still running is ended first (the client is leaving).
CWhiteBoardImpl::~CWhiteBoardImpl()
{
  HWND window = reinterpret_cast<HWND>(m_window);
  if (window && ::IsWindow(window))
    ::SendMessageW(window, WM_PLAX_END_IMPORT, 0, 0);
}

KIVWindowHandle CWhiteBoardImpl::GetWindowHandle()
{
  return m_frame ? reinterpret_cast<KIVWindowHandle>(m_frame->GetSafeHwnd()) : KIVWindowHandle();
}

void CWhiteBoardImpl::SetLocalId(uint32_t memberId)
{
  if (m_frame)
    m_frame->SetLocalId(memberId);
}

void CWhiteBoardImpl::SetPrintFolder(const char* folder)
{
  if (m_frame)
    m_frame->SetPrintFolder(folder);
}

bool CWhiteBoardImpl::ReceiveAction(const void* record, uint32_t length)
{
  return m_frame && m_frame->QueueAction(record, length);
}

void CWhiteBoardImpl::Post(unsigned message, uintptr_t wParam, intptr_t lParam)
{
  if (m_frame)
    ::PostMessageW(m_frame->GetSafeHwnd(), message, WPARAM(wParam), LPARAM(lParam));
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
  if (m_frame)
    m_frame->SetMaxPrintPages(pages);
}

void CWhiteBoardImpl::SetCallback(CPlaxCallback* callback)
{
  if (m_frame)
    m_frame->SetCallback(callback);
}
