// What a window's client area shows, as pixels to assert on.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace kivtest {

// The client area of `hwnd` as top-down rows of 32-bit pixels (bytes blue,
// green, red, unused), `width` * 4 bytes a row; empty when the area is.
std::vector<uint8_t> ClientPixels(HWND hwnd, int* width, int* height);

// The same, as the window paints its client area when asked to draw it into
// a bitmap of ours (WM_PRINTCLIENT): what covers it on the screen, or a
// screen read missing a paint, changes nothing.
std::vector<uint8_t> PrintedClientPixels(HWND hwnd, int* width, int* height);

// The same with the window's background erased into the bitmap first
// (WM_ERASEBKGND), for a window whose look is its background; as COLORREFs.
std::vector<COLORREF> PaintedClientColours(HWND hwnd, int* width, int* height);

}  // namespace kivtest
