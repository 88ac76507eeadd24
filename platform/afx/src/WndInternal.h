// What the window files of the layer share among themselves.
#pragma once
#include <afx/AfxDefs.h>

namespace afx_internal {

// The layer's plain window class ("AfxWnd"), registered on first use in
// the name of the module whose window is created.
LPCTSTR PlainWndClass(HINSTANCE hInstance);
// The dialog procedure of windows made from templates: the object's window
// procedure does the work.
INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace afx_internal
