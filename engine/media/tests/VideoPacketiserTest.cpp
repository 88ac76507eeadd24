// Video packets: how frames are cut (sizes, headers, numbering), how they
// are put back together (gaps, key-frame waits, reordering, overlong frames,
// closed streams) and the receiving statistics.
#include "VideoPacketiser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
// The member id used as sender throughout. kAlice + 1 stands for a sender with no state.
const uint32_t kAlice = (7u << 16) | 2;

// A packet written out by hand from the documented layout.
Bytes MakePacket(uint32_t sequence, const Bytes& data, uint8_t keyStart, uint8_t last,
                 uint8_t stream = 0, uint8_t reserved = 0, uint16_t width = 352,
                 uint16_t height = 288)
{
  // A 13-byte header: a zero byte, the sequence as four big-endian bytes, width and height as two
  // big-endian bytes each, then key start, last flag, reserved and stream. The payload follows.
  // EveryHeaderFieldIsWritten checks the packetiser's own headers against this same layout.
  Bytes p = { 0,
              uint8_t(sequence >> 24), uint8_t(sequence >> 16), uint8_t(sequence >> 8),
              uint8_t(sequence),
              uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 8), uint8_t(height),
              keyStart, last, reserved, stream };
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

// Payload that begins with the bytes 0 0 0 1, cut short when length is below 4, with fill after
// them. The receiver accepts a key start carrying these bytes as a point to resume from after
// loss.
Bytes KeyData(size_t length, uint8_t fill = 0x5A)
{
  Bytes d(length, fill);
  const uint8_t start[4] = { 0, 0, 0, 1 };
  std::memcpy(d.data(), start, length < 4 ? length : 4);
  return d;
}

// The i / 251 term keeps the bytes from repeating every 256, so a misplaced piece of a long frame
// changes the comparison.
Bytes Pattern(size_t length)
{
  Bytes d(length);
  for (size_t i = 0; i < length; ++i)
    d[i] = uint8_t(i * 7 + i / 251);
  return d;
}

// The packetiser and the frame it last completed. The frame's record points into the packetiser's
// buffers.
struct Receiver
{
  CVideoPacketiser p;
  CVideoPacketiser::Frame frame{};

  bool Add(const Bytes& packet, uint32_t sender = kAlice)
  {
    return p.AddReceivedPacket(packet.data(), packet.size(), sender, &frame);
  }
  Bytes FrameBytes() const
  {
    return Bytes(frame.record.data, frame.record.data + frame.record.length);
  }
  // Expects the stream index to be valid. Each reading starts a new period, as
  // JumpFromTenToFourteenCountsThreeLost shows.
  MediaStreamFigures Read(int stream = 0)
  {
    MediaStatistics s;
    EXPECT_TRUE(p.ReadStatistics(stream, &s));
    return s.receiving;
  }
};

struct SizeCase
{
  size_t frame;
  std::vector<size_t> packets;  // lengths; empty: refused
};

class PacketSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PacketSizes, FrameGivesPacketsOfTheDocumentedLengths)
{
  CVideoPacketiser p;
  const Bytes frame = Pattern(GetParam().frame);
  const CVideoPacketiser::Packet* packets = nullptr;
  // The arguments after the length are the key-frame flag, width, height and stream; the packet
  // array is returned through the last one.
  const size_t n = p.Packetise(frame.data(), frame.size(), 1, 352, 288, 0, &packets);
  const std::vector<size_t>& want = GetParam().packets;
  ASSERT_EQ(want.size(), n);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(want[i], packets[i].length) << "packet " << i;
    // Only the final packet has its last flag (byte 10) set.
    EXPECT_EQ(i + 1 == n ? 1 : 0, packets[i].data[10]) << "last flag of packet " << i;
  }
}

// count - 1 full packets of 884 bytes (13 header plus 871 payload), then one of lastLength.
std::vector<size_t> Full(size_t count, size_t lastLength)
{
  std::vector<size_t> v(count - 1, 884);
  v.push_back(lastLength);
  return v;
}

// 1 byte gives 13 + 1 = 14; 871 fills one packet; 872 spills 1 byte into a second. 217750 = 250 ×
// 871 is the largest frame accepted, so 217751 is refused, as are 524288 and an empty frame.
INSTANTIATE_TEST_SUITE_P(
    VideoPacketiser, PacketSizes,
    ::testing::Values(SizeCase{ 1, { 14 } }, SizeCase{ 871, { 884 } },
                      SizeCase{ 872, { 884, 14 } }, SizeCase{ 1742, { 884, 884 } },
                      SizeCase{ 217750, Full(250, 884) }, SizeCase{ 217749, Full(250, 883) },
                      SizeCase{ 217751, {} }, SizeCase{ 524288, {} }, SizeCase{ 0, {} }));

TEST(VideoPacketiser, EveryHeaderFieldIsWritten)
{
  CVideoPacketiser p;
  const Bytes frame = KeyData(872, 0xEE);
  const CVideoPacketiser::Packet* packets = nullptr;
  // Stream 1 numbers from 0 on its own.
  ASSERT_EQ(2u, p.Packetise(frame.data(), frame.size(), 1, 0x1234, 0x0567, 1, &packets));
  const Bytes first(packets[0].data, packets[0].data + 13);
  const Bytes second(packets[1].data, packets[1].data + 13);
  // First packet: sequence 0, key start 1, last 0, stream 1.
  EXPECT_EQ((Bytes{ 0, 0, 0, 0, 0, 0x12, 0x34, 0x05, 0x67, 1, 0, 0, 1 }), first);
  // Second packet: sequence 1, key start 0 (only the first carries it), last 1.
  EXPECT_EQ((Bytes{ 0, 0, 0, 0, 1, 0x12, 0x34, 0x05, 0x67, 0, 1, 0, 1 }), second);
  // The first packet carries 871 payload bytes; the remaining 872nd byte (0xEE) opens the second.
  EXPECT_EQ(0, std::memcmp(packets[0].data + 13, frame.data(), 871));
  EXPECT_EQ(0xEE, packets[1].data[13]);
}

TEST(VideoPacketiser, SequencesRunOnPerStreamAcrossFramesAndRefusalsTakeNone)
{
  CVideoPacketiser p;
  const Bytes small = Pattern(900);     // two packets
  const Bytes huge = Pattern(217751);   // refused
  const CVideoPacketiser::Packet* packets = nullptr;
  ASSERT_EQ(2u, p.Packetise(small.data(), small.size(), 0, 8, 8, 0, &packets));
  // The oversize frame, stream 2 and stream -1 are refused and take no sequence numbers.
  ASSERT_EQ(0u, p.Packetise(huge.data(), huge.size(), 1, 8, 8, 0, &packets));
  ASSERT_EQ(0u, p.Packetise(small.data(), small.size(), 1, 8, 8, 2, &packets));
  ASSERT_EQ(0u, p.Packetise(small.data(), small.size(), 1, 8, 8, -1, &packets));
  // Stream 0 continues at 2 and 3 after its first two packets.
  ASSERT_EQ(2u, p.Packetise(small.data(), small.size(), 0, 8, 8, 0, &packets));
  EXPECT_EQ(2, packets[0].data[4]);
  EXPECT_EQ(3, packets[1].data[4]);
  EXPECT_EQ(0, packets[0].data[9]) << "a delta frame has no key start";
  // Stream 1 still starts at 0 despite the refusal on it above.
  ASSERT_EQ(1u, p.Packetise(small.data(), 10, 1, 8, 8, 1, &packets));
  EXPECT_EQ(0, packets[0].data[4]) << "stream 1 has its own numbering";
}

TEST(VideoPacketiser, FramesRoundTripWithTheirRecord)
{
  CVideoPacketiser sender;
  Receiver r;
  // States are per sender and stream; this test uses stream 1.
  ASSERT_TRUE(r.p.CreateState(kAlice, 1));
  // 4 and 871 bytes fit one packet; 5000 takes 6 packets and 217750 the maximum of 250.
  for (size_t length : { size_t(4), size_t(871), size_t(5000), size_t(217750) }) {
    SCOPED_TRACE(length);
    Bytes frame = Pattern(length);
    // Every frame opens with the start code, so each one is a key frame the receiver accepts.
    std::memcpy(frame.data(), "\0\0\0\1", 4);
    const CVideoPacketiser::Packet* packets = nullptr;
    const size_t n = sender.Packetise(frame.data(), frame.size(), 1, 640, 480, 1, &packets);
    ASSERT_GT(n, 0u);
    for (size_t i = 0; i < n; ++i) {
      const bool complete = r.p.AddReceivedPacket(packets[i].data, packets[i].length, kAlice,
                                                  &r.frame);
      // Only the final packet completes the frame.
      ASSERT_EQ(i + 1 == n, complete) << "packet " << i;
    }
    EXPECT_EQ(frame, r.FrameBytes());
    EXPECT_EQ(640, r.frame.record.width);
    EXPECT_EQ(480, r.frame.record.height);
    EXPECT_EQ(int32_t(kAlice), r.frame.record.memberId);
    EXPECT_EQ(1u, r.frame.record.stream);
    // The record's key start comes out 1 only when the frame fits one packet, because only the
    // first packet carries the key flag.
    EXPECT_EQ(n == 1 ? 1u : 0u, r.frame.record.keyStart);
  }
}

TEST(VideoPacketiser, FirstPacketZeroIsTakenWithoutAKeyFrameAnyOtherWaits)
{
  Receiver fresh;
  ASSERT_TRUE(fresh.p.CreateState(kAlice, 0));
  // A fresh state takes sequence 0 even without the key flag.
  EXPECT_TRUE(fresh.Add(MakePacket(0, Bytes{ 9, 9 }, 0, 1)));
  EXPECT_EQ((Bytes{ 9, 9 }), fresh.FrameBytes());

  Receiver joined;
  ASSERT_TRUE(joined.p.CreateState(kAlice, 0));
  // Starting at any other number, the receiver waits for a key frame.
  EXPECT_FALSE(joined.Add(MakePacket(5, Bytes{ 9, 9 }, 0, 1)));
  EXPECT_TRUE(joined.Add(MakePacket(6, KeyData(6), 1, 1)));
}

TEST(VideoPacketiser, LossDiscardsTheFrameAndWaitsForTheNextKeyStartCode)
{
  Receiver r;
  ASSERT_TRUE(r.p.CreateState(kAlice, 0));
  // The first of two packets of a key frame; it is not complete yet.
  ASSERT_FALSE(r.Add(MakePacket(0, KeyData(10, 1), 1, 0)));
  // Packet 1 is lost: 2 ends the frame but the frame is gone.
  EXPECT_FALSE(r.Add(MakePacket(2, Bytes(10, 3), 0, 1)));
  // A delta frame after the loss, and key-frame starts that are no
  // resynchronisation point, are all dropped.
  EXPECT_FALSE(r.Add(MakePacket(3, KeyData(10, 4), 0, 1)));       // delta frame
  EXPECT_FALSE(r.Add(MakePacket(4, Bytes(10, 5), 1, 1)));          // no start code
  EXPECT_FALSE(r.Add(MakePacket(5, KeyData(10, 6), 1, 1, 0, 1)));  // reserved byte set
  EXPECT_FALSE(r.Add(MakePacket(6, Bytes{ 0, 0, 0 }, 1, 1)));      // too short for a code
  EXPECT_FALSE(r.Add(MakePacket(7, Bytes(10, 7), 0, 1)));          // continues a dropped one
  // The next key frame is assembled whole.
  EXPECT_FALSE(r.Add(MakePacket(8, KeyData(10, 8), 1, 0)));
  EXPECT_TRUE(r.Add(MakePacket(9, Bytes(3, 9), 0, 1)));
  Bytes want = KeyData(10, 8);
  want.insert(want.end(), 3, 9);
  EXPECT_EQ(want, r.FrameBytes());
  // Only packet 1 was lost on the network; the dropped packets do not count.
  EXPECT_EQ(1, r.Read().lostPacketsTotal);
}

TEST(VideoPacketiser, JumpFromTenToFourteenCountsThreeLost)
{
  Receiver r;
  ASSERT_TRUE(r.p.CreateState(kAlice, 0));
  r.Add(MakePacket(10, KeyData(20), 1, 1));
  r.Add(MakePacket(14, Bytes(20, 2), 0, 1));
  const MediaStreamFigures s = r.Read();
  EXPECT_EQ(3, s.lostPacketsTotal);
  EXPECT_EQ(3, s.lostPacketsSinceLastReading);
  EXPECT_EQ(5, s.packetsSinceLastReading);  // 1 for the first, 4 for the jump
  EXPECT_EQ(2, s.packetsTotal);
  // Two packets of 13 + 20 = 33 bytes: byte counts include the header.
  EXPECT_EQ(66, s.bytesTotal);
  EXPECT_EQ(66, s.bytesSinceLastReading);
  EXPECT_EQ(60, s.lossPercent);  // 3 * 100 / 5
  EXPECT_EQ("H.264", std::string(s.name));
  // The reading started a new period; the totals stay.
  const MediaStreamFigures next = r.Read();
  EXPECT_EQ(0, next.packetsSinceLastReading);
  EXPECT_EQ(0, next.lostPacketsSinceLastReading);
  EXPECT_EQ(0, next.bytesSinceLastReading);
  EXPECT_EQ(0, next.lossPercent);
  EXPECT_EQ(3, next.lostPacketsTotal);
  EXPECT_EQ(66, next.bytesTotal);
  MediaStatistics other;
  // Only streams 0 and 1 exist.
  EXPECT_FALSE(r.p.ReadStatistics(2, &other));
  EXPECT_FALSE(r.p.ReadStatistics(-1, &other));
}

TEST(VideoPacketiser, ReorderedPacketIsLateNotFourBillionLost)
{
  Receiver r;
  ASSERT_TRUE(r.p.CreateState(kAlice, 0));
  r.Add(MakePacket(10, KeyData(20), 1, 0));
  r.Add(MakePacket(12, Bytes(20, 2), 0, 0));  // 11 overtaken: counted lost for now
  r.Add(MakePacket(11, Bytes(20, 2), 0, 0));  // arrives late
  r.Add(MakePacket(13, Bytes(20, 2), 0, 1));
  const MediaStreamFigures s = r.Read();
  // The late arrival is neither taken back from the loss count nor counted as a backwards jump
  // near 2^32.
  EXPECT_EQ(1, s.lostPacketsTotal);
  // Expected packets run from 10 to 13, which is 4; the late one adds nothing. The loss share is 1
  // × 100 / 4 = 25.
  EXPECT_EQ(4, s.packetsSinceLastReading);
  EXPECT_EQ(4, s.packetsTotal);
  EXPECT_EQ(25, s.lossPercent);
  // The frame lost its order and was discarded; the next key frame comes through.
  EXPECT_TRUE(r.Add(MakePacket(14, KeyData(8), 1, 1)));
}

TEST(VideoPacketiser, SequenceWrapIsNoLoss)
{
  Receiver r;
  ASSERT_TRUE(r.p.CreateState(kAlice, 0));
  // The sequence numbers wrap from 0xFFFFFFFF to 0 in the middle of a frame.
  EXPECT_FALSE(r.Add(MakePacket(0xFFFFFFFEu, KeyData(8), 1, 0)));
  EXPECT_FALSE(r.Add(MakePacket(0xFFFFFFFFu, Bytes(8, 1), 0, 0)));
  EXPECT_TRUE(r.Add(MakePacket(0, Bytes(8, 2), 0, 1)));
  // Three payloads of 8 bytes; the record length leaves out the headers.
  EXPECT_EQ(24u, r.frame.record.length);
  EXPECT_EQ(0, r.Read().lostPacketsTotal);
}

TEST(VideoPacketiser, OverlongFrameDropsThePacketAndTheNextIsAGap)
{
  Receiver r;
  ASSERT_TRUE(r.p.CreateState(kAlice, 0));
  // 602 packets of 871 bytes would be 524342 bytes: packet 601 overflows.
  uint32_t seq = 0;
  ASSERT_FALSE(r.Add(MakePacket(seq++, KeyData(871), 1, 0)));
  // With the first packet this makes 601 × 871 = 523471 bytes, which still fits.
  for (int i = 1; i < 601; ++i)
    ASSERT_FALSE(r.Add(MakePacket(seq++, Bytes(871, 3), 0, 0)));
  EXPECT_FALSE(r.Add(MakePacket(seq++, Bytes(871, 3), 0, 1)));  // would exceed: dropped
  // The dropped packet leaves the stream in a gap, so this one is discarded too.
  EXPECT_FALSE(r.Add(MakePacket(seq++, Bytes(10, 3), 0, 1)));   // after it: a gap
  EXPECT_TRUE(r.Add(MakePacket(seq++, KeyData(10), 1, 1)));
  EXPECT_EQ(10u, r.frame.record.length);
  EXPECT_EQ(0, r.Read().lostPacketsTotal) << "nothing was lost on the network";
}

TEST(VideoPacketiser, UnknownStreamsShortPacketsAndBadStreamBytesChangeNothing)
{
  Receiver r;
  ASSERT_TRUE(r.p.CreateState(kAlice, 0));
  EXPECT_FALSE(r.Add(MakePacket(0, KeyData(8), 1, 1), kAlice + 1));  // never opened
  EXPECT_FALSE(r.Add(MakePacket(0, KeyData(8), 1, 1, 1)));          // stream 1 not opened
  EXPECT_FALSE(r.Add(MakePacket(0, KeyData(8), 1, 1, 2)));          // no such stream
  EXPECT_FALSE(r.Add(MakePacket(0, KeyData(8), 1, 1, 255)));
  // A bare header with no payload is refused.
  EXPECT_FALSE(r.Add(MakePacket(0, Bytes(), 1, 1)));                // 13 bytes
  EXPECT_FALSE(r.p.AddReceivedPacket(nullptr, 0, kAlice, &r.frame));
  for (int stream : { 0, 1 }) {
    const MediaStreamFigures s = r.Read(stream);
    // Neither stream index counted any of the refused packets.
    EXPECT_EQ(0, s.packetsTotal) << stream;
    EXPECT_EQ(0, s.bytesTotal) << stream;
  }
  // The stream still starts at sequence 0 as if nothing had come.
  EXPECT_TRUE(r.Add(MakePacket(0, Bytes{ 1 }, 0, 1)));
}

TEST(VideoPacketiser, StatesAreMadeOnceAndRemovedOnce)
{
  CVideoPacketiser p;
  EXPECT_TRUE(p.CreateState(kAlice, 0));
  // The same sender and stream cannot be opened twice.
  EXPECT_FALSE(p.CreateState(kAlice, 0));
  // A different stream of the same sender is a separate state.
  EXPECT_TRUE(p.CreateState(kAlice, 1));
  EXPECT_TRUE(p.RemoveState(kAlice, 0));
  EXPECT_FALSE(p.RemoveState(kAlice, 0));
  EXPECT_TRUE(p.CreateState(kAlice, 0)) << "a member who comes back is opened again";
}

// A frame being decoded while its stream is closed and opened again stays
// readable (the sanitizers would report a freed buffer), and the reopened
// stream's next frame does not write over it.
TEST(VideoPacketiser, CloseAndReopenNeverFreeAFrameInUse)
{
  Receiver r;
  ASSERT_TRUE(r.p.CreateState(kAlice, 0));
  ASSERT_TRUE(r.Add(MakePacket(0, KeyData(500, 0x11), 1, 1)));
  // A copy of the frame; its record still points into the packetiser's buffer.
  const CVideoPacketiser::Frame held = r.frame;
  ASSERT_TRUE(r.p.RemoveState(kAlice, 0));
  ASSERT_TRUE(r.p.CreateState(kAlice, 0));
  // The reopened state's first frame must go to a buffer other than the held one.
  ASSERT_TRUE(r.Add(MakePacket(0, KeyData(500, 0x22), 1, 1)));
  EXPECT_EQ(KeyData(500, 0x11), Bytes(held.record.data, held.record.data + held.record.length));
  // Also within one state: a held frame is never the next frame's buffer.
  const CVideoPacketiser::Frame second = r.frame;
  // The next frame in the same state also goes elsewhere, so second keeps its 0x22 bytes.
  ASSERT_TRUE(r.Add(MakePacket(1, KeyData(500, 0x33), 1, 1)));
  EXPECT_EQ(KeyData(500, 0x22),
            Bytes(second.record.data, second.record.data + second.record.length));
}

}  // namespace
