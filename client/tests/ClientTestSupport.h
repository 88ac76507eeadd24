// Helpers of the client's window tests: pumping the test thread's messages
// until a condition holds, recording message boxes, and a top-level window
// that records what is posted to it.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include "WindowPixels.h"

#include <functional>
#include <string>
#include <vector>

namespace clienttest {

// Dispatches the thread's messages (through the layer's pre-translation)
// until pred() holds or the time runs out.
inline bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs = 10000)
{
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT)
        continue;
      if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
    if (pred && pred())
      return true;
    if (::GetTickCount() - start >= timeoutMs)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Answers every message box with IDOK and keeps its text.
class MessageBoxRecorder
{
public:
  MessageBoxRecorder()
  {
    AfxSetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT) {
      texts.push_back(text.GetString());
      captions.push_back(caption.GetString());
      return IDOK;
    });
  }
  ~MessageBoxRecorder() { AfxSetMessageBoxHook(nullptr); }
  std::vector<std::wstring> texts;
  std::vector<std::wstring> captions;
};

// Gives a folder more attributes than the folder one alone, as Windows
// gives a profile's Videos or Documents (read-only) or the application-data
// folder (hidden); returns what the folder reads back.
inline DWORD MarkFolder(const std::wstring& folder)
{
  ::SetFileAttributesW(folder.c_str(),
                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  return ::GetFileAttributesW(folder.c_str());
}

// The window's text asked of the window itself (also across processes,
// where GetWindowText would give only the text it was created with).
inline std::wstring WindowText(HWND window)
{
  const int n = static_cast<int>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  const int got = static_cast<int>(::SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(n + 1),
                                                  reinterpret_cast<LPARAM>(&text[0])));
  text.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return text;
}

// What the window shows now, copied from the screen, as 0x00RRGGBB values
// (not COLORREF order)
// row by row.
struct Pixels
{
  int width = 0;
  int height = 0;
  std::vector<unsigned> rgb;
  unsigned At(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  int Count(unsigned colour, int tolerance = 8) const
  {
    int n = 0;
    for (unsigned c : rgb) {
      const int dr = static_cast<int>((c >> 16) & 0xFF) - static_cast<int>((colour >> 16) & 0xFF);
      const int dg = static_cast<int>((c >> 8) & 0xFF) - static_cast<int>((colour >> 8) & 0xFF);
      const int db = static_cast<int>(c & 0xFF) - static_cast<int>(colour & 0xFF);
      if (dr * dr <= tolerance * tolerance && dg * dg <= tolerance * tolerance && db * db <= tolerance * tolerance)
        ++n;
    }
    return n;
  }
};

// Parts of the window beyond the screen's edges read as black. Only the part
// on the screen is asked for: this Wine returns nothing at all for a read
// whose source runs past the screen, and the client's frame lies a pixel
// beyond the right and bottom edges (so do the pictures of its right column).
inline Pixels Capture(HWND window)
{
  Pixels p;
  RECT rect;
  ::GetWindowRect(window, &rect);
  p.width = rect.right - rect.left;
  p.height = rect.bottom - rect.top;
  if (p.width <= 0 || p.height <= 0) {
    p.width = p.height = 0;
    return p;
  }
  p.rgb.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), 0u);
  const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  const RECT screenRect = { left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                            top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN) };
  RECT shown;
  if (!::IntersectRect(&shown, &rect, &screenRect))
    return p;
  const int w = shown.right - shown.left;
  const int h = shown.bottom - shown.top;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, w, h, screen, shown.left, shown.top, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<unsigned> part(static_cast<size_t>(w) * static_cast<size_t>(h));
  ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), part.data(), &info, DIB_RGB_COLORS);
  const int dx = shown.left - rect.left;
  const int dy = shown.top - rect.top;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.rgb[static_cast<size_t>(y + dy) * static_cast<size_t>(p.width) + static_cast<size_t>(x + dx)] =
        part[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0x00FFFFFF;
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return p;
}

inline Pixels FromBgra(const std::vector<uint8_t>& bytes, int width, int height)
{
  Pixels p;
  p.width = width;
  p.height = height;
  p.rgb.resize(bytes.size() / 4);
  for (size_t i = 0; i < p.rgb.size(); ++i)
    p.rgb[i] = (unsigned(bytes[4 * i + 2]) << 16) | (unsigned(bytes[4 * i + 1]) << 8) | bytes[4 * i];
  if (p.rgb.empty())
    p.width = p.height = 0;
  return p;
}

// What the window paints into its client area when asked to draw it into a
// bitmap of ours: unlike Capture, what covers it on the screen or a paint
// still pending changes nothing.
inline Pixels Printed(HWND window)
{
  int width = 0, height = 0;
  const std::vector<uint8_t> bytes = kivtest::PrintedClientPixels(window, &width, &height);
  return FromBgra(bytes, width, height);
}

// The client area as the window last painted it, read from the window's own
// surface: unlike Capture, another program's window over it on the shared
// test display changes nothing.
inline Pixels Painted(HWND window)
{
  int width = 0, height = 0;
  const std::vector<uint8_t> bytes = kivtest::ClientPixels(window, &width, &height);
  return FromBgra(bytes, width, height);
}

// Runs `opener`, which shows a dialog modally, and deals with that dialog
// through `script` once it shows (a visible captioned dialog of this
// thread); `script` must end it. Gives the dialog's caption, or an empty
// text when none showed.
inline std::wstring RunWithDialog(const std::function<void()>& opener, std::function<void(HWND)> script)
{
  static std::function<void(HWND)> s_script;
  static std::wstring s_caption;
  s_caption.clear();
  s_script = std::move(script);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND w, LPARAM) -> BOOL {
      wchar_t cls[16] = {};
      ::GetClassNameW(w, cls, 16);
      if (!s_script || !::IsWindowVisible(w) || std::wstring(cls) != L"#32770" ||
          (::GetWindowLongW(w, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
        return TRUE;
      s_caption = WindowText(w);
      std::function<void(HWND)> run = std::move(s_script);
      s_script = nullptr;
      run(w);
      return FALSE;
    }, 0);
  });
  opener();
  ::KillTimer(nullptr, timer);
  s_script = nullptr;
  return s_caption;
}

// Runs `opener`, which shows a full-screen view modally and returns once it
// has closed. Once `view()` shows, gives the focus to the window `focus()`
// inside it and presses `key` there, as a user would. True when the key
// closed the view; a view the key left open is closed after 5 seconds, so
// that the test goes on and fails.
inline bool KeyInFocusClosesView(const std::function<void()>& opener, std::function<HWND()> view,
                                 std::function<HWND()> focus, UINT key)
{
  struct Probe
  {
    std::function<HWND()> view, focus;
    UINT key = 0;
    bool pressed = false, focused = false, forced = false;
    DWORD sent = 0;
  };
  static Probe s_probe;
  s_probe = Probe{std::move(view), std::move(focus), key};
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
    const HWND dialog = s_probe.view();
    if (!s_probe.pressed) {
      if (dialog == nullptr || !::IsWindowVisible(dialog))
        return;
      const HWND child = s_probe.focus();
      ::SetFocus(child);
      s_probe.focused = child != nullptr && ::GetFocus() == child;
      ::PostMessageW(::GetFocus(), WM_KEYDOWN, s_probe.key, 0);
      s_probe.pressed = true;
      s_probe.sent = ::GetTickCount();
    } else if (dialog != nullptr && !s_probe.forced && ::GetTickCount() - s_probe.sent > 5000) {
      s_probe.forced = true;
      ::PostMessageW(dialog, WM_CLOSE, 0, 0);
    }
  });
  opener();
  ::KillTimer(nullptr, timer);
  EXPECT_TRUE(s_probe.pressed) << "the view did not show";
  EXPECT_TRUE(s_probe.focused) << "the focus did not go inside the view";
  return s_probe.pressed && !s_probe.forced;
}

// Clicks a dialog's button as its parent hears it.
inline void PressButton(HWND dialog, int id)
{
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Whether two 0x00RRGGBB colours differ by at most `tolerance` per component.
inline bool Near(unsigned a, unsigned b, int tolerance = 6)
{
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance)
      return false;
  }
  return true;
}

}  // namespace clienttest
