// A file-transfer start message (or file offer) body as any member may
// send it. Properties: the record's name is always NUL-terminated within
// its 260 bytes, and the name a receiver would store is a single plain
// component: no separator, no "." or "..", no control character.
#include "FileTransferWire.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  ParamGroups groups;
  if (!CXmlProcessor::Parse(text.c_str(), groups))
    return 0;
  FileTransferInfo info;
  memset(&info, 0xAA, sizeof(info));
  if (!CFileTransferWire::ParseStartItems(groups, info))
    return 0;
  if (memchr(info.name, '\0', sizeof(info.name)) == nullptr)
    abort();

  std::string stored;
  if (!CFileTransferWire::ConfineReceivedName(info.name, stored))
    return 0;
  if (stored.empty() || stored == "." || stored == ".." ||
      stored.back() == '.' || stored.back() == ' ')
    abort();
  for (size_t i = 0; i < stored.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(stored[i]);
    if (CFileTransferWire::IsCp936LeadByte(c) && i + 1 < stored.size()) {
      ++i;
      continue;
    }
    if (c == '/' || c == '\\' || c == ':' || c < 0x20)
      abort();
  }
  return 0;
}
