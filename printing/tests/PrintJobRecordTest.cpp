// The job-table record in both layouts, against bytes written out from the
// table's documented layout.
#include "PrintJobRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

// Writes the values at consecutive bytes from at. The vector must already be long enough.
void Put(std::vector<uint8_t>& bytes, size_t at, std::initializer_list<uint8_t> values)
{
  for (uint8_t v : values)
    bytes[at++] = v;
}

// "a(1).doc" and "C:\p" as UTF-16LE, with the Chinese "文" (U+6587) in the folder.
void PutTexts(std::vector<uint8_t>& bytes, size_t document, size_t folder)
{
  Put(bytes, document, {'a', 0, '(', 0, '1', 0, ')', 0, '.', 0, 'd', 0, 'o', 0, 'c', 0});
  Put(bytes, folder, {'C', 0, ':', 0, '\\', 0, 0x87, 0x65});
}

// The window has bit 31 set, which the 64-bit golden widens with FF bytes. The print id's four
// distinct bytes would show a swapped byte order.
PrintJobRecord Sample()
{
  PrintJobRecord r;
  r.window = 0x80001234u;
  r.printId = 0x01020304u;
  r.ownerProcess = 0x1122u;
  r.jobId = 9;
  r.firstValue = 3;
  r.status = PrintJobRecord::kStatusPrinted;
  r.documentName = u"a(1).doc";
  r.saveFolder = u"C:\\\u6587";
  r.secondValue = 100;
  r.thirdValue = 900;
  return r;
}

// Window, print id, owner and job id take 4 bytes each, then firstValue and status 1 byte each.
// Two 520-byte (260-unit) texts follow at 18 and 538, then 2 padding bytes, then the last two
// values at 1060 and 1064 (900 = 0x384).
std::vector<uint8_t> Golden32()
{
  std::vector<uint8_t> b(1068, 0);
  Put(b, 0, {0x34, 0x12, 0x00, 0x80});
  Put(b, 4, {0x04, 0x03, 0x02, 0x01});
  Put(b, 8, {0x22, 0x11, 0, 0});
  Put(b, 12, {9, 0, 0, 0});
  Put(b, 16, {3});
  Put(b, 17, {1});
  PutTexts(b, 18, 538);
  Put(b, 1060, {100, 0, 0, 0});
  Put(b, 1064, {0x84, 0x03, 0, 0});
  return b;
}

// The same order shifted 4 bytes by the 8-byte window. The texts sit at 22 and 542, then padding
// up to 1064.
std::vector<uint8_t> Golden64()
{
  std::vector<uint8_t> b(1072, 0);
  Put(b, 0, {0x34, 0x12, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF});
  Put(b, 8, {0x04, 0x03, 0x02, 0x01});
  Put(b, 12, {0x22, 0x11, 0, 0});
  Put(b, 16, {9, 0, 0, 0});
  Put(b, 20, {3});
  Put(b, 21, {1});
  PutTexts(b, 22, 542);
  Put(b, 1064, {100, 0, 0, 0});
  Put(b, 1068, {0x84, 0x03, 0, 0});
  return b;
}

struct LayoutCase
{
  JobTableLayout layout;
  size_t size;
  // Called anew in each test for its own copy.
  std::vector<uint8_t> (*golden)();
};

class RecordLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(RecordLayout, EncodesTheDocumentedBytes)
{
  const LayoutCase& c = GetParam();
  ASSERT_EQ(c.size, PrintJobRecord::Size(c.layout));
  // Filled with 0xCC so that any byte Encode leaves unwritten, padding and text tails included,
  // differs from the golden zeros.
  std::vector<uint8_t> bytes(c.size, 0xCC);
  Sample().Encode(c.layout, bytes.data());
  EXPECT_EQ(c.golden(), bytes);
}

TEST_P(RecordLayout, DecodesTheDocumentedBytes)
{
  const LayoutCase& c = GetParam();
  const std::vector<uint8_t> golden = c.golden();
  EXPECT_EQ(Sample(), PrintJobRecord::Decode(c.layout, golden.data()));
}

TEST_P(RecordLayout, LongTextsAreCutAndTerminatedWithinTheirFields)
{
  const LayoutCase& c = GetParam();
  PrintJobRecord r = Sample();
  // Both lengths exceed what a 260-unit field holds with its terminator.
  r.documentName.assign(400, u'x');
  r.saveFolder.assign(260, u'y');
  std::vector<uint8_t> bytes(c.size);
  r.Encode(c.layout, bytes.data());
  const size_t document = c.layout == JobTableLayout::Bits64 ? 22 : 18;
  const size_t folder = document + 520;
  // Unit 259 (bytes 518 and 519) is the terminator and unit 258 is still text, so 259 characters
  // are kept.
  EXPECT_EQ(0, bytes[document + 518]);
  EXPECT_EQ(0, bytes[document + 519]);
  EXPECT_EQ('x', bytes[document + 516]);
  EXPECT_EQ(0, bytes[folder + 518]);
  EXPECT_EQ('y', bytes[folder + 516]);
  // The fields after the texts are untouched by them.
  EXPECT_EQ(100, bytes[c.size - 8]);
  const PrintJobRecord back = PrintJobRecord::Decode(c.layout, bytes.data());
  EXPECT_EQ(std::u16string(259, u'x'), back.documentName);
  EXPECT_EQ(std::u16string(259, u'y'), back.saveFolder);
}

TEST_P(RecordLayout, AnUnterminatedFieldFromAnotherWriterReadsAtMost259Units)
{
  const LayoutCase& c = GetParam();
  // With no zero anywhere, each text stops at 259 units by its field's length. thirdValue reads
  // four 'z' bytes, 0x7A each.
  std::vector<uint8_t> bytes(c.size, 'z');
  const PrintJobRecord r = PrintJobRecord::Decode(c.layout, bytes.data());
  EXPECT_EQ(259u, r.documentName.size());
  EXPECT_EQ(259u, r.saveFolder.size());
  EXPECT_EQ(0x7A7A7A7Au, r.thirdValue);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RecordLayout,
                         ::testing::Values(LayoutCase{JobTableLayout::Bits32, 1068, Golden32},
                                           LayoutCase{JobTableLayout::Bits64, 1072, Golden64}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           // Instance names must be plain identifiers, so each layout gets a fixed
                           // one.
                           return info.param.layout == JobTableLayout::Bits64 ? "Bits64" : "Bits32";
                         });

TEST(RecordLayout64, APositiveHandleIsWidenedWithZeros)
{
  PrintJobRecord r;
  // Bit 31 is clear, so the upper four bytes are zero, unlike the FF bytes for Sample's
  // 0x80001234.
  r.window = 0x00401234u;
  std::vector<uint8_t> bytes(1072, 0xCC);
  r.Encode(JobTableLayout::Bits64, bytes.data());
  EXPECT_EQ((std::vector<uint8_t>{0x34, 0x12, 0x40, 0, 0, 0, 0, 0}),
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8));
}

}  // namespace
