// A browse record from another member: taken only at its exact size with a
// known command; the URL never reaches past its field and survives a rebuild;
// an address that passes the filter is a web page or the blank page and has
// no control character left; an address put on the wire fits its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BrowseAction.h"
#include "UrlFilter.h"
#include "UrlWire.h"

namespace {

bool StartsNoCase(const std::wstring& text, const char* prefix)
{
  for (size_t i = 0; prefix[i] != 0; ++i)
  {
    if (i >= text.size())
      return false;
    wchar_t c = text[i];
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != static_cast<wchar_t>(prefix[i]))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  BrowseAction action;
  const bool taken = ParseBrowseAction(data, size, &action);
  if (taken != (size == kBrowseActionSize && action.command >= 1 && action.command <= 3))
    std::abort();
  if (!taken)
  {
    if (size != kBrowseActionSize)
      return 0;
    // Of the right size, so only the command can have refused it; fuzz the rest anyway.
    action.url.assign(reinterpret_cast<const char*>(data) + 8, strnlen(reinterpret_cast<const char*>(data) + 8, 1023));
  }
  else
  {
    if (action.url.size() > kBrowseUrlField - 1 || action.url.find('\0') != std::string::npos)
      std::abort();
    if (std::memcmp(action.url.data(), data + 8, action.url.size()) != 0)
      std::abort();
    const BrowseActionBytes rebuilt = BuildBrowseAction(action);
    const size_t kept = action.url.size() < kBrowseUrlMaxBytes ? action.url.size() : kBrowseUrlMaxBytes;
    if (std::memcmp(rebuilt.data(), data, 8 + kept) != 0 || rebuilt[8 + kept] != 0)
      std::abort();
  }

  // The address as the receiver sees it, one wide character per byte.
  std::wstring wide;
  for (unsigned char c : action.url)
    wide += static_cast<wchar_t>(c);
  std::wstring trimmed;
  if (IsShareableUrl(wide, &trimmed))
  {
    if (!StartsNoCase(trimmed, "http:") && !StartsNoCase(trimmed, "https:") && !StartsNoCase(trimmed, "about:blank"))
      std::abort();
    for (wchar_t c : trimmed)
      if (c < 0x20 || c == 0x7F)
        std::abort();
  }
  const std::string wire = EncodeUrlForWire(wide, [](char32_t c, std::string* out) {
    if (c >= 0xC0)
      return false;
    out->push_back(static_cast<char>(c));
    return true;
  });
  if (wire.size() > kBrowseUrlMaxBytes || wire.find('\0') != std::string::npos)
    std::abort();
  return 0;
}
