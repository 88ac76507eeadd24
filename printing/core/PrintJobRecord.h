// One record of the virtual printer's job table ("\KIVShareFile.dat"), the
// file this library shares with the printer's driver side. The record's
// bytes depend on the processor architecture Windows reports natively, so
// every reader and writer of the file goes by that, never by its own
// pointer size:
//
//   32-bit layout, 1068 bytes          64-bit layout, 1072 bytes
//     0  u32 window handle               0  u64 window (sign-extended)
//     4  u32 print id                    8  u32 print id
//     8  u32 owner process id (0 free)  12  u32 owner process id
//    12  u32 spooler job id             16  u32 spooler job id
//    16  u8  first value                20  u8  first value
//    17  u8  print status               21  u8  print status
//    18  document name, 260 UTF-16      22  document name
//   538  save folder, 260 UTF-16       542  save folder
//  1058  2 bytes padding              1062  padding
//  1060  u32 second value             1064  u32 second value
//  1064  u32 third value              1068  u32 third value
//
// Little-endian throughout. The texts end in a NUL within their 260-unit
// fields, so they hold at most 259 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class JobTableLayout
{
  Bits32,
  Bits64,
};

struct PrintJobRecord
{
  static const size_t kTextUnits = 260;          // field size, NUL included
  static const size_t kMaxText = kTextUnits - 1;
  static const uint8_t kStatusPrinted = 1;
  static const uint8_t kStatusFailed = 2;

  uint32_t window = 0;      // the window's 32-bit handle value
  uint32_t printId = 0;
  uint32_t ownerProcess = 0;
  uint32_t jobId = 0;
  uint8_t firstValue = 0;
  uint8_t status = 0;
  std::u16string documentName;
  std::u16string saveFolder;
  uint32_t secondValue = 0;
  uint32_t thirdValue = 0;

  bool IsFree() const { return ownerProcess == 0; }

  static size_t Size(JobTableLayout layout);

  // Writes Size(layout) bytes. A text longer than its field is cut to
  // kMaxText characters; every text ends in a NUL and the rest of its
  // field, like the padding, is zero.
  void Encode(JobTableLayout layout, uint8_t* out) const;

  // Reads Size(layout) bytes. A text runs to its first NUL, and to at most
  // kMaxText characters when another writer left its field unterminated.
  static PrintJobRecord Decode(JobTableLayout layout, const uint8_t* in);
};

bool operator==(const PrintJobRecord& a, const PrintJobRecord& b);
