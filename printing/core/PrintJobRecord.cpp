/*
 * Converts a PrintJobRecord to and from the job table's little-endian bytes in either layout.
 * OffsetsOf picks one table of field offsets per layout. Encode zero-fills the whole record and
 * then writes each field at its offset, and Decode reads the same offsets back. The byte helpers
 * set the byte order themselves, whatever the host's order is.
 */
#include "PrintJobRecord.h"

#include <cstring>

namespace {

struct Offsets
{
  // Byte offsets within a record, with size being the record's length; the 64-bit table is the
  // 32-bit one moved by 4 after the widened window.
  size_t printId, owner, job, first, status, document, folder, second, third, size;
};

const Offsets& OffsetsOf(JobTableLayout layout)
{
  // Each text field spans kTextUnits * 2 = 520 bytes: the document name starts at 18 and ends at
  // 538, where the save folder starts; that ends at 1058, before 2 padding bytes.
  static const Offsets k32 = {4, 8, 12, 16, 17, 18, 538, 1060, 1064, 1068};
  static const Offsets k64 = {8, 12, 16, 20, 21, 22, 542, 1064, 1068, 1072};
  return layout == JobTableLayout::Bits64 ? k64 : k32;
}

void PutU32(uint8_t* at, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at)
{
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void PutText(uint8_t* at, const std::u16string& text)
{
  // Writes at most kMaxText units and no terminator; the NUL comes from Encode's zero fill.
  const size_t units = text.size() < PrintJobRecord::kMaxText ? text.size() : PrintJobRecord::kMaxText;
  for (size_t i = 0; i < units; ++i)
  {
    at[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    at[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
}

std::u16string GetText(const uint8_t* at)
{
  std::u16string text;
  // Stops at the first NUL or after kMaxText units, so the field's last unit is never read.
  for (size_t i = 0; i < PrintJobRecord::kMaxText; ++i)
  {
    const char16_t unit = static_cast<char16_t>(at[2 * i] | at[2 * i + 1] << 8);
    if (unit == 0)
      break;
    text.push_back(unit);
  }
  return text;
}

}  // namespace

size_t PrintJobRecord::Size(JobTableLayout layout)
{
  return OffsetsOf(layout).size;
}

void PrintJobRecord::Encode(JobTableLayout layout, uint8_t* out) const
{
  const Offsets& at = OffsetsOf(layout);
  // Zeroing first supplies the texts' NULs, the padding and the unused tails of the text fields.
  std::memset(out, 0, at.size);
  PutU32(out, window);
  if (layout == JobTableLayout::Bits64)
  {
    // A 32-bit handle value widens to the 64-bit one by sign extension.
    const uint32_t high = (window & 0x80000000u) ? 0xFFFFFFFFu : 0;
    // E.g. window 0x80001234 gets the high half 0xFFFFFFFF, and 0x00001234 gets 0.
    PutU32(out + 4, high);
  }
  PutU32(out + at.printId, printId);
  PutU32(out + at.owner, ownerProcess);
  PutU32(out + at.job, jobId);
  out[at.first] = firstValue;
  out[at.status] = status;
  PutText(out + at.document, documentName);
  PutText(out + at.folder, saveFolder);
  PutU32(out + at.second, secondValue);
  PutU32(out + at.third, thirdValue);
}

PrintJobRecord PrintJobRecord::Decode(JobTableLayout layout, const uint8_t* in)
{
  const Offsets& at = OffsetsOf(layout);
  PrintJobRecord record;
  // Only the low 32 bits are read, so the high half written for the 64-bit layout is not checked.
  record.window = GetU32(in);
  record.printId = GetU32(in + at.printId);
  record.ownerProcess = GetU32(in + at.owner);
  record.jobId = GetU32(in + at.job);
  record.firstValue = in[at.first];
  record.status = in[at.status];
  record.documentName = GetText(in + at.document);
  record.saveFolder = GetText(in + at.folder);
  record.secondValue = GetU32(in + at.second);
  record.thirdValue = GetU32(in + at.third);
  return record;
}

bool operator==(const PrintJobRecord& a, const PrintJobRecord& b)
{
  return a.window == b.window && a.printId == b.printId && a.ownerProcess == b.ownerProcess &&
         a.jobId == b.jobId && a.firstValue == b.firstValue && a.status == b.status &&
         a.documentName == b.documentName && a.saveFolder == b.saveFolder &&
         a.secondValue == b.secondValue && a.thirdValue == b.thirdValue;
}
