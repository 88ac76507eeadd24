// A browse record from another member: taken only at its exact size with a
// known command; the URL never reaches past its field and survives a rebuild;
// an address opens only when it is an http: or https: address or exactly
// the blank page, with no control character left (checked against a model
// of the rule); an address put on the wire fits its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BrowseAction.h"
#include "UrlFilter.h"
#include "UrlWire.h"

namespace {

wchar_t Lower(wchar_t c)
{
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool StartsNoCase(const std::wstring& text, const char* prefix)
{
  for (size_t i = 0; prefix[i] != 0; ++i)
    if (i >= text.size() || Lower(text[i]) != static_cast<wchar_t>(prefix[i]))
      return false;
  return true;
}

bool EqualsNoCase(const std::wstring& text, const char* other)
{
  return text.size() == std::strlen(other) && StartsNoCase(text, other);
}

// The rule, written out on its own: blanks and control characters (C0, DEL,
// C1, no-break space) around the address go; a control character inside
// refuses it; what remains opens only when it is an http: or https: address
// or exactly the blank page.
bool ModelOpens(const std::wstring& url, std::wstring* address)
{
  auto blank = [](wchar_t c) { return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x3000 || c == 0xFEFF; };
  size_t begin = 0, end = url.size();
  while (begin < end && blank(url[begin]))
    ++begin;
  while (end > begin && blank(url[end - 1]))
    --end;
  *address = url.substr(begin, end - begin);
  for (wchar_t c : *address)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
      return false;
  return StartsNoCase(*address, "http:") || StartsNoCase(*address, "https:") || EqualsNoCase(*address, "about:blank");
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
  // Which addresses open at the receiver: only web pages and exactly the
  // blank page, whatever surrounds them.
  std::wstring trimmed, modelAddress;
  const bool opens = IsShareableUrl(wide, &trimmed);
  if (opens != ModelOpens(wide, &modelAddress))
    std::abort();
  if (opens)
  {
    if (trimmed != modelAddress)
      std::abort();
    if (!StartsNoCase(trimmed, "http:") && !StartsNoCase(trimmed, "https:") && !EqualsNoCase(trimmed, "about:blank"))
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
