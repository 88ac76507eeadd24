// What the chairman, member and settings dialogs share: the text
// conversions at the engine's edge, the house rule that Enter and Escape
// close no dialog, and the look of their message boxes.
#pragma once

#include <afxwin.h>

#include <string>

#include <ptlib.h>

#include "ClientPaths.h"

namespace dialogsupport {

// Engine texts: names come in UTF-8, configuration texts and paths in the
// thread's ANSI code page.
inline CString FromUtf8(const char* text)
{
  return CString(AfxMultiByteToWide(text == nullptr ? "" : text, CP_UTF8).c_str());
}
inline CString FromAnsi(const char* text)
{
  return CString(clientpaths::AnsiToWide(text).c_str());
}
inline PString ToAnsi(const wchar_t* text)
{
  return clientpaths::WideToSetting(text == nullptr ? L"" : text);
}

// True for the Enter and Escape key presses a dialog swallows.
inline bool IsEnterOrEscape(const MSG* msg)
{
  return msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}

inline void Inform(CWnd* owner, const wchar_t* text)
{
  AfxShowMessageBox(owner != nullptr ? owner->GetSafeHwnd() : nullptr, text, L"提示", MB_OK | MB_ICONINFORMATION);
}

// The text of a combo box item.
inline CString ItemText(HWND box, int index)
{
  const int length = static_cast<int>(::SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
  if (length < 0)
    return CString();
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  ::SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(length));
  return CString(text.c_str());
}

}  // namespace dialogsupport
