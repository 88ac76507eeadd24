// Started by PlaxWithoutFiltrumTest from a folder that holds every DLL of
// the build but Filtrum.dll. Binds plax.dll through its import table, as the
// engine does: the process starts only when plax.dll loads without
// Filtrum.dll. Then makes a whiteboard (whose frame asks the message filter
// where Windows reports major version 6, as this Wine does), draws a
// received red rectangle over the whole page and ends with 0 when the view
// shows it. Any other exit code names the step that failed.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "BoardAction.h"
#include "WindowPixels.h"
#include "Whiteboard.h"

extern "C" __declspec(dllimport) CWhiteboard* KIV_CreateWhiteboard();
extern "C" __declspec(dllimport) void KIV_DestoryWhiteboard(CWhiteboard* whiteboard);

namespace {

constexpr UINT kViewId = 0xE900;

// The drawing view: the pane of that id inside the tab view, not the tab
// view itself (a child of the frame with the same id).
HWND DrawingView(HWND frame)
{
  struct Search {
    HWND frame, found;
  } search{frame, nullptr};
  ::EnumChildWindows(
      frame,
      [](HWND window, LPARAM data) -> BOOL {
        Search* s = reinterpret_cast<Search*>(data);
        if (::GetDlgCtrlID(window) == int(kViewId) && ::GetParent(window) != s->frame) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

COLORREF CentrePixel(HWND view)
{
  int width = 0, height = 0;
  const std::vector<uint8_t> bytes = kivtest::PrintedClientPixels(view, &width, &height);
  if (width <= 0 || height <= 0 || bytes.size() < size_t(width) * size_t(height) * 4)
    return CLR_INVALID;
  const size_t at = (size_t(height / 2) * size_t(width) + size_t(width / 2)) * 4;
  return RGB(bytes[at + 2], bytes[at + 1], bytes[at]);
}

void PumpFor(DWORD milliseconds)
{
  const DWORD start = ::GetTickCount();
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  } while (::GetTickCount() - start < milliseconds);
}

}  // namespace

int main()
{
  if (::GetModuleHandleW(L"Filtrum.dll") != nullptr)
    return 10;
  CWhiteboard* whiteboard = KIV_CreateWhiteboard();
  if (whiteboard == nullptr)
    return 11;
  HWND frame = static_cast<HWND>(whiteboard->GetWindowHandle());
  // Sized but left hidden: the view prints itself, and the screen stays the
  // window tests' own.
  ::SetWindowPos(frame, nullptr, 0, 0, 760, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  HWND view = DrawingView(frame);
  if (view == nullptr)
    return 12;

  using namespace plax;
  Fields f{};
  f[kMarker] = 2, f[kOperation] = 1, f[kObjectType] = kTypeRectangle, f[kObjectId] = 0x60000;
  f[kLeft] = 0, f[kTop] = 0, f[kRight] = 900, f[kBottom] = 1260;
  f[kPenWidthX] = f[kPenWidthY] = 1, f[kPenColour] = f[kBrushColour] = RGB(255, 0, 0);
  std::vector<uint8_t> record(72);
  WriteHeader(record.data(), f);
  if (!whiteboard->ReceiveAction(record.data(), record.size()))
    return 13;
  // The record is applied on the frame's thread, this one, from its queue.
  const DWORD start = ::GetTickCount();
  COLORREF seen = CLR_INVALID;
  while ((seen = CentrePixel(view)) != RGB(255, 0, 0) && ::GetTickCount() - start < 30000)
    PumpFor(50);
  if (seen != RGB(255, 0, 0)) {
    std::printf("the view's centre shows %06lx\n", static_cast<unsigned long>(seen));
    return 14;
  }
  // Nothing found a Filtrum.dll elsewhere meanwhile.
  if (::GetModuleHandleW(L"Filtrum.dll") != nullptr)
    return 15;
  KIV_DestoryWhiteboard(whiteboard);
  ::DestroyWindow(frame);
  return 0;
}
