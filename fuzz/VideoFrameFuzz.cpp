// The stand-in video engine's frame decoder against any bytes: the input is
// cut into frames by a two-byte length in front of each, so that key frames
// and the deltas built on them meet in one run. The first frame is a valid
// key frame of the raw codec, so that the deltas after it get past the
// reference check.
#include "FrameCodec.h"
#include "Platform.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static std::vector<uint8_t> key = [] {
    std::vector<uint8_t> picture(32 * 16 * 4, 0x80), out;
    lumatrix::CFrameEncoder encoder(lumatrix::CreateSendCodec());
    int type = 0;
    encoder.Encode(picture.data(), 32, 16, true, 1024, 15, out, &type);
    return out;
  }();
  lumatrix::CFrameDecoder decoder(&lumatrix::FindCodec);
  decoder.Decode(key.data(), key.size());
  size_t at = 0;
  while (at + 2 <= size) {
    const size_t length = size_t(data[at]) << 8 | data[at + 1];
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    if (decoder.Decode(data + at, take)) {
      volatile uint8_t corner = decoder.Picture()[size_t(decoder.Width()) * decoder.Height() * 4 - 1];
      (void)corner;
    }
    at += take;
  }
  return 0;
}
