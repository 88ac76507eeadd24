// The colours of the client's own look (RGB).
#pragma once

#include <windows.h>

namespace clientcolours {

constexpr COLORREF kPanelBlue = RGB(186, 211, 252);   // bands, dialogs, video windows
constexpr COLORREF kHoverBlue = RGB(108, 136, 211);   // control panel, data tabs, video panel, hover
constexpr COLORREF kLightBlue = RGB(200, 230, 252);
constexpr COLORREF kSplitterBlue = RGB(90, 149, 206);
constexpr COLORREF kArrowBlue = RGB(46, 64, 94);
constexpr COLORREF kSelectionBlue = RGB(100, 200, 253);
constexpr COLORREF kDisabledCream = RGB(240, 238, 225);
constexpr COLORREF kGreyText = RGB(127, 127, 127);

}  // namespace clientcolours
