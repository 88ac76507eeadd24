/*
 * Keeps one process-wide edit control, created lazily as a child of the view and subclassed so
 * that it grows while the user types. Get makes the control, or makes it again if its window is
 * gone, and installs WrapperProc. Show places and focuses the control, Text reads what was typed,
 * and Finish or Discard empty and hide it. HideIfShown works before any Get.
 */
#include "TextEditor.h"

#include <afxwin.h>

namespace {

// Created by the first Get and kept for the process; only the edit window it holds is made again
// when the old one is gone.
CPlaxTextEditor* g_editor = nullptr;

} // namespace

CPlaxTextEditor& CPlaxTextEditor::Get(CWnd* view)
{
  if (!g_editor)
    g_editor = new CPlaxTextEditor;
  // A child edit is destroyed with its parent view, which leaves a stale handle behind: IsWindow
  // catches this, and a new edit is made under the view passed in now.
  if (!g_editor->m_edit || !::IsWindow(g_editor->m_edit)) {
    // Child, border, multi-line, auto scroll both ways; hidden.
    g_editor->m_edit = ::CreateWindowExW(0, L"EDIT", L"", 0x408000C4 & ~WS_VISIBLE, 0, 0, 1, 1,
                                         view->GetSafeHwnd(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // The previous procedure is kept so that WrapperProc can hand every message on to it before
    // doing its own work.
    g_editor->m_previous = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(g_editor->m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WrapperProc)));
    ::SendMessageW(g_editor->m_edit, EM_LIMITTEXT, kTextLimit, 0);
  }
  return *g_editor;
}

void CPlaxTextEditor::HideIfShown()
{
  if (g_editor && g_editor->m_edit && ::IsWindowVisible(g_editor->m_edit))
    ::ShowWindow(g_editor->m_edit, SW_HIDE);
}

LRESULT CALLBACK CPlaxTextEditor::WrapperProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  // The edit handles the message first, so on WM_CHAR the text already holds the typed character
  // when it is measured.
  const LRESULT result = ::CallWindowProcW(g_editor->m_previous, hwnd, message, wParam, lParam);
  if (message == WM_CHAR) {
    // The box grows to hold what is typed, its corner staying put.
    const int length = ::GetWindowTextLengthW(hwnd);
    // One extra unit for the NUL that GetWindowTextW writes; the resize drops it again. An empty
    // edit gives a buffer of one unit.
    std::wstring text(size_t(length) + 1, L'\0');
    ::GetWindowTextW(hwnd, &text[0], length + 1);
    text.resize(size_t(length));
    RECT client;
    ::GetClientRect(hwnd, &client);
    HDC dc = ::GetDC(hwnd);
    // The text is measured in the edit's own font, and the old font goes back before the DC is
    // released.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    RECT measured = {0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), int(text.size()), &measured, DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);
    // The box only grows, never shrinks, and SWP_NOMOVE keeps its top-left; for example, a
    // measured 180 x 16 text sets the window to 188 x 24.
    if (measured.right > client.right || measured.bottom > client.bottom)
      ::SetWindowPos(hwnd, nullptr, 0, 0, measured.right + 8, measured.bottom + 8,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return result;
}

std::u16string CPlaxTextEditor::Text() const
{
  const int length = ::GetWindowTextLengthW(m_edit);
  std::wstring text(size_t(length) + 1, L'\0');
  ::GetWindowTextW(m_edit, &text[0], length + 1);
  text.resize(size_t(length));
  // Each unit is copied as it is: wchar_t is 16 bits on Windows, so the UTF-16 units carry over
  // unchanged.
  return std::u16string(text.begin(), text.end());
}

void CPlaxTextEditor::Show(int x, int y)
{
  ::SetWindowPos(m_edit, HWND_TOP, x, y, 150, 20, SWP_SHOWWINDOW);
  ::SetFocus(m_edit);
}

void CPlaxTextEditor::Discard()
{
  ::SetWindowTextW(m_edit, L"");
  ::ShowWindow(m_edit, SW_HIDE);
}

RECT CPlaxTextEditor::Finish()
{
  // GetWindowRect gives screen coordinates; mapping both corners to the parent turns them into the
  // view's client coordinates.
  RECT r;
  ::GetWindowRect(m_edit, &r);
  ::MapWindowPoints(nullptr, ::GetParent(m_edit), reinterpret_cast<POINT*>(&r), 2);
  ::SetWindowTextW(m_edit, L"");
  ::ShowWindow(m_edit, SW_HIDE);
  return r;
}
