// The two messages that carry a file on the data channel, as bytes.
//
// Start message (e_msg_start_file_transfer, 2000036): one parameter group of
// six decimal items: transfer id, file name, size, kind, icon index, sender
// member id (ids and the size unsigned, kind and icon index signed).
//
// File packet (e_msg_file_packet, 2000038), raw body:
//   offset 0  u32 big-endian  transfer id
//   offset 4  u32 big-endian  sender member id
//   offset 8  1 to 876 bytes  file data, in file order
//
// Both parsers take what any member may have sent, so they check every
// count and length and never read past the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileTransferInfo.h"
#include "XmlProcessor.h"

class CFileTransferWire
{
public:
  static constexpr size_t PacketHeaderSize = 8;
  static constexpr size_t MaxPacketData = 876;
  static constexpr size_t MaxPacketBody = PacketHeaderSize + MaxPacketData;  // 884
  static constexpr size_t StartItemCount = 6;

  // The items of a start message (also those of e_msg_file_information).
  static ParamGroups BuildStartItems(const FileTransferInfo& info);
  // Fills info from group 0 (at least six items); the name is cut to 259
  // bytes. False, info untouched, when the groups are too few.
  static bool ParseStartItems(const ParamGroups& groups, FileTransferInfo& info);

  // Whether two bytes are one character of an ANSI code page: a lead byte
  // and a second byte that this code page pairs with it. The second byte
  // of such a character may be a '\\', which the file system reads as part
  // of that character; a pair the code page does not have is two bytes,
  // each read on its own (so a separator after a stray lead byte still
  // counts as one). The rule differs between code pages: code page 949
  // never pairs a '\\', 936 and 932 do.
  typedef bool (*TwoByteTest)(unsigned char lead, unsigned char next);
  static bool IsCp936Pair(unsigned char lead, unsigned char next);
  // The rule of the system's own ANSI code page, which the file system
  // reads names in: on Windows the system's answer, elsewhere code page
  // 936's (the terminals' code page).
  static bool IsSystemPair(unsigned char lead, unsigned char next);

  // The part of a path after its last folder separator ('\\' or '/').
  static std::string BareName(const char* path, TwoByteTest isPair = &IsSystemPair);
  // The name a received file may be stored under: the last component of
  // what a member sent (after any '\\', '/' or drive or stream ':'), without
  // trailing blanks and points; refused (false) when nothing is left, when
  // it is "." or "..", holds a byte below 0x20 or one of <>"|?*, or is a
  // device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with a
  // superscript digit, with any extension).
  static bool ConfineReceivedName(const char* name, std::string& out,
                                  TwoByteTest isPair = &IsSystemPair);

  // A folder as the start of the paths in it: with a separator at its end
  // ('\\' or '/' as it has, else this system's own); empty stays empty.
  static PString FolderPrefix(const PString& folder);

  // The sender's and receiver's clock unless a test gives its own:
  // milliseconds of the steady clock.
  static uint64_t SteadyMilliseconds();

  // Writes the 8-byte packet header into out (at least 8 bytes).
  static void EncodePacketHeader(uint32_t transferId, uint32_t senderId, unsigned char* out);
  // Splits a packet body. False when it is shorter than the header; the
  // data may be empty when the body is exactly the header.
  static bool ParsePacket(const void* body, size_t length, uint32_t& transferId,
                          uint32_t& senderId, const unsigned char*& data, size_t& dataLength);
};
