// What the window files of the layer share among themselves.
#pragma once
#include <afx/AfxDefs.h>

namespace afx_internal {

// The layer's plain window class ("AfxWnd"), registered on first use in
// the name of the module whose window is created.
LPCTSTR PlainWndClass(HINSTANCE hInstance);

}  // namespace afx_internal
