/*
 * Seals a password with CryptProtectData under a fixed entropy text and Base64-encodes the blob on
 * one line for the configuration; UnprotectPassword undoes the two steps in reverse order. Both
 * clear their output first, and both wipe and free the buffers the system allocated once the
 * result is copied.
 */
#include "PasswordProtection.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

namespace {

// Binds the protected data to its purpose, so that a blob protected by
// another program for another use does not open here.
const char kEntropy[] = "conference.ini password";

DATA_BLOB EntropyBlob()
{
  DATA_BLOB blob;
  // The terminating zero is left out of the entropy. Changing this text or its length makes every
  // stored password fail to open.
  blob.cbData = sizeof(kEntropy) - 1;
  blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(kEntropy));
  return blob;
}

}  // namespace

bool ProtectPassword(const PString& password, PString& text)
{
  text.MakeEmpty();
  DATA_BLOB plain;
  plain.cbData = static_cast<DWORD>(password.GetLength());
  plain.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(password.GetPointer()));
  DATA_BLOB entropy = EntropyBlob();
  DATA_BLOB sealed = {0, nullptr};
  // UI_FORBIDDEN makes the call fail instead of showing a prompt.
  if (!CryptProtectData(&plain, L"conference.ini", &entropy, nullptr, nullptr,
                        CRYPTPROTECT_UI_FORBIDDEN, &sealed))
    return false;

  DWORD length = 0;
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  // The first call has no buffer and only reports the length in characters. The extra zeroed byte
  // keeps the text terminated.
  bool ok = CryptBinaryToStringA(sealed.pbData, sealed.cbData, flags, nullptr, &length) && length > 0;
  if (ok) {
    std::vector<char> buffer(length + 1, '\0');
    ok = CryptBinaryToStringA(sealed.pbData, sealed.cbData, flags, buffer.data(), &length);
    if (ok)
      text = PString(buffer.data());
  }
  SecureZeroMemory(sealed.pbData, sealed.cbData);
  LocalFree(sealed.pbData);
  return ok && !text.IsEmpty();
}

bool UnprotectPassword(const PString& text, PString& password)
{
  password.MakeEmpty();
  if (text.IsEmpty())
    return false;
  DWORD length = 0;
  // Decoding also takes two passes: the size, then the bytes. An empty decode counts as a failure.
  if (!CryptStringToBinaryA(text.GetPointer(), static_cast<DWORD>(text.GetLength()),
                            CRYPT_STRING_BASE64, nullptr, &length, nullptr, nullptr) ||
      length == 0)
    return false;
  std::vector<BYTE> bytes(length);
  if (!CryptStringToBinaryA(text.GetPointer(), static_cast<DWORD>(text.GetLength()),
                            CRYPT_STRING_BASE64, bytes.data(), &length, nullptr, nullptr))
    return false;

  DATA_BLOB sealed;
  sealed.cbData = length;
  sealed.pbData = bytes.data();
  DATA_BLOB entropy = EntropyBlob();
  DATA_BLOB plain = {0, nullptr};
  if (!CryptUnprotectData(&sealed, nullptr, &entropy, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &plain))
    return false;
  // The unsealed bytes have no terminating zero, so their length bounds the copy.
  password = PString(reinterpret_cast<const char*>(plain.pbData), static_cast<PINDEX>(plain.cbData));
  SecureZeroMemory(plain.pbData, plain.cbData);
  LocalFree(plain.pbData);
  return true;
}
