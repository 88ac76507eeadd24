// The stand-in engine on Windows: pictures travel as GDI+ JPEG (raw
// pictures are still decoded), renderers draw into the conference's video
// windows with GDI, and the second stream is the desktop.
#include "GdiRenderer.h"
#include "Platform.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <vector>

namespace lumatrix {

namespace {

// Set by StartPlatform, and read only when g_haveJpeg is true.
CLSID g_jpegEncoder;
bool g_haveJpeg = false;

// Asks GDI+ for the encoder table's size, fills a buffer of that many bytes, and returns the CLSID
// of the first encoder whose MIME type is image/jpeg.
bool FindJpegEncoder(CLSID* clsid)
{
  UINT count = 0, bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
    return false;
  // Sized in bytes, not as count entries: GDI+ stores the strings the entries point to in the same
  // buffer.
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok)
    return false;
  for (UINT i = 0; i < count; ++i) {
    if (lstrcmpiW(codecs[i].MimeType, L"image/jpeg") == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

// GDI+ writes JPEG at its own fixed quality (the quality parameter changes
// nothing here); the frame encoder steers the size through the scale.
class CJpegCodec : public CPictureCodec
{
public:
  // Chosen by FindCodec for this id, and checked by the tests as the codec byte of a sent frame.
  static constexpr uint8_t kId = 1;
  uint8_t Id() const override { return kId; }

  bool Encode(const uint8_t* picture, int width, int height, int stride,
              std::vector<uint8_t>& out) override
  {
    if (!g_haveJpeg)
      return false;
    // Wraps the caller's rows with the given stride. GDI+ takes a non-const pointer, hence the
    // cast.
    Gdiplus::Bitmap bitmap(width, height, stride, PixelFormat32bppRGB,
                           const_cast<BYTE*>(picture));
    IStream* stream = nullptr;
    // The stream allocates its own memory and frees it when released.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
      return false;
    // No encoder parameters, so GDI+ uses its default quality.
    bool ok = bitmap.Save(stream, &g_jpegEncoder, nullptr) == Gdiplus::Ok;
    HGLOBAL global = nullptr;
    if (ok && SUCCEEDED(GetHGlobalFromStream(stream, &global))) {
      STATSTG stat = {};
      // Stat gives the length written; the HGLOBAL behind the stream may be larger.
      stream->Stat(&stat, STATFLAG_NONAME);
      const size_t length = size_t(stat.cbSize.QuadPart);
      const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(global));
      ok = bytes != nullptr;
      // The JPEG bytes are appended, so whatever 'out' already held stays in front of them.
      if (ok)
        out.insert(out.end(), bytes, bytes + length);
      GlobalUnlock(global);
    }
    stream->Release();
    return ok;
  }

  bool Decode(const uint8_t* data, size_t length, int width, int height, uint8_t* picture,
              int stride) override
  {
    // The length must fit the DWORD-sized allocation and be non-zero.
    if (length == 0 || length > 0x7FFFFFFF)
      return false;
    // CreateStreamOnHGlobal needs movable memory.
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, length);
    if (global == nullptr)
      return false;
    void* target = GlobalLock(global);
    if (target == nullptr) {
      GlobalFree(global);
      return false;
    }
    memcpy(target, data, length);
    GlobalUnlock(global);
    IStream* stream = nullptr;
    // Without a stream nothing owns the memory yet; once the stream exists, it frees the memory at
    // Release.
    if (FAILED(CreateStreamOnHGlobal(global, TRUE, &stream))) {
      GlobalFree(global);
      return false;
    }
    bool ok = false;
    {
      // The inner block destroys the bitmap, which holds the stream, before the stream is
      // released.
      Gdiplus::Bitmap bitmap(stream);
      // A picture of any other size is refused, so LockBits never writes past the caller's buffer.
      if (bitmap.GetLastStatus() == Gdiplus::Ok && int(bitmap.GetWidth()) == width &&
          int(bitmap.GetHeight()) == height) {
        Gdiplus::Rect rect(0, 0, width, height);
        Gdiplus::BitmapData locked = {};
        locked.Width = UINT(width);
        locked.Height = UINT(height);
        locked.Stride = stride;
        locked.PixelFormat = PixelFormat32bppRGB;
        // With ImageLockModeUserInputBuf, LockBits writes the pixels into Scan0 using the caller's
        // stride.
        locked.Scan0 = picture;
        // Decodes straight into the caller's rows.
        ok = bitmap.LockBits(&rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                             PixelFormat32bppRGB, &locked) == Gdiplus::Ok;
        if (ok)
          bitmap.UnlockBits(&locked);
      }
    }
    stream->Release();
    return ok;
  }
};

}  // namespace

// The token is kept nowhere, and GdiplusShutdown is never called. If startup or the encoder search
// fails, g_haveJpeg stays false.
void StartPlatform()
{
  // GDI+ stays up for the life of the process: engines are made on any
  // thread and never all released.
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok)
    g_haveJpeg = FindJpegEncoder(&g_jpegEncoder);
}

// Without GDI+'s JPEG encoder, pictures are sent raw.
std::unique_ptr<CPictureCodec> CreateSendCodec()
{
  if (g_haveJpeg)
    return std::unique_ptr<CPictureCodec>(new CJpegCodec());
  return std::unique_ptr<CPictureCodec>(new CRawCodec());
}

// Returns one shared codec per id. A JPEG id gets null when GDI+ is not up, and so does any
// unknown id.
CPictureCodec* FindCodec(uint8_t id)
{
  // Neither keeps state between calls.
  static CRawCodec raw;
  static CJpegCodec jpeg;
  if (id == CRawCodec::kId)
    return &raw;
  return id == CJpegCodec::kId && g_haveJpeg ? &jpeg : nullptr;
}

// The argument is not used; every call returns a new GDI renderer that the caller deletes.
CRendererBase* CreatePlatformRenderer(int)
{
  return new CGdiRenderer();
}

// Scales the primary screen into width × height top-down 32-bit pixels. 'picture' must hold width
// × height × 4 bytes and is written only on success.
bool CaptureScreen(uint8_t* picture, int width, int height)
{
  HDC screen = GetDC(nullptr);
  if (screen == nullptr)
    return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (memory && section) {
    HGDIOBJ old = SelectObject(memory, section);
    // HALFTONE averages the screen pixels each target pixel covers, where COLORONCOLOR would drop
    // them.
    SetStretchBltMode(memory, HALFTONE);
    // CAPTUREBLT includes layered windows in the copy.
    ok = StretchBlt(memory, 0, 0, width, height, screen, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                    GetSystemMetrics(SM_CYSCREEN), SRCCOPY | CAPTUREBLT) != FALSE;
    // GdiFlush makes sure the blit has landed in the section before its bits are read.
    GdiFlush();
    if (ok)
      memcpy(picture, bits, size_t(width) * height * 4);
    SelectObject(memory, old);
  }
  if (section)
    DeleteObject(section);
  if (memory)
    DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace lumatrix
