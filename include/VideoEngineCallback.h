// The outside video engine's callback (lumatrix.dll), through which it
// delivers the local streams' encoded frames and captured pictures, on its
// own thread. The destructor is the last entry.
#pragma once

#include <cstdint>

class CVideoEngineCallback
{
public:
  // One encoded frame of a local stream (0 camera, 1 second stream); frame
  // type 1 is a key frame.
  virtual void OnEncodedFrame(const uint8_t* data, int length, int frameType, int width,
                              int height, int unused1, int stream, int unused2,
                              int unused3) = 0;
  // One captured picture of a local stream, processed in place before it is
  // drawn. flag set: draw without the local orientation.
  virtual void OnCapturedFrame(uint8_t* picture, int unused1, int unused2, int width,
                               int height, int unused3, int stream, int unused4, bool flag,
                               int shownWidth, int shownHeight) = 0;

  virtual ~CVideoEngineCallback() {}
};
