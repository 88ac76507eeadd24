// What a window's client area shows on the screen, as pixels to assert on.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace kivtest {

// The client area of `hwnd` as top-down rows of 32-bit pixels (bytes blue,
// green, red, unused), `width` * 4 bytes a row; empty when the area is.
std::vector<uint8_t> ClientPixels(HWND hwnd, int* width, int* height);

}  // namespace kivtest
