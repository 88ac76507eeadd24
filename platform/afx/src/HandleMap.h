// The handle map: which object owns a window or a menu.
//
// A window's messages always arrive on the thread that created it, and the
// layer maps an object when that thread creates or subclasses its window,
// so each thread keeps its own owner maps (no lock in the path of every
// message). Temporary wrappers are in TempObjects.h.
#pragma once
#include <afx/TempObjects.h>

namespace afx_internal {

void MapWindow(HWND hWnd, CWnd* pWnd);
void UnmapWindow(HWND hWnd, const CWnd* pWnd);
CWnd* LookupWindow(HWND hWnd);

void MapMenu(HMENU hMenu, CMenu* pMenu);
void UnmapMenu(HMENU hMenu, const CMenu* pMenu);
CMenu* LookupMenu(HMENU hMenu);
// The object of the menu (or of the menu above its pop-up) that holds the
// owner-drawn item with this command id (or pop-up handle) and item data:
// a WM_MEASUREITEM names only these.
CMenu* MenuHoldingItem(UINT itemID, ULONG_PTR itemData);

}  // namespace afx_internal
