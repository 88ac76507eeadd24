// The start message's items and the file packet's header, against bytes
// written out from their documented formats.
#include "FileTransferWire.h"

#include <gtest/gtest.h>

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The fill byte 0x55 leaves no terminator anywhere in the record, so every field checked below
// holds only what ParseStartItems wrote. The item values trace to the expected numbers: 4294967295
// is 0xFFFFFFFF, and 327683 is 5 × 65536 + 3, which is 0x00050003.
TEST(FileTransferWireTest, StartItemsFillTheRecordAndCutTheNameTo259Bytes)
{
  const char* body =
      "<?xml version=\"1.0\"?>\n<kiv>\n\t<ct>1</ct>\n\t<p0>\n\t\t<ct>6</ct>\n"
      "\t\t<i0>4294967295</i0>\n\t\t<i1>a.txt</i1>\n\t\t<i2>2000</i2>\n"
      "\t\t<i3>1</i3>\n\t\t<i4>-3</i4>\n\t\t<i5>327683</i5>\n\t</p0>\n</kiv>\n";
  ParamGroups groups;
  ASSERT_TRUE(CXmlProcessor::Parse(body, groups));
  FileTransferInfo info;
  memset(&info, 0x55, sizeof(info));
  ASSERT_TRUE(CFileTransferWire::ParseStartItems(groups, info));
  EXPECT_STREQ(info.name, "a.txt");
  EXPECT_EQ(info.transferId, 0xFFFFFFFFu);
  EXPECT_EQ(info.size, 2000u);
  EXPECT_EQ(info.kind, 1);
  EXPECT_EQ(info.iconIndex, -3);
  EXPECT_EQ(info.senderId, 0x00050003u);

  // A 300-byte name is accepted, not refused; it is cut so that strlen gives 259.
  groups[0][1] = PString(std::string(300, 'n'));
  ASSERT_TRUE(CFileTransferWire::ParseStartItems(groups, info));
  EXPECT_EQ(strlen(info.name), 259u);

  // Five items where the group's count asks for six is a failure. The memcmp shows that a failed
  // parse changes no byte of the record, not even the fields it could have read.
  groups[0].resize(5);
  FileTransferInfo untouched = info;
  EXPECT_FALSE(CFileTransferWire::ParseStartItems(groups, info));
  EXPECT_EQ(memcmp(&untouched, &info, sizeof(info)), 0);
  EXPECT_FALSE(CFileTransferWire::ParseStartItems(ParamGroups(), info));
}

TEST(FileTransferWireTest, PacketHeaderIsTwoBigEndianWordsBeforeTheData)
{
  unsigned char header[8];
  CFileTransferWire::EncodePacketHeader(0x01020304, 0x00050003, header);
  const unsigned char expected[8] = { 1, 2, 3, 4, 0, 5, 0, 3 };
  EXPECT_EQ(memcmp(header, expected, 8), 0);

  // The first four bytes are the transfer id and the next four the sender id, both high byte
  // first; 'a', 'b', 'c' are the data.
  const unsigned char body[11] = { 0xFF, 0xFE, 0, 1, 0, 5, 0, 3, 'a', 'b', 'c' };
  uint32_t transferId = 0, senderId = 0;
  const unsigned char* data = nullptr;
  size_t length = 0;
  ASSERT_TRUE(CFileTransferWire::ParsePacket(body, sizeof(body), transferId, senderId, data, length));
  EXPECT_EQ(transferId, 0xFFFE0001u);
  EXPECT_EQ(senderId, 0x00050003u);
  EXPECT_EQ(length, 3u);
  // The data pointer points into the caller's buffer, eight bytes in, rather than at a copy.
  EXPECT_EQ(data, body + 8);
  // Exactly eight bytes is a packet with empty data; seven cannot hold the header and fail.
  EXPECT_TRUE(CFileTransferWire::ParsePacket(body, 8, transferId, senderId, data, length));
  EXPECT_EQ(length, 0u);
  EXPECT_FALSE(CFileTransferWire::ParsePacket(body, 7, transferId, senderId, data, length));
}

TEST(FileTransferWireTest, BareNamesKeepTwoByteCharactersWhole)
{
  EXPECT_EQ(CFileTransferWire::BareName("C:\\docs\\plan.doc"), "plan.doc");
  EXPECT_EQ(CFileTransferWire::BareName("/home/a/b.txt"), "b.txt");
  // The 0x5C after 0xB1 is taken as the second byte of one character, not as a separator, so the
  // name keeps both bytes.
  EXPECT_EQ(CFileTransferWire::BareName("D:\\\xb1\x5c\\\xb1\x5c.txt"), "\xb1\x5c.txt");
  EXPECT_EQ(CFileTransferWire::BareName("plain"), "plain");
}

// A rule with no pairs: every byte is its own character, so every '\\' is a separator.
bool SingleByte(unsigned char, unsigned char)
{
  return false;
}

// Code page 949's rule: its second bytes are letters and 0x81 to 0xFE, never
// a '\\'.
bool Cp949Pair(unsigned char lead, unsigned char next)
{
  return lead >= 0x81 && lead <= 0xFE &&
         ((next >= 0x41 && next <= 0x5A) || (next >= 0x61 && next <= 0x7A) ||
          (next >= 0x81 && next <= 0xFE));
}

// A byte pair that is one character in one code page is two in another:
// whatever the code page, a received name keeps no separator, stream colon
// or device name of that code page's reading.
TEST(FileTransferWireTest, ReceivedNamesKeepNoSeparatorColonOrDeviceUnderAnyCodePage)
{
  const struct
  {
    const char* name;
    CFileTransferWire::TwoByteTest rule;
  } codePages[] = {
    { "936", &CFileTransferWire::IsCp936Pair },
    { "949", &Cp949Pair },
    { "single-byte", &SingleByte },
  };
  const struct
  {
    const char* name;
    // For example, "d\x81:\x81\\nul.txt" under 936 loses everything up to the colon and keeps
    // "\x81\\nul.txt", because 81 5C is one character. Under the other two rules the '\\' splits
    // the name, leaving "nul.txt", and that name is refused.
    const char* stored[3];  // under each code page above; null: refused
  } cases[] = {
    { "a\x81:evil.exe", { "evil.exe", "evil.exe", "evil.exe" } },
    { "a\x81\\b.txt", { "a\x81\\b.txt", "b.txt", "b.txt" } },  // 81 5C is one character in 936
    { "a\xb0\\b.txt", { "a\xb0\\b.txt", "b.txt", "b.txt" } },
    { "a\x81/b.txt", { "b.txt", "b.txt", "b.txt" } },
    { "\xb1\x5c.txt", { "\xb1\x5c.txt", ".txt", ".txt" } },
    { "x\x81", { "x\x81", "x\x81", "x\x81" } },
    { "COM\xb9.txt", { nullptr, nullptr, nullptr } },
    { "lpt\xb2", { nullptr, nullptr, nullptr } },
    { "d\x81:\x81\\nul.txt", { "\x81\\nul.txt", nullptr, nullptr } },
    // DEL is a character the system allows in names; below 0x20 it allows none.
    { "a\x7f" "b.txt", { "a\x7f" "b.txt", "a\x7f" "b.txt", "a\x7f" "b.txt" } },
    { "\x81\x7f.txt", { "\x81\x7f.txt", "\x81\x7f.txt", "\x81\x7f.txt" } },
    { "a\x1f" "b.txt", { nullptr, nullptr, nullptr } },
  };
  // Each name runs under all three rules. The call must return true exactly when a stored name is
  // listed, and the stored text is compared only then.
  for (const auto& c : cases) {
    for (size_t page = 0; page < 3; ++page) {
      SCOPED_TRACE(std::string(c.name) + " under " + codePages[page].name);
      const char* expected = c.stored[page];
      std::string stored;
      EXPECT_EQ(CFileTransferWire::ConfineReceivedName(c.name, stored, codePages[page].rule),
                expected != nullptr);
      if (expected != nullptr) {
        EXPECT_EQ(stored, expected);
      }
    }
  }
}

#ifdef _WIN32
// The terminals run under code page 936: the system's rule is its rule there.
TEST(FileTransferWireTest, TheSystemRuleIsTheActiveCodePages)
{
  // The expectations below are code page 936's, so the test refuses to run under any other active
  // code page.
  ASSERT_EQ(936u, ::GetACP());
  EXPECT_TRUE(CFileTransferWire::IsSystemPair(0x81, '\\'));
  EXPECT_TRUE(CFileTransferWire::IsSystemPair(0xb0, 0xa1));
  EXPECT_FALSE(CFileTransferWire::IsSystemPair(0x81, ':'));
  EXPECT_FALSE(CFileTransferWire::IsSystemPair(0x81, '/'));
  EXPECT_FALSE(CFileTransferWire::IsSystemPair(0x81, 0x7F));
  EXPECT_FALSE(CFileTransferWire::IsSystemPair('a', 'b'));
  // A zero second byte is never part of a pair, so a pair cannot swallow the string's end.
  EXPECT_FALSE(CFileTransferWire::IsSystemPair(0x81, 0));
  std::string stored;
  // Without a rule argument the system's rule is used; the results match the 936 column of the
  // table above.
  ASSERT_TRUE(CFileTransferWire::ConfineReceivedName("a\x81\\b.txt", stored));
  EXPECT_EQ(stored, "a\x81\\b.txt");
  ASSERT_TRUE(CFileTransferWire::ConfineReceivedName("a\x81:evil.exe", stored));
  EXPECT_EQ(stored, "evil.exe");
}
#endif

TEST(FileTransferWireTest, FolderPrefixEndsInOneSeparatorAndLeavesNoFolderEmpty)
{
#ifdef _WIN32
  const std::string own = "\\";
#else
  const std::string own = "/";
#endif
  // An empty folder gives an empty prefix, not a lone separator. A folder already ending in '\\'
  // or '/' is kept as it is; any other folder gets this platform's separator added.
  const struct { const char* folder; std::string prefix; } cases[] = {
    { "", "" },
    { "C:\\Files", "C:\\Files" + own },
    { "C:\\Files\\", "C:\\Files\\" },
    { "share/in", "share/in" + own },
    { "share/in/", "share/in/" },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(c.prefix, std::string(CFileTransferWire::FolderPrefix(PString(c.folder)).GetPointer()));
  }
}

} // namespace
