#include "BrovixImpl.h"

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

// The engine's message processor: the copy waits in the frame's queue.
void CBrovixImpl::ReceiveAction(const void* data, int length)
{
    uint64_t serial = 0;
    if (length <= 0 || !m_actions->Push(data, static_cast<size_t>(length), &serial))
        return;
    if (::PostMessage(m_hFrame, USER_BROWSE_ACTION_MSG, 0, 0))
        return;
    // The posted-message limit is the whole window thread's: an earlier
    // wake-up of this frame usually still waits in it, and the frame's timer
    // looks for records no wake-up announced. Only a frame that is gone
    // drops the copy.
    if (!::IsWindow(m_hFrame))
        m_actions->Withdraw(serial);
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

// On the frame's thread, as the share was made and its callback set there.
CBrovixImpl::~CBrovixImpl()
{
    if (::GetWindowThreadProcessId(m_hFrame, nullptr) != ::GetCurrentThreadId())
        return;
    if (CMainFrame* pFrame = Frame())
        pFrame->Session().SetCallback(nullptr);
}

void CBrovixImpl::SetCallback(CWebShareCallback* callback)
{
    if (CMainFrame* pFrame = Frame())
        pFrame->Session().SetCallback(callback);
}
