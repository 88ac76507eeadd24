// MD5 as RFC 1321 describes it: 64-byte blocks, four rounds of sixteen
// steps, length in bits appended little-endian after the 0x80 padding.
#include "Md5.h"

#include "KivSimConfig.h"

#include <cstring>

namespace kivsim {

namespace {

// Every shift in kShift lies between 4 and 23, so neither shift count reaches 32.
inline std::uint32_t Rotl(std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

// Per-step shift amounts and the sines table T[i] = floor(2^32 * |sin(i + 1)|).
const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

}  // namespace

// buffer_ starts zeroed and bitCount_ at 0.
Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, buffer_{} {}

void Md5::Update(const void* data, std::size_t length) {
  const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
  // The number of bytes already buffered comes from the old bit count: after 70 bytes, used is 6.
  std::size_t used = static_cast<std::size_t>((bitCount_ / 8) % 64);
  bitCount_ += std::uint64_t(length) * 8;
  // The partial block is filled first. If it still holds fewer than 64 bytes, the input is used up
  // and the method returns.
  if (used != 0) {
    const std::size_t take = length < 64 - used ? length : 64 - used;
    std::memcpy(buffer_ + used, p, take);
    used += take;
    p += take;
    length -= take;
    if (used < 64) return;
    Transform(buffer_);
  }
  // Whole blocks are hashed straight from the input without copying; the remainder is buffered.
  while (length >= 64) {
    Transform(p);
    p += 64;
    length -= 64;
  }
  if (length != 0) std::memcpy(buffer_, p, length);
}

void Md5::Final(std::uint8_t digest[16]) {
  std::uint8_t lengthBytes[8];
  // The length bytes are taken before padding, because the padding Update raises bitCount_.
  for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<std::uint8_t>(bitCount_ >> (8 * i));
  const std::size_t used = static_cast<std::size_t>((bitCount_ / 8) % 64);
  // Padding brings the buffer to 56 bytes, so the 8 length bytes close a block. With used 10 the
  // padding is 46 bytes; with used 60 it is 60 bytes, giving 120 bytes and two blocks.
  const std::size_t padLength = used < 56 ? 56 - used : 120 - used;
  std::uint8_t padding[64] = {0x80};
  Update(padding, padLength);
  Update(lengthBytes, 8);
  for (int i = 0; i < 4; ++i) {
    // Each state word is written least significant byte first.
    for (int b = 0; b < 4; ++b) digest[4 * i + b] = static_cast<std::uint8_t>(state_[i] >> (8 * b));
  }
}

// Calls Final, so it can be called only once per object.
std::string Md5::HexDigest() {
  static const char kHex[] = "0123456789abcdef";
  std::uint8_t digest[16];
  Final(digest);
  std::string text;
  for (std::uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0F];
  }
  return text;
}

void Md5::Transform(const std::uint8_t block[64]) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) {
    // Input words are read little-endian.
    x[i] = std::uint32_t(block[4 * i]) | (std::uint32_t(block[4 * i + 1]) << 8) |
           (std::uint32_t(block[4 * i + 2]) << 16) | (std::uint32_t(block[4 * i + 3]) << 24);
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (b & d) | (c & ~d);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    const std::uint32_t next = b + Rotl(a + f + kSine[i] + x[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

std::string Md5Hex(const std::string& bytes) {
  Md5 md5;
  md5.Update(bytes.data(), bytes.size());
  return md5.HexDigest();
}

}  // namespace kivsim
