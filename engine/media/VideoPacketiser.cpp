/*
 * Cuts local encoded frames into packets with a 13-byte big-endian header and puts received
 * packets back together into frames, one reassembly state per member and stream index. Packetise
 * works only on the video engine's thread and uses its own buffers without a lock. Everything else
 * shares m_lock, which guards the states and the two statistics records. The order of use is:
 * CreateState when a stream opens, AddReceivedPacket for each packet received, then RemoveState
 * when it closes. A finished frame shares its buffer with the caller, so the reassembler takes a
 * new buffer instead of writing into one that is still being read.
 */
#include "VideoPacketiser.h"

#include <cstring>

namespace {

// The reassembler waits for this at the start of a key frame's first packet.
const uint8_t kStartCode[4] = { 0, 0, 0, 1 };

// Writes the value big-endian, high byte first, as every multi-byte header field is laid out.
void PutU16(uint8_t* p, uint32_t v)
{
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

void PutU32(uint8_t* p, uint32_t v)
{
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

uint32_t GetU16(const uint8_t* p)
{
  return uint32_t(p[0]) << 8 | p[1];
}

uint32_t GetU32(const uint8_t* p)
{
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

// Sequences start at 0 for both streams; the packet area is allocated once, 250 × 884 = 221000
// bytes, and reused by every call.
CVideoPacketiser::CVideoPacketiser()
  : m_sendSequence{ 0, 0 },
    m_packetBuffers(kMaxPackets * kPacketSize),
    m_packets{}
{
  for (MediaStatistics& s : m_statistics)
    s.receiving.name = "H.264";
}

size_t CVideoPacketiser::Packetise(const uint8_t* frame, size_t length, int frameType,
                                   int width, int height, int stream, const Packet** packets)
{
  *packets = m_packets;
  // The checks come before any numbering, so a refused frame leaves the stream's sequence where it
  // was.
  if (stream < 0 || stream >= kStreamCount || frame == nullptr || length == 0)
    return 0;
  // Rounds up: a 2000-byte frame gives (2000 + 870) / 871 = 3 packets carrying 871, 871 and 258
  // bytes.
  const size_t count = (length + kDataPerPacket - 1) / kDataPerPacket;
  if (count > kMaxPackets)
    return 0;
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = &m_packetBuffers[i * kPacketSize];
    const size_t offset = i * kDataPerPacket;
    const size_t data = i + 1 < count ? kDataPerPacket : length - offset;
    p[0] = 0;
    // Each packet takes the next number, continuing across frames; the counter wraps round after
    // 0xFFFFFFFF.
    PutU32(p + 1, m_sendSequence[stream]++);
    PutU16(p + 5, uint32_t(width) & 0xFFFF);
    PutU16(p + 7, uint32_t(height) & 0xFFFF);
    // Only the first packet of a frame of type 1 carries the key-start mark that the reassembler
    // can resynchronise on.
    p[9] = (i == 0 && frameType == 1) ? 1 : 0;
    // The last mark is what makes the receiving side hand the frame out.
    p[10] = (i + 1 == count) ? 1 : 0;
    p[11] = 0;
    p[12] = uint8_t(stream);
    std::memcpy(p + kHeaderSize, frame + offset, data);
    // The packets point into m_packetBuffers, which the next call overwrites.
    m_packets[i] = Packet{ p, kHeaderSize + data };
  }
  return count;
}

// Not cleared: only what was appended is ever read.
std::shared_ptr<uint8_t> CVideoPacketiser::NewFrameBuffer()
{
  // The array deleter is needed because the buffer is allocated with new[] but held as a plain
  // uint8_t pointer.
  return std::shared_ptr<uint8_t>(new uint8_t[kFrameBufferSize], std::default_delete<uint8_t[]>());
}

bool CVideoPacketiser::CreateState(uint32_t memberId, int stream)
{
  PWaitAndSignal lock(m_lock);
  // emplace leaves an existing state untouched, so a second open of the same stream fails without
  // disturbing a frame half assembled.
  auto inserted = m_states.emplace(Key(memberId, stream), State());
  if (!inserted.second)
    return false;
  State& state = inserted.first->second;
  state.memberId = memberId;
  // lastAppended starts at 0xFFFFFFFF, so a first packet with sequence 0 counts as directly
  // following (0xFFFFFFFF + 1 wraps to 0).
  state.buffer = NewFrameBuffer();
  return true;
}

bool CVideoPacketiser::RemoveState(uint32_t memberId, int stream)
{
  PWaitAndSignal lock(m_lock);
  // A frame handed out before keeps its own reference to the buffer.
  return m_states.erase(Key(memberId, stream)) != 0;
}

namespace {

// The counters are 32-bit fields of the statistics record; a long call runs
// them round (modulo 2^32) rather than into signed overflow.
void Add(int32_t& counter, uint32_t amount)
{
  // The sum is done unsigned and cast back, so it wraps instead of overflowing a signed value.
  counter = int32_t(uint32_t(counter) + amount);
}

}  // namespace

// Called with m_lock held. The first packet of a state only sets the reference, so it can never
// count as loss.
void CVideoPacketiser::CountReceived(State& state, int stream, uint32_t sequence, size_t length)
{
  MediaStreamFigures& r = m_statistics[stream].receiving;
  Add(r.bytesSinceLastReading, uint32_t(length));
  Add(r.bytesTotal, uint32_t(length));
  Add(r.packetsTotal, 1);
  if (!state.received) {
    Add(r.packetsSinceLastReading, 1);
    state.received = true;
    state.lastReceived = sequence;
    return;
  }
  // Distance in sequence space: a packet behind the newest one seen is late
  // (reordered or repeated), not the sign of 4 billion lost ones.
  const uint32_t ahead = sequence - state.lastReceived;
  // Example: last 10, now 13 gives ahead 3, so three packets were expected and two lost. Now 9
  // gives 0xFFFFFFFF, which is ignored, although its bytes were already counted.
  if (ahead == 0 || ahead > 0x7FFFFFFFu)
    return;
  Add(r.packetsSinceLastReading, ahead);
  Add(r.lostPacketsTotal, ahead - 1);
  Add(r.lostPacketsSinceLastReading, ahead - 1);
  state.lastReceived = sequence;
}

bool CVideoPacketiser::AddReceivedPacket(const uint8_t* packet, size_t length, uint32_t senderId,
                                         Frame* frame)
{
  // The packet must carry at least one data byte after the header.
  if (packet == nullptr || length <= kHeaderSize)
    return false;
  const uint32_t sequence = GetU32(packet + 1);
  const uint8_t keyStart = packet[9];
  const uint8_t last = packet[10];
  const uint8_t reserved = packet[11];
  const uint8_t streamByte = packet[12];
  // The stream byte indexes the two statistics records.
  if (streamByte >= kStreamCount)
    return false;
  const int stream = streamByte;
  const uint8_t* data = packet + kHeaderSize;
  const size_t dataLength = length - kHeaderSize;

  PWaitAndSignal lock(m_lock);
  auto found = m_states.find(Key(senderId, stream));
  if (found == m_states.end())
    return false;
  State& state = found->second;
  // Counting comes before reassembly, so the statistics include packets that are then dropped.
  CountReceived(state, stream, sequence, length);

  // On a gap the partial frame is thrown away, and only a clean key-frame start can begin a new
  // one; until then every packet is dropped.
  if (sequence != state.lastAppended + 1) {
    state.assembled = 0;
    const bool resync = reserved == 0 && keyStart == 1 && dataLength >= sizeof kStartCode &&
                        std::memcmp(data, kStartCode, sizeof kStartCode) == 0;
    if (!resync)
      return false;
  }
  // lastAppended is not advanced, so the following packet resets assembled.
  if (state.assembled + dataLength > kFrameBufferSize)
    return false;  // the next packet is then a gap
  // Checked only at a frame's start; a use count above one means a caller's Frame::hold still
  // shares the buffer.
  if (state.assembled == 0 && state.buffer.use_count() > 1) {
    // A frame handed out earlier is still being read: never write under it.
    state.buffer = NewFrameBuffer();
  }
  std::memcpy(state.buffer.get() + state.assembled, data, dataLength);
  state.assembled += dataLength;
  state.lastAppended = sequence;
  if (last != 1)
    return false;

  VideoFrameRecord& r = frame->record;
  r.data = state.buffer.get();
  r.length = uint32_t(state.assembled);
  r.keyStart = keyStart;
  // Width and height are taken from the last packet of the frame.
  r.width = int32_t(GetU16(packet + 5));
  r.height = int32_t(GetU16(packet + 7));
  r.memberId = int32_t(state.memberId);
  r.stream = uint32_t(stream);
  r.reserved = reserved;
  r.unused = 0;
  // The caller's hold keeps this buffer alive; the next frame start then finds a use count above
  // one and takes a fresh buffer.
  frame->hold = state.buffer;
  // lastAppended is kept, so the next frame's first packet must follow on directly or start with a
  // key frame.
  state.assembled = 0;
  return true;
}

bool CVideoPacketiser::ReadStatistics(int stream, MediaStatistics* out)
{
  if (stream < 0 || stream >= kStreamCount || out == nullptr)
    return false;
  PWaitAndSignal lock(m_lock);
  MediaStatistics& kept = m_statistics[stream];
  *out = kept;
  MediaStreamFigures& r = out->receiving;
  // The loss percent is worked out on the copy from the period's counters; the totals are never
  // reset.
  r.lossPercent = KIVLossPercent(r.lostPacketsSinceLastReading, r.packetsSinceLastReading);
  kept.receiving.bytesSinceLastReading = 0;
  kept.receiving.lossPercent = 0;
  kept.receiving.packetsSinceLastReading = 0;
  kept.receiving.lostPacketsSinceLastReading = 0;
  return true;
}
