// MD5 message digest (RFC 1321).
//
// The manager login sends the password only as the lower-case hexadecimal
// digest of its bytes; the connection manager computes it at each login and
// at each reconnection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CMD5
{
public:
  enum { DigestSize = 16 };

  CMD5();

  // Starts a new digest; a fresh object is already started.
  void Init();
  void Update(const void* data, size_t length);
  // Ends the digest and writes its 16 bytes; the object must be started
  // again (Init) before it is used for another digest.
  void Final(uint8_t digest[DigestSize]);

  // The digest of the bytes as 32 lower-case hexadecimal characters, most
  // significant nibble of each byte first.
  static std::string HexDigest(const void* data, size_t length);
  static std::string HexDigest(const std::string& text);

private:
  void Transform(const uint8_t block[64]);

  uint32_t m_state[4];
  uint64_t m_bitCount;   // message length in bits, modulo 2^64
  uint8_t m_buffer[64];  // the incomplete block
};
