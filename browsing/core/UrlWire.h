// A page's address as it goes on the wire: in the sending terminal's ANSI
// code page, at most kBrowseUrlMaxBytes bytes, cut only between characters.
// A character the code page cannot hold is written as its UTF-8 bytes in
// %XX form, so the address still leads to the same page (a "?" would not).
#pragma once

#include <functional>
#include <string>

// Appends the code page's bytes for one character (a Unicode code point) to
// *out; false when the code page has no such character.
using CodePageEncoder = std::function<bool(char32_t codePoint, std::string* out)>;

std::string EncodeUrlForWire(const std::wstring& url, const CodePageEncoder& encode);
