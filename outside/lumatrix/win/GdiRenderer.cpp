/*
 * Implements the window checks and the drawing of CGdiRenderer. Draw reverses each row into
 * m_mirrored when the overlay asks for a mirror, then picks the target rectangle: the whole client
 * area, or a centred one of the picture's proportions. It paints black, the stretched picture and
 * the two text lines into an off-screen bitmap, then copies that bitmap to the window. The picture
 * must be width × height packed 4-byte pixels in top-down rows with no padding.
 */
#include "GdiRenderer.h"

#include <windows.h>

#include <cstring>

namespace lumatrix {

bool CGdiRenderer::WindowUsable(KIVWindowHandle window)
{
  return IsWindow(static_cast<HWND>(window)) != FALSE;
}

bool CGdiRenderer::WindowVisible(KIVWindowHandle window)
{
  HWND hwnd = static_cast<HWND>(window);
  return IsWindow(hwnd) && IsWindowVisible(hwnd);
}

void CGdiRenderer::Draw(KIVWindowHandle window, const uint8_t* picture, int width, int height,
                        const Overlay& overlay)
{
  HWND hwnd = static_cast<HWND>(window);
  RECT client;
  // A zero-sized client area, as in a minimised window, draws nothing.
  if (!GetClientRect(hwnd, &client) || client.right <= 0 || client.bottom <= 0)
    return;
  const int cw = client.right, ch = client.bottom;

  if (overlay.mirror) {
    // The buffer is kept and resized on each call, so it is reused from one frame to the next.
    m_mirrored.resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      const uint8_t* in = picture + size_t(y) * width * 4;
      uint8_t* out = &m_mirrored[size_t(y) * width * 4];
      for (int x = 0; x < width; ++x)
        std::memcpy(out + size_t(width - 1 - x) * 4, in + size_t(x) * 4, 4);
    }
    picture = m_mirrored.data();
  }

  int dx = 0, dy = 0, dw = cw, dh = ch;
  if (overlay.originalRatio) {
    // The largest rectangle of the picture's proportions, centred.
    if (int64_t(cw) * height > int64_t(ch) * width) {
      dw = int(int64_t(ch) * width / height);
      dx = (cw - dw) / 2;
    } else {
      dh = int(int64_t(cw) * height / width);
      dy = (ch - dh) / 2;
    }
  }

  HDC dc = GetDC(hwnd);
  if (dc == nullptr)
    return;
  HDC memory = CreateCompatibleDC(dc);
  // Made compatible with the window's DC rather than the memory DC, whose default bitmap is
  // monochrome.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, cw, ch);
  if (memory && bitmap) {
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    RECT all = { 0, 0, cw, ch };
    // Whatever the stretched picture leaves uncovered stays black; with originalRatio set, that is
    // the bars.
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // COLORONCOLOR drops rows and columns instead of blending them, so stretched cells keep their
    // own colours.
    SetStretchBltMode(memory, COLORONCOLOR);
    StretchDIBits(memory, dx, dy, dw, dh, 0, 0, width, height, picture, &info, DIB_RGB_COLORS,
                  SRCCOPY);

    // Caption on the bottom line, information line above it.
    HGDIOBJ oldFont = SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(memory, TRANSPARENT);
    // Only the low 24 bits are kept, as 0x00BBGGRR; 0x0000FF is red.
    SetTextColor(memory, COLORREF(overlay.colour) & 0xFFFFFF);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(memory, &metrics);
    // Falls back to 16 pixels a line when the font reports no height.
    const int line = metrics.tmHeight > 0 ? metrics.tmHeight + 2 : 16;
    if (!overlay.caption.empty())
      TextOutA(memory, 4, ch - line, overlay.caption.c_str(), int(overlay.caption.size()));
    if (!overlay.info.empty())
      TextOutA(memory, 4, ch - 2 * line, overlay.info.c_str(), int(overlay.info.size()));
    SelectObject(memory, oldFont);

    BitBlt(dc, 0, 0, cw, ch, memory, 0, 0, SRCCOPY);
    // The old bitmap goes back in before DeleteObject, which cannot delete a bitmap still selected
    // into a DC.
    SelectObject(memory, oldBitmap);
  }
  if (bitmap)
    DeleteObject(bitmap);
  if (memory)
    DeleteDC(memory);
  ReleaseDC(hwnd, dc);
}

}  // namespace lumatrix
