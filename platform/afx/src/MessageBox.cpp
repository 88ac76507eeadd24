/*
 * Shows message boxes through one process-wide hook that, when set, takes the place of the system
 * message box. Both AfxMessageBox overloads pick an owner window, use the application name as the
 * caption and pass the call on to AfxShowMessageBox.
 */
#include <afx/MessageBox.h>

#include <afx/WinApp.h>
#include <afx/Wnd.h>

#include <mutex>

namespace {

std::mutex& HookLock()  // guards the hook
{
    // Allocated once and never deleted, so the lock stays usable for calls made while static
    // objects are being destroyed.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

AfxMessageBoxHook& Hook()
{
    static AfxMessageBoxHook* hook = new AfxMessageBoxHook;
    return *hook;
}

// The owner is the main window's last active popup when the main window exists; otherwise it is
// the thread's active window.
HWND DefaultOwner()
{
    CWnd* pMainWnd = AfxGetMainWnd();
    if (pMainWnd && pMainWnd->m_hWnd && ::IsWindow(pMainWnd->m_hWnd))
        return ::GetLastActivePopup(pMainWnd->m_hWnd);
    return ::GetActiveWindow();
}

}  // namespace

AfxMessageBoxHook AfxSetMessageBoxHook(AfxMessageBoxHook hook)
{
    std::lock_guard<std::mutex> guard(HookLock());
    AfxMessageBoxHook previous = Hook();
    Hook() = std::move(hook);
    return previous;
}

int AfxShowMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    // The hook is copied under the lock and called outside it, so a hook may itself call
    // AfxSetMessageBoxHook without deadlock.
    AfxMessageBoxHook hook;
    {
        std::lock_guard<std::mutex> guard(HookLock());
        hook = Hook();
    }
    if (hook)
        return hook(hWndOwner, CString(lpszText), CString(lpszCaption), nType);
    return ::MessageBox(hWndOwner, lpszText, lpszCaption, nType);
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    return AfxShowMessageBox(DefaultOwner(), lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType);
}
