/*
 * Decides whether an address may be shared. It trims blank and control characters from both ends
 * and refuses any control character left inside. It then checks the text before the first colon
 * against http and https, or the whole address against about:blank, folding case for ASCII only.
 */
#include "UrlFilter.h"

namespace {

bool IsBlankOrControl(wchar_t c)
{
  // NUL through space, DEL through the no-break space, the ideographic space and the byte-order
  // mark are all trimmable.
  return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x3000 || c == 0xFEFF;
}

bool IsControl(wchar_t c)
{
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

wchar_t AsciiLower(wchar_t c)
{
  return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool EqualsNoCase(const std::wstring& text, const wchar_t* lower)
{
  size_t i = 0;
  for (; lower[i] != 0; ++i)
    if (i >= text.size() || AsciiLower(text[i]) != lower[i])
      return false;
  return i == text.size();
}

}  // namespace

bool IsShareableUrl(const std::wstring& url, std::wstring* trimmed)
{
  size_t begin = 0;
  size_t end = url.size();
  while (begin < end && IsBlankOrControl(url[begin]))
    ++begin;
  while (end > begin && IsBlankOrControl(url[end - 1]))
    --end;
  const std::wstring address = url.substr(begin, end - begin);
  for (wchar_t c : address)
    if (IsControl(c))
      return false;

  const size_t colon = address.find(L':');
  if (colon == std::wstring::npos)
    return false;
  const std::wstring scheme = address.substr(0, colon);
  const bool web = EqualsNoCase(scheme, L"http") || EqualsNoCase(scheme, L"https");
  if (!web && !EqualsNoCase(address, L"about:blank"))
    return false;
  if (trimmed)
    *trimmed = address;
  return true;
}
