// CAppShare over CAppShareCore with a window, and deskcast.dll's exports.
#include <windows.h>

#include <memory>
#include <string>

#include "AppShareCore.h"
#include "AppShareWnd.h"

namespace {

const wchar_t kClassName[] = L"DeskcastAppShare";
const wchar_t kFrameClassName[] = L"DeskcastFrame";
const UINT WM_DESKCAST_REFRESH = WM_APP + 1;
const uint16_t kShareWidth = 160;
const uint16_t kShareHeight = 120;

std::wstring Wide(const std::string& ansi)
{
  if (ansi.empty())
    return std::wstring();
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &out[0], n);
  return out;
}

// A 16-bit 5-6-5 top-down bitmap description for the frame's pixels.
struct Bitmap565
{
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

Bitmap565 Describe565(int width, int height)
{
  Bitmap565 info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  info.masks[0] = 0xF800;
  info.masks[1] = 0x07E0;
  info.masks[2] = 0x001F;
  return info;
}

// The desktop, scaled down to the shared size.
bool CaptureDesktop(std::vector<uint16_t>& pixels)
{
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  Bitmap565 info = Describe565(kShareWidth, kShareHeight);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  bool ok = false;
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetStretchBltMode(memory, HALFTONE);
    ok = StretchBlt(memory, 0, 0, kShareWidth, kShareHeight, screen, 0, 0,
                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SRCCOPY) != 0;
    GdiFlush();
    // DIB rows are padded to 4 bytes: 160 pixels x 2 bytes needs none.
    const uint16_t* p = static_cast<const uint16_t*>(bits);
    pixels.assign(p, p + static_cast<size_t>(kShareWidth) * kShareHeight);
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

class CAppShareModule : public CAppShare
{
public:
  CAppShareModule() : m_hwnd(nullptr) {}
  ~CAppShareModule() override
  {
    if (m_hwnd != nullptr)
      DestroyWindow(m_hwnd);
  }

  bool Create(HINSTANCE instance)
  {
    m_hwnd = CreateWindowExW(0, kClassName, L"桌面共享", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                             CW_USEDEFAULT, CW_USEDEFAULT, 560, 300, nullptr, nullptr, instance, this);
    return m_hwnd != nullptr;
  }

  KIVWindowHandle GetWindowHandle() override { return m_hwnd; }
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
  int GetViewedMemberId() override { return m_core.GetViewedMemberId(); }
  void SetAuditControlRight(bool enable) override { m_core.SetAuditControlRight(enable); Refresh(); }
  void SetPromptSound(const char* waveFile) override { m_core.SetPromptSound(waveFile); Refresh(); }
  void SetShowExtraInfo(bool show) override { m_core.SetShowExtraInfo(show); Refresh(); }
  void SetCallback(CAppShareCallback* callback) override { m_core.SetCallback(callback); Refresh(); }

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
  {
    if (msg == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<CAppShareModule*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr)
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
      case WM_CREATE:
        self->m_hwnd = hwnd;
        self->CreateControls();
        return 0;
      case WM_SIZE:
        self->Layout(LOWORD(lParam), HIWORD(lParam));
        return 0;
      case WM_DESKCAST_REFRESH:
        self->Fill();
        return 0;
      case WM_COMMAND:
        if (LOWORD(wParam) == IDC_DESKCAST_SHARE && HIWORD(wParam) == BN_CLICKED) {
          std::vector<uint16_t> pixels;
          if (CaptureDesktop(pixels))
            self->m_core.ShareFrame(kShareWidth, kShareHeight, pixels);
          self->Fill();
        }
        return 0;
      case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->m_hwnd = nullptr;
        break;
      default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }

  // The frame area: paints the frame shown, scaled to the area.
  static LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
  {
    if (msg != WM_PAINT)
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT area;
    GetClientRect(hwnd, &area);
    auto* self = reinterpret_cast<CAppShareModule*>(
        GetWindowLongPtrW(GetParent(hwnd), GWLP_USERDATA));
    CDeskFrame frame;
    if (self != nullptr && self->m_core.GetFrame(frame)) {
      Bitmap565 info = Describe565(frame.width, frame.height);
      SetStretchBltMode(dc, COLORONCOLOR);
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
  void Refresh()
  {
    if (m_hwnd != nullptr)
      PostMessageW(m_hwnd, WM_DESKCAST_REFRESH, 0, 0);
  }

  HWND Item(int id) const { return GetDlgItem(m_hwnd, id); }

  void CreateControls()
  {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(m_hwnd, GWLP_HINSTANCE));
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    struct ControlDef { const wchar_t* cls; const wchar_t* text; DWORD style; int id; };
    const ControlDef controls[] = {
      { kFrameClassName, L"", WS_BORDER, IDC_DESKCAST_FRAME },
      { L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, IDC_DESKCAST_LOG },
      { L"BUTTON", L"共享桌面", BS_PUSHBUTTON, IDC_DESKCAST_SHARE },
      { L"STATIC", L"", SS_LEFT, IDC_DESKCAST_FROM },
    };
    for (const ControlDef& s : controls) {
      HWND child = CreateWindowExW(0, s.cls, s.text, WS_CHILD | WS_VISIBLE | s.style, 0, 0, 10, 10,
                                   m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)),
                                   instance, nullptr);
      SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    RECT client;
    GetClientRect(m_hwnd, &client);
    Layout(client.right, client.bottom);
  }

  void Layout(int width, int height)
  {
    const int margin = 6, row = 24, frameWidth = 2 * kShareWidth, frameHeight = 2 * kShareHeight;
    MoveWindow(Item(IDC_DESKCAST_FRAME), margin, margin, frameWidth, frameHeight, TRUE);
    MoveWindow(Item(IDC_DESKCAST_LOG), 2 * margin + frameWidth, margin,
               width - 3 * margin - frameWidth, height - 2 * margin, TRUE);
    MoveWindow(Item(IDC_DESKCAST_SHARE), margin, height - margin - row, 100, row, TRUE);
    MoveWindow(Item(IDC_DESKCAST_FROM), 2 * margin + 100, height - margin - row + 4,
               frameWidth - margin - 100, row - 4, TRUE);
  }

  void Fill()
  {
    CDeskFrame frame;
    const bool shown = m_core.GetFrame(frame);
    const std::wstring from = shown ? L"画面来自 " + std::to_wstring(frame.memberId) : L"";
    SetWindowTextW(Item(IDC_DESKCAST_FROM), from.c_str());
    InvalidateRect(Item(IDC_DESKCAST_FRAME), nullptr, FALSE);

    HWND log = Item(IDC_DESKCAST_LOG);
    const std::vector<std::string> lines = m_core.GetLog();
    const LRESULT count = SendMessageW(log, LB_GETCOUNT, 0, 0);
    for (size_t i = static_cast<size_t>(count < 0 ? 0 : count); i < lines.size(); ++i)
      SendMessageW(log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(lines[i]).c_str()));
    SendMessageW(log, LB_SETTOPINDEX, lines.empty() ? 0 : lines.size() - 1, 0);
  }

  HWND m_hwnd;
  CAppShareCore m_core;
};

HINSTANCE g_instance = nullptr;

bool RegisterOnce()
{
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  if (!GetClassInfoExW(g_instance, kFrameClassName, &wc)) {
    wc.lpfnWndProc = &CAppShareModule::FrameProc;
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kFrameClassName;
    if (RegisterClassExW(&wc) == 0)
      return false;
  }
  wc = WNDCLASSEXW();
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(g_instance, kClassName, &wc))
    return true;
  wc.lpfnWndProc = &CAppShareModule::WndProc;
  wc.hInstance = g_instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  return RegisterClassExW(&wc) != 0;
}

} // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH)
    g_instance = instance;
  return TRUE;
}

extern "C" {

DESKCAST_API CAppShare* KIV_CreateAppSharer()
{
  if (!RegisterOnce())
    return nullptr;
  std::unique_ptr<CAppShareModule> module(new (std::nothrow) CAppShareModule);
  if (!module || !module->Create(g_instance))
    return nullptr;
  return module.release();
}

DESKCAST_API void KIV_DestoryAppSharer(CAppShare* module)
{
  delete module;
}

}
