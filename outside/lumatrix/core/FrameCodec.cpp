/*
 * Encodes and decodes the frames laid out in FrameCodec.h. CFrameEncoder keeps the last picture it
 * encoded and finds the 16 x 16 blocks that differ from it. It writes a 28-byte header, then has
 * its picture codec append the changed rectangle, reduced by a scale of 1, 2 or 4. CFrameDecoder
 * checks that header and looks up the codec named in byte 6 through its finder. It decodes the
 * reduced rectangle into scratch and stretches it back into its own picture, which a key frame
 * replaces and a delta frame only patches. A delta names its reference by number, so the encoder's
 * count and the decoder's last number have to stay in step.
 */
#include "FrameCodec.h"

#include <algorithm>
#include <cstring>

namespace lumatrix {

namespace {

constexpr int kBlock = 16;           // delta frames repaint whole 16 x 16 blocks
// Both the encoder and the decoder refuse wider or taller pictures, which also keeps every size
// well inside the u16 header fields.
constexpr int kLargestSide = 4096;
constexpr uint8_t kMarker = 'L';

// Big-endian, low 16 bits of v only: 0x1234 is written as 12 34.
void PutU16(uint8_t* p, uint32_t v)
{
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

void PutU32(uint8_t* p, uint32_t v)
{
  PutU16(p, v >> 16);
  PutU16(p + 2, v);
}

uint32_t GetU16(const uint8_t* p)
{
  return uint32_t(p[0]) << 8 | p[1];
}

uint32_t GetU32(const uint8_t* p)
{
  return GetU16(p) << 16 | GetU16(p + 2);
}

// Rounds up, so 17 pixels at scale 4 give 5 reduced pixels, the last of them covering one source
// pixel.
int Reduced(int length, int scale)
{
  return (length + scale - 1) / scale;
}

}  // namespace

bool CRawCodec::Encode(const uint8_t* picture, int width, int height, int stride,
                       std::vector<uint8_t>& out)
{
  const size_t start = out.size();
  // Appends after whatever out already holds (the frame header), two bytes a pixel.
  out.resize(start + size_t(width) * height * 2);
  uint8_t* o = out.data() + start;
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = picture + size_t(y) * stride;
    for (int x = 0; x < width; ++x, p += 4, o += 2) {
      // Keeps the top 5 bits of red (byte 2), 6 of green and 5 of blue: B=FF, G=80, R=10 gives
      // r=2, g=32, b=31, v=0x141F, stored as 1F 14.
      const uint32_t v = uint32_t(p[2] >> 3) << 11 | uint32_t(p[1] >> 2) << 5 | (p[0] >> 3);
      o[0] = uint8_t(v);
      o[1] = uint8_t(v >> 8);
    }
  }
  return true;
}

bool CRawCodec::Decode(const uint8_t* data, size_t length, int width, int height,
                       uint8_t* picture, int stride)
{
  // The bytes must be exactly one rectangle of this size, no more and no less.
  if (length != size_t(width) * height * 2)
    return false;
  for (int y = 0; y < height; ++y) {
    uint8_t* p = picture + size_t(y) * stride;
    for (int x = 0; x < width; ++x, p += 4, data += 2) {
      const uint32_t v = uint32_t(data[0]) | uint32_t(data[1]) << 8;
      const uint32_t r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
      // Repeating the top bits in the low ones maps 31 back to 255 and 0 to 0, not to 248.
      p[0] = uint8_t(b << 3 | b >> 2);
      p[1] = uint8_t(g << 2 | g >> 4);
      p[2] = uint8_t(r << 3 | r >> 2);
      p[3] = 0;
    }
  }
  return true;
}

CFrameEncoder::CFrameEncoder(std::unique_ptr<CPictureCodec> codec) : m_codec(std::move(codec)) {}

bool CFrameEncoder::EncodeRect(const uint8_t* picture, int width, int height, int x, int y,
                               int w, int h, int scale, std::vector<uint8_t>& out)
{
  (void)height;
  // The rectangle is read in place: its top-left pixel, with the full picture's row length as
  // stride.
  const uint8_t* source = picture + (size_t(y) * width + x) * 4;
  int stride = width * 4;
  int rw = w, rh = h;
  if (scale > 1) {
    // Box average of scale x scale pixels (fewer at the right and bottom edges).
    rw = Reduced(w, scale);
    rh = Reduced(h, scale);
    m_reduced.resize(size_t(rw) * rh * 4);
    for (int ry = 0; ry < rh; ++ry) {
      for (int rx = 0; rx < rw; ++rx) {
        unsigned sum[3] = { 0, 0, 0 };
        unsigned n = 0;
        // n counts only pixels inside the rectangle, so an edge cell of a 17-wide rectangle at
        // scale 4 averages 4 pixels, not 16, and is not darkened.
        for (int dy = 0; dy < scale && ry * scale + dy < h; ++dy) {
          const uint8_t* p = source + size_t(ry * scale + dy) * stride + size_t(rx) * scale * 4;
          for (int dx = 0; dx < scale && rx * scale + dx < w; ++dx, p += 4, ++n)
            for (int c = 0; c < 3; ++c)
              sum[c] += p[c];
        }
        uint8_t* o = &m_reduced[(size_t(ry) * rw + rx) * 4];
        for (int c = 0; c < 3; ++c)
          o[c] = uint8_t(sum[c] / n);
        o[3] = 0;
      }
    }
    source = m_reduced.data();
    stride = rw * 4;
  }
  return m_codec->Encode(source, rw, rh, stride, out);
}

bool CFrameEncoder::Encode(const uint8_t* picture, int width, int height, bool key, int kbps,
                           int fps, std::vector<uint8_t>& out, int* frameType)
{
  if (picture == nullptr || width <= 0 || height <= 0 || width > kLargestSide ||
      height > kLargestSide)
    return false;
  const size_t bytes = size_t(width) * height * 4;
  // A delta is taken against m_previous, so a new size or no previous picture forces a key frame.
  if (width != m_width || height != m_height || m_previous.size() != bytes)
    key = true;

  int x0 = 0, y0 = 0, x1 = width, y1 = height;
  if (!key) {
    // The blocks that changed since the previous picture, as one rectangle.
    int bx0 = width, by0 = height, bx1 = 0, by1 = 0;
    for (int by = 0; by < height; by += kBlock) {
      const int bh = std::min(kBlock, height - by);
      for (int bx = 0; bx < width; bx += kBlock) {
        const int bw = std::min(kBlock, width - bx);
        bool changed = false;
        for (int y = by; y < by + bh && !changed; ++y) {
          const size_t at = (size_t(y) * width + bx) * 4;
          changed = std::memcmp(picture + at, &m_previous[at], size_t(bw) * 4) != 0;
        }
        if (changed) {
          bx0 = std::min(bx0, bx);
          by0 = std::min(by0, by);
          bx1 = std::max(bx1, bx + bw);
          by1 = std::max(by1, by + bh);
        }
      }
    }
    // Any changed block has bx + bw > 0, so bx1 still 0 means no block changed; the frame then
    // carries only its header.
    if (bx1 == 0) {
      bx0 = by0 = bx1 = by1 = 0;  // nothing changed: an empty repaint
    }
    x0 = bx0, y0 = by0, x1 = bx1, y1 = by1;
  }

  const int w = x1 - x0, h = y1 - y0;
  int scale = m_scale;
  // Tries the current scale and doubles it (1, 2, 4) while the frame is still larger than
  // kLargestSentFrame; past 4 the picture is not sent. out.assign drops the previous attempt.
  for (;;) {
    out.assign(kFrameHeaderSize, 0);
    // Bytes 0 to 3 become the start code 00 00 00 01.
    out[3] = 1;
    out[4] = kMarker;
    out[5] = key ? 1 : 0;
    out[6] = m_codec->Id();
    out[7] = uint8_t(scale);
    // The reference is the number the previous frame carried, which the decoder keeps after
    // decoding it.
    PutU32(&out[8], m_frameNumber + 1);
    PutU32(&out[12], m_frameNumber);
    PutU16(&out[16], uint32_t(width));
    PutU16(&out[18], uint32_t(height));
    PutU16(&out[20], uint32_t(x0));
    PutU16(&out[22], uint32_t(y0));
    PutU16(&out[24], uint32_t(w));
    PutU16(&out[26], uint32_t(h));
    if (w > 0 && h > 0 && !EncodeRect(picture, width, height, x0, y0, w, h, scale, out))
      return false;
    if (out.size() <= kLargestSentFrame)
      break;
    if (scale >= 4)
      return false;
    scale *= 2;  // too large to be sent at all: coarser at once
  }

  // A frame's share is kbps * 1000 / 8 / fps bytes: 384 kbps at 15 fps gives 3200. A key frame
  // over 12800 bytes doubles the scale, one under 800 halves it. The change holds from the next
  // frame on, and only key frames steer it.
  if (key && kbps > 0 && fps > 0) {
    const size_t share = size_t(kbps) * 125 / size_t(fps);  // bytes a frame may take
    if (out.size() > share * 4 && scale < 4)
      scale *= 2;
    else if (out.size() * 4 < share && scale > 1)
      scale /= 2;
  }
  m_scale = scale;
  // Only a frame that was made updates the state; the full-resolution picture is kept, not its
  // scaled copy.
  m_previous.assign(picture, picture + bytes);
  m_width = width;
  m_height = height;
  ++m_frameNumber;
  *frameType = key ? 1 : 0;
  return true;
}

bool CFrameDecoder::Decode(const uint8_t* data, size_t length)
{
  if (data == nullptr || length < kFrameHeaderSize || data[0] != 0 || data[1] != 0 ||
      data[2] != 0 || data[3] != 1 || data[4] != kMarker)
    return false;
  const bool key = data[5] == 1;
  const int scale = data[7];
  const uint32_t number = GetU32(data + 8);
  const uint32_t reference = GetU32(data + 12);
  const int width = int(GetU16(data + 16)), height = int(GetU16(data + 18));
  const int x = int(GetU16(data + 20)), y = int(GetU16(data + 22));
  const int w = int(GetU16(data + 24)), h = int(GetU16(data + 26));
  CPictureCodec* codec = m_finder(data[6]);
  // The rectangle must lie inside the picture; every field is at most 65535, so x + w cannot
  // overflow an int.
  if (codec == nullptr || (scale != 1 && scale != 2 && scale != 4) || width <= 0 ||
      height <= 0 || width > kLargestSide || height > kLargestSide || x + w > width ||
      y + h > height)
    return false;
  if (key) {
    // A key frame has to repaint the whole picture.
    if (x != 0 || y != 0 || w != width || h != height)
      return false;
  } else if (!m_valid || reference != m_frameNumber || width != m_width ||
             height != m_height) {
    m_valid = false;  // the reference is gone: wait for a key frame
    return false;
  }

  if (w > 0 && h > 0) {
    // The same rounding as the encoder, so the codec is asked for exactly the pixels it was given.
    const int rw = Reduced(w, scale), rh = Reduced(h, scale);
    m_scratch.resize(size_t(rw) * rh * 4);
    if (!codec->Decode(data + kFrameHeaderSize, length - kFrameHeaderSize, rw, rh,
                       m_scratch.data(), rw * 4)) {
      m_valid = false;
      return false;
    }
    // Only a key frame sizes the picture; a delta was checked above to match the stored size.
    if (key) {
      m_picture.resize(size_t(width) * height * 4);
      m_width = width;
      m_height = height;
    }
    // Nearest-neighbour stretch: at scale 2, output columns 0 and 1 both take reduced column 0.
    for (int dy = 0; dy < h; ++dy) {
      uint8_t* o = &m_picture[(size_t(y + dy) * width + x) * 4];
      const uint8_t* row = &m_scratch[size_t(dy / scale) * rw * 4];
      for (int dx = 0; dx < w; ++dx, o += 4)
        std::memcpy(o, row + size_t(dx / scale) * 4, 4);
    }
  }
  // An empty delta paints nothing yet still moves the frame number on, so the next delta can refer
  // to it.
  m_valid = true;
  m_lastKey = key;
  m_frameNumber = number;
  return true;
}

}  // namespace lumatrix
