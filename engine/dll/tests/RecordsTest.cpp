// Byte images of the records that travel as raw bytes, and the text-field rule.
#include "KIVRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// The expected images are put together here from the documented offsets.
void PutLE32(Bytes& image, size_t offset, uint32_t value)
{
  // Writes the least significant byte first, so the image matches a little-endian target:
  // 0xFFFFFFFE becomes FE FF FF FF. at() throws on an offset past the image, so a wrong offset
  // fails the test instead of writing outside it.
  image.at(offset) = static_cast<unsigned char>(value);
  image.at(offset + 1) = static_cast<unsigned char>(value >> 8);
  image.at(offset + 2) = static_cast<unsigned char>(value >> 16);
  image.at(offset + 3) = static_cast<unsigned char>(value >> 24);
}

// Copies the bytes without a terminating NUL. Bytes after the text keep what the image already
// held, which is zero in every caller here.
void PutBytes(Bytes& image, size_t offset, const std::string& bytes)
{
  for (size_t i = 0; i < bytes.size(); ++i)
    image.at(offset + i) = static_cast<unsigned char>(bytes[i]);
}

template <typename T>
Bytes ImageOf(const T& record)
{
  // The image includes padding bytes, so each test fills the record (FillWith or memset) before
  // setting fields; otherwise padding would hold indeterminate values and the comparison would be
  // unstable.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&record);
  return Bytes(p, p + sizeof(T));
}

// Reports the first differing offset, which is what one wants to know.
::testing::AssertionResult SameBytes(const Bytes& expected, const Bytes& actual)
{
  // The sizes are checked first so that the loop below indexes both vectors in range.
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure()
           << "size " << actual.size() << ", expected " << expected.size();
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] != actual[i])
      return ::testing::AssertionFailure()
             << "byte " << i << " is " << int(actual[i]) << ", expected " << int(expected[i]);
  }
  return ::testing::AssertionSuccess();
}

template <typename T>
void FillWith(T& record, unsigned char value)
{
  // Sets every byte, padding included. A later test that expects zeros after a text therefore
  // shows that KIVCopyText itself zeroes the rest of the field.
  std::memset(static_cast<void*>(&record), value, sizeof(T));
}

} // namespace

// ---- text fields ----

struct CopyTextCase
{
  size_t fieldSize;
  size_t maxLength;
  const char* text;
  // This may hold embedded NULs, so it is read as a std::string of exactly fieldSize bytes rather
  // than as a C string.
  const char* expected;   // fieldSize bytes
};

// Prints the text's length rather than its bytes, which may not be printable. A null text is
// printed as "null" so that strlen is never called on nullptr.
void PrintTo(const CopyTextCase& c, std::ostream* os)
{
  *os << "field " << c.fieldSize << ", limit " << c.maxLength << ", "
      << (c.text == nullptr ? std::string("null") : std::to_string(std::strlen(c.text)) + " bytes");
}

class CopyTextTest : public ::testing::TestWithParam<CopyTextCase> {};

TEST_P(CopyTextTest, CutsTerminatesAndZeroesTheRest)
{
  const CopyTextCase& c = GetParam();
  // The field sits between two guard bytes holding 0xAA, one before it and one after it.
  std::vector<char> field(c.fieldSize + 2, '\xAA');   // guard bytes on either side
  KIVCopyText(field.data() + 1, c.fieldSize, c.text, c.maxLength);
  EXPECT_EQ('\xAA', field.front());
  EXPECT_EQ('\xAA', field.back());
  // All fieldSize bytes are compared, so trailing zero-fill is checked as well as the kept text.
  EXPECT_EQ(std::string(c.expected, c.fieldSize), std::string(field.data() + 1, c.fieldSize));
}

// Traced cases with an 8-byte field: "abcdefgh" with limit 7 keeps 7 bytes and a NUL at byte 7.
// Limit 100 is still capped at fieldSize - 1 = 7. Limit 3 keeps "abc" followed by five zeros.
// Empty and null texts give all zeros. A 1-byte field gets only its NUL. The last case counts
// bytes: the 4-byte field keeps 3 of the 4 text bytes.
INSTANTIATE_TEST_SUITE_P(
    Fields, CopyTextTest,
    ::testing::Values(
        CopyTextCase{8, 7, "abc", "abc\0\0\0\0\0"},
        CopyTextCase{8, 7, "abcdefg", "abcdefg\0"},
        CopyTextCase{8, 7, "abcdefgh", "abcdefg\0"},
        CopyTextCase{8, 7, "abcdefghijklmnop", "abcdefg\0"},
        CopyTextCase{8, 100, "abcdefghijk", "abcdefg\0"},   // never past the field
        CopyTextCase{8, 3, "abcdef", "abc\0\0\0\0\0"},       // a shorter documented limit
        CopyTextCase{8, 7, "", "\0\0\0\0\0\0\0\0"},
        CopyTextCase{8, 7, nullptr, "\0\0\0\0\0\0\0\0"},
        CopyTextCase{1, 0, "abc", "\0"},
        CopyTextCase{4, 3, "\xCB\xCE\xCC\xE5", "\xCB\xCE\xCC\0"}));  // bytes, not characters

TEST(CopyText, ArrayFormsUseTheFieldSize)
{
  char field[6];
  std::memset(field, 'x', sizeof field);
  // Without a limit, the array form keeps sizeof field - 1 = 5 bytes.
  KIVCopyText(field, "0123456789");
  EXPECT_EQ(std::string("01234\0", 6), std::string(field, 6));
  // With a limit of 2, only "01" is kept and bytes 2 to 5 are overwritten with zeros, clearing
  // what the previous call left there.
  KIVCopyText(field, "0123456789", 2);
  EXPECT_EQ(std::string("01\0\0\0\0", 6), std::string(field, 6));
}

// ---- OnlineUserRecord ----

TEST(OnlineUserRecord, ByteImage)
{
  OnlineUserRecord user;
  FillWith(user, 0xEE);
  // In two's complement, -2 is stored as 0xFFFFFFFE.
  user.userId = -2;
  KIVCopyText(user.name, "\xE5\xBC\xA0\xE4\xB8\x89 zhang");   // UTF-8 as received

  // The record is 260 bytes: a 4-byte id followed by a 256-byte name starting at offset 4.
  Bytes expected(260, 0);
  PutLE32(expected, 0, 0xFFFFFFFEu);
  PutBytes(expected, 4, "\xE5\xBC\xA0\xE4\xB8\x89 zhang");
  EXPECT_TRUE(SameBytes(expected, ImageOf(user)));
}

TEST(OnlineUserRecord, NameLongerThanItsFieldKeeps255Bytes)
{
  OnlineUserRecord user;
  FillWith(user, 0xEE);
  // Stored as 04 03 02 01, which pins the byte order.
  user.userId = 0x01020304;
  std::string longName;
  for (int i = 0; i < 300; ++i)
    longName += static_cast<char>('a' + i % 26);
  KIVCopyText(user.name, longName.c_str());

  Bytes expected(260, 0);
  PutLE32(expected, 0, 0x01020304);
  // 300 bytes go into the 256-byte name field, which keeps 255 of them and its NUL at image byte 4
  // + 255 = 259.
  PutBytes(expected, 4, longName.substr(0, 255));   // byte 259 stays 0
  EXPECT_TRUE(SameBytes(expected, ImageOf(user)));
}

// ---- ServerRecord ----

namespace {

Bytes ServerImage(uint32_t id, const std::string& zone, const std::string& address,
                  uint32_t value3, uint32_t probePort, uint32_t mediaPort, uint32_t value6,
                  uint32_t load)
{
  // Layout: id at 0, a 1024-byte zone at 4, a 100-byte address at 1028, five words from 1128 to
  // 1144, and five delays from 1148. That gives 1148 + 5 * 4 = 1168 bytes.
  Bytes image(1168, 0);
  PutLE32(image, 0, id);
  PutBytes(image, 4, zone);
  PutBytes(image, 1028, address);
  PutLE32(image, 1128, value3);
  PutLE32(image, 1132, probePort);
  PutLE32(image, 1136, mediaPort);
  PutLE32(image, 1140, value6);
  PutLE32(image, 1144, load);
  for (int i = 0; i < 5; ++i)
    PutLE32(image, 1148 + 4 * i, 2000);
  return image;
}

void FillServer(ServerRecord& server, int32_t id, const char* zone, const char* address)
{
  std::memset(&server, 0, sizeof server);   // as the handler builds it: zero-filled
  server.serverId = id;
  KIVCopyText(server.zone, zone);
  // The long-address test expects 49 address bytes to be kept, so it depends on kAddressMaxLength
  // being 49.
  KIVCopyText(server.address, address, ServerRecord::kAddressMaxLength);
  server.value3 = 3;
  server.probePort = 7000;
  server.mediaPort = 7001;
  // Appears in the image as 0xFFFFFFFA.
  server.value6 = -6;
  server.load = 42;
  for (int i = 0; i < ServerRecord::kDelayCount; ++i)
    server.delay[i] = ServerRecord::kNoAnswerDelay;
}

} // namespace

TEST(ServerRecord, ByteImage)
{
  ServerRecord server;
  FillServer(server, 11, "\xBB\xAA\xB6\xAB zone", "192.168.10.20");
  EXPECT_TRUE(SameBytes(ServerImage(11, "\xBB\xAA\xB6\xAB zone", "192.168.10.20", 3, 7000,
                                    7001, 0xFFFFFFFAu, 42),
                        ImageOf(server)));
}

TEST(ServerRecord, LongZoneAndAddressAreCutToTheirLimits)
{
  const std::string zone(1100, 'z');
  const std::string address = "1234567890123456789012345678901234567890123456789012345678";
  ServerRecord server;
  // The 1100-byte zone is cut to 1023 bytes plus a NUL in its 1024-byte field. The 58-byte address
  // is cut to 49 bytes.
  FillServer(server, 12, zone.c_str(), address.c_str());
  // Zone: 1023 bytes and its NUL. Address: 49 bytes, then zeros up to byte 1127.
  EXPECT_TRUE(SameBytes(ServerImage(12, zone.substr(0, 1023), address.substr(0, 49), 3, 7000,
                                    7001, 0xFFFFFFFAu, 42),
                        ImageOf(server)));
}

TEST(ServerRecord, SurvivesARoundTripThroughABlock)
{
  ServerRecord servers[2];
  FillServer(servers[0], 1, "north", "10.0.0.1");
  FillServer(servers[1], 2, "south", "10.0.0.2");
  // This value differs between the two records, so reading back the wrong one would fail the
  // checks below.
  servers[1].delay[3] = 17;

  // The launcher's block: window handle, count, then the records end to end.
  std::vector<unsigned char> block(8 + 2 * sizeof(ServerRecord), 0);
  // The 8-byte header stays zero; only the records' placement after it matters to this test.
  std::memcpy(block.data() + 8, servers, sizeof servers);

  ServerRecord back;
  // The second record starts at offset 8 + sizeof(ServerRecord) because the records are laid end
  // to end with no gaps.
  std::memcpy(&back, block.data() + 8 + sizeof(ServerRecord), sizeof back);
  EXPECT_EQ(0, std::memcmp(&back, &servers[1], sizeof back));
  EXPECT_EQ(17, back.delay[3]);
  EXPECT_STREQ("10.0.0.2", back.address);
}

// ---- ChatFormat ----

namespace {

Bytes ChatImage(const std::string& faceName)
{
  // The total of 92 bytes is also the value in cbSize at offset 0. The face name starts at 26, and
  // every byte after it stays zero.
  Bytes image(92, 0);
  PutLE32(image, 0, 92);
  PutLE32(image, 4, 0xE800000Fu);
  PutLE32(image, 8, 0x00000003u);
  PutLE32(image, 12, 200);
  PutLE32(image, 16, 0xFFFFFFF6u);   // -10
  PutLE32(image, 20, 0x000000FFu);   // red
  image[24] = 134;                   // GB2312_CHARSET
  image[25] = 0x22;
  PutBytes(image, 26, faceName);
  return image;
}

ChatFormat FilledChatFormat(const char* faceName)
{
  ChatFormat format;
  // Zeroes every byte, including any padding, so the image matches ChatImage.
  std::memset(&format, 0, sizeof format);
  format.cbSize = sizeof(ChatFormat);
  format.dwMask = 0xE800000Fu;
  format.dwEffects = 3;
  format.yHeight = 200;
  format.yOffset = -10;
  format.crTextColor = 0x000000FF;
  format.bCharSet = 134;
  format.bPitchAndFamily = 0x22;
  // Cut to 63 bytes plus a NUL, as the tests below check.
  KIVCopyText(format.szFaceName, faceName);
  return format;
}

} // namespace

TEST(ChatFormat, ByteImage)
{
  EXPECT_TRUE(SameBytes(ChatImage("\xCB\xCE\xCC\xE5"), ImageOf(FilledChatFormat("\xCB\xCE\xCC\xE5"))));
}

TEST(ChatFormat, FaceNameOf63CharactersIsKeptWithItsNul)
{
  const std::string face(63, 'F');
  // 63 bytes and the NUL at index 63 fit exactly, so nothing is cut.
  ChatFormat format = FilledChatFormat(face.c_str());
  EXPECT_TRUE(SameBytes(ChatImage(face), ImageOf(format)));
  EXPECT_EQ('\0', format.szFaceName[63]);
}

TEST(ChatFormat, LongerFaceNameIsCutTo63)
{
  const std::string face = std::string(63, 'F') + "GHIJ";
  // The 67-byte name keeps only its first 63 bytes.
  EXPECT_TRUE(SameBytes(ChatImage(face.substr(0, 63)), ImageOf(FilledChatFormat(face.c_str()))));
}

// ---- VideoStreamConfig and VideoEngineConfig ----

namespace {

VideoStreamConfig StreamConfig(int32_t width, int32_t height, int32_t fps, int32_t kbps,
                               uint8_t flag)
{
  VideoStreamConfig stream;
  // Zeroes the reserved word at 28 and the three bytes after the flag at 32, which round the
  // record up to 36 bytes.
  std::memset(&stream, 0, sizeof stream);
  stream.width = width;
  stream.height = height;
  stream.frameRate = fps;
  stream.bitRate = kbps;
  stream.keyFrameInterval = 90;
  stream.setting1 = 1;
  stream.setting2 = 1;
  stream.flag = flag;
  return stream;
}

void PutStreamImage(Bytes& image, size_t offset, uint32_t width, uint32_t height, uint32_t fps,
                    uint32_t kbps, unsigned char flag)
{
  PutLE32(image, offset + 0, width);
  PutLE32(image, offset + 4, height);
  PutLE32(image, offset + 8, fps);
  PutLE32(image, offset + 12, kbps);
  // 90 and the two 1 values mirror the fixed settings written by StreamConfig.
  PutLE32(image, offset + 16, 90);
  PutLE32(image, offset + 20, 1);
  PutLE32(image, offset + 24, 1);
  // reserved at 28 stays 0
  image.at(offset + 32) = flag;
}

} // namespace

TEST(VideoStreamConfig, ByteImage)
{
  Bytes expected(36, 0);
  PutStreamImage(expected, 0, 1280, 720, 25, 1024, 1);
  EXPECT_TRUE(SameBytes(expected, ImageOf(StreamConfig(1280, 720, 25, 1024, 1))));
}

TEST(VideoEngineConfig, ByteImage)
{
  VideoEngineConfig config;
  std::memset(&config, 0, sizeof config);
  KIVCopyText(config.captureDevice, "USB Camera");
  // The integer goes through uintptr_t so the same value can form a handle on both 32-bit and
  // 64-bit targets.
  config.panelWindow = reinterpret_cast<KIVWindowHandle>(static_cast<uintptr_t>(0x00A1B2C4));
  config.captureBlt = 1;
  config.networkAdaptive = 1;
  config.streams[0] = StreamConfig(640, 480, 15, 512, 0);
  config.streams[1] = StreamConfig(1920, 1080, 5, 2048, 1);

  // 32-bit target: handle at 260, flags at 264 and 265, streams at 268 and 304,
  // 340 bytes. The 64-bit build differs only by the handle: 8 bytes, aligned at 264.
  const bool wide = sizeof(void*) == 8;
  const size_t handleAt = wide ? 264 : 260;
  const size_t flagsAt = wide ? 272 : 264;
  const size_t streamsAt = wide ? 276 : 268;
  // captureDevice runs from 4 to 259. On 64-bit, the 8-byte handle is aligned from 260 up to 264,
  // the flags sit at 272 and 273, and the streams start at 276. That ends at 276 + 72 = 348,
  // padded to 352.
  Bytes expected(wide ? 352 : 340, 0);
  PutBytes(expected, 4, "USB Camera");
  // Only the low four bytes are written; on 64-bit the upper four stay zero.
  PutLE32(expected, handleAt, 0x00A1B2C4);   // high half of a 64-bit handle stays 0
  expected[flagsAt] = 1;
  expected[flagsAt + 1] = 1;
  PutStreamImage(expected, streamsAt, 640, 480, 15, 512, 0);
  PutStreamImage(expected, streamsAt + 36, 1920, 1080, 5, 2048, 1);
  EXPECT_TRUE(SameBytes(expected, ImageOf(config)));
}

TEST(VideoEngineConfig, LongDeviceNameIsCutTo255)
{
  VideoEngineConfig config;
  // The 0x5A fill makes any stray write past the 256-byte field show up in captureBlt.
  FillWith(config, 0x5A);
  const std::string device(400, 'd');
  KIVCopyText(config.captureDevice, device.c_str());
  // The 400-byte name keeps 255 bytes.
  EXPECT_EQ(std::string(255, 'd'), std::string(config.captureDevice));
  EXPECT_EQ('\0', config.captureDevice[255]);
  EXPECT_EQ(0x5A, config.captureBlt);   // nothing past the field
}

// ---- loss percent ----

struct LossCase
{
  int32_t lost;
  int32_t packets;
  int32_t percent;
};

void PrintTo(const LossCase& c, std::ostream* os)
{
  *os << c.lost << " of " << c.packets;
}

class LossPercentTest : public ::testing::TestWithParam<LossCase> {};

TEST_P(LossPercentTest, TruncatedShareOfThePeriod)
{
  // Arguments are the lost count and the packet count, in that order.
  EXPECT_EQ(GetParam().percent, KIVLossPercent(GetParam().lost, GetParam().packets));
}

// Zero packets gives 0 with no division. 2 of 3 is 66.67, truncated to 66. Losses above the packet
// count are capped at 100, and a negative loss gives 0. 30000000 * 100 = 3e9 exceeds INT32_MAX
// (2147483647), so getting 75 shows the product is not formed in 32 bits.
INSTANTIATE_TEST_SUITE_P(Readings, LossPercentTest,
                         ::testing::Values(LossCase{0, 0, 0},        // nothing counted
                                           LossCase{3, 0, 0},
                                           LossCase{0, 10, 0},
                                           LossCase{1, 3, 33},
                                           LossCase{2, 3, 66},       // truncated, not rounded
                                           LossCase{5, 10, 50},
                                           LossCase{1, 200, 0},
                                           LossCase{9, 10, 90},
                                           LossCase{10, 10, 100},    // total loss
                                           LossCase{11, 10, 100},
                                           LossCase{-1, 10, 0},
                                           LossCase{30000000, 40000000, 75}));   // no overflow

// ---- records with PTLib strings ----

TEST(ConferenceRecord, StateFieldsStartWithoutChairman)
{
  ConferenceRecord conference;
  // The default chairman id is -1, and the other fields start at zero or empty.
  EXPECT_EQ(-1, conference.chairmanId);
  EXPECT_EQ(0, conference.onlineCount);
  EXPECT_EQ(0, conference.clusterMode);
  EXPECT_EQ(0, conference.secondFlag);
  EXPECT_TRUE(conference.conferencePassword.IsEmpty());
}

TEST(VideoLayoutRecord, HoldsSeventeenEntriesCopiedByValue)
{
  VideoLayoutRecord layout;
  for (int i = 0; i < VideoLayoutRecord::kEntryCount; ++i) {
    EXPECT_TRUE(layout.captions[i].IsEmpty());
    EXPECT_EQ(0, layout.memberIds[i]);
    EXPECT_EQ(0, layout.streams[i]);
  }
  layout.layoutMode = 4;
  layout.captions[16] = "last";
  // Packs 7 in the high half and 3 in the low half, giving 458755.
  layout.memberIds[16] = (7 << 16) | 3;
  layout.streams[16] = 1;

  // The assignments to layout after this line must not reach copy, which shows that the captions
  // and arrays are held by value.
  VideoLayoutRecord copy = layout;
  layout.captions[16] = "changed";
  layout.memberIds[16] = 0;
  EXPECT_EQ(4, copy.layoutMode);
  EXPECT_STREQ("last", static_cast<const char*>(copy.captions[16]));
  EXPECT_EQ((7 << 16) | 3, copy.memberIds[16]);
  EXPECT_EQ(1, copy.streams[16]);
}
