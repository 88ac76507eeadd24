// Saves what a window, or the whole screen, shows to a PNG file, for GUI
// tests and the demo to look at (never to assert on).
#pragma once
#include <windows.h>

namespace kivtest {

// hwnd == nullptr saves the whole screen. A relative path is in the program's
// folder (in the build tree), wherever the program was started from.
// Returns false when nothing was written.
bool SaveScreenshotPng(HWND hwnd, const wchar_t* path);

}  // namespace kivtest
