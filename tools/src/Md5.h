// MD5 message digest (RFC 1321), for checking the password digest that a
// login request carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kivsim {

class Md5 {
 public:
  Md5();
  void Update(const void* data, std::size_t length);
  // Ends the digest; the object must not be updated afterwards.
  void Final(std::uint8_t digest[16]);
  // 32 lower-case hexadecimal characters, most significant nibble first.
  std::string HexDigest();

 private:
  void Transform(const std::uint8_t block[64]);

  std::uint32_t state_[4];
  std::uint64_t bitCount_ = 0;
  std::uint8_t buffer_[64];
};

}  // namespace kivsim
