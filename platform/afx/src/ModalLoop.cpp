// Modal loops of the layer's windows (dialogs, and any window that runs
// one): pumping through the application's pre-translation, idle kicks, and
// the temporaries the loop's own messages made freed whenever it goes idle.
#include <afx/Wnd.h>

#include "HandleMap.h"

namespace {

// Last mouse move seen by AfxIsIdleMessage on this thread.
thread_local POINT t_ptCursorLast = {-1, -1};
thread_local UINT t_nMsgLast = 0;

}  // namespace

BOOL AfxIsIdleMessage(const MSG* pMsg)
{
    const UINT kCaretBlink = 0x0118;  // the system's WM_SYSTIMER
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        if (pMsg->message == t_nMsgLast && pMsg->pt.x == t_ptCursorLast.x && pMsg->pt.y == t_ptCursorLast.y)
            return FALSE;
        t_ptCursorLast = pMsg->pt;
        t_nMsgLast = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != kCaretBlink;
}

// ---- Modal loops ------------------------------------------------------------------

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        PostMessage(WM_NULL);  // wakes the loop if it waits in GetMessage
    }
}

int CWnd::RunModalLoop(DWORD dwFlags)
{
    bool bIdle = true;
    LONG lIdleCount = 0;
    bool bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND hWndParent = ::GetParent(m_hWnd);
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    // Temporaries made before the loop may still be held by its caller.
    const std::size_t nTempMark = AfxTempMark();
    MSG msg = {};
    for (;;) {
        // Idle: show the window the first time, tell the owner and the window.
        while (bIdle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (bShowIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = false;
            }
            if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0)
                ::SendMessage(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++)) {
                bIdle = false;
                AfxDeleteTempObjects(nTempMark);
            }
            if (!ContinueModal() || !m_hWnd)
                goto ExitModal;
        }
        // Pump until the queue is empty again.
        do {
            BOOL bRet = ::GetMessage(&msg, nullptr, 0, 0);
            if (bRet <= 0) {
                // WM_QUIT ends this loop and every loop around it.
                ::PostQuitMessage(bRet == 0 ? static_cast<int>(msg.wParam) : 0);
                m_nModalResult = -1;
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return -1;
            }
            if (!AfxPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
            if (!ContinueModal() || !m_hWnd)
                goto ExitModal;
            if (bShowIdle && (msg.message == 0x0118 || msg.message == WM_SYSKEYDOWN)) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = false;
            }
            if (AfxIsIdleMessage(&msg)) {
                bIdle = true;
                lIdleCount = 0;
            }
        } while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
ExitModal:
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}

