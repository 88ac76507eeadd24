// What a person sees of another process's windows, read from outside: the
// windows of a process, texts, list-view rows, and the pixels on the screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace windowprobe {

// WM_GETTEXT, which the system carries across processes.
std::wstring TextOf(HWND window);
// A text as UTF-8, for reports and summaries.
std::string Utf8(const std::wstring& text);
// The text in the given code page (CP_ACP: the system's ANSI code page).
std::string InCodePage(const std::wstring& text, UINT codePage);
bool HasClass(HWND window, const wchar_t* name);
std::vector<HWND> VisibleWindowsOf(DWORD processId);
// Every descendant of the window for which test() holds.
std::vector<HWND> Descendants(HWND window, const std::function<bool(HWND)>& test);
// The processes of that program name.
std::vector<DWORD> ProcessesNamed(const std::wstring& exeName);

// A window in a line of a report: its class, its text, and whether it is
// hidden or disabled.
std::wstring Describe(HWND window);
// What a process shows, for a report when it does not do what was asked:
// its visible top-level windows with the texts in them (a message box says
// its message), its active, focus and capture windows, and whether its
// windows' thread answers.
std::wstring DescribeProcess(DWORD processId);

// A list view of another process: its requests take their arguments in
// that process's memory.
class RemoteList
{
public:
  RemoteList(HANDLE process, HWND list) : m_process(process), m_list(list) {}
  int Count() const;
  std::wstring Text(int row, int column) const;
  bool SubItemRect(int row, int column, RECT* rect) const;
  int FindRow(const std::wstring& text, int column = 0) const;

private:
  bool Request(UINT message, WPARAM wParam, void* data, size_t size, bool textAfterItem) const;
  HANDLE m_process;
  HWND m_list;
};

// Pixels of the screen under a window (rows of blue, green, red, unused).
struct Picture
{
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  // Pixels within 'tolerance' of that colour (0x00RRGGBB) on every channel.
  int Count(uint32_t rgb, int tolerance = 24) const;
};
Picture Capture(HWND window);

// Puts a window of this process at the top of the topmost windows, on the
// display too. Another program's window can go up on the display over it
// while it stays first in the system's order of windows, and Wine puts a
// window up on the display only when it moves to the top of that order: so
// the window leaves the topmost band and comes back to its top.
void RaiseTopmost(HWND window);

// A click as the mouse makes it, at a point of the window's client area.
void Click(HWND window, POINT at);

// Polls until test() holds or the time passes.
bool WaitUntil(const std::function<bool()>& test, DWORD timeoutMs);

}  // namespace windowprobe
