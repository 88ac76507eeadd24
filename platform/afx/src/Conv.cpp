/*
 * Converts between text in a given code page and wide strings, returning an empty string for null,
 * empty or unconvertible input.
 */
#include <afx/Conv.h>

std::wstring AfxMultiByteToWide(LPCSTR psz, UINT nCodePage)
{
    if (!psz || !*psz)
        return std::wstring();
    int n = ::MultiByteToWideChar(nCodePage, 0, psz, -1, nullptr, 0);
    if (n <= 1)
        return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(nCodePage, 0, psz, -1, &out[0], n);
    // n counts the terminator, so "abc" sizes a buffer of 4 that is cut back to 3.
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string AfxWideToMultiByte(LPCWSTR psz, UINT nCodePage)
{
    if (!psz || !*psz)
        return std::string();
    int n = ::WideCharToMultiByte(nCodePage, 0, psz, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(nCodePage, 0, psz, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}
