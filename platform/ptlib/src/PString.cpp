/*
 * Wraps std::string in a string type that accepts null pointers and out-of-range positions,
 * answering them with empty strings, '\0' or P_MAX_INDEX instead of failing. Text becomes a number
 * through ReadLeadingNumber, which saturates. The result is then clamped to the signed target
 * type, or wrapped like strtoul for unsigned types. Formatting goes through Format, which tries a
 * stack buffer first and formats again into an exact-size heap string when the output is longer.
 * PStringArray holds PStrings in a vector: its non-const index grows the array, and its const
 * index returns a shared empty string when out of range.
 */
#include <ptlib/pstring.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>

namespace {

// The six ASCII whitespace characters, with no dependence on locale; trimming and number reading
// both use this set.
bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// ASCII only and independent of locale; every other byte comes back unchanged.
char LowerAscii(char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c)
{
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The leading decimal number: optional blanks, an optional sign, digits.
// The magnitude saturates at the largest unsigned 64-bit value; 'digits' tells
// whether any digit was seen.
struct LeadingNumber {
  bool negative = false;
  bool digits = false;
  // Once set, overflow stays set and magnitude stays at the largest value for the remaining
  // digits.
  bool overflow = false;
  PUInt64 magnitude = 0;
};

LeadingNumber ReadLeadingNumber(const std::string& text)
{
  LeadingNumber n;
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i]))
    ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    n.negative = text[i] == '-';
    ++i;
  }
  const PUInt64 maxValue = std::numeric_limits<PUInt64>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n.digits = true;
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    // Tests magnitude*10+digit > max without overflowing. With magnitude 1844674407370955161 and
    // digit 6, (max-6)/10 is 1844674407370955160, which is smaller, so it saturates; with digit 5
    // the bound is 1844674407370955161 and the value becomes exactly max.
    if (n.magnitude > (maxValue - digit) / 10) {
      n.overflow = true;
      n.magnitude = maxValue;
    } else if (!n.overflow) {
      n.magnitude = n.magnitude * 10 + digit;
    }
  }
  // A sign with no digits, as in "-x", reads as plain zero.
  if (!n.digits)
    n.negative = false;
  return n;
}

template <typename T>
T SignedFromText(const std::string& text)
{
  const LeadingNumber n = ReadLeadingNumber(text);
  const PUInt64 maxPositive = static_cast<PUInt64>(std::numeric_limits<T>::max());
  if (!n.negative)
    return n.magnitude > maxPositive ? std::numeric_limits<T>::max() : static_cast<T>(n.magnitude);
  // A negative magnitude above the maximum gives the minimum. For int32_t, "-2147483648" has
  // magnitude 2147483648 and so lands exactly on the true value.
  if (n.magnitude > maxPositive)
    return std::numeric_limits<T>::min();
  // The magnitude fits in T here, so negating it in T cannot overflow.
  return static_cast<T>(-static_cast<T>(n.magnitude));
}

// As the C library's strtoul: a negative number is the negation of its
// magnitude in the unsigned type, so "-1" reads as all bits set.
template <typename T>
T UnsignedFromText(const std::string& text)
{
  const LeadingNumber n = ReadLeadingNumber(text);
  const PUInt64 maxValue = static_cast<PUInt64>(std::numeric_limits<T>::max());
  // Saturation comes before the sign: "-5000000000" gives the maximum for uint32_t, not a wrapped
  // value.
  if (n.magnitude > maxValue)
    return std::numeric_limits<T>::max();
  const T value = static_cast<T>(n.magnitude);
  // For uint32_t, "-1" has magnitude 1, and 0-1 wraps to 4294967295.
  return n.negative ? static_cast<T>(0 - value) : value;
}

std::string Format(const char* fmt, va_list args)
{
  // A null format gives an empty string.
  if (fmt == nullptr)
    return std::string();
  va_list copy;
  // The first vsnprintf consumes its list, so it works on a copy and the original args stay usable
  // for the second call.
  va_copy(copy, args);
  char small[256];
  const int needed = std::vsnprintf(small, sizeof(small), fmt, copy);
  va_end(copy);
  // A negative count means a formatting error, and the result is empty.
  if (needed < 0)
    return std::string();
  if (static_cast<size_t>(needed) < sizeof(small))
    return std::string(small, static_cast<size_t>(needed));
  // vsnprintf's count excludes the terminator it writes, so the buffer gets one byte more, which
  // resize then drops. Output of 300 characters fails the 256-byte buffer, gets 301 bytes here,
  // and is trimmed to 300.
  std::string big(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(&big[0], big.size(), fmt, args);
  big.resize(static_cast<size_t>(needed));
  return big;
}

} // namespace

PString::PString() = default;
PString::PString(const char* text) : m_text(text != nullptr ? text : "") {}
// Exactly len bytes are copied, embedded NULs included, so text must hold at least len bytes; a
// null text or len <= 0 gives an empty string.
PString::PString(const char* text, PINDEX len)
{
  if (text != nullptr && len > 0)
    m_text.assign(text, static_cast<size_t>(len));
}
PString::PString(const std::string& text) : m_text(text) {}
PString::PString(char c) : m_text(1, c) {}
PString::PString(int value) : m_text(std::to_string(value)) {}
PString::PString(unsigned value) : m_text(std::to_string(value)) {}
PString::PString(long value) : m_text(std::to_string(value)) {}
PString::PString(unsigned long value) : m_text(std::to_string(value)) {}
PString::PString(long long value) : m_text(std::to_string(value)) {}
PString::PString(unsigned long long value) : m_text(std::to_string(value)) {}
PString::~PString() = default;

PString& PString::operator=(const char* text)
{
  m_text = text != nullptr ? text : "";
  return *this;
}

char PString::operator[](PINDEX index) const
{
  // An out-of-range index gives '\0' instead of reading outside the text.
  if (index < 0 || index >= GetLength())
    return '\0';
  return m_text[static_cast<size_t>(index)];
}

PString PString::operator+(const PString& other) const { return PString(m_text + other.m_text); }
PString PString::operator+(const char* other) const { return PString(m_text + (other != nullptr ? other : "")); }
PString PString::operator+(char c) const { return PString(m_text + c); }
PString& PString::operator+=(const PString& other) { m_text += other.m_text; return *this; }
PString& PString::operator+=(const char* other) { if (other != nullptr) m_text += other; return *this; }
PString& PString::operator+=(char c) { m_text += c; return *this; }

PString operator+(const char* left, const PString& right) { return PString(left) + right; }
PString operator+(char left, const PString& right) { return PString(left) + right; }
// The reversed operand order reuses the member comparisons with the PString on the left.
bool operator==(const char* left, const PString& right) { return right == left; }
bool operator!=(const char* left, const PString& right) { return right != left; }

std::ostream& operator<<(std::ostream& strm, const PString& text)
{
  return strm << text.AsStdString();
}

int PString::Compare(const PString& other) const
{
  const int c = m_text.compare(other.m_text);
  // Normalised to -1, 0 or 1, whatever magnitude std::string::compare returns.
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int PString::Compare(const char* other) const
{
  // strcmp stops at the first NUL in this text, unlike the PString overload, which compares the
  // full length; a null other compares as empty.
  const int c = std::strcmp(m_text.c_str(), other != nullptr ? other : "");
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Case-insensitive equality in ASCII only; strings of different lengths are never equal.
bool PString::operator*=(const PString& other) const
{
  if (m_text.size() != other.m_text.size())
    return false;
  for (size_t i = 0; i < m_text.size(); ++i)
    if (LowerAscii(m_text[i]) != LowerAscii(other.m_text[i]))
      return false;
  return true;
}

PINDEX PString::Find(char c, PINDEX offset) const
{
  // A negative offset searches from the start, but an offset at or past the end finds nothing.
  if (offset < 0)
    offset = 0;
  if (offset >= GetLength())
    return P_MAX_INDEX;
  const size_t pos = m_text.find(c, static_cast<size_t>(offset));
  return pos == std::string::npos ? P_MAX_INDEX : static_cast<PINDEX>(pos);
}

PINDEX PString::Find(const char* text, PINDEX offset) const
{
  // Unlike the char overload, a negative offset finds nothing here. An offset equal to the length
  // is allowed, so an empty text is found at the end.
  if (text == nullptr || offset < 0 || offset > GetLength())
    return P_MAX_INDEX;
  const size_t pos = m_text.find(text, static_cast<size_t>(offset));
  return pos == std::string::npos ? P_MAX_INDEX : static_cast<PINDEX>(pos);
}

PINDEX PString::FindLast(char c, PINDEX offset) const
{
  if (offset < 0 || m_text.empty())
    return P_MAX_INDEX;
  // P_MAX_INDEX searches from the last character; rfind treats any larger offset the same way.
  const size_t start = offset == P_MAX_INDEX ? std::string::npos : static_cast<size_t>(offset);
  const size_t pos = m_text.rfind(c, start);
  return pos == std::string::npos ? P_MAX_INDEX : static_cast<PINDEX>(pos);
}

PINDEX PString::FindLast(const char* text, PINDEX offset) const
{
  if (text == nullptr || offset < 0)
    return P_MAX_INDEX;
  const size_t start = offset == P_MAX_INDEX ? std::string::npos : static_cast<size_t>(offset);
  const size_t pos = m_text.rfind(text, start);
  return pos == std::string::npos ? P_MAX_INDEX : static_cast<PINDEX>(pos);
}

PINDEX PString::FindOneOf(const char* chars, PINDEX offset) const
{
  // Finds the first character that appears anywhere in chars.
  if (chars == nullptr || offset < 0 || offset >= GetLength())
    return P_MAX_INDEX;
  const size_t pos = m_text.find_first_of(chars, static_cast<size_t>(offset));
  return pos == std::string::npos ? P_MAX_INDEX : static_cast<PINDEX>(pos);
}

PString PString::Left(PINDEX len) const
{
  if (len <= 0)
    return PString();
  // substr clamps len to the text, so Left(100) of "abc" is "abc".
  return PString(m_text.substr(0, static_cast<size_t>(len)));
}

PString PString::Mid(PINDEX start, PINDEX len) const
{
  if (len <= 0)
    return PString();
  // Mid(-2, 5) shortens the length to 3 and starts at 0, giving the first three characters. A
  // length of P_MAX_INDEX means to the end and is never shortened.
  if (start < 0) {
    // A start before the text shortens the length by as much.
    if (len != P_MAX_INDEX)
      len += start;
    start = 0;
    if (len <= 0)
      return PString();
  }
  if (start >= GetLength())
    return PString();
  // substr clamps the length, so P_MAX_INDEX, cast to size_t, takes the rest of the text.
  return PString(m_text.substr(static_cast<size_t>(start), static_cast<size_t>(len)));
}

PString PString::Right(PINDEX len) const
{
  if (len <= 0)
    return PString();
  // A length covering the whole text returns a copy of it.
  if (len >= GetLength())
    return *this;
  return PString(m_text.substr(m_text.size() - static_cast<size_t>(len)));
}

// end is inclusive: "hello"(1, 3) becomes Mid(1, 3), "ell". start is clamped to 0 before the
// length is worked out, so (-2, 3) takes characters 0 to 3.
PString PString::operator()(PINDEX start, PINDEX end) const
{
  if (end < start || end < 0)
    return PString();
  if (start < 0)
    start = 0;
  // An end of P_MAX_INDEX means to the end and is passed on unchanged rather than turned into a
  // length.
  const PINDEX len = end == P_MAX_INDEX ? P_MAX_INDEX : end - start + 1;
  return Mid(start, len);
}

PString PString::LeftTrim() const
{
  size_t i = 0;
  while (i < m_text.size() && IsBlank(m_text[i]))
    ++i;
  return PString(m_text.substr(i));
}

PString PString::RightTrim() const
{
  size_t n = m_text.size();
  while (n > 0 && IsBlank(m_text[n - 1]))
    --n;
  return PString(m_text.substr(0, n));
}

PString PString::Trim() const
{
  return LeftTrim().RightTrim();
}

PString PString::ToLower() const
{
  std::string s = m_text;
  for (char& c : s)
    c = LowerAscii(c);
  return PString(s);
}

PString PString::ToUpper() const
{
  std::string s = m_text;
  for (char& c : s)
    c = UpperAscii(c);
  return PString(s);
}

PString& PString::Replace(const PString& before, const PString& after, bool all)
{
  // An empty before changes nothing; without this check the search would match at the same place
  // forever.
  if (before.IsEmpty())
    return *this;
  size_t pos = 0;
  while ((pos = m_text.find(before.m_text, pos)) != std::string::npos) {
    m_text.replace(pos, before.m_text.size(), after.m_text);
    // The search resumes after the inserted text, so an after that contains before is not replaced
    // again: with all set, "aa" with "a" replaced by "aa" becomes "aaaa".
    pos += after.m_text.size();
    if (!all)
      break;
  }
  return *this;
}

// Each character of separators splits on its own. With onePerSeparator, "a,,b" split on "," gives
// "a", "", "b", and "a," gives "a", ""; without it, empty tokens are dropped. Empty text gives no
// tokens, and null separators give the whole text as one token.
PStringArray PString::Tokenise(const char* separators, bool onePerSeparator) const
{
  PStringArray tokens;
  const std::string seps = separators != nullptr ? separators : "";
  if (m_text.empty())
    return tokens;
  size_t start = 0;
  for (;;) {
    const size_t pos = m_text.find_first_of(seps, start);
    const std::string token = m_text.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
    if (onePerSeparator || !token.empty())
      tokens.AppendString(PString(token));
    if (pos == std::string::npos)
      break;
    start = pos + 1;
  }
  return tokens;
}

// Windows' long is 32 bits; the same numbers come out natively.
long PString::AsInteger() const { return SignedFromText<int32_t>(m_text); }
// Reads and wraps within 32 bits, like AsInteger, so "4294967296" saturates to 4294967295.
unsigned long PString::AsUnsigned() const { return UnsignedFromText<uint32_t>(m_text); }
PInt64 PString::AsInt64() const { return SignedFromText<PInt64>(m_text); }
PUInt64 PString::AsUnsigned64() const { return UnsignedFromText<PUInt64>(m_text); }

double PString::AsReal() const
{
  // strtod skips leading whitespace, uses the current locale's decimal point, and gives 0 when no
  // number starts the text.
  return std::strtod(m_text.c_str(), nullptr);
}

// Appends the formatted text to the existing contents instead of replacing them.
PString& PString::sprintf(const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  m_text += Format(fmt, args);
  va_end(args);
  return *this;
}

PString& PString::vsprintf(const char* fmt, va_list args)
{
  m_text += Format(fmt, args);
  return *this;
}

// Makes a new string; unlike the sprintf member, nothing is appended to.
PString psprintf(const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  PString s(Format(fmt, args));
  va_end(args);
  return s;
}

PString pvsprintf(const char* fmt, va_list args)
{
  return PString(Format(fmt, args));
}

// ---- PStringArray ---------------------------------------------------------

PStringArray::PStringArray() = default;

PStringArray::PStringArray(PINDEX count, const char* const* strings)
{
  // A null array adds nothing. Each entry goes through PString(const char*), so a null entry
  // becomes an empty string.
  for (PINDEX i = 0; i < count && strings != nullptr; ++i)
    m_items.emplace_back(strings[i]);
}

PStringArray::PStringArray(std::initializer_list<PString> strings) : m_items(strings) {}
PStringArray::PStringArray(const std::vector<PString>& strings) : m_items(strings) {}
PStringArray::~PStringArray() = default;

bool PStringArray::SetSize(PINDEX newSize)
{
  // A negative size is refused; a smaller size drops the items at the end.
  if (newSize < 0)
    return false;
  m_items.resize(static_cast<size_t>(newSize));
  return true;
}

PString& PStringArray::operator[](PINDEX index)
{
  // A negative index is treated as 0. An index past the end grows the array to reach it: index 5
  // on an empty array leaves six items, the new ones empty.
  if (index < 0)
    index = 0;
  if (index >= GetSize())
    m_items.resize(static_cast<size_t>(index) + 1);
  return m_items[static_cast<size_t>(index)];
}

const PString& PStringArray::operator[](PINDEX index) const
{
  // A single static empty string answers every out-of-range read, shared by all arrays.
  static const PString empty;
  if (index < 0 || index >= GetSize())
    return empty;
  return m_items[static_cast<size_t>(index)];
}

bool PStringArray::SetAt(PINDEX index, const PString& value)
{
  // A negative index is refused here, where the non-const operator[] would write item 0.
  if (index < 0)
    return false;
  (*this)[index] = value;
  return true;
}

PINDEX PStringArray::AppendString(const PString& value)
{
  m_items.push_back(value);
  // The index of the item just appended.
  return GetSize() - 1;
}

PStringArray& PStringArray::operator+=(const PString& value)
{
  m_items.push_back(value);
  return *this;
}

bool PStringArray::RemoveAt(PINDEX index)
{
  if (index < 0 || index >= GetSize())
    return false;
  // Later items move down by one.
  m_items.erase(m_items.begin() + index);
  return true;
}

// The first item equal to value, or P_MAX_INDEX when there is none.
PINDEX PStringArray::GetStringsIndex(const PString& value) const
{
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i] == value)
      return static_cast<PINDEX>(i);
  return P_MAX_INDEX;
}
