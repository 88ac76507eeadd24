/*
 * Reads from outside what another process shows: its visible top-level windows, their texts,
 * list-view cells, and the screen pixels under a window. It can also post mouse clicks and poll a
 * condition while pumping messages. Every message sent to a foreign window uses SMTO_ABORTIFHUNG
 * with a 5-second limit, so a hung target yields empty or false results instead of blocking the
 * caller. RemoteList places each request's argument block in the target process's memory, sends
 * the message, and copies the block back.
 */
#include "WindowProbe.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <cstdlib>

namespace windowprobe {

std::string InCodePage(const std::wstring& text, UINT codePage)
{
  // With a length of -1, the count includes the terminating null, hence the length - 1 below. An
  // empty text or a failed conversion gives an empty string, and the second call is skipped.
  const int length = ::WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
  if (length > 1)
    ::WideCharToMultiByte(codePage, 0, text.c_str(), -1, &out[0], length, nullptr, nullptr);
  return out;
}

std::string Utf8(const std::wstring& text)
{
  return InCodePage(text, CP_UTF8);
}

std::wstring TextOf(HWND window)
{
  DWORD_PTR length = 0;
  // A hung window, or one that times out, reads as an empty text.
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
    return std::wstring();
  // One extra character for the terminating null.
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        5000, &copied);
  // The string stops at the first null. If the copy failed or the text shrank between the two
  // messages, the zero fill still ends it within the buffer.
  return text.data();
}

bool HasClass(HWND window, const wchar_t* name)
{
  // Class names longer than 63 characters are cut off, and the comparison ignores case.
  wchar_t text[64] = {0};
  ::GetClassNameW(window, text, 64);
  return ::lstrcmpiW(text, name) == 0;
}

namespace {

struct Search
{
  DWORD processId;
  std::vector<HWND> found;
  static BOOL CALLBACK Visit(HWND window, LPARAM data)
  {
    Search* self = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == self->processId && ::IsWindowVisible(window))
      self->found.push_back(window);
    // Returning TRUE keeps the enumeration going over every top-level window.
    return TRUE;
  }
};

struct ChildSearch
{
  // The pointer refers to the caller's function, which outlives the EnumChildWindows call that
  // uses it.
  const std::function<bool(HWND)>* test;
  std::vector<HWND> found;
  static BOOL CALLBACK Visit(HWND window, LPARAM data)
  {
    ChildSearch* self = reinterpret_cast<ChildSearch*>(data);
    if ((*self->test)(window))
      self->found.push_back(window);
    return TRUE;
  }
};

}  // namespace

// EnumWindows visits only top-level windows, so child controls are never included here.
std::vector<HWND> VisibleWindowsOf(DWORD processId)
{
  Search search{processId, {}};
  ::EnumWindows(&Search::Visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// EnumChildWindows walks all descendants, not only the direct children.
std::vector<HWND> Descendants(HWND window, const std::function<bool(HWND)>& test)
{
  ChildSearch search{&test, {}};
  ::EnumChildWindows(window, &ChildSearch::Visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring Describe(HWND window)
{
  if (window == nullptr)
    return L"none";
  if (!::IsWindow(window))
    return L"a window that is gone";
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  // Produces lines such as [Button] "OK" disabled.
  std::wstring line = L"[" + std::wstring(name) + L"] \"" + TextOf(window) + L"\"";
  if (!::IsWindowVisible(window))
    line += L" hidden";
  if (!::IsWindowEnabled(window))
    line += L" disabled";
  return line;
}

std::wstring DescribeProcess(DWORD processId)
{
  const std::vector<HWND> windows = VisibleWindowsOf(processId);
  if (windows.empty())
    return L"no visible window";
  // A thread that does not answer is not asked for texts either.
  DWORD_PTR result = 0;
  // WM_NULL does nothing, so any answer within the limit shows that the first window's thread is
  // pumping messages.
  const bool answers =
      ::SendMessageTimeoutW(windows.front(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
  std::wstring report = answers ? L"" : L"its windows' thread does not answer within 5 s; ";
  for (size_t w = 0; w < windows.size(); ++w) {
    HWND window = windows[w];
    // When the thread does not answer, only class names are listed, because reading them needs no
    // message.
    if (!answers) {
      wchar_t name[64] = {};
      ::GetClassNameW(window, name, 64);
      report += (w == 0 ? L"[" : L"; [") + std::wstring(name) + L"]";
      continue;
    }
    report += (w == 0 ? L"" : L"; ") + Describe(window);
    // The texts a dialog or message box shows.
    const std::vector<HWND> texts = Descendants(window, [](HWND child) {
      return ::IsWindowVisible(child) && HasClass(child, L"Static") && !TextOf(child).empty();
    });
    // At most four static texts are quoted per window.
    for (size_t i = 0; i < texts.size() && i < 4; ++i)
      report += L" saying \"" + TextOf(texts[i]) + L"\"";
  }
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  const DWORD thread = ::GetWindowThreadProcessId(windows.front(), nullptr);
  // Active, focus and capture are read for the first window's thread only.
  if (answers && ::GetGUIThreadInfo(thread, &info))
    report += L"; active " + Describe(info.hwndActive) + L", focus " + Describe(info.hwndFocus) + L", capture " +
              Describe(info.hwndCapture) + (info.flags & GUI_INMENUMODE ? L", in a menu" : L"") +
              (info.flags & GUI_INMOVESIZE ? L", moving or sizing" : L"");
  return report;
}

std::vector<DWORD> ProcessesNamed(const std::wstring& exeName)
{
  std::vector<DWORD> found;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE)
    return found;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof(entry);
  // Names match exactly, ignoring case, and every matching process is returned. A failed snapshot
  // gives an empty list.
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
    if (::lstrcmpiW(entry.szExeFile, exeName.c_str()) == 0)
      found.push_back(entry.th32ProcessID);
  }
  ::CloseHandle(snapshot);
  return found;
}

// The block is copied into memory allocated in the target, the message is sent with the remote
// address, and the whole block is copied back over the caller's. The result is false if
// allocation, the write, the send or the read-back fails. The remote memory is released in every
// case.
bool RemoteList::Request(UINT message, WPARAM wParam, void* data, size_t size, bool textAfterItem) const
{
  void* remote = ::VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr)
    return false;
  bool done = false;
  if (::WriteProcessMemory(m_process, remote, data, size, nullptr)) {
    // The text pointer must point into the target's memory, at the buffer that follows the LVITEMW
    // in the same block.
    if (textAfterItem) {
      LVITEMW item = *static_cast<LVITEMW*>(data);
      item.pszText = reinterpret_cast<LPWSTR>(static_cast<char*>(remote) + sizeof(LVITEMW));
      ::WriteProcessMemory(m_process, remote, &item, sizeof(item), nullptr);
    }
    DWORD_PTR result = 0;
    if (::SendMessageTimeoutW(m_list, message, wParam, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000,
                              &result))
      done = ::ReadProcessMemory(m_process, remote, data, size, nullptr) != FALSE;
  }
  ::VirtualFreeEx(m_process, remote, 0, MEM_RELEASE);
  return done;
}

int RemoteList::Count() const
{
  DWORD_PTR count = 0;
  // A timeout reads as zero rows, the same as an empty list.
  if (!::SendMessageTimeoutW(m_list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count))
    return 0;
  return static_cast<int>(count);
}

std::wstring RemoteList::Text(int row, int column) const
{
  const int kChars = 256;
  // The layout is one LVITEMW followed by 256 characters of text buffer, all zeroed.
  std::vector<char> block(sizeof(LVITEMW) + kChars * sizeof(wchar_t), 0);
  LVITEMW* item = reinterpret_cast<LVITEMW*>(block.data());
  item->iSubItem = column;
  item->cchTextMax = kChars;
  if (!Request(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), block.data(), block.size(), true))
    return std::wstring();
  const wchar_t* text = reinterpret_cast<const wchar_t*>(block.data() + sizeof(LVITEMW));
  // wcsnlen keeps the read within the buffer even if the target wrote no null.
  return std::wstring(text, ::wcsnlen(text, kChars));
}

bool RemoteList::SubItemRect(int row, int column, RECT* rect) const
{
  RECT bounds = {};
  // LVM_GETSUBITEMRECT takes the subitem index in top and the kind of rectangle in left.
  bounds.top = column;
  bounds.left = LVIR_BOUNDS;
  if (!Request(LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), &bounds, sizeof(bounds), false))
    return false;
  *rect = bounds;
  return true;
}

int RemoteList::FindRow(const std::wstring& text, int column) const
{
  const int count = Count();
  // Rows are scanned in order, so the first match wins; each row costs a remote round trip. The
  // result is -1 when no row matches.
  for (int row = 0; row < count; ++row) {
    if (Text(row, column) == text)
      return row;
  }
  return -1;
}

int Picture::Count(uint32_t rgb, int tolerance) const
{
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int count = 0;
  // Bytes come in blue, green, red, unused order. For 0x00FF8000 with a tolerance of 24, the pixel
  // B=10, G=140, R=250 counts.
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    if (std::abs(pixels[i] - b) <= tolerance && std::abs(pixels[i + 1] - g) <= tolerance &&
        std::abs(pixels[i + 2] - r) <= tolerance)
      ++count;
  }
  return count;
}

Picture Capture(HWND window)
{
  Picture picture;
  RECT area = {};
  // The client rectangle starts at 0,0, so right and bottom are its width and height.
  if (!::GetClientRect(window, &area) || area.right <= 0 || area.bottom <= 0)
    return picture;
  POINT origin = {0, 0};
  ::ClientToScreen(window, &origin);
  picture.width = area.right;
  picture.height = area.bottom;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = picture.width;
  // A negative height makes the rows top-down, so row 0 is the top of the client area.
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    // Only the part on the screen is read (the rest stays black): a read
    // whose source runs past the screen's edge gives nothing at all under
    // Wine, and the client's frame reaches a pixel beyond the right and
    // bottom edges, and with it the pictures of its right column.
    const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    // The virtual screen can start at negative coordinates when monitors lie left of or above the
    // primary one.
    const RECT screenArea = {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                             top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    const RECT whole = {origin.x, origin.y, origin.x + picture.width, origin.y + picture.height};
    RECT shown = {};
    // For a client at x 1900 that is 100 wide, on a screen ending at 1920, only 20 columns are
    // copied, into destination x 0.
    if (::IntersectRect(&shown, &whole, &screenArea))
      ::BitBlt(memory, shown.left - origin.x, shown.top - origin.y, shown.right - shown.left,
               shown.bottom - shown.top, screen, shown.left, shown.top, SRCCOPY);
    ::GdiFlush();
    const uint8_t* from = static_cast<const uint8_t*>(bits);
    // A 32-bit row needs no padding, so the bitmap is exactly width times height times 4 bytes. If
    // the section could not be made, width and height are still set but there are no pixels.
    picture.pixels.assign(from, from + size_t(picture.width) * picture.height * 4);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
  }
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return picture;
}

void RaiseTopmost(HWND window)
{
  ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void Click(HWND window, POINT at)
{
  // Coordinates are client-relative and packed into 16 bits each.
  const LPARAM where = MAKELPARAM(at.x, at.y);
  ::PostMessageW(window, WM_MOUSEMOVE, 0, where);
  ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
  ::PostMessageW(window, WM_LBUTTONUP, 0, where);
}

// The test runs before the deadline check, so a condition true at the deadline still returns true,
// and a timeout of 0 tests exactly once. The unsigned subtraction survives the wrap of
// GetTickCount.
bool WaitUntil(const std::function<bool()>& test, DWORD timeoutMs)
{
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (test())
      return true;
    if (::GetTickCount() - start >= timeoutMs)
      return false;
    // Keeps this thread's own windows (the second terminal's) painted.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(50);
  }
}

}  // namespace windowprobe
