/*
 * Converts between RTP and RTCP wire bytes and the header and report structs, with multi-byte
 * fields big-endian through ReadU32 and the Append helpers. The parsers check each length against
 * the buffer before reading. The RTP payload comes back as a pointer into the caller's data, so it
 * is valid only while that buffer lives.
 */
#include "RtpPacket.h"

#include <cstring>

namespace sonarel {

uint32_t ReadU32(const uint8_t* p)
{
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void AppendU16(std::vector<uint8_t>& out, uint16_t value)
{
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value)
{
  AppendU16(out, static_cast<uint16_t>(value >> 16));
  AppendU16(out, static_cast<uint16_t>(value & 0xFFFF));
}

std::vector<uint8_t> BuildRtpPacket(const RtpHeader& header, const std::vector<uint8_t>& payload)
{
  std::vector<uint8_t> packet;
  packet.reserve(12 + payload.size());
  // 0x80 is version 2 with padding, extension and CSRC count all zero; the second byte packs the
  // marker into its top bit.
  packet.push_back(0x80);
  packet.push_back(static_cast<uint8_t>((header.marker ? 0x80 : 0) | (header.payloadType & 0x7F)));
  AppendU16(packet, header.sequence);
  AppendU32(packet, header.timestamp);
  AppendU32(packet, header.ssrc);
  packet.insert(packet.end(), payload.begin(), payload.end());
  return packet;
}

bool ParseRtpPacket(const uint8_t* data, std::size_t length, RtpHeader& header,
                    const uint8_t*& payload, std::size_t& payloadLength)
{
  if (data == nullptr || length < 12 || (data[0] & 0xC0) != 0x80)
    return false;
  // The low four bits count 4-byte contributing sources; a first byte of 0x82 gives 12 + 2 * 4 =
  // 20.
  std::size_t offset = 12 + 4 * static_cast<std::size_t>(data[0] & 0x0F);
  if (offset > length)
    return false;
  if (data[0] & 0x10) {  // header extension: 4-byte head, then its words
    if (offset + 4 > length)
      return false;
    const std::size_t words = static_cast<std::size_t>(data[offset + 2]) << 8 | data[offset + 3];
    offset += 4 + 4 * words;
    if (offset > length)
      return false;
  }
  std::size_t end = length;
  if (data[0] & 0x20) {  // padding: its count is the last byte
    const std::size_t padding = data[length - 1];
    if (padding == 0 || padding > end - offset)
      return false;
    end -= padding;
  }
  header.marker = (data[1] & 0x80) != 0;
  header.payloadType = data[1] & 0x7F;
  header.sequence = static_cast<uint16_t>(data[2] << 8 | data[3]);
  header.timestamp = ReadU32(data + 4);
  header.ssrc = ReadU32(data + 8);
  payload = data + offset;
  payloadLength = end - offset;
  return true;
}

std::vector<uint8_t> BuildRtcpReport(const SenderReport& report, const char* cname)
{
  std::vector<uint8_t> packet;
  // Sender report: 28 bytes, length field 6 (words less one).
  packet.push_back(0x80);
  packet.push_back(200);
  // RTCP lengths are 32-bit words less one: 4 header + 4 SSRC + 8 NTP + 4 RTP timestamp + 4 + 4
  // counts = 28 bytes = 7 words.
  AppendU16(packet, 6);
  AppendU32(packet, report.ssrc);
  AppendU32(packet, static_cast<uint32_t>(report.ntpTime >> 32));
  AppendU32(packet, static_cast<uint32_t>(report.ntpTime & 0xFFFFFFFFu));
  AppendU32(packet, report.rtpTimestamp);
  AppendU32(packet, report.packetCount);
  AppendU32(packet, report.octetCount);

  // Source description: one chunk (SSRC, CNAME item, end), padded to words.
  std::size_t nameLength = std::strlen(cname);
  if (nameLength > 255)
    nameLength = 255;
  std::size_t chunk = 4 + 2 + nameLength + 1;
  // Example: an 11-character CNAME gives 4 + 2 + 11 + 1 = 18, rounded to 20; the +1 guarantees at
  // least one zero byte to end the item list.
  chunk = (chunk + 3) / 4 * 4;
  packet.push_back(0x81);
  packet.push_back(202);
  // The whole packet is 4 + chunk bytes, so words less one equals chunk / 4 (20 bytes gives 5).
  AppendU16(packet, static_cast<uint16_t>(chunk / 4));
  AppendU32(packet, report.ssrc);
  packet.push_back(1);  // CNAME
  packet.push_back(static_cast<uint8_t>(nameLength));
  packet.insert(packet.end(), cname, cname + nameLength);
  const std::size_t used = 4 + 2 + nameLength;
  packet.insert(packet.end(), chunk - used, 0);
  return packet;
}

bool ParseRtcpCompound(const uint8_t* data, std::size_t length, std::vector<SenderReport>& reports)
{
  if (data == nullptr || length < 8)
    return false;
  std::size_t offset = 0;
  while (offset < length) {
    if (length - offset < 4 || (data[offset] & 0xC0) != 0x80)
      return false;
    // Each packet claims 4 * (length + 1) bytes; the walk succeeds only if these sizes land
    // exactly on the datagram's end.
    const std::size_t size = 4 * (1 + (static_cast<std::size_t>(data[offset + 2]) << 8 | data[offset + 3]));
    if (size > length - offset)
      return false;
    // Other packet types, and sender reports too short for their fields, are stepped over; reports
    // read before a later bad packet stay appended even when false is returned.
    if (data[offset + 1] == 200 && size >= 28) {
      SenderReport report;
      const uint8_t* p = data + offset + 4;
      report.ssrc = ReadU32(p);
      report.ntpTime = static_cast<uint64_t>(ReadU32(p + 4)) << 32 | ReadU32(p + 8);
      report.rtpTimestamp = ReadU32(p + 12);
      report.packetCount = ReadU32(p + 16);
      report.octetCount = ReadU32(p + 20);
      reports.push_back(report);
    }
    offset += size;
  }
  return true;
}

}  // namespace sonarel
