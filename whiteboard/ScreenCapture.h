// Pictures of the whiteboard's pages: the screen captured into a JPEG page
// image, and the folders those images live in.
#pragma once

#include <windows.h>

#include <string>

// True on an NT platform of major version 6 (Vista, 7, 8, 8.1).
bool IsWindowsNt6();

// Creates the folder and every missing folder above it; true when it exists after.
bool CreateDirectories(const std::wstring& path);
// The whole screen as a JPEG file of quality 100; false when nothing was written.
bool SaveScreenAsJpeg(const std::wstring& path);

namespace Gdiplus {
class Image;
}
// A picture as a JPEG file of quality 100 (a failed save is written to the
// debugger output); false when nothing was written.
bool SaveImageAsJpeg(Gdiplus::Image& image, const std::wstring& path);
