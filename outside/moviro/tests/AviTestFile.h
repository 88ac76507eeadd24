// Writes small uncompressed AVI files for the playback tests, through
// avifil32 as any Windows program would write them.
#pragma once

#include <windows.h>
#include <vfw.h>

#include <string>
#include <vector>

namespace movirotest {

// A video of 'colours.size()' runs of 'framesPerColour' frames, each frame one
// solid colour (COLORREF), 24-bit DIBs of width x height, 'fps' frames a second.
inline bool WriteSolidColourAvi(const std::wstring& path, const std::vector<COLORREF>& colours,
                                int framesPerColour, int width, int height, DWORD fps)
{
  ::DeleteFileW(path.c_str());
  ::AVIFileInit();
  bool ok = false;
  PAVIFILE file = nullptr;
  PAVISTREAM stream = nullptr;
  if (::AVIFileOpenW(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr) == AVIERR_OK) {
    AVISTREAMINFOW info = {};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
    info.dwScale = 1;
    info.dwRate = fps;
    info.dwSuggestedBufferSize = static_cast<DWORD>(((width * 3 + 3) & ~3) * height);
    SetRect(&info.rcFrame, 0, 0, width, height);
    if (::AVIFileCreateStreamW(file, &stream, &info) == AVIERR_OK) {
      BITMAPINFOHEADER header = {};
      header.biSize = sizeof(header);
      header.biWidth = width;
      header.biHeight = height;
      header.biPlanes = 1;
      header.biBitCount = 24;
      header.biCompression = BI_RGB;
      header.biSizeImage = info.dwSuggestedBufferSize;
      ok = ::AVIStreamSetFormat(stream, 0, &header, sizeof(header)) == AVIERR_OK;
      const int stride = (width * 3 + 3) & ~3;
      LONG index = 0;
      for (COLORREF colour : colours) {
        // Rows of blue, green, red bytes, padded to four bytes.
        std::vector<BYTE> pixels(static_cast<size_t>(stride) * height, 0);
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            BYTE* p = &pixels[static_cast<size_t>(y) * stride + x * 3];
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
          }
        }
        for (int i = 0; ok && i < framesPerColour; ++i, ++index)
          ok = ::AVIStreamWrite(stream, index, 1, pixels.data(), static_cast<LONG>(pixels.size()),
                                AVIIF_KEYFRAME, nullptr, nullptr) == AVIERR_OK;
      }
      ::AVIStreamRelease(stream);
    }
    ::AVIFileRelease(file);
  }
  ::AVIFileExit();
  return ok;
}

}  // namespace movirotest
