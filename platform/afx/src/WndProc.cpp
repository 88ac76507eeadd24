// The layer's window procedure and creation hook, the handle map's window
// side, creation, and the way a message finds its handler: WindowProc ->
// OnWndMsg -> the message map (commands and notifications through OnCommand
// and OnNotify, offered to the sending control's object first), then
// DefWindowProc. Pre-translation climbs the window tree.
#include <afx/Wnd.h>

#include <afx/WinApp.h>

#include "HandleMap.h"
#include "ModuleState.h"
#include "WndInternal.h"

namespace {

// The object whose window is being created on this thread (AfxHookWindowCreate).
thread_local CWnd* t_pWndInit = nullptr;
// The message this thread's AfxWndProc is handling, for Default().
thread_local MSG t_msgCurrent = {};
// How many of the layer's window procedures run on this thread.
thread_local int t_nProcDepth = 0;

}  // namespace

// A window with no permanent object, for example one whose messages arrive before the creation
// hook has attached it, goes straight to the system's default procedure.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    // The current message is saved and restored around the call, so Default stays right when a
    // handler sends a message to another window and that nested call overwrites t_msgCurrent.
    const MSG saved = t_msgCurrent;
    t_msgCurrent.hwnd = hWnd;
    t_msgCurrent.message = nMsg;
    t_msgCurrent.wParam = wParam;
    t_msgCurrent.lParam = lParam;
    ++t_nProcDepth;
    LRESULT lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    --t_nProcDepth;
    // The object is looked up again because the handler may have deleted it. The old procedure is
    // put back only while AfxWndProc is still installed, so a procedure someone placed on top is
    // not overwritten. m_hWnd is cleared before PostNcDestroy, so a PostNcDestroy that deletes the
    // object leaves a destructor with no window to destroy.
    if (nMsg == WM_NCDESTROY) {
        // The window is gone: the object (if it still exists) lets go of it.
        if (CWnd* pOwner = CWnd::FromHandlePermanent(hWnd)) {
            if (pOwner->m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hWnd, GWLP_WNDPROC)) == AfxWndProc)
                ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pOwner->m_pfnSuper));
            afx_internal::UnmapWindow(hWnd, pOwner);
            pOwner->m_hWnd = nullptr;
            pOwner->PostNcDestroy();
        }
    }
    t_msgCurrent = saved;
    return lResult;
}

// Counts only the calls nested inside WindowProc on this thread; the count is zero outside any of
// the layer's procedures.
int afx_internal::WindowProcDepth()
{
    return t_nProcDepth;
}

LRESULT CALLBACK AfxCbtFilterHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    // Attaching during HCBT_CREATEWND lets the object see WM_NCCREATE and WM_CREATE. t_pWndInit is
    // cleared on first use, so child windows created inside WM_CREATE are not taken as well.
    if (nCode == HCBT_CREATEWND && t_pWndInit) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        wchar_t className[8] = {};
        ::GetClassNameW(hWnd, className, 8);
        // The system may create the thread's input-method window first.
        if (lstrcmpiW(className, L"IME") != 0) {
            CWnd* pWnd = t_pWndInit;
            t_pWndInit = nullptr;
            pWnd->AttachAndSubclass(hWnd);
        }
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// The pointer is set before the hook is installed because the hook fires inside CreateWindowEx.
HHOOK AfxHookWindowCreate(CWnd* pWnd)
{
    t_pWndInit = pWnd;
    return ::SetWindowsHookEx(WH_CBT, AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
}

void AfxUnhookWindowCreate(HHOOK hHook)
{
    if (hHook)
        ::UnhookWindowsHookEx(hHook);
    // Cleared even if the hook never fired (creation failed before any window existed), so a
    // later, unrelated creation on this thread is not attached to this object.
    t_pWndInit = nullptr;
}

// The window is mapped before PreSubclassWindow runs, so an override can find the object and send
// messages to it. m_pfnSuper is left unchanged when the class procedure already is AfxWndProc;
// otherwise DefWindowProc would call back into AfxWndProc and recurse.
void CWnd::AttachAndSubclass(HWND hWnd)
{
    m_hWnd = hWnd;
    afx_internal::MapWindow(hWnd, this);
    PreSubclassWindow();
    WNDPROC pfnOld = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    if (pfnOld != AfxWndProc)
        m_pfnSuper = pfnOld;
}

CWnd::~CWnd()
{
    // Only the object that the map names acts; a detached object leaves the window alone.
    // UnsubclassWindow unmaps the object first, so the destroy messages never reach an object that
    // is already being destroyed.
    if (m_hWnd && afx_internal::LookupWindow(m_hWnd) == this) {
        // The object goes first, then the window, which no longer reaches it.
        HWND hWnd = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(hWnd);
    }
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* pWnd = afx_internal::LookupWindow(hWnd))
        return pWnd;
    // An unmapped window gets an object from AfxTempObject instead of null.
    return AfxTempObject<CWnd>(hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return hWnd ? afx_internal::LookupWindow(hWnd) : nullptr;
}

BOOL CWnd::Attach(HWND hWndNew)
{
    // Refuses a null handle, an object that already holds a window, or a window another object
    // owns. The procedure is not replaced, so the window's messages do not reach this object.
    if (!hWndNew || m_hWnd || afx_internal::LookupWindow(hWndNew))
        return FALSE;
    m_hWnd = hWndNew;
    afx_internal::MapWindow(hWndNew, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    // Only the map entry goes; the window procedure stays as it is.
    HWND hWnd = m_hWnd;
    if (hWnd)
        afx_internal::UnmapWindow(hWnd, this);
    m_hWnd = nullptr;
    return hWnd;
}

// ---- Creation -------------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // cs.hInstance is the module chosen in CreateEx, so the plain class is registered in that
    // module's name.
    if (!cs.lpszClass)
        cs.lpszClass = afx_internal::PlainWndClass(cs.hInstance);
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    // WS_CHILD is always added, so the parent given must be a real window.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // A rect of {10, 20, 110, 70} becomes x 10, y 20, width 100, height 50; nID travels in the
    // menu slot, as a child's ID does.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    // An object owns at most one window.
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = afx_internal::WindowModule(this, hWndParent);
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs))
        return FALSE;
    // A class the program registered serves a DLL's window too.
    WNDCLASS wc = {};
    if (!::GetClassInfo(cs.hInstance, cs.lpszClass, &wc))
        cs.hInstance = AfxGetInstanceHandle();
    // The hook brackets only this one CreateWindowEx call and is removed whether creation succeeds
    // or fails.
    HHOOK hHook = AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                 cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    AfxUnhookWindowCreate(hHook);
    // Success needs both a window and the hook having attached it to this object; a WM_CREATE
    // handler that returns -1 ends creation, and the WM_NCDESTROY path then clears m_hWnd.
    return hWnd != nullptr && hWnd == m_hWnd;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND hWnd = m_hWnd;
    BOOL bResult = ::DestroyWindow(hWnd);
    // A window only attached (not subclassed) never tells the object it is gone.
    if (m_hWnd == hWnd && !m_pfnSuper)
        Detach();
    return bResult;
}

// ---- Message handling -------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed control falls back to its own procedure, which keeps the control's behaviour.
    if (m_pfnSuper)
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Outside AfxWndProc this replays whatever t_msgCurrent last held on the thread.
    return DefWindowProc(t_msgCurrent.message, t_msgCurrent.wParam, t_msgCurrent.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT lResult = 0;
        if (!OnNotify(wParam, lParam, &lResult))
            return FALSE;
        *pResult = lResult;
        return TRUE;
    }
    UINT nKey = message;
    // All seven control-colour messages share one map key, so a single WM_CTLCOLOR entry serves
    // them all.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        nKey = WM_CTLCOLOR;
    AFX_MSGCALL call = {message, wParam, lParam, 0, nullptr, nullptr};
    return DispatchToMap(nKey, 0, 0, call, pResult);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    // The control's object is offered the command first; a command the window sends to itself is
    // not reflected.
    if (hWndCtrl) {
        LRESULT lResult = 0;
        if (hWndCtrl != m_hWnd && ReflectMessage(hWndCtrl, WM_COMMAND, wParam, lParam, &lResult))
            return TRUE;
    } else {
        // With no control, HIWORD is 0 for menus and 1 for accelerators; both are mapped to
        // CN_COMMAND so one handler serves both.
        nCode = CN_COMMAND;  // menus (0) and accelerators (1) alike
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (!pNMHDR)
        return FALSE;
    // A notification from another window goes first to that window's object; only if it declines
    // is the map searched by notify code and idFrom, with the handler writing its answer through
    // pResult.
    if (pNMHDR->hwndFrom && pNMHDR->hwndFrom != m_hWnd &&
        ReflectMessage(pNMHDR->hwndFrom, WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    UINT nID = static_cast<UINT>(pNMHDR->idFrom);
    AFX_MSGCALL call = {WM_NOTIFY, wParam, lParam, nID, nullptr, pResult};
    return DispatchToMap(WM_NOTIFY, pNMHDR->code, nID, call, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // Climbs from the message's window through GetParent; only windows with permanent objects take
    // part. The stop window is checked after its own object has had its turn, so it is included; a
    // null stop walks to the top.
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

BOOL AfxPreTranslateMessage(MSG* pMsg)
{
    CWinApp* pApp = AfxGetApp();
    // The application object pre-translates only on its own thread; other threads walk the window
    // tree up to the top.
    if (pApp && pApp->m_nThreadID == ::GetCurrentThreadId())
        return pApp->PreTranslateMessage(pMsg);
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

