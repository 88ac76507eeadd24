#include "BrovixImpl.h"

#include <cstring>

#include "MainFrame.h"

CMainFrame* CBrovixImpl::Frame() const
{
    return dynamic_cast<CMainFrame*>(CWnd::FromHandlePermanent(m_hFrame));
}

KIVWindowHandle CBrovixImpl::GetWindowHandle()
{
    return m_hFrame;
}

// Called before the frame runs any browsing, from the thread that made the module.
void CBrovixImpl::SetLocalId(int memberId)
{
    if (CMainFrame* pFrame = Frame())
        pFrame->Session().SetLocalId(static_cast<uint32_t>(memberId));
}

void CBrovixImpl::ReceiveAction(const void* data, int length)
{
    if (!data || length <= 0)
        return;
    auto* pCopy = new uint8_t[static_cast<size_t>(length)];
    std::memcpy(pCopy, data, static_cast<size_t>(length));
    if (!::PostMessage(m_hFrame, USER_BROWSE_ACTION_MSG, reinterpret_cast<WPARAM>(pCopy), length))
        delete[] pCopy;  // the frame is gone
}

void CBrovixImpl::SetReady()
{
    ::PostMessage(m_hFrame, USER_BROWSE_READY_MSG, 0, 0);
}

void CBrovixImpl::SetScrollPosition(int x, int y)
{
    ::PostMessage(m_hFrame, USER_BROWSE_SCROLL_MSG, static_cast<WPARAM>(x), static_cast<LPARAM>(y));
}

void CBrovixImpl::SetOperateRight(bool granted)
{
    ::PostMessage(m_hFrame, USER_BROWSE_RIGHT_MSG, granted ? 1 : 0, 0);
}

void CBrovixImpl::Resync()
{
    ::PostMessage(m_hFrame, USER_BROWSE_RESYNC_MSG, 0, 0);
}

void CBrovixImpl::SetCallback(CWebShareCallback* callback)
{
    if (CMainFrame* pFrame = Frame())
        pFrame->Session().SetCallback(callback);
}
