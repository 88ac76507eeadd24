// Narrow byte strings and string arrays. No code-page conversion happens
// anywhere in here: a PString holds the bytes it was given.
#ifndef PTLIB_PSTRING_H
#define PTLIB_PSTRING_H

#include <cstdarg>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

#include <ptlib/object.h>

#if defined(__MINGW32__)
#define PTLIB_PRINTF_FORMAT(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#elif defined(__GNUC__)
#define PTLIB_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define PTLIB_PRINTF_FORMAT(f, a)
#endif

class PStringArray;

class PString : public PObject
{
public:
  PString();
  PString(const char* text);               // null gives the empty string
  PString(const char* text, PINDEX len);   // the first len bytes (may hold NULs)
  PString(const std::string& text);
  PString(char c);                         // one character
  // Integers become their decimal text.
  PString(int value);
  PString(unsigned value);
  PString(long value);
  PString(unsigned long value);
  PString(long long value);
  PString(unsigned long long value);

  PString(const PString&) = default;
  PString(PString&&) noexcept = default;
  PString& operator=(const PString&) = default;
  PString& operator=(PString&&) noexcept = default;
  PString& operator=(const char* text);
  ~PString() override;

  operator const char*() const { return m_text.c_str(); }
  const char* GetPointer() const { return m_text.c_str(); }
  const std::string& AsStdString() const { return m_text; }

  PINDEX GetLength() const { return static_cast<PINDEX>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void MakeEmpty() { m_text.clear(); }

  // The byte at index, 0 past the end.
  char operator[](PINDEX index) const;

  PString operator+(const PString& other) const;
  PString operator+(const char* other) const;
  PString operator+(char c) const;
  PString& operator+=(const PString& other);
  PString& operator+=(const char* other);
  PString& operator+=(char c);
  // A number is not a character: write PString(n) to append its decimal text.
  PString operator+(int) const = delete;
  PString& operator+=(int) = delete;

  // Byte-wise comparison (as strcmp); Compare gives <0, 0 or >0.
  int Compare(const PString& other) const;
  int Compare(const char* other) const;
  bool operator==(const PString& other) const { return Compare(other) == 0; }
  bool operator!=(const PString& other) const { return Compare(other) != 0; }
  bool operator<(const PString& other) const { return Compare(other) < 0; }
  bool operator>(const PString& other) const { return Compare(other) > 0; }
  bool operator<=(const PString& other) const { return Compare(other) <= 0; }
  bool operator>=(const PString& other) const { return Compare(other) >= 0; }
  bool operator==(const char* other) const { return Compare(other) == 0; }
  bool operator!=(const char* other) const { return Compare(other) != 0; }
  bool operator<(const char* other) const { return Compare(other) < 0; }
  bool operator>(const char* other) const { return Compare(other) > 0; }
  // Comparison ignoring the case of ASCII letters.
  bool operator*=(const PString& other) const;

  // Index of the first (last) occurrence at or after (before) offset;
  // P_MAX_INDEX when absent.
  PINDEX Find(char c, PINDEX offset = 0) const;
  PINDEX Find(const char* text, PINDEX offset = 0) const;
  PINDEX FindLast(char c, PINDEX offset = P_MAX_INDEX) const;
  PINDEX FindLast(const char* text, PINDEX offset = P_MAX_INDEX) const;
  // First index of any of the given characters, P_MAX_INDEX when none.
  PINDEX FindOneOf(const char* chars, PINDEX offset = 0) const;

  // Substrings; lengths and starts beyond the text are clipped.
  PString Left(PINDEX len) const;
  PString Mid(PINDEX start, PINDEX len = P_MAX_INDEX) const;
  PString Right(PINDEX len) const;
  PString operator()(PINDEX start, PINDEX end) const;  // inclusive range
  // Without leading and trailing white space (space, tab, CR, LF, VT, FF).
  PString Trim() const;
  PString LeftTrim() const;
  PString RightTrim() const;
  PString ToLower() const;
  PString ToUpper() const;

  // Every (or the first) occurrence of before replaced by after.
  PString& Replace(const PString& before, const PString& after, bool all = false);
  // Splits at any of the separator characters; with onePerSeparator every
  // separator ends a token (empty tokens kept), otherwise runs of separators
  // count as one and empty tokens are dropped.
  PStringArray Tokenise(const char* separators, bool onePerSeparator = true) const;

  // Numbers from text: the leading decimal number after optional white space
  // and sign; a text that does not begin with one gives 0. AsInteger and
  // AsUnsigned keep to 32 bits on every platform (Windows' long): values
  // beyond saturate, and a negative text read as unsigned wraps ("-1" is
  // 0xFFFFFFFF). Ids are written as unsigned 32-bit, so "4294967295" reads
  // back through AsUnsigned as 0xFFFFFFFF, which is -1 as a 32-bit int.
  long AsInteger() const;
  unsigned long AsUnsigned() const;
  PInt64 AsInt64() const;
  PUInt64 AsUnsigned64() const;
  double AsReal() const;

  // printf-style formatting appended to the string.
  PString& sprintf(const char* fmt, ...) PTLIB_PRINTF_FORMAT(2, 3);
  PString& vsprintf(const char* fmt, va_list args);

private:
  std::string m_text;
};

PString operator+(const char* left, const PString& right);
PString operator+(char left, const PString& right);
bool operator==(const char* left, const PString& right);
bool operator!=(const char* left, const PString& right);
std::ostream& operator<<(std::ostream& strm, const PString& text);

// A new string from printf-style formatting.
PString psprintf(const char* fmt, ...) PTLIB_PRINTF_FORMAT(1, 2);
PString pvsprintf(const char* fmt, va_list args);

class PStringArray : public PObject
{
public:
  PStringArray();
  PStringArray(PINDEX count, const char* const* strings);
  PStringArray(std::initializer_list<PString> strings);
  PStringArray(const std::vector<PString>& strings);
  ~PStringArray() override;

  PINDEX GetSize() const { return static_cast<PINDEX>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  // New entries are empty strings.
  bool SetSize(PINDEX newSize);
  // Access beyond the end grows the array (non-const) or gives an empty
  // string (const).
  PString& operator[](PINDEX index);
  const PString& operator[](PINDEX index) const;
  PString& GetAt(PINDEX index) { return (*this)[index]; }
  const PString& GetAt(PINDEX index) const { return (*this)[index]; }
  bool SetAt(PINDEX index, const PString& value);
  // Index of the new entry.
  PINDEX AppendString(const PString& value);
  PStringArray& operator+=(const PString& value);
  bool RemoveAt(PINDEX index);
  void RemoveAll() { m_items.clear(); }
  // Index of the first equal entry, P_MAX_INDEX when absent.
  PINDEX GetStringsIndex(const PString& value) const;

  std::vector<PString>::const_iterator begin() const { return m_items.begin(); }
  std::vector<PString>::const_iterator end() const { return m_items.end(); }

private:
  std::vector<PString> m_items;
};

#endif
