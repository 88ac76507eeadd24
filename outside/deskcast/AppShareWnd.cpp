// CAppShare over CAppShareCore with a window, and deskcast.dll's exports.
#include <windows.h>

#include <memory>
#include <string>

#include "AppShareCore.h"
#include "StandInWindow.h"
#include "AppShareWnd.h"

namespace {

// The window class of the frame area, registered by RegisterFrameClass and named in OnCreate's
// control list.
const wchar_t kFrameClassName[] = L"DeskcastFrame";
// The size the desktop is scaled to before sharing; it stays within CDeskFrame's 200 by 160 limit,
// and Layout shows it at twice this size.
const uint16_t kShareWidth = 160;
const uint16_t kShareHeight = 120;

// A 16-bit 5-6-5 top-down bitmap description for the frame's pixels.
struct Bitmap565
{
  // With BI_BITFIELDS the three colour masks must follow the header directly, which lets this
  // struct be passed where a BITMAPINFO is expected.
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

Bitmap565 Describe565(int width, int height)
{
  Bitmap565 info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height makes the bitmap top-down, so its rows match the frame's order, from the
  // top.
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  // The red, green and blue masks of 5-6-5: a pixel of 0xF800 is full red, 0x07E0 full green and
  // 0x001F full blue.
  info.masks[0] = 0xF800;
  info.masks[1] = 0x07E0;
  info.masks[2] = 0x001F;
  return info;
}

// The desktop, scaled down to the shared size.
bool CaptureDesktop(std::vector<uint16_t>& pixels)
{
  // Draws the whole primary screen, at the size the system metrics give, into a 160 by 120 DIB
  // section and copies its bits out; both device contexts are released on every path.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  Bitmap565 info = Describe565(kShareWidth, kShareHeight);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  bool ok = false;
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // HALFTONE averages source pixels when shrinking instead of dropping whole rows and columns.
    SetStretchBltMode(memory, HALFTONE);
    ok = StretchBlt(memory, 0, 0, kShareWidth, kShareHeight, screen, 0, 0,
                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SRCCOPY) != 0;
    // Flushes GDI's queued drawing so that the bits read below hold the stretched image.
    GdiFlush();
    // DIB rows are padded to 4 bytes: 160 pixels x 2 bytes needs none.
    const uint16_t* p = static_cast<const uint16_t*>(bits);
    // Copies 160 x 120 = 19200 pixels out before the bitmap they live in is deleted.
    pixels.assign(p, p + static_cast<size_t>(kShareWidth) * kShareHeight);
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

// The module the engine drives: each engine call goes to the core and is followed by Refresh,
// while the window thread paints the frame, handles the share button and copies the core's log
// into the list box.
class CAppShareModule : public CAppShare, private standin::CStandInWindow
{
public:
  bool Create()
  {
    return CStandInWindow::Create(L"DeskcastAppShare", L"桌面共享", 560, 300);
  }

  KIVWindowHandle GetWindowHandle() override { return Handle(); }
  void SetLocalId(int memberId) override { m_core.SetLocalId(memberId); Refresh(); }
  void SetOperateRight(bool granted) override { m_core.SetOperateRight(granted); Refresh(); }
  void ReceiveAction(const void* body, int length) override
  {
    m_core.ReceiveAction(body, length);
    Refresh();
  }
  void OnSharedFrame(const void* picture, int width, int height) override
  {
    m_core.OnSharedFrame(picture, width, height);
    Refresh();
  }
  void OnMemberLeft(int memberId) override { m_core.OnMemberLeft(memberId); Refresh(); }
  // Unlike the other engine calls, this one is not followed by a Refresh.
  int GetViewedMemberId() override { return m_core.GetViewedMemberId(); }
  void SetAuditControlRight(bool enable) override { m_core.SetAuditControlRight(enable); Refresh(); }
  void SetPromptSound(const char* waveFile) override { m_core.SetPromptSound(waveFile); Refresh(); }
  void SetShowExtraInfo(bool show) override { m_core.SetShowExtraInfo(show); Refresh(); }
  void SetCallback(CAppShareCallback* callback) override { m_core.SetCallback(callback); Refresh(); }

  // The frame area: paints the frame shown, scaled to the area.
  static LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
  {
    if (msg != WM_PAINT)
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT area;
    GetClientRect(hwnd, &area);
    // Reaches the module through the parent window's user-data value, because the frame area is a
    // child control with its own class procedure; a null pointer, or no frame yet, paints the area
    // gray.
    auto* window = reinterpret_cast<standin::CStandInWindow*>(GetWindowLongPtrW(GetParent(hwnd), GWLP_USERDATA));
    auto* self = static_cast<CAppShareModule*>(window);
    CDeskFrame frame;
    if (self != nullptr && self->m_core.GetFrame(frame)) {
      Bitmap565 info = Describe565(frame.width, frame.height);
      SetStretchBltMode(dc, COLORONCOLOR);
      // Stretches the frame's width x height pixels over the whole client area, so a 160 by 120
      // frame in the 320 by 240 area is drawn at twice its size; COLORONCOLOR drops pixels instead
      // of blending them.
      StretchDIBits(dc, 0, 0, area.right, area.bottom, 0, 0, frame.width, frame.height,
                    frame.pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    }
    else {
      FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    EndPaint(hwnd, &ps);
    return 0;
  }

private:
  void OnCreate() override
  {
    // Control ids come from AppShareWnd.h so each control can be found from outside; the frame
    // area uses the class registered below.
    const standin::ControlDef controls[] = {
      { kFrameClassName, L"", WS_BORDER, IDC_DESKCAST_FRAME },
      { L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, IDC_DESKCAST_LOG },
      { L"BUTTON", L"共享桌面", BS_PUSHBUTTON, IDC_DESKCAST_SHARE },
      { L"STATIC", L"", SS_LEFT, IDC_DESKCAST_FROM },
    };
    CreateControls(controls, sizeof(controls) / sizeof(controls[0]));
  }

  void OnCommand(int id, int code) override
  {
    // A failed capture shares nothing, but Fill still runs so that the label, the frame area and
    // the log catch up.
    if (id == IDC_DESKCAST_SHARE && code == BN_CLICKED) {
      std::vector<uint16_t> pixels;
      if (CaptureDesktop(pixels))
        m_core.ShareFrame(kShareWidth, kShareHeight, pixels);
      Fill();
    }
  }

  void Layout(int width, int height) override
  {
    // The frame area is fixed at 320 by 240 and the log takes the width to its right at full
    // height; the button and label share the bottom row under the frame, with the label 4 pixels
    // lower and shorter.
    const int margin = 6, row = 24, frameWidth = 2 * kShareWidth, frameHeight = 2 * kShareHeight;
    MoveWindow(Item(IDC_DESKCAST_FRAME), margin, margin, frameWidth, frameHeight, TRUE);
    MoveWindow(Item(IDC_DESKCAST_LOG), 2 * margin + frameWidth, margin,
               width - 3 * margin - frameWidth, height - 2 * margin, TRUE);
    MoveWindow(Item(IDC_DESKCAST_SHARE), margin, height - margin - row, 100, row, TRUE);
    MoveWindow(Item(IDC_DESKCAST_FROM), 2 * margin + 100, height - margin - row + 4,
               frameWidth - margin - 100, row - 4, TRUE);
  }

  void Fill() override
  {
    CDeskFrame frame;
    const bool shown = m_core.GetFrame(frame);
    const std::string name = m_core.GetViewedName();
    // The label falls back to the member id in decimal, taken from the frame, when the engine gave
    // no name or the name fails to convert.
    std::wstring who = std::to_wstring(frame.memberId);
    if (!name.empty()) {
      // Member names come from the server in UTF-8.
      std::wstring wide(name.size(), L'\0');
      const int n = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), &wide[0],
                                        static_cast<int>(wide.size()));
      if (n > 0)
        who = wide.substr(0, static_cast<size_t>(n));
    }
    // With no frame yet the label is cleared.
    const std::wstring from = shown ? L"画面来自 " + who : L"";
    SetWindowTextW(Item(IDC_DESKCAST_FROM), from.c_str());
    // Only invalidates the frame area: FrameProc fetches the frame itself when it repaints, and
    // FALSE leaves the background unerased.
    InvalidateRect(Item(IDC_DESKCAST_FRAME), nullptr, FALSE);

    AppendLog(IDC_DESKCAST_LOG, m_core.GetLog());
  }

  CAppShareCore m_core;
};

// The frame area's class, registered the first time a module is made.
bool RegisterFrameClass()
{
  // The class is registered once per DLL instance; a class GetClassInfoExW already knows is
  // reused.
  HINSTANCE instance = standin::ThisModule();
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(instance, kFrameClassName, &wc))
    return true;
  wc.lpfnWndProc = &CAppShareModule::FrameProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kFrameClassName;
  return RegisterClassExW(&wc) != 0;
}

} // namespace

extern "C" {

DESKCAST_API CAppShare* KIV_CreateAppSharer()
{
  // Without the frame area's class the window's controls cannot be built, so the export returns
  // null.
  if (!RegisterFrameClass())
    return nullptr;
  return standin::MakeModule<CAppShareModule>();
}

DESKCAST_API void KIV_DestoryAppSharer(CAppShare* module)
{
  delete module;
}

}
