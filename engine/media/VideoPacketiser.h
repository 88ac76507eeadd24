// Video packets: cuts the local streams' encoded frames into packets of at
// most 884 bytes and puts the packets of every open member stream back
// together into frames, with the receiving statistics of both stream indexes.
//
// Packet (the body of e_msg_video_packet, big-endian):
//   0 reserved 0 | 1-4 sequence | 5-6 width | 7-8 height | 9 key start |
//   10 last | 11 reserved 0 | 12 stream | 13.. 1 to 871 data bytes
#pragma once

#include "KIVRecords.h"
#include "VideoEngine.h"

#include <ptlib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CVideoPacketiser
{
public:
  static constexpr size_t kHeaderSize = 13;
  static constexpr size_t kDataPerPacket = 871;
  static constexpr size_t kPacketSize = kHeaderSize + kDataPerPacket;  // 884
  static constexpr size_t kMaxPackets = 250;
  static constexpr size_t kMaxSentFrame = kMaxPackets * kDataPerPacket;  // 217750
  static constexpr size_t kFrameBufferSize = 524288;
  static constexpr int kStreamCount = 2;

  struct Packet
  {
    const uint8_t* data;
    size_t length;
  };

  // A complete frame. The record points into 'hold', which stays alive while
  // the caller keeps it, even when the stream is closed meanwhile.
  struct Frame
  {
    VideoFrameRecord record;
    std::shared_ptr<const uint8_t> hold;
  };

  CVideoPacketiser();
  CVideoPacketiser(const CVideoPacketiser&) = delete;
  CVideoPacketiser& operator=(const CVideoPacketiser&) = delete;

  // Video engine's thread only (no lock): cuts one frame of a local stream
  // (0 or 1) into packets, numbered on from the stream's last packet. The
  // packets stay valid until the next call. 0 packets: the stream index is
  // not 0 or 1, the frame is empty or it would need more than 250 packets;
  // nothing is numbered then.
  size_t Packetise(const uint8_t* frame, size_t length, int frameType, int width, int height,
                   int stream, const Packet** packets);

  // Any thread: the reassembly state of an open member stream. False when
  // it exists already (create) or is unknown (remove).
  bool CreateState(uint32_t memberId, int stream);
  bool RemoveState(uint32_t memberId, int stream);

  // Video receive thread: one received packet of a member. True when it
  // completed a frame, which 'frame' then holds.
  bool AddReceivedPacket(const uint8_t* packet, size_t length, uint32_t senderId, Frame* frame);

  // Copies that stream index's statistics with the loss percent of the
  // period, then starts a new period. False for an index other than 0 or 1.
  bool ReadStatistics(int stream, MediaStatistics* out);

private:
  struct State
  {
    uint32_t memberId = 0;
    uint32_t lastAppended = 0xFFFFFFFFu;
    uint32_t lastReceived = 0xFFFFFFFFu;
    bool received = false;          // a packet of this state was counted
    size_t assembled = 0;
    // Written only by the video receive thread under m_lock; a new buffer
    // replaces it when a handed-out frame still holds the old one.
    std::shared_ptr<uint8_t> buffer;  // kFrameBufferSize bytes
  };

  static uint64_t Key(uint32_t memberId, int stream)
  {
    return (uint64_t(memberId) << 8) | uint64_t(stream & 0xFF);
  }
  static std::shared_ptr<uint8_t> NewFrameBuffer();
  void CountReceived(State& state, int stream, uint32_t sequence, size_t length);

  // Packetising: used by the video engine's thread only.
  uint32_t m_sendSequence[kStreamCount];
  std::vector<uint8_t> m_packetBuffers;  // kMaxPackets * kPacketSize bytes
  Packet m_packets[kMaxPackets];

  PMutex m_lock;  // guards m_states and m_statistics
  std::map<uint64_t, State> m_states;
  MediaStatistics m_statistics[kStreamCount];
};
