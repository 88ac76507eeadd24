// MD5 against the test suite of RFC 1321 (appendix A.5).
#include "KivSimConfig.h"
#include "Md5.h"

#include <gtest/gtest.h>

namespace kivsim {
namespace {

// Each case pairs an input C string with its expected digest, written as lowercase hex and
// compared as a string, so the case of the letters matters.
struct Vector {
  const char* input;
  const char* digest;
};

// Gives gtest a readable parameter label, the input's length: "abc" prints as "3 bytes" and the
// empty input as "0 bytes".
void PrintTo(const Vector& v, std::ostream* os) { *os << std::string(v.input).size() << " bytes"; }

class SimMd5Suite : public ::testing::TestWithParam<Vector> {};

TEST_P(SimMd5Suite, MatchesRfc1321) {
  EXPECT_EQ(Md5Hex(GetParam().input), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    SimRfc1321, SimMd5Suite,
    ::testing::Values(
        Vector{"", "d41d8cd98f00b204e9800998ecf8427e"},
        Vector{"a", "0cc175b9c0f1b6a831c399e269772661"},
        Vector{"abc", "900150983cd24fb0d6963f7d28e17f72"},
        Vector{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        Vector{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        Vector{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
               "d174ab98d277d9f5a5611c2c9f419d9f"},
        Vector{"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
               "0",
               "57edf4a22be3c955ac49da2e2107b67a"}));

TEST(SimMd5, PiecewiseUpdatesGiveTheSameDigest) {
  const std::string text =
      "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
  // The text is 80 bytes. Splits at 55 and 56 land on either side of 56, which is 64 minus the
  // 8-byte length field. Splits at 63, 64 and 65 straddle the first block boundary. At 79, the
  // second Update gets a single byte.
  for (std::size_t split : {1u, 55u, 56u, 63u, 64u, 65u, 79u}) {
    Md5 md5;
    md5.Update(text.data(), split);
    md5.Update(text.data() + split, text.size() - split);
    EXPECT_EQ(md5.HexDigest(), "57edf4a22be3c955ac49da2e2107b67a") << "split at " << split;
  }
}

// Passes only if each of the four bytes, all above 0x7F, enters the hash as its unsigned value.
TEST(SimMd5, BytesAboveAsciiAreDigestedAsBytes) {
  // A two-character word in code page 936, as a terminal might type it.
  EXPECT_EQ(Md5Hex("\xC4\xE3\xBA\xC3"), "b94ae3c6d892b29cf48d9bea819b27b9");
}

TEST(SimMd5, MillionCharacterMessage) {
  // 1000000 is exactly 15625 blocks of 64 bytes, so the padding and length go into one extra
  // block.
  EXPECT_EQ(Md5Hex(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
}  // namespace kivsim
