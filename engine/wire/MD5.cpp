// MD5 message digest, after the algorithm of RFC 1321.
#include "MD5.h"

#include <cstring>

namespace {

// Shifts by n and by 32 - n, so n must lie in 1..31; every entry of kShift does (4 to 23).
inline uint32_t RotateLeft(uint32_t x, int n)
{
  return (x << n) | (x >> (32 - n));
}

// The four round functions; Transform uses each one for 16 consecutive steps.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Shift amounts of the four rounds (RFC 1321, 3.4).
const int kShift[4][4] = {
  { 7, 12, 17, 22 }, { 5, 9, 14, 20 }, { 4, 11, 16, 23 }, { 6, 10, 15, 21 }
};

// T[i] = floor(2^32 * abs(sin(i + 1))), written out as in RFC 1321.
const uint32_t kSine[64] = {
  0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
  0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
  0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
  0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
  0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
  0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
  0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
  0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391
};

} // namespace

CMD5::CMD5()
{
  Init();
}

// Restarts a digest. Final leaves m_state and m_bitCount as they were after padding, so a second
// digest on the same object needs Init first.
void CMD5::Init()
{
  m_state[0] = 0x67452301;
  m_state[1] = 0xefcdab89;
  m_state[2] = 0x98badcfe;
  m_state[3] = 0x10325476;
  m_bitCount = 0;
  std::memset(m_buffer, 0, sizeof(m_buffer));
}

void CMD5::Update(const void* data, size_t length)
{
  const uint8_t* input = static_cast<const uint8_t*>(data);
  // Bytes already waiting in m_buffer, taken from the running bit count modulo 64 bytes. The count
  // is raised before any copy, so Final sees the total length.
  size_t used = static_cast<size_t>((m_bitCount >> 3) & 63);
  m_bitCount += static_cast<uint64_t>(length) << 3;

  size_t room = 64 - used;
  size_t i = 0;
  // For example, with used 60 and length 10, room is 4. Those 4 bytes fill the buffer, which is
  // transformed; the loop is skipped (4 + 64 > 10); and the last 6 bytes go to m_buffer from
  // offset 0.
  if (length >= room) {
    std::memcpy(m_buffer + used, input, room);
    Transform(m_buffer);
    // Whole 64-byte blocks are hashed straight from the input without copying.
    for (i = room; i + 64 <= length; i += 64)
      Transform(input + i);
    used = 0;
  }
  if (length > i)
    std::memcpy(m_buffer + used, input + i, length - i);
}

void CMD5::Final(uint8_t digest[DigestSize])
{
  // The length is taken before padding, because the padding's own Update calls raise m_bitCount.
  uint8_t lengthBytes[8];
  for (int i = 0; i < 8; ++i)
    lengthBytes[i] = static_cast<uint8_t>(m_bitCount >> (8 * i));

  // Pad with one 1 bit and zeros to 56 bytes modulo 64, then the length.
  static const uint8_t kPadding[64] = { 0x80 };
  size_t used = static_cast<size_t>((m_bitCount >> 3) & 63);
  // Leaves exactly 8 bytes for the length in the last block. Used 55 pads 1 byte; used 56 pads 64
  // bytes, reaching 120 and spilling into the next block.
  size_t padLength = used < 56 ? 56 - used : 120 - used;
  Update(kPadding, padLength);
  Update(lengthBytes, 8);

  // Each state word is written low byte first.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      digest[4 * i + j] = static_cast<uint8_t>(m_state[i] >> (8 * j));
  std::memset(m_buffer, 0, sizeof(m_buffer));
}

void CMD5::Transform(const uint8_t block[64])
{
  uint32_t x[16];
  // Words are read little-endian whatever the host byte order.
  for (int i = 0; i < 16; ++i)
    x[i] = static_cast<uint32_t>(block[4 * i]) |
           static_cast<uint32_t>(block[4 * i + 1]) << 8 |
           static_cast<uint32_t>(block[4 * i + 2]) << 16 |
           static_cast<uint32_t>(block[4 * i + 3]) << 24;

  uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int k;
    int round = i / 16;
    switch (round) {
      case 0: f = F(b, c, d); k = i; break;
      // Message word order for each round; for example, i = 17 gives k = (85 + 1) % 16 = 6.
      case 1: f = G(b, c, d); k = (5 * i + 1) % 16; break;
      case 2: f = H(b, c, d); k = (3 * i + 5) % 16; break;
      default: f = I(b, c, d); k = (7 * i) % 16; break;
    }
    uint32_t next = b + RotateLeft(a + f + x[k] + kSine[i], kShift[round][i % 4]);
    // The four registers rotate one place each step.
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // Adds the block's result to the chaining state, which carries it to the next block.
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
}

std::string CMD5::HexDigest(const void* data, size_t length)
{
  static const char kHex[] = "0123456789abcdef";
  CMD5 md5;
  md5.Update(data, length);
  uint8_t digest[DigestSize];
  md5.Final(digest);
  std::string text;
  text.reserve(2 * DigestSize);
  // High nibble first, so the text holds 2 * DigestSize lowercase characters.
  for (uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

// Hashes every byte of the string, embedded zeros included.
std::string CMD5::HexDigest(const std::string& text)
{
  return HexDigest(text.data(), text.size());
}
