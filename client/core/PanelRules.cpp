/*
 * Chooses meter pictures, turns system time deltas into a processor percentage, reads a hot key
 * from its saved form and copies server records out of a raw block.
 */
#include "PanelRules.h"

#include <cstring>

namespace panelrules {

int MeterPicture(bool microphone, bool muted, unsigned level)
{
  if (microphone) {
    if (muted)
      return 224;
    // Levels fall into four bands, 0, 1 to 3, 4 to 7 and 8 up: microphone level 5 gives 220.
    return level == 0 ? 205 : level <= 3 ? 206 : level <= 7 ? 220 : 221;
  }
  if (muted)
    return 225;
  return level == 0 ? 203 : level <= 3 ? 204 : level <= 7 ? 222 : 223;
}

int ProcessorUse(uint64_t idle, uint64_t kernel, uint64_t user)
{
  const uint64_t total = kernel + user;
  if (total == 0)
    return -1;
  // Kernel time includes idle: idle 600, kernel 800 and user 200 give busy 400 of 1000, so 40.
  const uint64_t busy = total > idle ? total - idle : 0;
  const uint64_t use = busy * 100 / total;
  return static_cast<int>(use > 100 ? 100 : use);
}

HotKey ParseHotKey(int modifiers, const std::wstring& key)
{
  HotKey hotKey;
  if (key.empty() || key[0] == L'\0')
    return hotKey;
  wchar_t c = key[0];
  if (c >= L'a' && c <= L'z')
    c = static_cast<wchar_t>(c - L'a' + L'A');
  hotKey.valid = true;
  // Only the low four bits, the modifier flags, are kept.
  hotKey.modifiers = static_cast<unsigned>(modifiers) & 0xFu;
  hotKey.virtualKey = static_cast<unsigned>(c);
  return hotKey;
}

std::vector<ServerRecord> ReadServerBlock(const uint8_t* block, size_t size)
{
  std::vector<ServerRecord> servers;
  if (block == nullptr || size < 4)
    return servers;
  const uint32_t count = static_cast<uint32_t>(block[0]) | static_cast<uint32_t>(block[1]) << 8 |
                         static_cast<uint32_t>(block[2]) << 16 | static_cast<uint32_t>(block[3]) << 24;
  size_t n = count;
  if (n > kMaxServerRecords)
    n = kMaxServerRecords;
  // Caps the count at the whole records after the four count bytes, so a count larger than the
  // block never reads past it.
  if (n > (size - 4) / sizeof(ServerRecord))
    n = (size - 4) / sizeof(ServerRecord);
  servers.resize(n);
  for (size_t i = 0; i < n; ++i) {
    ServerRecord& r = servers[i];
    std::memcpy(&r, block + 4 + i * sizeof(ServerRecord), sizeof(ServerRecord));
    r.zone[sizeof(r.zone) - 1] = '\0';
    r.address[sizeof(r.address) - 1] = '\0';
  }
  return servers;
}

}  // namespace panelrules
