// Message maps: the one way window messages, commands and notifications
// reach their handlers in this layer.
//
// A class declares DECLARE_MESSAGE_MAP() and lists its handlers between
// BEGIN_MESSAGE_MAP(ThisClass, BaseClass) and END_MESSAGE_MAP(). Each ON_xxx
// line is one entry of a static table: the message (and, for commands and
// notifications, the code and the id range) with a small typed thunk that
// unpacks wParam and lParam and calls the handler by name. A message looks
// for its entry in the class's table, then in the base class's, and so on;
// without an entry it gets the window's default processing.
#pragma once
#include <afx/AfxDefs.h>

// What a thunk gets: the message as it arrived, plus the command id, the
// command's extra data (the CCmdUI of an update) and a notification's result.
struct AFX_MSGCALL {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;
    void* pExtra;
    LRESULT* pResult;
};

// Calls one handler and returns the message's result. A handler of the _EX
// kind may clear bHandled to let the search go on.
typedef LRESULT (*AFX_PMSGTHUNK)(CCmdTarget* pTarget, const AFX_MSGCALL& call, BOOL& bHandled);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;                    // window message (WM_COMMAND, WM_NOTIFY, WM_REFLECT_BASE + msg ...)
    UINT nCode;                       // notification code of commands and notifications, else 0
    UINT nID;                         // first and last id of commands and notifications, else 0
    UINT nLastID;
    const UINT* pnRegisteredMessage;  // ON_REGISTERED_MESSAGE: the variable holding the number
    AFX_PMSGTHUNK pfnThunk;           // nullptr ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                        \
protected:                                           \
    static const AFX_MSGMAP* GetThisMessageMap();    \
    virtual const AFX_MSGMAP* GetMessageMap() const;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }        \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                          \
    {                                                                                        \
        using ThisClass [[maybe_unused]] = theClass;                                         \
        using TheBaseClass = baseClass;                                                      \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                    \
            {0, 0, 0, 0, nullptr, nullptr}};                                                 \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                                  \
    }

// The thunk of one entry: a lambda in the scope of the class's map, so it may
// call the class's protected handlers. Its body names pThis_ and call_.
#define AFX_MSG_THUNK(...)                                                                    \
    [](CCmdTarget* pTarget_, const AFX_MSGCALL& call_, BOOL& bHandled_) -> LRESULT {         \
        (void)call_;                                                                         \
        (void)bHandled_;                                                                     \
        ThisClass* pThis_ = static_cast<ThisClass*>(pTarget_);                               \
        (void)pThis_;                                                                        \
        __VA_ARGS__                                                                          \
    }
#define AFX_MSG_ENTRY(msg, code, id, idLast, ...) \
    {(UINT)(msg), (UINT)(code), (UINT)(id), (UINT)(idLast), nullptr, AFX_MSG_THUNK(__VA_ARGS__)},

// Parts of a message's parameters.
#define AFX_POINT_ARG(lp) CPoint(static_cast<int>(static_cast<short>(LOWORD(lp))), static_cast<int>(static_cast<short>(HIWORD(lp))))
#define AFX_WND_ARG(h) CWnd::FromHandle(reinterpret_cast<HWND>(h))

// ---- Window messages --------------------------------------------------------
#define ON_WM_CREATE() AFX_MSG_ENTRY(WM_CREATE, 0, 0, 0, return static_cast<LRESULT>(pThis_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(call_.lParam)));)
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, 0, 0, 0, pThis_->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, 0, 0, 0, pThis_->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, 0, 0, 0, pThis_->OnClose(); return 0;)
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, 0, 0, 0, pThis_->OnPaint(); return 0;)
#define ON_WM_NCPAINT() AFX_MSG_ENTRY(WM_NCPAINT, 0, 0, 0, pThis_->OnNcPaint(); return 0;)
#define ON_WM_ERASEBKGND() AFX_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0, return pThis_->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(call_.wParam)));)
#define ON_WM_SIZE() AFX_MSG_ENTRY(WM_SIZE, 0, 0, 0, pThis_->OnSize(static_cast<UINT>(call_.wParam), LOWORD(call_.lParam), HIWORD(call_.lParam)); return 0;)
#define ON_WM_SIZING() AFX_MSG_ENTRY(WM_SIZING, 0, 0, 0, pThis_->OnSizing(static_cast<UINT>(call_.wParam), reinterpret_cast<LPRECT>(call_.lParam)); return TRUE;)
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, 0, 0, 0, pThis_->OnMove(static_cast<short>(LOWORD(call_.lParam)), static_cast<short>(HIWORD(call_.lParam))); return 0;)
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, 0, 0, 0, pThis_->OnTimer(static_cast<UINT_PTR>(call_.wParam)); return 0;)
#define ON_WM_SHOWWINDOW() AFX_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, pThis_->OnShowWindow(static_cast<BOOL>(call_.wParam), static_cast<UINT>(call_.lParam)); return 0;)
#define ON_WM_ACTIVATE() AFX_MSG_ENTRY(WM_ACTIVATE, 0, 0, 0, pThis_->OnActivate(LOWORD(call_.wParam), AFX_WND_ARG(call_.lParam), static_cast<BOOL>(HIWORD(call_.wParam))); return 0;)
#define ON_WM_ACTIVATEAPP() AFX_MSG_ENTRY(WM_ACTIVATEAPP, 0, 0, 0, pThis_->OnActivateApp(static_cast<BOOL>(call_.wParam), static_cast<DWORD>(call_.lParam)); return 0;)
#define ON_WM_NCACTIVATE() AFX_MSG_ENTRY(WM_NCACTIVATE, 0, 0, 0, return pThis_->OnNcActivate(static_cast<BOOL>(call_.wParam));)
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0, pThis_->OnSetFocus(AFX_WND_ARG(call_.wParam)); return 0;)
#define ON_WM_KILLFOCUS() AFX_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0, pThis_->OnKillFocus(AFX_WND_ARG(call_.wParam)); return 0;)
#define AFX_MOUSE_ENTRY(msg, fn) AFX_MSG_ENTRY(msg, 0, 0, 0, pThis_->fn(static_cast<UINT>(call_.wParam), AFX_POINT_ARG(call_.lParam)); return 0;)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_MOUSEHOVER() AFX_MOUSE_ENTRY(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() AFX_MSG_ENTRY(WM_MOUSELEAVE, 0, 0, 0, pThis_->OnMouseLeave(); return 0;)
#define ON_WM_MOUSEWHEEL() AFX_MSG_ENTRY(WM_MOUSEWHEEL, 0, 0, 0, return pThis_->OnMouseWheel(LOWORD(call_.wParam), static_cast<short>(HIWORD(call_.wParam)), AFX_POINT_ARG(call_.lParam));)
#define AFX_NCMOUSE_ENTRY(msg, fn) AFX_MSG_ENTRY(msg, 0, 0, 0, pThis_->fn(static_cast<UINT>(call_.wParam), AFX_POINT_ARG(call_.lParam)); return 0;)
#define ON_WM_NCLBUTTONDOWN() AFX_NCMOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_NCMOUSE_ENTRY(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_NCMOUSE_ENTRY(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() AFX_NCMOUSE_ENTRY(WM_NCRBUTTONDOWN, OnNcRButtonDown)
#define ON_WM_NCMOUSEMOVE() AFX_NCMOUSE_ENTRY(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCHITTEST() AFX_MSG_ENTRY(WM_NCHITTEST, 0, 0, 0, return pThis_->OnNcHitTest(AFX_POINT_ARG(call_.lParam));)
#define ON_WM_NCCALCSIZE() AFX_MSG_ENTRY(WM_NCCALCSIZE, 0, 0, 0, pThis_->OnNcCalcSize(static_cast<BOOL>(call_.wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(call_.lParam)); return 0;)
#define AFX_KEY_ENTRY(msg, fn) AFX_MSG_ENTRY(msg, 0, 0, 0, pThis_->fn(static_cast<UINT>(call_.wParam), LOWORD(call_.lParam), HIWORD(call_.lParam)); return 0;)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_KEY_ENTRY(WM_SYSCHAR, OnSysChar)
#define ON_WM_SYSCOMMAND() AFX_MSG_ENTRY(WM_SYSCOMMAND, 0, 0, 0, pThis_->OnSysCommand(static_cast<UINT>(call_.wParam), call_.lParam); return 0;)
#define ON_WM_SETCURSOR() AFX_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0, return pThis_->OnSetCursor(AFX_WND_ARG(call_.wParam), LOWORD(call_.lParam), HIWORD(call_.lParam));)
// One handler for all WM_CTLCOLORxxx; nCtlColor is CTLCOLOR_MSGBOX ... CTLCOLOR_STATIC.
#define ON_WM_CTLCOLOR() AFX_MSG_ENTRY(WM_CTLCOLOR, 0, 0, 0, return reinterpret_cast<LRESULT>(pThis_->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(call_.wParam)), AFX_WND_ARG(call_.lParam), call_.message - WM_CTLCOLORMSGBOX));)
#define ON_WM_HOTKEY() AFX_MSG_ENTRY(WM_HOTKEY, 0, 0, 0, pThis_->OnHotKey(static_cast<UINT>(call_.wParam), LOWORD(call_.lParam), HIWORD(call_.lParam)); return 0;)
#define ON_WM_COPYDATA() AFX_MSG_ENTRY(WM_COPYDATA, 0, 0, 0, return pThis_->OnCopyData(AFX_WND_ARG(call_.wParam), reinterpret_cast<COPYDATASTRUCT*>(call_.lParam));)
#define ON_WM_QUERYDRAGICON() AFX_MSG_ENTRY(WM_QUERYDRAGICON, 0, 0, 0, return reinterpret_cast<LRESULT>(pThis_->OnQueryDragIcon());)
#define ON_WM_GETMINMAXINFO() AFX_MSG_ENTRY(WM_GETMINMAXINFO, 0, 0, 0, pThis_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(call_.lParam)); return 0;)
#define ON_WM_WINDOWPOSCHANGING() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGING, 0, 0, 0, pThis_->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(call_.lParam)); return 0;)
#define ON_WM_WINDOWPOSCHANGED() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0, pThis_->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(call_.lParam)); return 0;)
#define ON_WM_HSCROLL() AFX_MSG_ENTRY(WM_HSCROLL, 0, 0, 0, pThis_->OnHScroll(LOWORD(call_.wParam), HIWORD(call_.wParam), AfxWndOfClass<CScrollBar>(reinterpret_cast<HWND>(call_.lParam))); return 0;)
#define ON_WM_VSCROLL() AFX_MSG_ENTRY(WM_VSCROLL, 0, 0, 0, pThis_->OnVScroll(LOWORD(call_.wParam), HIWORD(call_.wParam), AfxWndOfClass<CScrollBar>(reinterpret_cast<HWND>(call_.lParam))); return 0;)
#define ON_WM_CONTEXTMENU() AFX_MSG_ENTRY(WM_CONTEXTMENU, 0, 0, 0, pThis_->OnContextMenu(AFX_WND_ARG(call_.wParam), AFX_POINT_ARG(call_.lParam)); return 0;)
#define ON_WM_DRAWITEM() AFX_MSG_ENTRY(WM_DRAWITEM, 0, 0, 0, pThis_->OnDrawItem(static_cast<int>(call_.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(call_.lParam)); return TRUE;)
#define ON_WM_MEASUREITEM() AFX_MSG_ENTRY(WM_MEASUREITEM, 0, 0, 0, pThis_->OnMeasureItem(static_cast<int>(call_.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(call_.lParam)); return TRUE;)
#define ON_WM_COMPAREITEM() AFX_MSG_ENTRY(WM_COMPAREITEM, 0, 0, 0, return pThis_->OnCompareItem(static_cast<int>(call_.wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(call_.lParam));)
#define ON_WM_DELETEITEM() AFX_MSG_ENTRY(WM_DELETEITEM, 0, 0, 0, pThis_->OnDeleteItem(static_cast<int>(call_.wParam), reinterpret_cast<LPDELETEITEMSTRUCT>(call_.lParam)); return TRUE;)
#define ON_WM_INITMENUPOPUP() AFX_MSG_ENTRY(WM_INITMENUPOPUP, 0, 0, 0, pThis_->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(call_.wParam)), LOWORD(call_.lParam), static_cast<BOOL>(HIWORD(call_.lParam))); return 0;)
#define ON_WM_DROPFILES() AFX_MSG_ENTRY(WM_DROPFILES, 0, 0, 0, pThis_->OnDropFiles(reinterpret_cast<HDROP>(call_.wParam)); return 0;)
#define ON_WM_CAPTURECHANGED() AFX_MSG_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, pThis_->OnCaptureChanged(AFX_WND_ARG(call_.lParam)); return 0;)
#define ON_WM_CANCELMODE() AFX_MSG_ENTRY(WM_CANCELMODE, 0, 0, 0, pThis_->OnCancelMode(); return 0;)
#define ON_WM_SYSCOLORCHANGE() AFX_MSG_ENTRY(WM_SYSCOLORCHANGE, 0, 0, 0, pThis_->OnSysColorChange(); return 0;)
#define ON_WM_SETTINGCHANGE() AFX_MSG_ENTRY(WM_SETTINGCHANGE, 0, 0, 0, pThis_->OnSettingChange(static_cast<UINT>(call_.wParam), reinterpret_cast<LPCTSTR>(call_.lParam)); return 0;)
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, 0, 0, 0, return static_cast<LRESULT>(pThis_->OnGetDlgCode());)
#define ON_WM_MOUSEACTIVATE() AFX_MSG_ENTRY(WM_MOUSEACTIVATE, 0, 0, 0, return pThis_->OnMouseActivate(AFX_WND_ARG(call_.wParam), LOWORD(call_.lParam), HIWORD(call_.lParam));)

// Any message, registered or user-defined: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
    AFX_MSG_ENTRY(message, 0, 0, 0, return (pThis_->*(memberFxn))(call_.wParam, call_.lParam);)
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    {0xC000, 0, 0, 0, &(nMessageVariable), AFX_MSG_THUNK(return (pThis_->*(memberFxn))(call_.wParam, call_.lParam);)},

// ---- Commands (WM_COMMAND from menus, accelerators and controls) -------------
// void fn()
#define ON_COMMAND(id, memberFxn) AFX_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, (pThis_->*(memberFxn))(); return 0;)
// BOOL fn(UINT nID): FALSE lets the command go on to the next handler
#define ON_COMMAND_EX(id, memberFxn) AFX_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, bHandled_ = (pThis_->*(memberFxn))(call_.nID); return 0;)
// void fn(UINT nID)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) AFX_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, (pThis_->*(memberFxn))(call_.nID); return 0;)
// void fn(CCmdUI* pCmdUI)
#define ON_UPDATE_COMMAND_UI(id, memberFxn) AFX_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, (pThis_->*(memberFxn))(static_cast<CCmdUI*>(call_.pExtra)); return 0;)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) AFX_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, (pThis_->*(memberFxn))(static_cast<CCmdUI*>(call_.pExtra)); return 0;)
// Control notifications through WM_COMMAND: void fn(), or void fn(UINT nID) for a range.
#define ON_CONTROL(wNotifyCode, id, memberFxn) AFX_MSG_ENTRY(WM_COMMAND, wNotifyCode, id, id, (pThis_->*(memberFxn))(); return 0;)
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) AFX_MSG_ENTRY(WM_COMMAND, wNotifyCode, id, idLast, (pThis_->*(memberFxn))(call_.nID); return 0;)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// ---- Notifications (WM_NOTIFY) ------------------------------------------------
// void fn(NMHDR* pNMHDR, LRESULT* pResult)
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    AFX_MSG_ENTRY(WM_NOTIFY, wNotifyCode, id, id, (pThis_->*(memberFxn))(reinterpret_cast<NMHDR*>(call_.lParam), call_.pResult); return 0;)
// void fn(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
    AFX_MSG_ENTRY(WM_NOTIFY, wNotifyCode, id, idLast, (pThis_->*(memberFxn))(call_.nID, reinterpret_cast<NMHDR*>(call_.lParam), call_.pResult); return 0;)
// BOOL fn(UINT nID, NMHDR* pNMHDR, LRESULT* pResult): FALSE lets the search go on
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
    AFX_MSG_ENTRY(WM_NOTIFY, wNotifyCode, id, id, bHandled_ = (pThis_->*(memberFxn))(call_.nID, reinterpret_cast<NMHDR*>(call_.lParam), call_.pResult); return 0;)

// ---- Reflection: a control handles what it sent to its parent --------------------
// The parent's default handling offers WM_COMMAND, WM_NOTIFY, WM_CTLCOLORxxx,
// WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM, WM_DELETEITEM and WM_H/VSCROLL
// to the control's object first (CWnd::OnChildNotify).
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, wNotifyCode, 0, 0, (pThis_->*(memberFxn))(reinterpret_cast<NMHDR*>(call_.lParam), call_.pResult); return 0;)
// BOOL fn(NMHDR*, LRESULT*): FALSE lets the parent handle the notification too
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, wNotifyCode, 0, 0, bHandled_ = (pThis_->*(memberFxn))(reinterpret_cast<NMHDR*>(call_.lParam), call_.pResult); return 0;)
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, wNotifyCode, 0, 0, (pThis_->*(memberFxn))(); return 0;)
// BOOL fn(): FALSE lets the parent handle the notification too
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, wNotifyCode, 0, 0, bHandled_ = (pThis_->*(memberFxn))(); return 0;)
// HBRUSH CtlColor(CDC* pDC, UINT nCtlColor): a null brush leaves it to the parent
#define ON_WM_CTLCOLOR_REFLECT() \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, HBRUSH hbr_ = pThis_->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(call_.wParam)), call_.message - WM_CTLCOLORMSGBOX); bHandled_ = hbr_ != nullptr; return reinterpret_cast<LRESULT>(hbr_);)
#define ON_WM_DRAWITEM_REFLECT() \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, pThis_->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(call_.lParam)); return TRUE;)
#define ON_WM_MEASUREITEM_REFLECT() \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0, pThis_->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(call_.lParam)); return TRUE;)
#define ON_WM_HSCROLL_REFLECT() \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0, pThis_->HScroll(LOWORD(call_.wParam), HIWORD(call_.wParam)); return 0;)
#define ON_WM_VSCROLL_REFLECT() \
    AFX_MSG_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0, pThis_->VScroll(LOWORD(call_.wParam), HIWORD(call_.wParam)); return 0;)
