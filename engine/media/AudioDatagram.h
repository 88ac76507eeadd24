// What a datagram of the audio channel is, once the connection has taken
// out the echo and delay probes: RTCP when its second byte is an RTCP
// packet type (192, 195, 200-207), RTP when it is version 2 with at least
// the 12-byte fixed header, anything else dropped. Nothing is read past the
// datagram's end: a datagram under 2 bytes, and an RTP one under 12, are too
// short. An RTCP datagram of any length goes to the voice engine, whose RTCP
// reader checks what it holds.
#pragma once

#include <cstddef>
#include <cstdint>

enum class AudioDatagramKind
{
  TooShort,
  Rtcp,
  Rtp,
  Other,  // neither RTP nor RTCP by the rule above
};

AudioDatagramKind ClassifyAudioDatagram(const uint8_t* data, std::size_t length);

const char* AudioDatagramKindName(AudioDatagramKind kind);
