// A file-transfer start message (or file offer) body as any member may
// send it. Properties: the record's name is always NUL-terminated within
// its 260 bytes, and the name a receiver would store is a single plain
// component under any code page: no separator, colon, "." or "..", byte
// below 0x20, character the system refuses in names (<>"|?*) or device
// name. DEL (0x7F) is a character names may hold.
#include "FileTransferWire.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool SingleByte(unsigned char, unsigned char)
{
  return false;
}

// Code page 949 never pairs a '\\' (936 does).
bool Cp949Pair(unsigned char lead, unsigned char next)
{
  return lead >= 0x81 && lead <= 0xFE &&
         ((next >= 0x41 && next <= 0x5A) || (next >= 0x61 && next <= 0x7A) ||
          (next >= 0x81 && next <= 0xFE));
}

}  // namespace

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

  // Under two-byte code pages (936, 949) and a single-byte one alike: never
  // a ':' or '/' anywhere, a '\\' only as the second byte of a two-byte
  // character of that code page, no device name.
  for (CFileTransferWire::TwoByteTest isPair :
       { &CFileTransferWire::IsCp936Pair, &Cp949Pair, &SingleByte }) {
    std::string stored;
    if (!CFileTransferWire::ConfineReceivedName(info.name, stored, isPair))
      continue;
    if (stored.empty() || stored == "." || stored == ".." ||
        stored.back() == '.' || stored.back() == ' ')
      abort();
    if (stored.find_first_of(":/") != std::string::npos)
      abort();
    std::string stem = stored.substr(0, stored.find('.'));
    for (char& c : stem)
      c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "NUL" || stem == "AUX" || stem == "PRN")
      abort();
    for (size_t i = 0; i < stored.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(stored[i]);
      if (i + 1 < stored.size() && isPair(c, static_cast<unsigned char>(stored[i + 1]))) {
        ++i;
        continue;
      }
      if (c == '\\' || c < 0x20 || strchr("<>\"|?*", c) != nullptr)
        abort();
    }
  }
  return 0;
}
