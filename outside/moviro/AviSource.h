// The video stream of an AVI file, read through avifil32 (frames of the
// formats this machine can decode: uncompressed DIBs at least).
//
// avifil32 is loaded when a source is made, not bound by import: it brings
// in the common controls, whose start-up creates the desktop window, and
// every process that binds the engine (which binds this library) would pay
// for that and hold a desktop it never uses.
#pragma once

#include <windows.h>
#include <vfw.h>

class CAviSource
{
public:
  CAviSource();
  ~CAviSource();
  CAviSource(const CAviSource&) = delete;
  CAviSource& operator=(const CAviSource&) = delete;

  // Opens the first video stream of 'path' (closing what was open); false
  // when the file has none or its frames cannot be decoded.
  bool Open(const wchar_t* path);
  void Close();

  bool IsOpen() const { return m_getFrame != nullptr; }
  LONG FrameCount() const { return m_count; }
  // The time between two frames, from the stream header.
  UINT FrameIntervalMs() const { return m_intervalMs; }
  // Frame 'index' (0 .. FrameCount() - 1) as a packed DIB: the header, then
  // the pixels. Owned by the source and valid until the next call; null when
  // the frame cannot be decoded.
  const BITMAPINFOHEADER* Frame(LONG index);

private:
  struct Avifil32;
  const Avifil32* m_avi = nullptr;   // null when avifil32 cannot be loaded
  PAVISTREAM m_stream = nullptr;
  PGETFRAME m_getFrame = nullptr;
  LONG m_first = 0;
  LONG m_count = 0;
  UINT m_intervalMs = 40;
};
