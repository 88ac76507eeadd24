/*
 * Implements CStringT on top of std::basic_string for both wchar_t and char. The anonymous helpers
 * are overloaded by character type, so each template body calls the matching wide or narrow system
 * or C-runtime routine. Text crosses between the two types through the thread's ANSI code page.
 * Index arguments are clamped rather than rejected, and LoadString looks for a resource string
 * along the module resource chain.
 */
#include <afx/String.h>

#include <afx/WinApp.h>

#include "ModuleState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

// The calls behind each operation, by character type.

std::wstring Widen(const char* psz, int nLength)
{
    // A null pointer or a zero length gives an empty result, and so does a failed conversion.
    if (!psz || nLength == 0)
        return std::wstring();
    int n = ::MultiByteToWideChar(CP_THREAD_ACP, 0, psz, nLength, nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_THREAD_ACP, 0, psz, nLength, &out[0], n);
    // A length of -1 means null-terminated, and the count then includes the terminator: for "ab",
    // n is 3 and the result is cut to 2.
    if (nLength < 0)
        out.resize(static_cast<size_t>(n - 1));  // the count included the terminator
    return out;
}

std::string Narrow(const wchar_t* psz, int nLength)
{
    if (!psz || nLength == 0)
        return std::string();
    int n = ::WideCharToMultiByte(CP_THREAD_ACP, 0, psz, nLength, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_THREAD_ACP, 0, psz, nLength, &out[0], n, nullptr, nullptr);
    // Same trimming as in Widen when the input length is -1.
    if (nLength < 0)
        out.resize(static_cast<size_t>(n - 1));
    return out;
}

int FormatCount(const wchar_t* fmt, va_list args) { return _vscwprintf(fmt, args); }
int FormatCount(const char* fmt, va_list args) { return _vscprintf(fmt, args); }
int FormatInto(wchar_t* buf, size_t n, const wchar_t* fmt, va_list args) { return _vsnwprintf(buf, n, fmt, args); }
int FormatInto(char* buf, size_t n, const char* fmt, va_list args) { return _vsnprintf(buf, n, fmt, args); }

int Cmp(const wchar_t* a, const wchar_t* b) { return wcscmp(a, b); }
int Cmp(const char* a, const char* b) { return strcmp(a, b); }
int CmpNoCase(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
int CmpNoCase(const char* a, const char* b) { return _stricmp(a, b); }
int Coll(const wchar_t* a, const wchar_t* b) { return ::lstrcmpW(a, b); }
int Coll(const char* a, const char* b) { return ::lstrcmpA(a, b); }

void Upper(wchar_t* p, size_t n) { if (n) ::CharUpperBuffW(p, static_cast<DWORD>(n)); }
void Upper(char* p, size_t n) { if (n) ::CharUpperBuffA(p, static_cast<DWORD>(n)); }
void Lower(wchar_t* p, size_t n) { if (n) ::CharLowerBuffW(p, static_cast<DWORD>(n)); }
void Lower(char* p, size_t n) { if (n) ::CharLowerBuffA(p, static_cast<DWORD>(n)); }

bool IsSpace(wchar_t ch) { return iswspace(ch) != 0; }
// Only ASCII bytes can count as spaces; any byte of 0x80 or above never does.
bool IsSpace(char ch) { return static_cast<unsigned char>(ch) < 0x80 && isspace(static_cast<unsigned char>(ch)); }

template <typename Ch>
bool InSet(Ch ch, const Ch* set)
{
    // A null set counts as empty, and the terminator is never matched, so a zero character is
    // never in the set.
    for (; set && *set; ++set)
        if (*set == ch)
            return true;
    return false;
}

template <typename Ch>
const Ch* EmptyOr(const Ch* psz)
{
    // One static empty string per character type, used wherever a null pointer is taken as "".
    static const Ch empty[1] = {};
    return psz ? psz : empty;
}

void Assign(std::wstring& out, const char* psz) { out = Widen(psz, -1); }
void Assign(std::string& out, const wchar_t* psz) { out = Narrow(psz, -1); }

// String resources are stored wide; a narrow string converts.
bool LoadResourceString(HINSTANCE hInstance, UINT nID, std::wstring& out)
{
    const wchar_t* p = nullptr;
    // A buffer length of 0 makes LoadStringW return a read-only pointer into the resource and the
    // string's length; that text is not null-terminated, so it is copied with the explicit count.
    int n = ::LoadStringW(hInstance, nID, reinterpret_cast<LPWSTR>(&p), 0);
    if (n <= 0 || !p)
        return false;
    out.assign(p, static_cast<size_t>(n));
    return true;
}
bool LoadResourceString(HINSTANCE hInstance, UINT nID, std::string& out)
{
    std::wstring wide;
    if (!LoadResourceString(hInstance, nID, wide))
        return false;
    out = Narrow(wide.c_str(), static_cast<int>(wide.size()));
    return true;
}

}  // namespace

template <typename Ch>
CStringT<Ch>::CStringT(PCXSTR psz)
{
    // A pointer that passes IS_INTRESOURCE is a string resource ID, and the string loads it; if
    // the load fails, the string stays empty.
    if (psz && IS_INTRESOURCE(psz))
        LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(psz)));
    else if (psz)
        m_str = psz;
}

template <typename Ch>
CStringT<Ch>::CStringT(PCXSTR pch, int nLength)
{
    // A null pointer or a non-positive length gives an empty string; otherwise exactly nLength
    // characters are copied.
    if (pch && nLength > 0)
        m_str.assign(pch, static_cast<size_t>(nLength));
}

template <typename Ch>
CStringT<Ch>::CStringT(Ch ch, int nRepeat)
{
    if (nRepeat > 0)
        m_str.assign(static_cast<size_t>(nRepeat), ch);
}

template <typename Ch>
CStringT<Ch>::CStringT(PCYSTR psz)
{
    // Converts from the other character type through the thread's code page.
    Assign(m_str, psz);
}

template <typename Ch>
CStringT<Ch>::CStringT(const CStringT<YCHAR>& str)
{
    Assign(m_str, str.GetString());
}

template <typename Ch>
int CStringT<Ch>::Compare(PCXSTR psz) const
{
    // A null argument is compared as the empty string.
    return Cmp(m_str.c_str(), EmptyOr(psz));
}

template <typename Ch>
int CStringT<Ch>::CompareNoCase(PCXSTR psz) const
{
    return CmpNoCase(m_str.c_str(), EmptyOr(psz));
}

template <typename Ch>
int CStringT<Ch>::Collate(PCXSTR psz) const
{
    // lstrcmp compares by the user's locale rather than by code value.
    return Coll(m_str.c_str(), EmptyOr(psz));
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::Mid(int iFirst) const
{
    return Mid(iFirst, GetLength());
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::Mid(int iFirst, int nCount) const
{
    // Both arguments are clamped. Example: "hello".Mid(3, 10) cuts the count to 2 and gives "lo";
    // a start of 7 gives an empty string.
    if (iFirst < 0)
        iFirst = 0;
    if (nCount < 0)
        nCount = 0;
    if (iFirst >= GetLength())
        return CStringT();
    nCount = std::min(nCount, GetLength() - iFirst);
    return CStringT(m_str.substr(static_cast<size_t>(iFirst), static_cast<size_t>(nCount)));
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::Left(int nCount) const
{
    return Mid(0, nCount);
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::Right(int nCount) const
{
    // Example: "hello".Right(3) clamps to 3 and takes Mid(2, 3), which is "llo"; a negative count
    // gives an empty string.
    nCount = std::max(0, std::min(nCount, GetLength()));
    return Mid(GetLength() - nCount, nCount);
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::SpanIncluding(PCXSTR pszCharSet) const
{
    int n = 0;
    // Takes the leading run of characters that are in the set and stops at the first one that is
    // not.
    while (n < GetLength() && InSet(m_str[static_cast<size_t>(n)], pszCharSet))
        ++n;
    return Left(n);
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::SpanExcluding(PCXSTR pszCharSet) const
{
    int n = 0;
    while (n < GetLength() && !InSet(m_str[static_cast<size_t>(n)], pszCharSet))
        ++n;
    return Left(n);
}

template <typename Ch>
int CStringT<Ch>::Find(Ch ch, int iStart) const
{
    // A start before 0 or at or past the end returns -1 without searching.
    if (iStart < 0 || iStart >= GetLength())
        return -1;
    size_t pos = m_str.find(ch, static_cast<size_t>(iStart));
    return pos == std::basic_string<Ch>::npos ? -1 : static_cast<int>(pos);
}

template <typename Ch>
int CStringT<Ch>::Find(PCXSTR pszSub, int iStart) const
{
    // Unlike the character search, a start equal to the length is allowed, so an empty substring
    // there is found at the end.
    if (!pszSub || iStart < 0 || iStart > GetLength())
        return -1;
    size_t pos = m_str.find(pszSub, static_cast<size_t>(iStart));
    return pos == std::basic_string<Ch>::npos ? -1 : static_cast<int>(pos);
}

template <typename Ch>
int CStringT<Ch>::ReverseFind(Ch ch) const
{
    size_t pos = m_str.rfind(ch);
    return pos == std::basic_string<Ch>::npos ? -1 : static_cast<int>(pos);
}

template <typename Ch>
int CStringT<Ch>::FindOneOf(PCXSTR pszCharSet) const
{
    if (!pszCharSet)
        return -1;
    size_t pos = m_str.find_first_of(pszCharSet);
    return pos == std::basic_string<Ch>::npos ? -1 : static_cast<int>(pos);
}

template <typename Ch>
int CStringT<Ch>::Replace(Ch chOld, Ch chNew)
{
    int n = 0;
    for (Ch& c : m_str)
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    return n;
}

template <typename Ch>
int CStringT<Ch>::Replace(PCXSTR pszOld, PCXSTR pszNew)
{
    // An empty pattern returns 0, because it would match at every position.
    if (!pszOld || !*pszOld)
        return 0;
    const std::basic_string<Ch> from(pszOld), to(EmptyOr(pszNew));
    int n = 0;
    // The search resumes after the inserted text, so a replacement containing the old text is not
    // scanned again. Example: replacing "a" with "ab" in "aa" gives "abab" with n = 2.
    for (size_t pos = m_str.find(from); pos != std::basic_string<Ch>::npos; pos = m_str.find(from, pos + to.size())) {
        m_str.replace(pos, from.size(), to);
        ++n;
    }
    return n;
}

template <typename Ch>
int CStringT<Ch>::Remove(Ch ch)
{
    size_t before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    // The count removed is the drop in length.
    return static_cast<int>(before - m_str.size());
}

template <typename Ch>
int CStringT<Ch>::Insert(int iIndex, Ch ch)
{
    // The index is clamped to the range 0 through the length; the return value is the new length.
    iIndex = std::max(0, std::min(iIndex, GetLength()));
    m_str.insert(static_cast<size_t>(iIndex), 1, ch);
    return GetLength();
}

template <typename Ch>
int CStringT<Ch>::Insert(int iIndex, PCXSTR psz)
{
    iIndex = std::max(0, std::min(iIndex, GetLength()));
    m_str.insert(static_cast<size_t>(iIndex), EmptyOr(psz));
    return GetLength();
}

template <typename Ch>
int CStringT<Ch>::Delete(int iIndex, int nCount)
{
    if (iIndex < 0)
        iIndex = 0;
    // A start past the end or a non-positive count deletes nothing; the count is cut to what
    // remains.
    if (nCount > 0 && iIndex < GetLength())
        m_str.erase(static_cast<size_t>(iIndex), static_cast<size_t>(std::min(nCount, GetLength() - iIndex)));
    return GetLength();
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::MakeUpper()
{
    // Indexing [0] on an empty string is valid, and Upper skips a zero length.
    Upper(&m_str[0], m_str.size());
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::MakeLower()
{
    Lower(&m_str[0], m_str.size());
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimLeft()
{
    size_t n = 0;
    while (n < m_str.size() && IsSpace(m_str[n]))
        ++n;
    m_str.erase(0, n);
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimLeft(Ch chTarget)
{
    // A one-character set; a chTarget of 0 makes it empty, and nothing is trimmed.
    Ch set[2] = {chTarget, 0};
    return TrimLeft(set);
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimLeft(PCXSTR pszTargets)
{
    size_t n = 0;
    while (n < m_str.size() && InSet(m_str[n], pszTargets))
        ++n;
    m_str.erase(0, n);
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimRight()
{
    size_t n = m_str.size();
    while (n > 0 && IsSpace(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimRight(Ch chTarget)
{
    Ch set[2] = {chTarget, 0};
    return TrimRight(set);
}

template <typename Ch>
CStringT<Ch>& CStringT<Ch>::TrimRight(PCXSTR pszTargets)
{
    size_t n = m_str.size();
    while (n > 0 && InSet(m_str[n - 1], pszTargets))
        --n;
    m_str.resize(n);
    return *this;
}

template <typename Ch>
CStringT<Ch> CStringT<Ch>::Tokenize(PCXSTR pszTokens, int& iStart) const
{
    // A start outside the string ends the scan with -1 and an empty token.
    if (iStart < 0 || iStart >= GetLength()) {
        iStart = -1;
        return CStringT();
    }
    if (!pszTokens || !*pszTokens) {
        // With no delimiters the rest of the string is one token, and iStart moves to the end, so
        // the next call returns -1.
        CStringT rest = Mid(iStart);
        iStart = GetLength();
        return rest;
    }
    int from = iStart;
    while (from < GetLength() && InSet(m_str[static_cast<size_t>(from)], pszTokens))
        ++from;
    if (from >= GetLength()) {
        iStart = -1;
        return CStringT();
    }
    int to = from;
    while (to < GetLength() && !InSet(m_str[static_cast<size_t>(to)], pszTokens))
        ++to;
    // Example with "a,,b" and ",": a start of 0 gives "a" and iStart 2; the next call skips the
    // extra comma, gives "b" and iStart 5; the call after that returns -1.
    iStart = to + 1;
    return Mid(from, to - from);
}

template <typename Ch>
void CStringT<Ch>::FormatV(PCXSTR pszFormat, va_list args)
{
    // Format discards the old contents, then appends.
    Empty();
    AppendFormatV(pszFormat, args);
}

template <typename Ch>
void CStringT<Ch>::AppendFormatV(PCXSTR pszFormat, va_list args)
{
    if (!pszFormat)
        return;
    va_list counting;
    // Counting uses up a va_list, so it runs on a copy and the original stays unread for the real
    // write.
    va_copy(counting, args);
    int n = FormatCount(pszFormat, counting);
    va_end(counting);
    // A format error or an empty result leaves the string unchanged.
    if (n <= 0)
        return;
    size_t old = m_str.size();
    m_str.resize(old + static_cast<size_t>(n));
    // The buffer holds n characters and the string's own terminator.
    FormatInto(&m_str[old], static_cast<size_t>(n) + 1, pszFormat, args);
}

template <typename Ch>
void CStringT<Ch>::FormatCall(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

template <typename Ch>
void CStringT<Ch>::AppendFormatCall(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

template <typename Ch>
BOOL CStringT<Ch>::LoadString(UINT nID)
{
    // Along the resource chain (WinApp.h), asked for by the calling module.
    const HINSTANCE hAsking = AFX_CALLER_MODULE();
    // ResourceChain supplies the instances in order, starting from the asking module, and the
    // first one holding the ID wins; when none has it, the string is unchanged.
    for (HINSTANCE hInstance : afx_internal::ResourceChain(hAsking))
        if (LoadString(hInstance, nID))
            return TRUE;
    return FALSE;
}

template <typename Ch>
BOOL CStringT<Ch>::LoadString(HINSTANCE hInstance, UINT nID)
{
    std::basic_string<Ch> text;
    if (!LoadResourceString(hInstance, nID, text))
        return FALSE;
    // Assigns only on success, so a failed load keeps the old contents.
    m_str = text;
    return TRUE;
}

template <typename Ch>
typename CStringT<Ch>::PXSTR CStringT<Ch>::GetBuffer(int nMinBufferLength)
{
    // The buffer only grows here; a smaller request returns the current contents unchanged.
    if (nMinBufferLength > GetLength())
        m_str.resize(static_cast<size_t>(nMinBufferLength));
    return &m_str[0];
}

template <typename Ch>
typename CStringT<Ch>::PXSTR CStringT<Ch>::GetBufferSetLength(int nLength)
{
    // A negative length is treated as 0.
    m_str.resize(static_cast<size_t>(std::max(0, nLength)));
    return &m_str[0];
}

template <typename Ch>
void CStringT<Ch>::ReleaseBuffer(int nNewLength)
{
    // A negative length means up to the first null: a 10-character buffer holding "abc" then null
    // ends at length 3. A positive length resizes, padding with zeros when it grows.
    if (nNewLength < 0) {
        size_t n = 0;
        while (n < m_str.size() && m_str[n] != Ch())
            ++n;
        nNewLength = static_cast<int>(n);
    }
    m_str.resize(static_cast<size_t>(nNewLength));
}

// Both character types are instantiated here, so the template bodies can stay in this source file.
template class CStringT<wchar_t>;
template class CStringT<char>;
