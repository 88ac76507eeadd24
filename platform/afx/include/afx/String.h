// CString: a wide string (CStringW) over std::wstring, and its narrow sibling
// CStringA, with the operations the system's code uses. Narrow and wide
// convert through the thread's ANSI code page, as Win32's own conversions do.
#pragma once
#include <afx/AfxDefs.h>

#include <cstdarg>
#include <string>
#include <type_traits>

template <typename Ch>
class CStringT;
typedef CStringT<wchar_t> CStringW;
typedef CStringT<char> CStringA;
typedef CStringW CString;

template <typename Ch>
class CStringT {
public:
    typedef Ch XCHAR;
    typedef Ch* PXSTR;
    typedef const Ch* PCXSTR;
    // The other character type, converted through the ANSI code page.
    typedef typename std::conditional<std::is_same<Ch, wchar_t>::value, char, wchar_t>::type YCHAR;
    typedef const YCHAR* PCYSTR;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    // A MAKEINTRESOURCE value loads that string resource, as in MFC.
    CStringT(PCXSTR psz);
    CStringT(PCXSTR pch, int nLength);
    CStringT(Ch ch, int nRepeat = 1);
    CStringT(PCYSTR psz);
    CStringT(const CStringT<YCHAR>& str);
    explicit CStringT(const std::basic_string<Ch>& str) : m_str(str) {}

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    PCXSTR GetString() const { return m_str.c_str(); }
    operator PCXSTR() const { return m_str.c_str(); }
    const std::basic_string<Ch>& str() const { return m_str; }

    Ch GetAt(int iChar) const { return m_str[static_cast<size_t>(iChar)]; }
    void SetAt(int iChar, Ch ch) { m_str[static_cast<size_t>(iChar)] = ch; }
    Ch operator[](int iChar) const { return GetAt(iChar); }

    CStringT& operator=(PCXSTR psz) { return *this = CStringT(psz); }
    CStringT& operator=(PCYSTR psz) { return *this = CStringT(psz); }
    CStringT& operator=(Ch ch) { m_str.assign(1, ch); return *this; }
    CStringT& operator=(const CStringT<YCHAR>& str) { return *this = CStringT(str); }
    CStringT& operator+=(const CStringT& str) { m_str += str.m_str; return *this; }
    CStringT& operator+=(PCXSTR psz) { Append(psz); return *this; }
    CStringT& operator+=(Ch ch) { m_str += ch; return *this; }
    CStringT& operator+=(PCYSTR psz) { return *this += CStringT(psz); }

    void Append(PCXSTR psz) { if (psz) m_str += psz; }
    void Append(PCXSTR psz, int nLength) { if (psz && nLength > 0) m_str.append(psz, static_cast<size_t>(nLength)); }
    void AppendChar(Ch ch) { m_str += ch; }

    int Compare(PCXSTR psz) const;        // ordinal, like wcscmp
    int CompareNoCase(PCXSTR psz) const;  // ordinal, ignoring case
    int Collate(PCXSTR psz) const;        // by the user's locale (lstrcmp)

    CStringT Mid(int iFirst) const;
    CStringT Mid(int iFirst, int nCount) const;
    CStringT Left(int nCount) const;
    CStringT Right(int nCount) const;
    CStringT SpanIncluding(PCXSTR pszCharSet) const;
    CStringT SpanExcluding(PCXSTR pszCharSet) const;

    // Find functions return the zero-based index, or -1.
    int Find(Ch ch, int iStart = 0) const;
    int Find(PCXSTR pszSub, int iStart = 0) const;
    int ReverseFind(Ch ch) const;
    int FindOneOf(PCXSTR pszCharSet) const;

    int Replace(Ch chOld, Ch chNew);         // returns the number of replacements
    int Replace(PCXSTR pszOld, PCXSTR pszNew);
    int Remove(Ch ch);                       // returns the number of characters removed
    int Insert(int iIndex, Ch ch);           // returns the new length
    int Insert(int iIndex, PCXSTR psz);
    int Delete(int iIndex, int nCount = 1);  // returns the new length

    CStringT& MakeUpper();
    CStringT& MakeLower();
    CStringT& MakeReverse();
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& Trim(Ch chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
    CStringT& Trim(PCXSTR pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }
    CStringT& TrimLeft();
    CStringT& TrimLeft(Ch chTarget);
    CStringT& TrimLeft(PCXSTR pszTargets);
    CStringT& TrimRight();
    CStringT& TrimRight(Ch chTarget);
    CStringT& TrimRight(PCXSTR pszTargets);
    // Next token after iStart (skipping leading delimiters); iStart is -1 after the last.
    CStringT Tokenize(PCXSTR pszTokens, int& iStart) const;

    // printf-style formatting with the Microsoft C runtime's rules (%s is this
    // string's character type, %S the other). CString arguments may be passed
    // as they are; any other class object is refused at compile time.
    template <typename... Args>
    void Format(PCXSTR pszFormat, const Args&... args);
    template <typename... Args>
    void Format(UINT nFormatID, const Args&... args);
    template <typename... Args>
    void AppendFormat(PCXSTR pszFormat, const Args&... args);
    void FormatV(PCXSTR pszFormat, va_list args);
    void AppendFormatV(PCXSTR pszFormat, va_list args);

    // Loads a string resource from the layer's resource module; FALSE when missing.
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

    // Raw buffer access: write at most the requested length, then ReleaseBuffer.
    PXSTR GetBuffer() { return &m_str[0]; }
    PXSTR GetBuffer(int nMinBufferLength);
    PXSTR GetBufferSetLength(int nLength);
    void ReleaseBuffer(int nNewLength = -1);
    void Preallocate(int nLength) { m_str.reserve(static_cast<size_t>(nLength)); }
    void Truncate(int nNewLength) { if (nNewLength < GetLength()) m_str.resize(static_cast<size_t>(nNewLength)); }

    friend CStringT operator+(const CStringT& a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, PCXSTR b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(PCXSTR a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, Ch b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(Ch a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return a.m_str != b.m_str; }
    friend bool operator!=(const CStringT& a, PCXSTR b) { return a.Compare(b) != 0; }
    friend bool operator!=(PCXSTR a, const CStringT& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_str < b.m_str; }
    friend bool operator<(const CStringT& a, PCXSTR b) { return a.Compare(b) < 0; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return b.m_str < a.m_str; }
    friend bool operator>(const CStringT& a, PCXSTR b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return !(b < a); }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return !(a < b); }

private:
    void FormatCall(PCXSTR pszFormat, ...);
    void AppendFormatCall(PCXSTR pszFormat, ...);

    std::basic_string<Ch> m_str;
};

namespace afx_detail {
// Arguments of Format: strings pass their character pointer, plain values
// pass as they are.
template <typename T>
inline const T& FormatArg(const T& value)
{
    static_assert(std::is_trivially_copyable<T>::value,
                  "Format takes numbers, pointers and CString; pass other objects' text explicitly");
    return value;
}
inline const wchar_t* FormatArg(const CStringW& value) { return value.GetString(); }
inline const char* FormatArg(const CStringA& value) { return value.GetString(); }
}  // namespace afx_detail

template <typename Ch>
template <typename... Args>
void CStringT<Ch>::Format(PCXSTR pszFormat, const Args&... args)
{
    FormatCall(pszFormat, afx_detail::FormatArg(args)...);
}

template <typename Ch>
template <typename... Args>
void CStringT<Ch>::Format(UINT nFormatID, const Args&... args)
{
    CStringT format;
    format.LoadString(nFormatID);
    FormatCall(format.GetString(), afx_detail::FormatArg(args)...);
}

template <typename Ch>
template <typename... Args>
void CStringT<Ch>::AppendFormat(PCXSTR pszFormat, const Args&... args)
{
    AppendFormatCall(pszFormat, afx_detail::FormatArg(args)...);
}

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

// Debugger output in the form of CString::Format (debug builds).
template <typename... Args>
inline void AfxTrace(LPCWSTR pszFormat, const Args&... args)
{
    CStringW text;
    text.Format(pszFormat, args...);
    ::OutputDebugStringW(text);
}
#ifdef NDEBUG
#define TRACE(...) ((void)0)
#else
#define TRACE(...) AfxTrace(__VA_ARGS__)
#endif
