// Message boxes: AfxMessageBox and CWnd::MessageBox both end in
// AfxShowMessageBox, which calls ::MessageBox, or, while a hook is set, the
// hook instead: tests see the text, caption and type and give the answer.
#pragma once
#include <afx/String.h>

#include <functional>

// Gets what would be shown and returns the button pressed (IDOK, IDYES, ...).
typedef std::function<int(HWND hWndOwner, const CString& text, const CString& caption, UINT nType)> AfxMessageBoxHook;

// Sets the hook (an empty one shows boxes again) and returns the previous one.
AfxMessageBoxHook AfxSetMessageBoxHook(AfxMessageBoxHook hook);

int AfxShowMessageBox(HWND hWndOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType);
// Owned by the main window's last active pop-up (or the active window),
// with the application's name as caption.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
