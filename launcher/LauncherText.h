// Texts between the engine and the windows: the engine's PString is in the
// system's ANSI code page (936 here) unless the manager sent it as UTF-8
// (conference names, user names); the windows speak UTF-16.
#pragma once

#include <afxwin.h>

#include <ptlib.h>

inline CString FromAnsi(const PString& text)
{
  return CString(CA2W(text.GetPointer()));
}

inline CString FromUtf8(const PString& text)
{
  return CString(CA2W(text.GetPointer(), CP_UTF8));
}

inline PString ToAnsi(const CString& text)
{
  return PString(static_cast<LPSTR>(CW2A(text)));
}
