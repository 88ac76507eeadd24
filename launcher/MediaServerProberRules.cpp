// CMediaServerProber's rules that need no socket and no window: the probe
// and its reply as datagrams, and the choice of the best server. Kept
// apart so that they build natively (the reply is read from whatever the
// network delivers) and are fuzzed there.
#include "MediaServerProber.h"

#include <cstring>

namespace {

void PutBigEndian(uint8_t* at, uint32_t value)
{
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

uint32_t GetBigEndian(const uint8_t* at)
{
  return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
         (static_cast<uint32_t>(at[2]) << 8) | static_cast<uint32_t>(at[3]);
}

}  // namespace

void CMediaServerProber::BuildProbe(uint32_t serverId, uint32_t sequence, uint8_t packet[kProbeSize])
{
  std::memset(packet, 0, 4);
  PutBigEndian(packet + 4, serverId);
  PutBigEndian(packet + 8, sequence);
}

bool CMediaServerProber::ParseProbeReply(const uint8_t* data, size_t length, uint32_t* serverId,
                                         uint32_t* sequence)
{
  if (data == nullptr || length != kProbeSize)
    return false;
  *serverId = GetBigEndian(data + 4);
  *sequence = GetBigEndian(data + 8);
  return true;
}

uint32_t CMediaServerProber::Score(const ServerRecord& server)
{
  double sum = 0;
  for (int i = 0; i < ServerRecord::kDelayCount; ++i)
    sum += static_cast<double>(static_cast<uint32_t>(server.delay[i]));
  const double mean = sum / ServerRecord::kDelayCount;
  uint32_t load = static_cast<uint32_t>(server.load);
  const double l = static_cast<double>(load < 30u ? load : 30u);
  const double score = 50.0 * (mean / 2000.0 + l / 30.0);
  if (score >= 4294967295.0)
    return kNoScore;
  return static_cast<uint32_t>(score);
}

const ServerRecord* CMediaServerProber::FindBest(const std::list<ServerRecord>& servers)
{
  const ServerRecord* best = nullptr;
  uint32_t bestScore = kNoScore;
  for (const ServerRecord& server : servers) {
    uint32_t score = Score(server);
    if (score < bestScore) {
      bestScore = score;
      best = &server;
    }
  }
  return best;
}
