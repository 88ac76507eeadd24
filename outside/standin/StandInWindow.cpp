#include "StandInWindow.h"

namespace standin {

namespace {

// WM_APP + 1 lies in the range kept for an application's private messages, so it cannot clash with
// system or control messages.
const UINT WM_STANDIN_REFRESH = WM_APP + 1;

} // namespace

std::wstring Wide(const std::string& ansi)
{
  if (ansi.empty())
    return std::wstring();
  // The first call, with a null buffer, returns the needed count of wide characters. The second
  // call fills a string of exactly that size, so no terminator is written past the converted text.
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &out[0], n);
  return out;
}

std::string TextOf(HWND control)
{
  char buffer[1024] = {};
  // Text longer than 1023 bytes is cut off. The buffer starts zeroed, so a failed call yields an
  // empty string.
  GetWindowTextA(control, buffer, sizeof(buffer));
  return buffer;
}

HINSTANCE ThisModule()
{
  HMODULE module = nullptr;
  // Looks up the module that contains this function's own address, so a DLL gets its own instance
  // rather than the executable's. UNCHANGED_REFCOUNT means no FreeLibrary is owed.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

CStandInWindow::~CStandInWindow()
{
  if (m_hwnd != nullptr) {
    // The derived part is gone: nothing the destruction sends may reach it.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
  }
}

bool CStandInWindow::Create(const wchar_t* className, const wchar_t* title, int width, int height)
{
  HINSTANCE instance = ThisModule();
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // A second window of this class in the same module finds the class already registered and skips
  // registration.
  if (!GetClassInfoExW(instance, className, &wc)) {
    wc.lpfnWndProc = &CStandInWindow::WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    if (RegisterClassExW(&wc) == 0)
      return false;
  }
  // `this` travels as lpCreateParams. WndProc sets m_hwnd at WM_CREATE and clears it at
  // WM_NCDESTROY, so m_hwnd alone tells whether creation succeeded.
  CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                  width, height, nullptr, nullptr, instance, this);
  return m_hwnd != nullptr;
}

void CStandInWindow::Refresh()
{
  if (m_hwnd != nullptr)
    PostMessageW(m_hwnd, WM_STANDIN_REFRESH, 0, 0);
}

void CStandInWindow::CreateControls(const ControlDef* controls, size_t count)
{
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(m_hwnd, GWLP_HINSTANCE));
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (size_t k = 0; k < count; ++k) {
    const ControlDef& s = controls[k];
    // Controls start at a dummy size; the Layout call below and later WM_SIZE messages place them.
    HWND child = CreateWindowExW(0, s.cls, s.text, WS_CHILD | WS_VISIBLE | s.style, 0, 0, 10, 10, m_hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)), instance, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  RECT client;
  GetClientRect(m_hwnd, &client);
  // Lays the new controls out for the current client area at once, without waiting for the next
  // WM_SIZE.
  Layout(client.right, client.bottom);
}

void CStandInWindow::AppendLog(int listId, const std::vector<std::string>& lines)
{
  HWND log = Item(listId);
  const LRESULT shown = SendMessageW(log, LB_GETCOUNT, 0, 0);
  for (size_t i = static_cast<size_t>(shown < 0 ? 0 : shown); i < lines.size(); ++i)
    SendMessageW(log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(lines[i]).c_str()));
  SendMessageW(log, LB_SETTOPINDEX, lines.empty() ? 0 : lines.size() - 1, 0);
}

LRESULT CALLBACK CStandInWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // Messages that arrive before WM_NCCREATE find user data still 0 and go to DefWindowProcW.
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<CStandInWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr)
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      // m_hwnd is set before OnCreate, so Item and CreateControls already work inside it.
      self->m_hwnd = hwnd;
      self->OnCreate();
      return 0;
    case WM_SIZE:
      self->Layout(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_STANDIN_REFRESH:
      self->Fill();
      return 0;
    case WM_COMMAND:
      self->OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    // Clearing both links here keeps later messages away from the object and keeps the destructor
    // from destroying the window a second time.
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->m_hwnd = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace standin
