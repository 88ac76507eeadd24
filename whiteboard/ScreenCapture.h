// Pictures of the whiteboard's pages: the screen captured into a JPEG page
// image, and the folders those images live in.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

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

// A page drawn into `bitmap` (width x height, compatible with `dc`) as the
// bytes of a top-down bitmap file in the colour depth of the screen: 16, 24
// or 32 bits as they are, any fewer as 8 bits with their colour table.
enum class BitmapFileResult { kWritten, kNoMemory, kFailed };
BitmapFileResult PageBitmapFile(HDC dc, HBITMAP bitmap, int width, int height, int screenBits,
                                std::vector<uint8_t>& file);
