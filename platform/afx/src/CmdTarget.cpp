/*
 * Routes messages and commands to the handlers listed in message maps, and sets the state of menu
 * items from those maps. DispatchToMap walks the object's own map, then each base map reached
 * through pfnGetBaseMap, and stops at the first matching entry whose thunk leaves bHandled set.
 * OnCmdMsg either dispatches a WM_COMMAND call or, given handler info, only reports whether a
 * matching entry exists. CCmdUI applies enable, check and text changes to a menu item by position
 * or to a window. DoUpdate and AfxUpdateMenuCommands call OnCmdMsg with CN_UPDATE_COMMAND_UI and
 * then CN_COMMAND to choose each item's state.
 */
#include <afx/CmdTarget.h>

#include <afx/Menu.h>
#include <afx/Wnd.h>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root map holds only the terminating entry (null thunk) and has no base, so every walk
    // through base maps ends here.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

namespace {

bool Matches(const AFX_MSGMAP_ENTRY& entry, UINT nMessage, UINT nCode, UINT nID)
{
    // A registered message is compared with the value stored behind its pointer at dispatch time,
    // because such ids are known only at run time.
    bool message = entry.pnRegisteredMessage ? *entry.pnRegisteredMessage == nMessage : entry.nMessage == nMessage;
    // The id range is inclusive, so an entry for a single id must have both nID and nLastID set to
    // that id.
    return message && entry.nCode == nCode && nID >= entry.nID && nID <= entry.nLastID;
}

}  // namespace

BOOL CCmdTarget::DispatchToMap(UINT nMessage, UINT nCode, UINT nID, const AFX_MSGCALL& call, LRESULT* pResult)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        // A map's entries end at the first entry with a null thunk.
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfnThunk; ++entry) {
            if (!Matches(*entry, nMessage, nCode, nID))
                continue;
            // A thunk may clear bHandled to decline the message; the search then goes on to later
            // entries and base maps instead of returning.
            BOOL bHandled = TRUE;
            LRESULT lResult = entry->pfnThunk(this, call, bHandled);
            if (bHandled) {
                if (pResult)
                    *pResult = lResult;
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const UINT code = static_cast<UINT>(nCode);
    // With handler info no handler runs and the maps are only searched; DoUpdate uses this to
    // learn whether a command has a handler at all.
    if (pHandlerInfo) {
        for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
            for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfnThunk; ++entry)
                if (Matches(*entry, WM_COMMAND, code, nID)) {
                    pHandlerInfo->pTarget = this;
                    return TRUE;
                }
        return FALSE;
    }
    // The id and code are packed into WM_COMMAND's wParam, and pExtra is passed along; for
    // CN_UPDATE_COMMAND_UI it is the CCmdUI being updated.
    AFX_MSGCALL call = {WM_COMMAND, MAKEWPARAM(nID, nCode), 0, nID, pExtra, nullptr};
    return DispatchToMap(WM_COMMAND, code, nID, call, nullptr);
}

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu)
        ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    else if (m_pOther)
        ::EnableWindow(m_pOther->m_hWnd, bOn);
    // This flag lets DoUpdate tell whether an update handler decided the enabled state.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu)
        ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    else if (m_pOther)
        ::SendMessage(m_pOther->m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (m_pMenu) {
        // Only the text changes: an owner-drawn item stays owner-drawn.
        MENUITEMINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING;
        info.dwTypeData = const_cast<LPTSTR>(lpszText);
        ::SetMenuItemInfo(m_pMenu->m_hMenu, m_nIndex, TRUE, &info);
    } else if (m_pOther) {
        ::SetWindowText(m_pOther->m_hWnd, lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget)
        return FALSE;
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        // No update handler decided: an item is enabled exactly when its command has a handler.
        AFX_CMDHANDLERINFO info = {nullptr};
        // For example, an item whose command has a handler but no update handler is enabled, and
        // an item with neither is greyed; the query runs no handler.
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
        bResult = TRUE;
    }
    return bResult;
}

void AfxUpdateMenuCommands(CMenu* pPopupMenu, CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pPopupMenu || !pTarget)
        return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    // Items are addressed by position, matching the MF_BYPOSITION and TRUE by-position flags that
    // Enable, SetCheck and SetText use.
    state.m_nIndexMax = static_cast<UINT>(pPopupMenu->GetMenuItemCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        UINT nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        // Separators (0) and pop-ups (-1) have no command.
        if (nID == 0 || nID == static_cast<UINT>(-1))
            continue;
        state.m_nID = nID;
        state.m_pSubMenu = nullptr;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}
