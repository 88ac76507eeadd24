/*
 * Sorts a received audio datagram into too short, RTCP, RTP or other using its first two bytes and
 * its length, and gives each kind a printable name.
 */
#include "AudioDatagram.h"

namespace {

const std::size_t kMinClassified = 2;
const std::size_t kMinRtp = 12;

bool IsRtcpPacketType(uint8_t type)
{
  return type == 192 || type == 195 || (type >= 200 && type <= 207);
}

}  // namespace

AudioDatagramKind ClassifyAudioDatagram(const uint8_t* data, std::size_t length)
{
  if (data == nullptr || length < kMinClassified)
    return AudioDatagramKind::TooShort;
  // The RTCP type is tested before the version bits, so two bytes are enough for RTCP. RTP needs
  // version 2 and a full 12-byte header, so a 5-byte version 2 packet counts as too short.
  if (IsRtcpPacketType(data[1]))
    return AudioDatagramKind::Rtcp;
  if ((data[0] & 0xC0) != 0x80)
    return AudioDatagramKind::Other;
  return length < kMinRtp ? AudioDatagramKind::TooShort : AudioDatagramKind::Rtp;
}

const char* AudioDatagramKindName(AudioDatagramKind kind)
{
  switch (kind) {
    case AudioDatagramKind::TooShort: return "too short";
    case AudioDatagramKind::Rtcp: return "RTCP";
    case AudioDatagramKind::Rtp: return "RTP";
    case AudioDatagramKind::Other: return "other";
  }
  // Reached only for a value outside the enumeration.
  return "?";
}
