// CCmdTarget: the base of every object with a message map; it finds and
// calls the handlers of commands (OnCmdMsg). CCmdUI: the state of one
// command's menu item or control, handed to ON_UPDATE_COMMAND_UI handlers.
#pragma once
#include <afx/MessageMap.h>
#include <afx/Object.h>

// Filled by OnCmdMsg instead of calling the handler: asks "is there one?".
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs the handler of command nID: nCode is CN_COMMAND (or a control's
    // notification code) or CN_UPDATE_COMMAND_UI with the CCmdUI in pExtra.
    // Returns TRUE when a handler took it. Frames override it to offer a
    // command to other objects first.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Looks up the entry of (message, code, id) in this class's map and its
    // bases' and calls it; TRUE with *pResult when a handler took the message.
    BOOL DispatchToMap(UINT nMessage, UINT nCode, UINT nID, const AFX_MSGCALL& call, LRESULT* pResult);
};

class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;            // position of the item in m_pMenu
    CMenu* m_pMenu = nullptr;     // the menu of the item, or null
    CMenu* m_pSubMenu = nullptr;  // the item's pop-up, when it opens one
    CWnd* m_pOther = nullptr;     // the control of the command, when not a menu item
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget's update handler for this command; when that does not
    // enable or disable the item and bDisableIfNoHndler is set, the item is
    // enabled exactly when pTarget has a handler for the command.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// Runs the update handlers of pTarget for every command item of a pop-up
// menu that is about to open.
void AfxUpdateMenuCommands(CMenu* pPopupMenu, CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
