// CVote over CVoteCore with a window, and tallyra.dll's exports.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "VoteCore.h"
#include "VoteWnd.h"

namespace {

const wchar_t kClassName[] = L"TallyraVote";
const UINT WM_TALLYRA_REFRESH = WM_APP + 1;

std::wstring Wide(const std::string& ansi)
{
  if (ansi.empty())
    return std::wstring();
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &out[0], n);
  return out;
}

std::string TextOf(HWND control)
{
  char buffer[1024] = {};
  GetWindowTextA(control, buffer, sizeof(buffer));
  return buffer;
}

class CVoteModule : public CVote
{
public:
  CVoteModule() : m_hwnd(nullptr) {}
  ~CVoteModule() override
  {
    if (m_hwnd != nullptr)
      DestroyWindow(m_hwnd);
  }

  bool Create(HINSTANCE instance)
  {
    m_hwnd = CreateWindowExW(0, kClassName, L"投票", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                             CW_USEDEFAULT, CW_USEDEFAULT, 520, 360, nullptr, nullptr, instance, this);
    return m_hwnd != nullptr;
  }

  KIVWindowHandle GetWindowHandle() override { return m_hwnd; }
  void SetLocalUser(int memberId, const char* userName) override
  {
    m_core.SetLocalUser(memberId, userName);
    Refresh();
  }
  void ReceiveAction(const void* body, int length) override
  {
    m_core.ReceiveAction(body, length);
    Refresh();
  }
  void AllowCreateVoting() override { m_core.AllowCreateVoting(); Refresh(); }
  void SetOperateRight(bool granted) override { m_core.SetOperateRight(granted); Refresh(); }
  void SetChairman(bool chairman) override { m_core.SetChairman(chairman); Refresh(); }
  void SetCallback(CVoteCallback* callback) override { m_core.SetCallback(callback); Refresh(); }

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
  {
    if (msg == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<CVoteModule*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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
      case WM_TALLYRA_REFRESH:
        self->Fill();
        return 0;
      case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_TALLYRA_CREATE) {
          self->m_core.CreatePoll(TextOf(self->Item(IDC_TALLYRA_NEW)));
          self->Fill();
        }
        else if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_TALLYRA_VOTE) {
          self->VoteSelected();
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

private:
  void Refresh()
  {
    if (m_hwnd != nullptr)
      PostMessageW(m_hwnd, WM_TALLYRA_REFRESH, 0, 0);
  }

  HWND Item(int id) const { return GetDlgItem(m_hwnd, id); }

  void CreateControls()
  {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(m_hwnd, GWLP_HINSTANCE));
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    struct ControlDef { const wchar_t* cls; const wchar_t* text; DWORD style; int id; };
    const ControlDef controls[] = {
      { L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, IDC_TALLYRA_POLLS },
      { L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, IDC_TALLYRA_LOG },
      { L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, IDC_TALLYRA_NEW },
      { L"BUTTON", L"发起投票", BS_PUSHBUTTON, IDC_TALLYRA_CREATE },
      { L"EDIT", L"1", WS_BORDER | ES_NUMBER, IDC_TALLYRA_CHOICE },
      { L"BUTTON", L"投票", BS_PUSHBUTTON, IDC_TALLYRA_VOTE },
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
    const int margin = 6, row = 24, button = 80, choice = 40;
    const int listHeight = (height - 3 * margin - row) / 2 - margin;
    MoveWindow(Item(IDC_TALLYRA_POLLS), margin, margin, width - 2 * margin, listHeight, TRUE);
    MoveWindow(Item(IDC_TALLYRA_LOG), margin, 2 * margin + listHeight, width - 2 * margin, listHeight, TRUE);
    const int y = height - margin - row;
    const int editWidth = width - 6 * margin - 2 * button - choice;
    MoveWindow(Item(IDC_TALLYRA_NEW), margin, y, editWidth, row, TRUE);
    MoveWindow(Item(IDC_TALLYRA_CREATE), 2 * margin + editWidth, y, button, row, TRUE);
    MoveWindow(Item(IDC_TALLYRA_CHOICE), 3 * margin + editWidth + button, y, choice, row, TRUE);
    MoveWindow(Item(IDC_TALLYRA_VOTE), 4 * margin + editWidth + button + choice, y, button, row, TRUE);
  }

  void Fill()
  {
    HWND polls = Item(IDC_TALLYRA_POLLS);
    const LRESULT selected = SendMessageW(polls, LB_GETCURSEL, 0, 0);
    SendMessageW(polls, LB_RESETCONTENT, 0, 0);
    for (const CVoteCore::PollState& poll : m_core.GetPolls())
      SendMessageW(polls, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(CVoteCore::Describe(poll)).c_str()));
    SendMessageW(polls, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);

    HWND log = Item(IDC_TALLYRA_LOG);
    const std::vector<std::string> lines = m_core.GetLog();
    const LRESULT shown = SendMessageW(log, LB_GETCOUNT, 0, 0);
    for (size_t i = static_cast<size_t>(shown < 0 ? 0 : shown); i < lines.size(); ++i)
      SendMessageW(log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(lines[i]).c_str()));
    SendMessageW(log, LB_SETTOPINDEX, lines.empty() ? 0 : lines.size() - 1, 0);
  }

  void VoteSelected()
  {
    const LRESULT selected = SendMessageW(Item(IDC_TALLYRA_POLLS), LB_GETCURSEL, 0, 0);
    const long choice = std::strtol(TextOf(Item(IDC_TALLYRA_CHOICE)).c_str(), nullptr, 10);
    if (selected >= 0 && choice >= 1)
      m_core.Vote(static_cast<size_t>(selected), static_cast<uint32_t>(choice - 1));
    Fill();
  }

  HWND m_hwnd;
  CVoteCore m_core;
};

HINSTANCE g_instance = nullptr;

bool RegisterOnce()
{
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(g_instance, kClassName, &wc))
    return true;
  wc.lpfnWndProc = &CVoteModule::WndProc;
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

TALLYRA_API CVote* KIV_CreateVote()
{
  if (!RegisterOnce())
    return nullptr;
  std::unique_ptr<CVoteModule> module(new (std::nothrow) CVoteModule);
  if (!module || !module->Create(g_instance))
    return nullptr;
  return module.release();
}

TALLYRA_API void KIV_DestoryVote(CVote* module)
{
  delete module;
}

}
