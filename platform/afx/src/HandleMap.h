// The handle map: which object owns a window or a menu, and the temporary
// wrappers handed out for handles no object owns.
//
// Owners are kept process-wide under one lock, so that any thread can find
// the object of a window (the launcher updates its list control from the
// engine's thread). Temporary wrappers are kept per thread and deleted when
// that thread's application loop goes idle, as MFC code expects of the
// pointers that GetDlgItem, GetParent, CDC::FromHandle ... return.
#pragma once
#include <afx/AfxDefs.h>

#include <vector>

namespace afx_internal {

void MapWindow(HWND hWnd, CWnd* pWnd);
void UnmapWindow(HWND hWnd, const CWnd* pWnd);
CWnd* LookupWindow(HWND hWnd);

void MapMenu(HMENU hMenu, CMenu* pMenu);
void UnmapMenu(HMENU hMenu, const CMenu* pMenu);
CMenu* LookupMenu(HMENU hMenu);
// The menus that have an owning object, for finding the one that measures an item.
std::vector<CMenu*> PermanentMenus();

CWnd* TempWindow(HWND hWnd);
CMenu* TempMenu(HMENU hMenu);
CDC* TempDC(HDC hDC);
CGdiObject* TempGdiObject(HGDIOBJ hObject);
CImageList* TempImageList(HIMAGELIST hImageList);
void DeleteTempObjects();

// The module whose resources the layer loads: the one this copy of the
// layer is linked into (program or DLL), unless set otherwise.
HINSTANCE ResourceModule();
void SetResourceModule(HINSTANCE hInstance);

}  // namespace afx_internal
