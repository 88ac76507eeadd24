// What the launcher's caption-less, skinned windows share in painting and
// handling: their font, the skin clipped around the controls, the close and
// minimise marks, the minimised icon, and moving by a drag of the client
// area.
#pragma once

#include <windows.h>

#include <initializer_list>

// The system's icon-title font, which the launcher's windows paint their
// texts with. The caller deletes it.
HFONT CreateIconTitleFont();

// Leaves the visible child windows of 'parent' out of the DC's clipping
// region, except those whose ids are listed (the labels painted over), so
// that the skin never paints over a control.
void ExcludeChildWindows(HDC hdc, HWND parent, std::initializer_list<int> paintedOver = {});

// Draws the white close mark (and, for the list window, the minimise mark)
// at the top right of a client rectangle.
void DrawCloseMark(HDC hdc, const RECT& client, bool withMinimise);

// Paints a minimised window as its icon, centred. Returns false, painting
// nothing, when the window is not minimised.
bool PaintMinimisedIcon(HWND hwnd, HICON icon);

// Asks the listed children to paint again over a freshly drawn skin.
void InvalidateChildren(HWND parent, std::initializer_list<int> ids);

// Lets the user move a caption-less window by dragging its client area from
// the given client point.
void StartCaptionDrag(HWND hwnd, POINT clientPoint);
