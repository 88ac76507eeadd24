/*
 * Turns file-transfer records into the start message's items and the packet header, and back
 * again. It also reduces paths and received names to a last component, stepping over two-byte
 * characters. LastComponentStart and IsDeviceName are the shared helpers of BareName and
 * ConfineReceivedName. The caller supplies the two-byte test, so the outcome depends on the code
 * page chosen.
 */
#include "FileTransferWire.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

ParamGroups CFileTransferWire::BuildStartItems(const FileTransferInfo& info)
{
  // The name is cut to kNameSize - 1 bytes and stops at its first NUL.
  const size_t nameLength = strnlen(info.name, FileTransferInfo::kNameSize - 1);
  ParamGroup items;
  items.push_back(PString(static_cast<unsigned>(info.transferId)));
  items.push_back(PString(info.name, static_cast<PINDEX>(nameLength)));
  items.push_back(PString(static_cast<unsigned>(info.size)));
  items.push_back(PString(static_cast<int>(info.kind)));
  items.push_back(PString(static_cast<int>(info.iconIndex)));
  items.push_back(PString(static_cast<unsigned>(info.senderId)));
  return ParamGroups(1, items);
}

bool CFileTransferWire::ParseStartItems(const ParamGroups& groups, FileTransferInfo& info)
{
  // Items after the sixth are ignored.
  if (groups.empty() || groups[0].size() < StartItemCount)
    return false;
  const ParamGroup& items = groups[0];
  FileTransferInfo parsed;
  memset(&parsed, 0, sizeof(parsed));
  const std::string& name = items[1].AsStdString();
  // A name stops at its first NUL, as the record holds it.
  const size_t length = std::min(strnlen(name.c_str(), name.size()),
                                 FileTransferInfo::kNameSize - 1);
  memcpy(parsed.name, name.data(), length);
  parsed.transferId = static_cast<uint32_t>(items[0].AsUnsigned());
  parsed.size = static_cast<uint32_t>(items[2].AsUnsigned());
  parsed.kind = static_cast<int32_t>(items[3].AsUnsigned());
  parsed.iconIndex = static_cast<int32_t>(items[4].AsUnsigned());
  parsed.senderId = static_cast<uint32_t>(items[5].AsUnsigned());
  info = parsed;
  return true;
}

void CFileTransferWire::EncodePacketHeader(uint32_t transferId, uint32_t senderId,
                                           unsigned char* out)
{
  const uint32_t values[2] = { transferId, senderId };
  for (int v = 0; v < 2; ++v)
    for (int b = 0; b < 4; ++b)
      out[v * 4 + b] = static_cast<unsigned char>(values[v] >> (24 - 8 * b));
}

bool CFileTransferWire::ParsePacket(const void* body, size_t length, uint32_t& transferId,
                                    uint32_t& senderId, const unsigned char*& data,
                                    size_t& dataLength)
{
  if (body == nullptr || length < PacketHeaderSize)
    return false;
  const unsigned char* bytes = static_cast<const unsigned char*>(body);
  auto u32 = [bytes](size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | static_cast<uint32_t>(bytes[at + 3]);
  };
  transferId = u32(0);
  senderId = u32(4);
  // Points into the caller's body without copying, so the data is valid only as long as that body
  // is. A body of exactly 8 bytes gives a length of 0.
  data = bytes + PacketHeaderSize;
  dataLength = length - PacketHeaderSize;
  return true;
}

bool CFileTransferWire::IsCp936Pair(unsigned char lead, unsigned char next)
{
  return lead >= 0x81 && lead <= 0xFE && next >= 0x40 && next <= 0xFE && next != 0x7F;
}

#ifndef _WIN32
bool CFileTransferWire::IsSystemPair(unsigned char lead, unsigned char next)
{
  return IsCp936Pair(lead, next);
}
#endif

namespace {

// Start of the last component after any of the separators, stepping over
// two-byte characters whole.
size_t LastComponentStart(const char* path, const char* separators,
                          CFileTransferWire::TwoByteTest isPair)
{
  size_t start = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // The test for path[i+1] keeps the lookahead before the terminator. When a pair is found its
    // second byte is skipped, so a '\\' that ends a two-byte character is not taken as a
    // separator. Example: "a\\b/c" gives 4, the start of "c".
    if (path[i + 1] != '\0' && isPair(c, static_cast<unsigned char>(path[i + 1]))) {
      ++i;
      continue;
    }
    if (strchr(separators, c) != nullptr)
      start = i + 1;
  }
  return start;
}

bool IsDeviceName(const std::string& name)
{
  // Only the part before the first '.' counts, with trailing spaces dropped and in upper case:
  // "con .txt" gives "CON" and is a device.
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ')
    stem.pop_back();
  for (char& c : stem)
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  static const char* const kNames[] = { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
  for (const char* device : kNames)
    if (stem == device)
      return true;
  // The system takes the superscript digits of the single-byte code pages
  // (0xB9, 0xB2, 0xB3) for port numbers too.
  const unsigned char digit = stem.size() == 4 ? static_cast<unsigned char>(stem[3]) : 0;
  // Only names of exactly four characters can be ports, so "COM10" is not refused.
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         ((digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3);
}

} // namespace

std::string CFileTransferWire::BareName(const char* path, TwoByteTest isPair)
{
  if (path == nullptr)
    return std::string();
  return std::string(path + LastComponentStart(path, "\\/", isPair));
}

bool CFileTransferWire::ConfineReceivedName(const char* name, std::string& out,
                                           TwoByteTest isPair)
{
  if (name == nullptr)
    return false;
  // ':' also ends a component, so "x:\\dir\\a.txt. " comes out as "a.txt" once the trailing space
  // and point are trimmed.
  std::string bare(name + LastComponentStart(name, "\\/:", isPair));
  while (!bare.empty() && (bare.back() == ' ' || bare.back() == '.'))
    bare.pop_back();
  if (bare.empty())
    return false;  // also "." and ".."
  for (size_t i = 0; i < bare.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bare[i]);
    if (i + 1 < bare.size() && isPair(c, static_cast<unsigned char>(bare[i + 1]))) {
      ++i;
      continue;
    }
    // The system's own refusals: bytes below 0x20 and <>"|?*. DEL is a
    // character like any other in a name.
    if (c < 0x20 || strchr("<>\"|?*", c) != nullptr)
      return false;
  }
  if (IsDeviceName(bare))
    return false;
  // out is written only on success.
  out = bare;
  return true;
}

PString CFileTransferWire::FolderPrefix(const PString& folder)
{
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  if (folder.IsEmpty())
    return folder;
  const char last = folder[folder.GetLength() - 1];
  // A folder that already ends in either separator is kept as it is: "/tmp/p" becomes "/tmp/p/" on
  // systems other than Windows, and "C:\\p\\" stays unchanged.
  return last == '\\' || last == '/' ? folder : folder + separator;
}

uint64_t CFileTransferWire::SteadyMilliseconds()
{
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
