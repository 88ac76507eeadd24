/*
 * Captures a window's client area into a top-down 32-bit DIB section in one of three ways: a copy
 * of the screen, the window printing itself, or the window erasing and then printing itself.
 * GrabClient does the bitmap setup and cleanup and takes the drawing step as a callable, so the
 * three public functions differ only in that step.
 */
#include "WindowPixels.h"

namespace kivtest {
namespace {

// The client area drawn by `draw` into a top-down 32-bit section.
template <class Draw>
std::vector<uint8_t> GrabClient(HWND hwnd, int* width, int* height, Draw draw)
{
  RECT rc;
  GetClientRect(hwnd, &rc);
  *width = rc.right;
  *height = rc.bottom;
  std::vector<uint8_t> out;
  if (rc.right <= 0 || rc.bottom <= 0)
    return out;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = rc.right;
  // A negative height makes the rows top-down, so the first row of the result is the top of the
  // client area.
  info.bmiHeader.biHeight = -rc.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section != nullptr && bits != nullptr) {
    HGDIOBJ old = SelectObject(memory, section);
    draw(memory, dc, rc);
    // Makes sure GDI has finished drawing into the section's memory before those bytes are copied
    // out.
    GdiFlush();
    // Byte count is width times height times 4, for example 100 by 50 gives 20000 bytes; 32-bit
    // rows need no padding.
    out.assign(static_cast<uint8_t*>(bits), static_cast<uint8_t*>(bits) + size_t(rc.right) * rc.bottom * 4);
    SelectObject(memory, old);
    DeleteObject(section);
  }
  DeleteDC(memory);
  ReleaseDC(hwnd, dc);
  return out;
}

}  // namespace

std::vector<uint8_t> ClientPixels(HWND hwnd, int* width, int* height)
{
  return GrabClient(hwnd, width, height, [](HDC memory, HDC dc, const RECT& rc) {
    BitBlt(memory, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
  });
}

std::vector<uint8_t> PrintedClientPixels(HWND hwnd, int* width, int* height)
{
  return GrabClient(hwnd, width, height, [hwnd](HDC memory, HDC, const RECT&) {
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  });
}

std::vector<COLORREF> PaintedClientColours(HWND hwnd, int* width, int* height)
{
  const std::vector<uint8_t> bytes = GrabClient(hwnd, width, height, [hwnd](HDC memory, HDC, const RECT&) {
    SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  });
  std::vector<COLORREF> colours;
  colours.reserve(bytes.size() / 4);
  for (size_t i = 0; i + 3 < bytes.size(); i += 4)
    colours.push_back(RGB(bytes[i + 2], bytes[i + 1], bytes[i]));
  return colours;
}

}  // namespace kivtest
