// Encoded frames of the stand-in video engine.
//
// Every frame begins with the start code 00 00 00 01, so that a receiver
// that lost packets can find the beginning of the next key frame. Then
// (big-endian):
//   4 'L' | 5 frame type (1 key, 0 delta) | 6 picture codec | 7 scale (1, 2, 4)
//   8 frame number u32 | 12 reference frame number u32 (delta frames)
//   16 width u16 | 18 height u16 | 20 x u16 | 22 y u16 | 24 w u16 | 26 h u16
//   28 the picture codec's bytes of the rectangle (x, y, w, h), reduced by
//      the scale in both directions
// A key frame repaints the whole picture; a delta frame repaints only the
// rectangle that changed since the frame it names, and so can only be
// decoded on top of that frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumatrix {

constexpr size_t kFrameHeaderSize = 28;
// The largest frame the conference engine sends whole (250 packets).
constexpr size_t kLargestSentFrame = 217750;

// Compresses a picture rectangle (four bytes a pixel, blue first).
class CPictureCodec
{
public:
  virtual ~CPictureCodec() {}
  virtual uint8_t Id() const = 0;
  virtual bool Encode(const uint8_t* picture, int width, int height, int stride,
                      std::vector<uint8_t>& out) = 0;
  // Writes exactly width * height pixels; false when the bytes are not such a
  // picture.
  virtual bool Decode(const uint8_t* data, size_t length, int width, int height,
                      uint8_t* picture, int stride) = 0;
};

// 16 bits a pixel (5-6-5), little-endian: exact enough for the test pattern,
// used where no picture compressor is at hand.
class CRawCodec : public CPictureCodec
{
public:
  static constexpr uint8_t kId = 0;
  uint8_t Id() const override { return kId; }
  bool Encode(const uint8_t* picture, int width, int height, int stride,
              std::vector<uint8_t>& out) override;
  bool Decode(const uint8_t* data, size_t length, int width, int height, uint8_t* picture,
              int stride) override;
};

// One local stream's encoder (capture thread only).
class CFrameEncoder
{
public:
  explicit CFrameEncoder(std::unique_ptr<CPictureCodec> codec);

  // Encodes a picture; key frames when asked and when the size changes.
  // The bit rate in kbit/s and the frame rate steer the scale: a frame far
  // above its share of the bit rate makes the next ones coarser, one far
  // below it finer. False when the picture cannot be encoded small enough.
  bool Encode(const uint8_t* picture, int width, int height, bool key, int kbps, int fps,
              std::vector<uint8_t>& out, int* frameType);
  int Scale() const { return m_scale; }

private:
  bool EncodeRect(const uint8_t* picture, int width, int height, int x, int y, int w, int h,
                  int scale, std::vector<uint8_t>& out);

  std::unique_ptr<CPictureCodec> m_codec;
  std::vector<uint8_t> m_previous;   // the last picture encoded
  std::vector<uint8_t> m_reduced;    // scratch for a scaled rectangle
  int m_width = 0;
  int m_height = 0;
  uint32_t m_frameNumber = 0;
  int m_scale = 1;
};

// Finds the codec of an id; null when this build has none.
using CodecFinder = CPictureCodec* (*)(uint8_t id);

// One received stream's decoder (its receive thread).
class CFrameDecoder
{
public:
  explicit CFrameDecoder(CodecFinder finder) : m_finder(finder) {}

  // True when a picture came out: after a key frame, or a delta frame on top
  // of the frame it names. Anything else (a lost reference, a foreign or
  // damaged frame) gives none, and deltas keep failing until a key frame.
  bool Decode(const uint8_t* data, size_t length);
  uint8_t* Picture() { return m_picture.data(); }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool LastWasKey() const { return m_lastKey; }
  uint32_t FrameNumber() const { return m_frameNumber; }

private:
  CodecFinder m_finder;
  std::vector<uint8_t> m_picture;
  std::vector<uint8_t> m_scratch;
  int m_width = 0;
  int m_height = 0;
  bool m_valid = false;
  bool m_lastKey = false;
  uint32_t m_frameNumber = 0;
};

}  // namespace lumatrix
