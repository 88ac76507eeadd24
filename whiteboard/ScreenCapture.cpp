/*
 * Image helpers: saving a GDI+ image or a capture of the primary screen as a JPEG, creating a
 * folder chain, checking for a major version of 6, and packing a GDI bitmap into an in-memory .bmp
 * file. SaveScreenAsJpeg copies the screen into a GDI bitmap, redraws it into a 32-bit ARGB GDI+
 * bitmap and hands that to SaveImageAsJpeg, which looks up the JPEG encoder through JpegEncoder.
 * PageBitmapFile reads the pixels with GetDIBits straight into the file buffer behind the headers.
 */
#include "ScreenCapture.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace {

bool DirectoryExists(const std::wstring& path)
{
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool JpegEncoder(CLSID* clsid)
{
  UINT count = 0, size = 0;
  // Only the byte size is needed to hold every encoder's record; zero means no encoders.
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
    return false;
  std::vector<uint8_t> buffer(size);
  // The buffer holds the ImageCodecInfo array followed by the strings it points to, so it must
  // stay alive until the search is done.
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok)
    return false;
  for (UINT i = 0; i < count; ++i)
    if (wcscmp(encoders[i].MimeType, L"image/jpeg") == 0) {
      *clsid = encoders[i].Clsid;
      return true;
    }
  return false;
}

} // namespace

bool IsWindowsNt6()
{
  // The version as the system reports it to programs without a manifest
  // that claims later ones, as the filter's own rules go by.
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  // True only for the NT platform with major version exactly 6.
  return ::GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 6;
}

bool CreateDirectories(const std::wstring& given)
{
  std::wstring path = given;
  // Trailing separators are dropped, so the final check tests the folder itself.
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
    path.pop_back();
  // The search starts at index 3, past a drive root such as C:\, and only backslashes separate
  // levels. Each prefix that is missing is created in turn, and a failed create is left to the
  // final existence check.
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
    const std::wstring prefix = path.substr(0, at);
    if (!DirectoryExists(prefix) && ::CreateDirectoryW(prefix.c_str(), nullptr))
      ::SetFileAttributesW(prefix.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  if (!DirectoryExists(path) && ::CreateDirectoryW(path.c_str(), nullptr))
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  // Succeeds when the folder exists at the end, whether it was created now or was already there.
  return DirectoryExists(path);
}

bool SaveImageAsJpeg(Gdiplus::Image& image, const std::wstring& path)
{
  CLSID jpeg;
  if (!JpegEncoder(&jpeg))
    return false;
  // Quality 100 is the highest JPEG quality.
  ULONG quality = 100;
  Gdiplus::EncoderParameters parameters;
  parameters.Count = 1;
  parameters.Parameter[0].Guid = Gdiplus::EncoderQuality;
  parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  parameters.Parameter[0].NumberOfValues = 1;
  parameters.Parameter[0].Value = &quality;
  const Gdiplus::Status status = image.Save(path.c_str(), &jpeg, &parameters);
  if (status != Gdiplus::Ok) {
    char line[600];
    std::snprintf(line, sizeof line, "%d  Attempt to save %ls failed.\n", int(status), path.c_str());
    ::OutputDebugStringA(line);
    return false;
  }
  return true;
}

bool SaveScreenAsJpeg(const std::wstring& path)
{
  // The primary monitor only; other monitors are not captured.
  const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, cx, cy);
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  ::BitBlt(mem, 0, 0, cx, cy, screen, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);

  bool saved = false;
  {
    // These GDI+ bitmaps live in this scope, so they are gone before the GDI bitmap they came from
    // is deleted.
    Gdiplus::Bitmap captured(bitmap, nullptr);
    Gdiplus::Bitmap argb(cx, cy, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&argb);
      g.DrawImage(&captured, 0, 0, cx, cy);
    }
    saved = SaveImageAsJpeg(argb, path);
  }
  ::DeleteObject(bitmap);
  return saved;
}

BitmapFileResult PageBitmapFile(HDC dc, HBITMAP bitmap, int width, int height, int screenBits,
                                std::vector<uint8_t>& file)
{
  file.clear();
  // Example for a 24-bit screen: offset 54 and 900 x 1260 x 3 = 3,402,000 pixel bytes. At 8 bits,
  // the 256-entry colour table moves the offset to 1078.
  const int bits = screenBits == 16 || screenBits == 24 || screenBits == 32 ? screenBits : 8;
  // A picture of 8 bits is indexes into its colour table, which the file
  // must carry; GetDIBits writes all 256 entries of it.
  const size_t colours = bits == 8 ? 256 : 0;
  const size_t offset = 14 + sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
  // The page's rows need no padding: 900 pixels are whole words at every depth.
  const size_t pixelBytes = size_t(width) * size_t(height) * size_t(bits / 8);
  std::vector<uint8_t> info;
  try {
    // The info buffer always has room for 256 colour entries, because GetDIBits may write a full
    // table.
    info.resize(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    file.resize(offset + pixelBytes);
  } catch (const std::bad_alloc&) {
    file.clear();
    return BitmapFileResult::kNoMemory;
  }
  auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
  header->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header->bmiHeader.biWidth = width;
  // Top-down rows, matching the order of the pixel bytes that follow.
  header->bmiHeader.biHeight = -height;  // top row first
  header->bmiHeader.biPlanes = 1;
  header->bmiHeader.biBitCount = WORD(bits);
  header->bmiHeader.biCompression = BI_RGB;
  // Fails unless every row was copied; the buffer is then emptied.
  if (::GetDIBits(dc, bitmap, 0, UINT(height), file.data() + offset, header, DIB_RGB_COLORS) != height) {
    file.clear();
    return BitmapFileResult::kFailed;
  }
  auto put16 = [&](size_t at, uint16_t v) { file[at] = uint8_t(v), file[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, uint16_t(v)), put16(at + 2, uint16_t(v >> 16)); };
  file[0] = 'B', file[1] = 'M';
  // The 14-byte file header is little-endian: the total size at 2 and the pixel offset at 10.
  // Bytes 6 to 9 stay zero from the resize.
  put32(2, uint32_t(file.size()));
  put32(10, uint32_t(offset));
  put32(14, 40);
  put32(18, uint32_t(width));
  // The info header is written again by hand with the negative height. Fields from 30 on stay
  // zero, which means BI_RGB with no sizes given.
  put32(22, uint32_t(-height));
  put16(26, 1);
  put16(28, uint16_t(bits));
  // The colour table is copied in only at 8 bits; at other depths the range is empty.
  std::copy(info.data() + sizeof(BITMAPINFOHEADER), info.data() + sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD),
            file.begin() + 54);
  return BitmapFileResult::kWritten;
}
