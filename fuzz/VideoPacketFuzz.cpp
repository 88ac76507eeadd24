// The video reassembler against any sequence of packets: the input is cut
// into packets by a length byte in front of each; the first byte of the
// input picks which of two member streams is open; a zero length closes and
// reopens stream 0 (the first one only). Every completed frame is
// read whole (the sanitizers report any byte outside its buffer).
#include "VideoPacketiser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  const uint32_t member = 0x00070002;
  // One packetiser for the whole run (its packet buffers are large); every
  // input starts with fresh reassembly states.
  static CVideoPacketiser packetiser;
  packetiser.RemoveState(member, 0);
  packetiser.RemoveState(member, 1);
  packetiser.CreateState(member, data[0] & 1);
  if (data[0] & 2)
    packetiser.CreateState(member, 1);
  size_t at = 1;
  bool reopened = false;  // once per input: a frame buffer is large to make
  volatile unsigned sum = 0;
  while (at < size) {
    // Lengths up to 255 * 4 bytes, so packets of the full 884 bytes occur.
    const size_t length = size_t(data[at]) * 4;
    ++at;
    if (length == 0 && !reopened) {
      reopened = true;
      // A zero length closes and reopens stream 0, as a member leaving and
      // coming back does.
      packetiser.RemoveState(member, 0);
      packetiser.CreateState(member, 0);
      continue;
    }
    const size_t take = length < size - at ? length : size - at;
    CVideoPacketiser::Frame frame{};
    if (packetiser.AddReceivedPacket(data + at, take, member, &frame)) {
      for (uint32_t i = 0; i < frame.record.length; ++i)
        sum = sum + frame.record.data[i];
    }
    at += take;
  }
  MediaStatistics statistics;
  packetiser.ReadStatistics(0, &statistics);
  packetiser.ReadStatistics(1, &statistics);
  return 0;
}
