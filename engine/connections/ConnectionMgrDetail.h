// Limits, timings and byte helpers shared by the connection manager's units
// (ConnectionMgr.cpp: queues, threads and send loops; ConnectionMgrLogin.cpp:
// login, channels and leaving; ConnectionMgrReceive.cpp: receive loops and
// reconnection). Private to them.
#pragma once

#include <cstdint>

#include <ptlib.h>

#include "KIVRecords.h"

namespace ConnectionMgrDetail {

inline const PINDEX kThreadStackSize = 0x400000;  // 4 MiB

// Queue limits: more waiting messages than these refuse (signalling) or
// throw away (video) the queue.
inline const size_t kMaxSignalQueue = 1000;
inline const size_t kMaxVideoQueue = 250;

// The manager's send loop whose write failed on a transport still open
// tries again after this.
inline const PTimeInterval kPollInterval(2);
// The heartbeat goes out once more than one whole second has passed since
// the last write (counted in whole seconds, that is after two).
inline const uint64_t kHeartbeatAfterMs = 2000;
inline const PTimeInterval kGoodbyeDelay(1000);
inline const PTimeInterval kAudioIdleDelay(1000);
inline const PTimeInterval kDataHeartbeatInterval(1000);
inline const unsigned kSignalReopenAttempts = 3;
inline const PINDEX kMaxAudioDatagram = 2048;

inline const char* const kChannelNames[KIVChannelCount] = { "Signal", "Video", "Audio", "Data" };

inline uint32_t ReadBigEndian32(const BYTE* bytes)
{
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

inline void WriteBigEndian32(BYTE* bytes, uint32_t value)
{
  bytes[0] = static_cast<BYTE>(value >> 24);
  bytes[1] = static_cast<BYTE>(value >> 16);
  bytes[2] = static_cast<BYTE>(value >> 8);
  bytes[3] = static_cast<BYTE>(value);
}

// The statistics fields are 32-bit counters that wrap.
inline void AddCount(int32_t& field, uint32_t amount)
{
  field = static_cast<int32_t>(static_cast<uint32_t>(field) + amount);
}

inline PString IdText(uint32_t id)
{
  return PString(static_cast<unsigned>(id));
}


}  // namespace ConnectionMgrDetail
