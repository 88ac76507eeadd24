// The start message's items and the file packet's header, against bytes
// written out from their documented formats.
#include "FileTransferWire.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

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

  groups[0][1] = PString(std::string(300, 'n'));
  ASSERT_TRUE(CFileTransferWire::ParseStartItems(groups, info));
  EXPECT_EQ(strlen(info.name), 259u);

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

  const unsigned char body[11] = { 0xFF, 0xFE, 0, 1, 0, 5, 0, 3, 'a', 'b', 'c' };
  uint32_t transferId = 0, senderId = 0;
  const unsigned char* data = nullptr;
  size_t length = 0;
  ASSERT_TRUE(CFileTransferWire::ParsePacket(body, sizeof(body), transferId, senderId, data, length));
  EXPECT_EQ(transferId, 0xFFFE0001u);
  EXPECT_EQ(senderId, 0x00050003u);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(data, body + 8);
  EXPECT_TRUE(CFileTransferWire::ParsePacket(body, 8, transferId, senderId, data, length));
  EXPECT_EQ(length, 0u);
  EXPECT_FALSE(CFileTransferWire::ParsePacket(body, 7, transferId, senderId, data, length));
}

TEST(FileTransferWireTest, BareNamesKeepTwoByteCharactersWhole)
{
  EXPECT_EQ(CFileTransferWire::BareName("C:\\docs\\plan.doc"), "plan.doc");
  EXPECT_EQ(CFileTransferWire::BareName("/home/a/b.txt"), "b.txt");
  EXPECT_EQ(CFileTransferWire::BareName("D:\\\xb1\x5c\\\xb1\x5c.txt"), "\xb1\x5c.txt");
  EXPECT_EQ(CFileTransferWire::BareName("plain"), "plain");
}

bool SingleByte(unsigned char)
{
  return false;
}

// A byte that starts a two-byte character in one code page is a character
// of its own in another: whatever the code page, a received name keeps no
// separator, stream colon or device name.
TEST(FileTransferWireTest, ReceivedNamesKeepNoSeparatorColonOrDeviceUnderAnyCodePage)
{
  const struct
  {
    const char* name;
    const char* cp936;       // stored under code page 936; null: refused
    const char* singleByte;  // stored under a single-byte code page
  } cases[] = {
    { "a\x81:evil.exe", "evil.exe", "evil.exe" },
    { "a\x81\\b.txt", "a\x81\\b.txt", "b.txt" },  // 81 5C is one character in 936
    { "a\x81/b.txt", "b.txt", "b.txt" },
    { "\xb1\x5c.txt", "\xb1\x5c.txt", ".txt" },
    { "x\x81", "x\x81", "x\x81" },
    { "COM\xb9.txt", nullptr, nullptr },
    { "lpt\xb2", nullptr, nullptr },
    { "d\x81:\x81\\nul.txt", "\x81\\nul.txt", nullptr },
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string stored;
    EXPECT_EQ(CFileTransferWire::ConfineReceivedName(c.name, stored, &CFileTransferWire::IsCp936LeadByte),
              c.cp936 != nullptr);
    if (c.cp936 != nullptr) {
      EXPECT_EQ(stored, c.cp936);
    }
    stored.clear();
    EXPECT_EQ(CFileTransferWire::ConfineReceivedName(c.name, stored, &SingleByte), c.singleByte != nullptr);
    if (c.singleByte != nullptr) {
      EXPECT_EQ(stored, c.singleByte);
    }
  }
}

TEST(FileTransferWireTest, FolderPrefixEndsInOneSeparatorAndLeavesNoFolderEmpty)
{
#ifdef _WIN32
  const std::string own = "\\";
#else
  const std::string own = "/";
#endif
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
