// CFileShare over CFileShareCore with a window, and parcello.dll's exports.
#include <windows.h>

#include <memory>
#include <string>

#include "FileShareCore.h"
#include "FileShareWnd.h"

namespace {

const wchar_t kClassName[] = L"ParcelloFileShare";
const UINT WM_PARCELLO_REFRESH = WM_APP + 1;

std::wstring Wide(const std::string& ansi)
{
  if (ansi.empty())
    return std::wstring();
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &out[0], n);
  return out;
}

// The part of an ANSI path after its last backslash, two-byte characters
// kept whole.
std::string BareName(const std::string& path)
{
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (path[i] == '\\' || path[i] == '/')
      start = i + 1;
  }
  return path.substr(start);
}

class CFileShareModule : public CFileShare
{
public:
  CFileShareModule() : m_hwnd(nullptr) {}
  ~CFileShareModule() override
  {
    if (m_hwnd != nullptr)
      DestroyWindow(m_hwnd);
  }

  bool Create(HINSTANCE instance)
  {
    m_hwnd = CreateWindowExW(0, kClassName, L"文件共享", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                             CW_USEDEFAULT, CW_USEDEFAULT, 520, 360, nullptr, nullptr, instance, this);
    return m_hwnd != nullptr;
  }

  KIVWindowHandle GetWindowHandle() override { return m_hwnd; }
  void SetLocalId(int memberId) override { m_core.SetLocalId(memberId); Refresh(); }
  void AllowFileTransfer(int value) override { m_core.AllowFileTransfer(value); Refresh(); }
  void OnFileInformation(FileTransferInfo info, const char* senderName) override
  {
    m_core.OnFileInformation(info, senderName);
    Refresh();
  }
  void OnSendProgress(int transferId, int bytesSent) override
  {
    m_core.OnSendProgress(transferId, bytesSent);
    Refresh();
  }
  void OnReceiveProgress(int transferId, int bytesReceived) override
  {
    m_core.OnReceiveProgress(transferId, bytesReceived);
    Refresh();
  }
  void OnTransferComplete(int transferId, bool success) override
  {
    m_core.OnTransferComplete(transferId, success);
    Refresh();
  }
  void SetDownloadFolder(const char* folder) override { m_core.SetDownloadFolder(folder); Refresh(); }
  void SetMaxTransferFileSize(int size) override { m_core.SetMaxTransferFileSize(size); Refresh(); }
  void SetOperateRight(bool granted) override { m_core.SetOperateRight(granted); Refresh(); }
  void SetCallback(CFileShareCallback* callback) override { m_core.SetCallback(callback); Refresh(); }

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
  {
    if (msg == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<CFileShareModule*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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
      case WM_PARCELLO_REFRESH:
        self->Fill();
        return 0;
      case WM_COMMAND:
        if (LOWORD(wParam) == IDC_PARCELLO_OFFER && HIWORD(wParam) == BN_CLICKED)
          self->Offer();
        else if (LOWORD(wParam) == IDC_PARCELLO_ACCEPT && HIWORD(wParam) == BN_CLICKED)
          self->AcceptSelected();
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

private:
  // The engine's threads change the core; the window redraws on its own.
  void Refresh()
  {
    if (m_hwnd != nullptr)
      PostMessageW(m_hwnd, WM_PARCELLO_REFRESH, 0, 0);
  }

  HWND Item(int id) const { return GetDlgItem(m_hwnd, id); }

  void CreateControls()
  {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(m_hwnd, GWLP_HINSTANCE));
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    struct ControlDef { const wchar_t* cls; const wchar_t* text; DWORD style; int id; };
    const ControlDef controls[] = {
      { L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, IDC_PARCELLO_FILES },
      { L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, IDC_PARCELLO_LOG },
      { L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, IDC_PARCELLO_PATH },
      { L"BUTTON", L"共享给所有人", BS_PUSHBUTTON, IDC_PARCELLO_OFFER },
      { L"BUTTON", L"接收所选文件", BS_PUSHBUTTON, IDC_PARCELLO_ACCEPT },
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
    const int margin = 6, row = 24, button = 110;
    const int listHeight = (height - 3 * margin - row) / 2 - margin;
    MoveWindow(Item(IDC_PARCELLO_FILES), margin, margin, width - 2 * margin, listHeight, TRUE);
    MoveWindow(Item(IDC_PARCELLO_LOG), margin, 2 * margin + listHeight, width - 2 * margin, listHeight, TRUE);
    const int y = height - margin - row;
    MoveWindow(Item(IDC_PARCELLO_PATH), margin, y, width - 4 * margin - 2 * button, row, TRUE);
    MoveWindow(Item(IDC_PARCELLO_OFFER), width - 2 * margin - 2 * button, y, button, row, TRUE);
    MoveWindow(Item(IDC_PARCELLO_ACCEPT), width - margin - button, y, button, row, TRUE);
  }

  void Fill()
  {
    HWND files = Item(IDC_PARCELLO_FILES);
    const LRESULT selected = SendMessageW(files, LB_GETCURSEL, 0, 0);
    SendMessageW(files, WM_SETREDRAW, FALSE, 0);
    SendMessageW(files, LB_RESETCONTENT, 0, 0);
    for (const CFileShareCore::Row& row : m_core.GetRows())
      SendMessageW(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(CFileShareCore::Describe(row)).c_str()));
    SendMessageW(files, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    SendMessageW(files, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(files, nullptr, TRUE);

    HWND log = Item(IDC_PARCELLO_LOG);
    const std::vector<std::string> lines = m_core.GetLog();
    const LRESULT shown = SendMessageW(log, LB_GETCOUNT, 0, 0);
    for (size_t i = static_cast<size_t>(shown < 0 ? 0 : shown); i < lines.size(); ++i)
      SendMessageW(log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(lines[i]).c_str()));
    SendMessageW(log, LB_SETTOPINDEX, lines.empty() ? 0 : lines.size() - 1, 0);
  }

  void Offer()
  {
    char path[MAX_PATH] = {};
    GetWindowTextA(Item(IDC_PARCELLO_PATH), path, MAX_PATH);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path[0] == '\0' || !GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || data.nFileSizeHigh != 0)
      return;
    m_core.OfferFile(path, data.nFileSizeLow, BareName(path));
    Fill();
  }

  void AcceptSelected()
  {
    const LRESULT selected = SendMessageW(Item(IDC_PARCELLO_FILES), LB_GETCURSEL, 0, 0);
    if (selected >= 0)
      m_core.Accept(static_cast<size_t>(selected));
    Fill();
  }

  HWND m_hwnd;
  CFileShareCore m_core;
};

HINSTANCE g_instance = nullptr;

bool RegisterOnce()
{
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(g_instance, kClassName, &wc))
    return true;
  wc.lpfnWndProc = &CFileShareModule::WndProc;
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

PARCELLO_API CFileShare* KIV_CreateFileShare()
{
  if (!RegisterOnce())
    return nullptr;
  std::unique_ptr<CFileShareModule> module(new (std::nothrow) CFileShareModule);
  if (!module || !module->Create(g_instance))
    return nullptr;
  return module.release();
}

PARCELLO_API void KIV_DestoryFileShare(CFileShare* module)
{
  delete module;
}

}
