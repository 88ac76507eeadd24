// What the whiteboard's window tests share: pumping this thread's messages
// until a condition holds or everything posted so far was handled, the
// colour the view paints at a point, GDI+ for the test program, a callback
// that relays every record to another whiteboard, a whiteboard made
// through the module interface with its frame on the screen, and the
// import's wait dialog.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "MainFrame.h"
#include "PlaxView.h"
#include "WhiteBoardImpl.h"
#include "WindowPixels.h"
#include "resource.h"

namespace {

using namespace plaxtest;

// Dispatches this thread's messages until pred() holds or the time is up.
bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs = 20000)
{
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (pred())
      return true;
    if (::GetTickCount() - start >= timeoutMs)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
}

// Everything posted to this thread's windows so far has been handled once
// a marker posted after it comes back (posted messages keep their order).
bool PumpPosted(HWND = nullptr)
{
  static const UINT marker = ::RegisterWindowMessageW(L"plax test marker");
  static WPARAM cookie = 0;
  const WPARAM mine = ++cookie;
  ::PostThreadMessageW(::GetCurrentThreadId(), marker, mine, 0);
  bool seen = false;
  const DWORD start = ::GetTickCount();
  while (!seen && ::GetTickCount() - start < 20000) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == nullptr && msg.message == marker) {
        seen = seen || msg.wParam == mine;
        continue;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (!seen)
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return seen;
}

// Every pixel a window paints into its client area, row by row, drawn into
// a bitmap of its own whatever covers the window on the screen.
std::vector<COLORREF> PrintedPixels(HWND window)
{
  int width = 0, height = 0;
  const std::vector<uint8_t> bytes = kivtest::PrintedClientPixels(window, &width, &height);
  std::vector<COLORREF> pixels(bytes.size() / 4);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = RGB(bytes[4 * i + 2], bytes[4 * i + 1], bytes[4 * i]);
  return pixels;
}

// The colour the view paints at client point (x, y); CLR_INVALID outside.
COLORREF PrintedPixel(HWND window, int x, int y)
{
  RECT client;
  ::GetClientRect(window, &client);
  const std::vector<COLORREF> pixels = PrintedPixels(window);
  if (x < 0 || y < 0 || x >= client.right || y >= client.bottom || pixels.empty())
    return CLR_INVALID;
  return pixels[size_t(y) * size_t(client.right) + size_t(x)];
}

class GdiplusEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
  }

private:
  ULONG_PTR m_token = 0;
};

::testing::Environment* const gdiplus = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

// Hands every record to another whiteboard as the engine would: through
// its ReceiveAction, from whatever thread.
class RelayCallback : public CPlaxCallback
{
public:
  CWhiteboard* peer = nullptr;
  std::vector<std::vector<uint8_t>> sent;
  std::atomic<int> scrolls{0};
  std::vector<std::pair<int, int>> positions;  // the scroll positions sent, in order
  bool chairman = true;

  void SendFile(const char*, int) override {}
  bool SendAction(const void* data, int length, int) override
  {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    sent.emplace_back(p, p + length);
    return peer ? peer->ReceiveAction(data, uint32_t(length)) : true;
  }
  int SendScrollPosition(int x, int y) override
  {
    positions.emplace_back(x, y);
    ++scrolls;
    return 0;
  }
  bool CancelFileSend(int) override { return true; }
  bool CanBroadcast() override { return chairman; }
};

struct Board {
  CWhiteBoardImpl whiteboard;
  RelayCallback callback;

  explicit Board(uint32_t memberId, int x)
  {
    whiteboard.SetLocalId(memberId);
    whiteboard.SetPrintFolder("C:\\print");
    whiteboard.SetMaxPrintPages(100);
    whiteboard.SetCallback(&callback);
    ::SetWindowPos(Frame(), HWND_TOP, x, 0, 760, 700, SWP_SHOWWINDOW);
    PumpPosted(Frame());
  }
  ~Board()
  {
    ::DestroyWindow(Frame());
  }
  HWND Frame() { return static_cast<HWND>(whiteboard.GetWindowHandle()); }
  CPlaxView* View() { return whiteboard.Frame()->GetView(); }
  HWND ViewWindow() { return View()->GetSafeHwnd(); }
  CPlaxModel& Model() { return View()->Model(); }

  // Client point of a page point (document units).
  POINT Client(int x, int y)
  {
    int32_t ox = 0, oy = 0;
    Model().GetPageOrigin(ox, oy);
    const float z = Model().GetZoom();
    const CPoint scroll = View()->GetScrollPosition();
    return {ToScreen(x, z, ox) - scroll.x, ToScreen(y, z, oy) - scroll.y};
  }
  void Drag(int x1, int y1, int x2, int y2)
  {
    const POINT a = Client(x1, y1), b = Client(x2, y2), m = Client((x1 + x2) / 2, (y1 + y2) / 2);
    HWND v = ViewWindow();
    ::SendMessageW(v, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
    ::SendMessageW(v, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(m.x, m.y));
    ::SendMessageW(v, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
    ::SendMessageW(v, WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
  }
  COLORREF PixelAt(int x, int y)
  {
    const POINT p = Client(x, y);
    return PrintedPixel(ViewWindow(), p.x, p.y);
  }
};

inline std::wstring BinFolder()
{
  wchar_t path[MAX_PATH];
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The import's wait dialog of this process, once it is shown.
inline HWND WaitDialog()
{
  HWND found = nullptr;
  ::EnumWindows(
      [](HWND window, LPARAM out) -> BOOL {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window) && ::GetDlgItem(window, IDC_WAIT_TEXT)) {
          *reinterpret_cast<HWND*>(out) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

} // namespace
