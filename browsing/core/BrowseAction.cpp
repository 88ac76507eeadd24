/*
 * Converts a BrowseAction to and from its fixed 1032-byte record. BuildBrowseAction writes the
 * command and page id as little-endian 32-bit values at offsets 0 and 4 and copies the URL bytes
 * from offset 8. ParseBrowseAction checks the size and command, then reads the fields back.
 */
#include "BrowseAction.h"

#include <cstring>

namespace {

// Fixed byte order whatever the host, e.g. 0x01020304 is stored as 04 03 02 01.
void PutLe32(uint8_t* p, uint32_t v)
{
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetLe32(const uint8_t* p)
{
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

BrowseActionBytes BuildBrowseAction(const BrowseAction& action)
{
  // Zero-initialised, so every byte after the copied URL stays zero.
  BrowseActionBytes bytes{};
  PutLe32(&bytes[0], static_cast<uint32_t>(action.command));
  PutLe32(&bytes[4], action.pageId);
  // An embedded NUL would end the URL early at the receiver; send what it reads.
  size_t length = action.url.find('\0');
  if (length == std::string::npos)
    length = action.url.size();
  // With at most 1000 bytes in the 1024-byte field, at least 24 zero bytes follow, so the URL is
  // always terminated.
  if (length > kBrowseUrlMaxBytes)
    length = kBrowseUrlMaxBytes;
  std::memcpy(&bytes[8], action.url.data(), length);
  return bytes;
}

bool ParseBrowseAction(const void* data, size_t length, BrowseAction* action)
{
  if (data == nullptr || length != kBrowseActionSize)
    return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const int32_t command = static_cast<int32_t>(GetLe32(p));
  // Values are compared after reading the 32 bits as signed, so any number other than 1, 2 or 3 is
  // refused.
  if (command != BROWSE_NAVIGATE && command != BROWSE_ACTIVATE && command != BROWSE_CLOSE)
    return false;
  action->command = command;
  action->pageId = GetLe32(p + 4);
  const char* url = reinterpret_cast<const char*>(p + 8);
  // The last byte of the field is the terminator whatever the sender put there.
  const void* nul = std::memchr(url, 0, kBrowseUrlField - 1);
  // With no NUL among the first 1023 bytes the URL is those 1023 bytes.
  const size_t urlLength = nul ? static_cast<size_t>(static_cast<const char*>(nul) - url) : kBrowseUrlField - 1;
  action->url.assign(url, urlLength);
  return true;
}
