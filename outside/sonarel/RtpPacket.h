// RTP and RTCP packets (RFC 3550) as the voice engine writes and reads them:
// one RTP packet per 20 ms frame, and a compound RTCP packet of a sender
// report and a source description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonarel {

struct RtpHeader
{
  bool marker = false;
  int payloadType = 0;
  uint16_t sequence = 0;
  uint32_t timestamp = 0;
  uint32_t ssrc = 0;
};

// Builds a packet: the 12-byte fixed header (version 2, no padding,
// extension or contributing sources) and the payload.
std::vector<uint8_t> BuildRtpPacket(const RtpHeader& header, const std::vector<uint8_t>& payload);

// Reads the header of an RTP packet and finds its payload behind any
// contributing sources and header extension, less any padding. False when
// the packet is not version 2 or its fields point past its end.
bool ParseRtpPacket(const uint8_t* data, std::size_t length, RtpHeader& header,
                    const uint8_t*& payload, std::size_t& payloadLength);

struct SenderReport
{
  uint32_t ssrc = 0;
  uint64_t ntpTime = 0;  // seconds since 1900 in the high 32 bits
  uint32_t rtpTimestamp = 0;
  uint32_t packetCount = 0;
  uint32_t octetCount = 0;
};

// A sender report without reception blocks followed by a source
// description whose CNAME is 'cname'.
std::vector<uint8_t> BuildRtcpReport(const SenderReport& report, const char* cname);

// Walks a compound RTCP packet. False unless every packet in it is version 2
// and the lengths add up to the datagram exactly; the sender reports found
// are appended to 'reports'.
bool ParseRtcpCompound(const uint8_t* data, std::size_t length, std::vector<SenderReport>& reports);

uint32_t ReadU32(const uint8_t* p);
void AppendU16(std::vector<uint8_t>& out, uint16_t value);
void AppendU32(std::vector<uint8_t>& out, uint32_t value);

}  // namespace sonarel
