// The MD5 digest against the test suite of RFC 1321 (appendix A.5).
#include "MD5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct DigestCase
{
  const char* text;
  const char* digest;
};

// MD5 test suite of RFC 1321, A.5.
const DigestCase kRfc1321Suite[] = {
  { "", "d41d8cd98f00b204e9800998ecf8427e" },
  { "a", "0cc175b9c0f1b6a831c399e269772661" },
  { "abc", "900150983cd24fb0d6963f7d28e17f72" },
  { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
  { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
  { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
    "d174ab98d277d9f5a5611c2c9f419d9f" },
  { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
    "57edf4a22be3c955ac49da2e2107b67a" },
};

class MD5SuiteTest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(MD5SuiteTest, WholeTextGivesTheRfcDigest)
{
  EXPECT_EQ(GetParam().digest, CMD5::HexDigest(std::string(GetParam().text)));
}

// The same digests when the text arrives in pieces of every size, so that
// pieces straddle the 64-byte blocks in every way.
TEST_P(MD5SuiteTest, PiecewiseUpdatesGiveTheSameDigest)
{
  const std::string text = GetParam().text;
  for (size_t piece = 1; piece <= 65; ++piece) {
    CMD5 md5;
    for (size_t at = 0; at < text.size(); at += piece)
      md5.Update(text.data() + at, std::min(piece, text.size() - at));
    uint8_t digest[CMD5::DigestSize];
    md5.Final(digest);
    char hex[33];
    for (int i = 0; i < 16; ++i)
      snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    EXPECT_EQ(GetParam().digest, std::string(hex)) << "piece size " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Rfc1321, MD5SuiteTest, ::testing::ValuesIn(kRfc1321Suite));

// Padding boundaries: 55 bytes fit one final block, 56 need a second one,
// 64 fill a block exactly.
TEST(MD5Test, LengthsAroundThePaddingBoundary)
{
  EXPECT_EQ("ef1772b6dff9a122358552954ad0df65", CMD5::HexDigest(std::string(55, 'a')));
  EXPECT_EQ("3b0c8ac703f828b04c6c197006d17218", CMD5::HexDigest(std::string(56, 'a')));
  EXPECT_EQ("014842d480b571495a4a0363793f7367", CMD5::HexDigest(std::string(64, 'a')));
}

TEST(MD5Test, OneMillionTimesA)
{
  EXPECT_EQ("7707d6ae4e027c70eea2a935c2296f21", CMD5::HexDigest(std::string(1000000, 'a')));
}

// Bytes above 127 (a password typed in the Chinese code page) are digested
// as the bytes they are.
TEST(MD5Test, HighBytesAreDigestedUnchanged)
{
  const unsigned char gbk[] = { 0xC3, 0xDC, 0xC2, 0xEB };   // "密码" in code page 936
  EXPECT_EQ("d2293e30f0c964c5f6242486aa8a483c", CMD5::HexDigest(gbk, sizeof(gbk)));
}

TEST(MD5Test, InitStartsAFreshDigest)
{
  CMD5 md5;
  md5.Update("garbage", 7);
  md5.Init();
  md5.Update("abc", 3);
  uint8_t digest[CMD5::DigestSize];
  md5.Final(digest);
  const uint8_t expected[16] = { 0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72 };
  EXPECT_EQ(0, memcmp(expected, digest, 16));
}

} // namespace
