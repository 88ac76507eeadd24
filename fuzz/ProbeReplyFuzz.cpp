// A datagram on the launcher's probe socket, read by
// CMediaServerProber::ParseProbeReply, and the media servers' records
// (their delay samples and load, as the probing and the manager's list
// leave them) from which CMediaServerProber::FindBest chooses.
// Properties: only a 12-byte datagram is a reply, and it carries the
// big-endian words at bytes 4 and 8; a probe built for an id and a
// sequence number reads back as them; the server chosen has the lowest
// score, the first in list order on equal scores, and none is chosen when
// every score is kNoScore.
#include "MediaServerProber.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  uint32_t serverId = 0, sequence = 0;
  const bool reply = CMediaServerProber::ParseProbeReply(data, size, &serverId, &sequence);
  if (reply != (size == CMediaServerProber::kProbeSize))
    std::abort();
  if (reply) {
    const uint32_t id = uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7];
    const uint32_t number = uint32_t(data[8]) << 24 | uint32_t(data[9]) << 16 | uint32_t(data[10]) << 8 | data[11];
    if (serverId != id || sequence != number)
      std::abort();
  }
  if (size >= 8) {
    uint32_t id, number;
    std::memcpy(&id, data, 4);
    std::memcpy(&number, data + 4, 4);
    uint8_t probe[CMediaServerProber::kProbeSize];
    CMediaServerProber::BuildProbe(id, number, probe);
    uint32_t idBack = 0, numberBack = 0;
    if (!CMediaServerProber::ParseProbeReply(probe, sizeof(probe), &idBack, &numberBack) ||
        idBack != id || numberBack != number || probe[0] != 0 || probe[1] != 0 || probe[2] != 0 ||
        probe[3] != 0)
      std::abort();
  }

  // The servers: 24 bytes each, five delay samples and the load.
  std::list<ServerRecord> servers;
  for (size_t at = 0; at + 24 <= size && servers.size() < 32; at += 24) {
    ServerRecord server;
    std::memset(&server, 0, sizeof(server));
    server.serverId = static_cast<int32_t>(servers.size());
    std::memcpy(server.delay, data + at, sizeof(server.delay));
    std::memcpy(&server.load, data + at + 20, sizeof(server.load));
    servers.push_back(server);
  }
  const ServerRecord* best = CMediaServerProber::FindBest(servers);
  const ServerRecord* expected = nullptr;
  uint32_t lowest = CMediaServerProber::kNoScore;
  for (const ServerRecord& server : servers) {
    const uint32_t score = CMediaServerProber::Score(server);
    if (score < lowest) {
      lowest = score;
      expected = &server;
    }
  }
  if (best != expected)
    std::abort();
  return 0;
}
