/*
 * Converts a wide address to wire bytes one code point at a time. ASCII passes unchanged, other
 * characters go to the caller's code-page encoder, and any character it refuses becomes
 * percent-encoded UTF-8. Each character's piece is appended whole or not at all, so the output
 * stops before the first character that would pass kBrowseUrlMaxBytes.
 */
#include "UrlWire.h"

#include "BrowseAction.h"

namespace {

// The next code point of a wide string; wchar_t is UTF-16 on Windows and
// UTF-32 elsewhere. A lone surrogate stands for U+FFFD.
char32_t NextCodePoint(const std::wstring& text, size_t* i)
{
  const char32_t c = static_cast<char32_t>(text[*i]);
  ++*i;
  // Pairs a high surrogate with the low one that follows. For example, D83D DE00 gives 0x10000 +
  // (0x3D << 10) + 0x200 = U+1F600.
  if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && *i < text.size())
  {
    const char32_t low = static_cast<char32_t>(text[*i]);
    if (low >= 0xDC00 && low <= 0xDFFF)
    {
      ++*i;
      return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
    return 0xFFFD;
  return c;
}

void AppendPercentUtf8(char32_t c, std::string* out)
{
  unsigned char bytes[4];
  size_t n;
  if (c < 0x80)
  {
    bytes[0] = static_cast<unsigned char>(c);
    n = 1;
  }
  else if (c < 0x800)
  {
    bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    n = 2;
  }
  else if (c < 0x10000)
  {
    bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    n = 3;
  }
  else
  {
    bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    n = 4;
  }
  // Uses upper-case hex digits, so the euro sign U+20AC becomes %E2%82%AC.
  static const char hex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < n; ++i)
  {
    out->push_back('%');
    out->push_back(hex[bytes[i] >> 4]);
    out->push_back(hex[bytes[i] & 0x0F]);
  }
}

}  // namespace

std::string EncodeUrlForWire(const std::wstring& url, const CodePageEncoder& encode)
{
  std::string wire;
  std::string piece;
  for (size_t i = 0; i < url.size();)
  {
    const char32_t c = NextCodePoint(url, &i);
    if (c == 0)
      break;  // the receiver would stop reading here
    piece.clear();
    if (c < 0x80)
      piece.push_back(static_cast<char>(c));
    else if (!encode(c, &piece) || piece.empty())
    {
      piece.clear();
      AppendPercentUtf8(c, &piece);
    }
    // The check happens before appending, so a multi-byte piece never straddles the limit.
    if (wire.size() + piece.size() > kBrowseUrlMaxBytes)
      break;
    wire += piece;
  }
  return wire;
}
