// The client's reading of the launcher's media-server block: whatever
// another process left in it, the count read is capped at 112 and at what
// the bytes hold, and every text of a record read ends within its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "PanelRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::vector<ServerRecord> servers = panelrules::ReadServerBlock(data, size);
  if (servers.size() > panelrules::kMaxServerRecords)
    std::abort();
  if (size < 4 ? !servers.empty() : servers.size() * sizeof(ServerRecord) > size - 4)
    std::abort();
  for (const ServerRecord& r : servers)
    if (std::memchr(r.zone, 0, sizeof r.zone) == nullptr || std::memchr(r.address, 0, sizeof r.address) == nullptr)
      std::abort();
  return 0;
}
