// One tab of the tab-strip kit: what the owner gave it and where the row
// put it. Private to TabCtrl.cpp and TabCtrlDraw.cpp.
#pragma once
#include <TabCtrl.h>

class TabCtrlItem {
public:
    HTAB handle = nullptr;
    CString text;
    int image = -1;
    HWND hWnd = nullptr;
    DWORD_PTR data = 0;
    int width = 0;  // measured from the text, the icon and the close mark
    CRect rect;     // in the strip's client coordinates
};

namespace tabctrl {

// The row's geometry, shared by the layout and the drawing.
constexpr int kTabTop = 3;       // tabs start this far below the strip's top
constexpr int kRowMargin = 3;    // space at both ends of the row
constexpr int kTextPad = 8;      // space left and right of a tab's contents
constexpr int kIconGap = 4;      // between a tab's icon and its text
constexpr int kCloseMark = 16;   // the close mark at a tab's right end
constexpr int kButtonSize = 16;  // the strip's buttons are square
constexpr int kMinTabWidth = 30;
constexpr int kMaxTabWidth = 200;

}  // namespace tabctrl
