// The frames of a GIF picture, each drawn once on white into a bitmap, with
// the time each frame stays on screen.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CGifFrames
{
public:
  CGifFrames() = default;
  ~CGifFrames();
  CGifFrames(const CGifFrames&) = delete;
  CGifFrames& operator=(const CGifFrames&) = delete;

  // Replaces the frames with those of the file; false when it is no picture.
  bool Load(const std::wstring& path);

  int Count() const { return static_cast<int>(m_frames.size()); }
  SIZE Size() const { return m_size; }
  HBITMAP Frame(int index) const { return m_frames[static_cast<size_t>(index)].bitmap; }
  UINT DelayMs(int index) const { return m_frames[static_cast<size_t>(index)].delayMs; }

private:
  struct Picture
  {
    HBITMAP bitmap;
    UINT delayMs;
  };
  void Clear();

  std::vector<Picture> m_frames;
  SIZE m_size = {0, 0};
};
