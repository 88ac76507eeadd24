// Text conversions between code pages in the form ATL code writes them:
// CA2W(psz) converts from the thread's ANSI code page, CA2W(psz, CP_UTF8)
// from UTF-8, CW2A the other way. The object holds the converted text for
// the duration of the expression (or longer, when named).
#pragma once
#include <afx/String.h>

#include <string>

// MultiByteToWideChar / WideCharToMultiByte of a whole zero-terminated text.
std::wstring AfxMultiByteToWide(LPCSTR psz, UINT nCodePage);
std::string AfxWideToMultiByte(LPCWSTR psz, UINT nCodePage);

class CA2W {
public:
    explicit CA2W(LPCSTR psz, UINT nCodePage = CP_THREAD_ACP) : m_str(AfxMultiByteToWide(psz, nCodePage)) {}
    operator LPWSTR() const { return const_cast<LPWSTR>(m_str.c_str()); }
    operator CStringW() const { return CStringW(m_str); }

private:
    std::wstring m_str;
};

class CW2A {
public:
    explicit CW2A(LPCWSTR psz, UINT nCodePage = CP_THREAD_ACP) : m_str(AfxWideToMultiByte(psz, nCodePage)) {}
    operator LPSTR() const { return const_cast<LPSTR>(m_str.c_str()); }
    operator CStringA() const { return CStringA(m_str); }

private:
    std::string m_str;
};

// Wide to wide: the text passes unchanged.
class CW2W {
public:
    explicit CW2W(LPCWSTR psz, UINT = CP_THREAD_ACP) : m_psz(psz) {}
    operator LPWSTR() const { return const_cast<LPWSTR>(m_psz); }

private:
    LPCWSTR m_psz;
};

// TCHAR is wide in this layer.
typedef CA2W CA2T;
typedef CA2W CA2CT;
typedef CW2A CT2A;
typedef CW2A CT2CA;
typedef CW2W CW2T;
typedef CW2W CW2CT;
typedef CW2W CT2W;
typedef CW2W CT2CW;
