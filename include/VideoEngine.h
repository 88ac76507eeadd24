// The outside video engine (lumatrix.dll): capture, encoding, decoding and
// rendering, as the conference engine uses it. The engine is made by the
// export CreateNewVideoEngine and kept by its user for the user's lifetime
// (the library offers no way to give it back); renderers
// and decoders are made and released by the engine object that made them.
//
// Pictures cross this interface as 32-bit rows, top-down, four bytes per
// pixel in the order blue, green, red, unused, with no padding between rows
// (width * 4 bytes per row).
#pragma once

#include "KIVRecords.h"
#include "KIVTypes.h"
#include "VideoEngineCallback.h"

#include <cstdint>
#include <list>

#if defined(_WIN32) && defined(LUMATRIX_EXPORTS)
#define LUMATRIX_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(LUMATRIX_STATIC)
#define LUMATRIX_API __declspec(dllimport)
#else
#define LUMATRIX_API
#endif

// One assembled frame as the reassembler hands it to a decoder.
struct VideoFrameRecord
{
  const uint8_t* data;             // the frame's bytes, beginning with a start code
  uint32_t length;
  uint32_t keyStart;               // key-start byte of the frame's last packet
  int32_t width;                   // from the last packet's header
  int32_t height;
  int32_t memberId;                // the sender
  uint32_t stream;                 // 0 camera, 1 second stream
  int32_t reserved;                // byte 11 of the last packet
  int32_t unused;                  // not set by the reassembler
};

// One picture that came out of a decoder; it stays valid until the next
// Decode call on that decoder or its destruction.
struct VideoPicture
{
  uint8_t* picture;                // width * height * 4 bytes, see above
  int32_t stride;                  // bytes per row
  int32_t frameType;               // 1 key frame, 0 delta frame
  int32_t width;
  int32_t height;
  int32_t frameNumber;             // the sender's count of encoded frames
  uint8_t stream;                  // 1 for a second-stream picture
};

// Draws pictures into one window. Created per stream and reused for every
// frame; its calls come from the thread that decodes or captures.
class CVideoRenderer
{
public:
  // True when a picture of that size can be drawn into the window.
  virtual bool Prepare(KIVWindowHandle window, int width, int height) = 0;
  // 0 mirrors the picture (a camera facing the user), 1 draws it as it is.
  virtual void SetOption(uint8_t option) = 0;
  // Draws a picture of the size given to Prepare.
  virtual void Render(uint8_t* picture) = 0;
  // Line 0 is the caption, line 1 the information line; an empty text
  // removes the line. False for another line.
  virtual bool SetCaption(const char* text, int line) = 0;
  // True keeps the picture's proportions inside the window.
  virtual void SetOriginalRatio(bool originalRatio) = 0;
  // True while pictures arrive and are drawn.
  virtual bool IsVideoShown() = 0;
  // 0x00BBGGRR of the caption and information texts.
  virtual void SetFontColor(int colour) = 0;

protected:
  ~CVideoRenderer() {}
};

class CVideoDecoder
{
public:
  // True when a picture came out. A delta frame whose reference frame was
  // not decoded by this decoder gives none: the stream waits for its next
  // key frame.
  virtual bool Decode(VideoFrameRecord frame, VideoPicture* picture) = 0;

protected:
  ~CVideoDecoder() {}
};

class CVideoEngine
{
public:
  virtual bool Start(VideoEngineConfig config) = 0;
  virtual int Stop() = 0;
  virtual bool SetConfig(VideoEngineConfig config) = 0;
  virtual bool GetConfig(VideoEngineConfig* config) = 0;
  virtual void GetDeviceList(std::list<VideoDeviceInfo>& devices) = 0;
  // Writes a NUL-terminated text of at most 255 bytes into a 256-byte buffer.
  virtual void QueryText(char* buffer, int first, int second) = 0;
  virtual void SetOption(int value) = 0;
  virtual void ShowAdjustDialog(KIVWindowHandle owner) = 0;
  virtual void SetSetting(int value) = 0;
  // Starts (with a key frame) or stops sending a local stream.
  virtual void EnableStreamUpload(int stream, bool enable) = 0;
  // False pauses the local video.
  virtual bool EnableLocalVideo(bool enable) = 0;
  virtual void SetDeinterlace(bool deinterlace) = 0;
  // 0 when the capture device is lost.
  virtual int GetCaptureDeviceStatus() = 0;
  virtual void RegisterCallback(CVideoEngineCallback* callback) = 0;
  virtual CVideoRenderer* CreateRenderer(int mode) = 0;
  virtual void DestroyRenderer(CVideoRenderer* renderer) = 0;
  virtual CVideoDecoder* CreateDecoder(int kind) = 0;
  virtual void DestroyDecoder(CVideoDecoder* decoder) = 0;

protected:
  ~CVideoEngine() {}
};

// QueryText (kQueryInstanceTag, 0): the decimal tag this engine draws into
// its test pattern, so that whoever receives its pictures can tell whose
// they are.
constexpr int kVideoQueryInstanceTag = 1;

LUMATRIX_API CVideoEngine* CreateNewVideoEngine();
