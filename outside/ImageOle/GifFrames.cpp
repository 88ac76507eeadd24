/*
 * Loads a picture file through GDI+ into screen-compatible bitmaps, one per time frame, each drawn
 * over opaque white, together with how long each frame stays on screen in milliseconds. Load first
 * drops the old frames, then reads the frame-delay property, which GDI+ gives in hundredths of a
 * second, and then selects and draws each frame in turn. Clear and the destructor delete every
 * bitmap the list holds. GDI+ is started once per process, before the first load reads a file.
 */
#include "GifFrames.h"

#include <objidl.h>
#include <gdiplus.h>

#include <mutex>

namespace {

void StartGdiplus()
{
  // The picture decoder stays up for the life of the process.
  static std::once_flag once;
  // call_once makes loads that race on first use start GDI+ a single time.
  std::call_once(once, [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  });
}

// The default covers frames with no delay entry or a non-positive one; every stored delay is then
// raised to at least kMinDelayMs, so a 1-centisecond (10 ms) frame plays for 20 ms.
const UINT kDefaultDelayMs = 100;
const UINT kMinDelayMs = 20;

}  // namespace

CGifFrames::~CGifFrames()
{
  Clear();
}

void CGifFrames::Clear()
{
  for (Picture& frame : m_frames)
    ::DeleteObject(frame.bitmap);
  m_frames.clear();
  m_size = {0, 0};
}

bool CGifFrames::Load(const std::wstring& path)
{
  StartGdiplus();
  Clear();
  Gdiplus::Bitmap picture(path.c_str());
  if (picture.GetLastStatus() != Gdiplus::Ok || picture.GetWidth() == 0 || picture.GetHeight() == 0)
    return false;
  const int width = static_cast<int>(picture.GetWidth());
  const int height = static_cast<int>(picture.GetHeight());
  m_size = {width, height};

  GUID dimension = Gdiplus::FrameDimensionTime;
  // Formats without time frames report 0, and are then loaded as one frame.
  UINT count = picture.GetFrameCount(&dimension);
  if (count == 0)
    count = 1;
  std::vector<UINT> delays(count, kDefaultDelayMs);
  const UINT delaySize = picture.GetPropertyItemSize(PropertyTagFrameDelay);
  // Only a property larger than its header carries values; each is a LONG in centiseconds, so 7
  // becomes 70 ms, extra entries are ignored and frames without one keep 100 ms.
  if (delaySize > sizeof(Gdiplus::PropertyItem)) {
    std::vector<BYTE> buffer(delaySize);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (picture.GetPropertyItem(PropertyTagFrameDelay, delaySize, item) == Gdiplus::Ok) {
      const UINT values = item->length / sizeof(LONG);
      const LONG* centiseconds = static_cast<const LONG*>(item->value);
      for (UINT i = 0; i < count && i < values; ++i)
        delays[i] = centiseconds[i] > 0 ? static_cast<UINT>(centiseconds[i]) * 10 : kDefaultDelayMs;
    }
  }

  HDC screen = ::GetDC(nullptr);
  for (UINT i = 0; i < count; ++i) {
    // A single-frame picture is drawn as it stands, without selecting a frame.
    if (count > 1)
      picture.SelectActiveFrame(&dimension, i);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    {
      Gdiplus::Graphics graphics(dc);
      // The white fill shows through transparent pixels, since the bitmap keeps no alpha.
      graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
      graphics.DrawImage(&picture, 0, 0, width, height);
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    m_frames.push_back({bitmap, delays[i] < kMinDelayMs ? kMinDelayMs : delays[i]});
  }
  ::ReleaseDC(nullptr, screen);
  return !m_frames.empty();
}
