/*
 * Drives the launcher process from outside by polling its visible top-level windows, finding each
 * dialog by a child control id, and sending or posting window messages to type, click and press
 * buttons. Launch stores the process handle and id that every later search and every WaitFor use,
 * so it must come first. FillLogin, WaitForConferenceList and WaitForPasswordDialog record the
 * login, list, rows and password windows that PressLogin, PickConference, PressJoin and
 * AnswerPasswordDialog then act on. List-view requests that carry a pointer go through memory
 * allocated in the launcher's process. Each failing step leaves its reason through Fail and
 * returns false.
 */
#include "LauncherDriver.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <vector>

#include "StartProgram.h"
#include "WindowProbe.h"
#include "resource.h"

namespace {

// Pause between checks in WaitFor; with the default 20000 ms step time-out a step gets about 400
// checks.
const DWORD kPollMs = 50;

// Case-insensitive class test; the name is read into 64 characters, so a longer class name comes
// back cut short and never matches.
bool HasClass(HWND window, const wchar_t* name)
{
  wchar_t text[64] = {0};
  ::GetClassNameW(window, text, 64);
  return ::lstrcmpiW(text, name) == 0;
}

// WM_GETTEXT, which the system carries across processes (GetWindowText does
// not ask a control of another process).
std::wstring TextOf(HWND window)
{
  const LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  // One extra character for the terminator WM_GETTEXT writes; a zero or negative length still
  // gives a one-character buffer and so an empty string.
  std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

// Collects, through EnumWindows, the visible top-level windows owned by processId in the order the
// system visits them; hidden windows of the process are skipped.
struct WindowSearch
{
  DWORD processId;
  std::vector<HWND> found;
  static BOOL CALLBACK Visit(HWND window, LPARAM data)
  {
    WindowSearch* self = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == self->processId && ::IsWindowVisible(window))
      self->found.push_back(window);
    return TRUE;
  }
};

std::vector<HWND> VisibleWindowsOf(DWORD processId)
{
  WindowSearch search{processId, {}};
  ::EnumWindows(&WindowSearch::Visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Keeps the longest text among a window's Static children, taken as a message box's message; on
// equal lengths the first one visited stays because the test is strictly greater.
struct ChildTexts
{
  std::wstring longest;
  static BOOL CALLBACK Visit(HWND child, LPARAM data)
  {
    ChildTexts* self = reinterpret_cast<ChildTexts*>(data);
    if (HasClass(child, L"Static")) {
      const std::wstring text = TextOf(child);
      if (text.size() > self->longest.size())
        self->longest = text;
    }
    return TRUE;
  }
};

}  // namespace

CLauncherDriver::CLauncherDriver(DWORD stepTimeoutMs)
  : m_stepTimeoutMs(stepTimeoutMs)
{
}

// Only the handle is closed; the launcher keeps running unless Terminate was called first.
CLauncherDriver::~CLauncherDriver()
{
  if (m_process != nullptr)
    ::CloseHandle(m_process);
}

// Returns false so every step can end with return Fail(...).
bool CLauncherDriver::Fail(const std::wstring& error)
{
  m_error = error;
  return false;
}

template <typename Test>
bool CLauncherDriver::WaitFor(Test test, const wchar_t* what)
{
  // Elapsed time is the unsigned difference of tick counts, which stays right when the counter
  // wraps.
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (test())
      return true;
    // Checked after the test, so a window that shows up as the process ends still counts; an ended
    // launcher stops the wait at once instead of at the time-out.
    if (m_process != nullptr && ::WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0) {
      // The code tells a program that ended on its own from one the loader
      // refused (0xC0000135: a library it binds was not found).
      DWORD code = 0;
      ::GetExitCodeProcess(m_process, &code);
      wchar_t hex[16];
      ::wsprintfW(hex, L"0x%08lX", static_cast<unsigned long>(code));
      return Fail(std::wstring(L"the launcher ended (exit code ") + hex + L") while waiting for " + what);
    }
    if (::GetTickCount() - start >= m_stepTimeoutMs) {
      std::wstring shows;
      // Before Launch there is no process to describe, so the message then names only what was
      // awaited.
      if (m_process != nullptr)
        shows = L"; the launcher shows " + windowprobe::DescribeProcess(::GetProcessId(m_process));
      return Fail(std::wstring(L"no ") + what + L" within the time" + shows);
    }
    ::Sleep(kPollMs);
  }
}

bool CLauncherDriver::Launch(const std::wstring& program)
{
  // Keeps the path up to and including the last backslash: "C:\app\ridure.exe" gives "C:\app\";
  // with no backslash npos + 1 is 0, the folder is empty and no folder is passed.
  const std::wstring folder = program.substr(0, program.find_last_of(L'\\') + 1);
  // Quoted so a path with spaces stays one argument; it is passed to StartProgram as a writable
  // buffer.
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!kivproc::StartProgram(program.c_str(), &commandLine[0], 0, &startup, &info, FALSE,
                              folder.empty() ? nullptr : folder.c_str()))
    return Fail(L"cannot start " + program + L", error " + std::to_wstring(::GetLastError()));
  ::CloseHandle(info.hThread);
  // Kept for the waits, the exit code and ListRequest's access to the process's memory.
  m_process = info.hProcess;
  m_processId = info.dwProcessId;
  return true;
}

bool CLauncherDriver::WaitForExit(DWORD timeoutMs, DWORD* exitCode)
{
  // False both when nothing was launched and when the process still runs at the time-out; the exit
  // code is read only after it ended.
  if (m_process == nullptr || ::WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0)
    return false;
  if (exitCode != nullptr)
    ::GetExitCodeProcess(m_process, exitCode);
  return true;
}

void CLauncherDriver::Terminate()
{
  // Only a process still running is ended; the wait of up to 10 s lets it be gone before the
  // caller goes on.
  if (m_process != nullptr && ::WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0) {
    ::TerminateProcess(m_process, 99);
    ::WaitForSingleObject(m_process, 10000);
  }
}

// Returns the first match in enumeration order; the class test tells apart windows whose controls
// share an id.
HWND CLauncherDriver::FindWindowWithChild(int childId, const wchar_t* childClass) const
{
  for (HWND window : VisibleWindowsOf(m_processId)) {
    HWND child = ::GetDlgItem(window, childId);
    if (child != nullptr && (childClass == nullptr || HasClass(child, childClass)))
      return window;
  }
  return nullptr;
}

// Select-all plus a backspace clears the field; each character then goes through WM_CHAR (repeat
// count 1) so the edit applies its own limits and filters to the typing.
bool CLauncherDriver::TypeInto(HWND edit, const std::wstring& text)
{
  // Select what is there, then type over it, a key at a time.
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  ::SendMessageW(edit, WM_CHAR, VK_BACK, 1);
  for (wchar_t c : text)
    ::SendMessageW(edit, WM_CHAR, c, 1);
  // Success is judged by reading the whole text back, so a dropped or changed character makes it
  // false.
  return TextOf(edit) == text;
}

void CLauncherDriver::Click(HWND control, POINT point)
{
  // The point is in the control's client coordinates, x in the low word and y in the high; both
  // messages are posted so the driver never waits on the launcher's handling.
  const LPARAM at = MAKELPARAM(point.x, point.y);
  ::PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(control, WM_LBUTTONUP, 0, at);
}

void CLauncherDriver::PressButton(HWND button)
{
  // Posted: the button's handler may run a modal loop (a dialog, a message
  // box) that must not hold the driver.
  ::PostMessageW(button, BM_CLICK, 0, 0);
}

bool CLauncherDriver::FillLogin(const std::wstring& server, const std::wstring& account,
                                const std::wstring& password)
{
  // The lambda stores each result in m_login, so on success it holds the window that has the
  // account field.
  if (!WaitFor([&] { return (m_login = FindWindowWithChild(IDC_EDIT_ACCOUNT)) != nullptr; }, L"login window"))
    return false;
  HWND combo = ::GetDlgItem(m_login, IDC_COMBO_SERVER);
  // The server combo's typing field is its child of class Edit; a combo without one fails the
  // step.
  HWND serverEdit = combo != nullptr ? ::FindWindowExW(combo, nullptr, L"Edit", nullptr) : nullptr;
  if (serverEdit == nullptr)
    return Fail(L"the login window has no server field");
  // Short-circuits: the first field that does not take its text ends the step, leaving the later
  // fields as they were.
  if (!TypeInto(serverEdit, server) || !TypeInto(::GetDlgItem(m_login, IDC_EDIT_ACCOUNT), account) ||
      !TypeInto(::GetDlgItem(m_login, IDC_EDIT_PASSWORD), password))
    return Fail(L"the login fields did not take the typed text");
  return true;
}

bool CLauncherDriver::PressLogin()
{
  if (m_login == nullptr)
    return Fail(L"no login window");
  // True once the click is posted; whether the login worked shows only in the next wait, such as
  // WaitForConferenceList.
  PressButton(::GetDlgItem(m_login, IDC_BTN_LOGIN));
  return true;
}

bool CLauncherDriver::CancelLogin()
{
  if (!WaitFor([&] { return (m_login = FindWindowWithChild(IDC_EDIT_ACCOUNT)) != nullptr; }, L"login window"))
    return false;
  PressButton(::GetDlgItem(m_login, IDC_BTN_CANCEL));
  if (!WaitForExit(m_stepTimeoutMs))
    return Fail(L"the launcher did not end after cancel");
  return true;
}

bool CLauncherDriver::WaitForConferenceList()
{
  // The class check accepts the window only when the child with that id is a list view.
  if (!WaitFor([&] { return (m_list = FindWindowWithChild(IDC_LIST_CONFERENCE, WC_LISTVIEWW)) != nullptr; },
               L"conference list window"))
    return false;
  m_rows = ::GetDlgItem(m_list, IDC_LIST_CONFERENCE);
  // A second wait, since the list window can show before its rows are filled.
  return WaitFor([&] { return RowCount() > 0; }, L"conference in the list");
}

int CLauncherDriver::RowCount()
{
  // Zero until WaitForConferenceList found the list view.
  return m_rows != nullptr ? static_cast<int>(::SendMessageW(m_rows, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

int CLauncherDriver::SelectedRow()
{
  // Searching from -1 starts at the first row; the result is -1 when nothing is selected or no
  // list was found.
  return m_rows != nullptr ? static_cast<int>(::SendMessageW(m_rows, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                             LVNI_SELECTED))
                           : -1;
}

// The list view in the launcher cannot read pointers into the driver's memory, so data is copied
// into a block allocated in the launcher's process, the message is sent with that block's address,
// and the block is read back into data. SendMessageW returns only after the list view handled it;
// the block is freed on every path once allocated.
bool CLauncherDriver::ListRequest(UINT message, WPARAM wParam, void* data, size_t size)
{
  void* remote = ::VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr)
    return false;
  bool done = false;
  if (::WriteProcessMemory(m_process, remote, data, size, nullptr)) {
    // An item-text request points into the same block, after the item.
    if (message == LVM_GETITEMTEXTW) {
      // A copy whose pszText points at the text area right after the item inside the remote block,
      // written over the item the first write put there.
      LVITEMW item = *static_cast<LVITEMW*>(data);
      item.pszText = reinterpret_cast<LPWSTR>(static_cast<char*>(remote) + sizeof(LVITEMW));
      ::WriteProcessMemory(m_process, remote, &item, sizeof(item), nullptr);
    }
    ::SendMessageW(m_rows, message, wParam, reinterpret_cast<LPARAM>(remote));
    // Only the read-back decides the result; the message's own return value is not checked.
    done = ::ReadProcessMemory(m_process, remote, data, size, nullptr) != FALSE;
  }
  ::VirtualFreeEx(m_process, remote, 0, MEM_RELEASE);
  return done;
}

std::wstring CLauncherDriver::RowText(int row, int column)
{
  const int kChars = 256;
  // Layout of the block: an LVITEMW, then room for 256 wide characters; zero-filled, so every item
  // field not set below is 0.
  std::vector<char> block(sizeof(LVITEMW) + kChars * sizeof(wchar_t), 0);
  LVITEMW* item = reinterpret_cast<LVITEMW*>(block.data());
  item->iSubItem = column;
  item->cchTextMax = kChars;
  if (!ListRequest(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), block.data(), block.size()))
    return std::wstring();
  const wchar_t* text = reinterpret_cast<const wchar_t*>(block.data() + sizeof(LVITEMW));
  // wcsnlen stops at 256 characters even when the returned text has no terminator inside the
  // buffer.
  return std::wstring(text, ::wcsnlen(text, kChars));
}

bool CLauncherDriver::PickConference(int conferenceId)
{
  const std::wstring id = std::to_wstring(conferenceId);
  int row = -1;
  // Compares column 0 with the id in decimal (42 becomes "42") and stops at the first matching
  // row.
  for (int i = 0; i < RowCount() && row < 0; ++i) {
    if (RowText(i, 0) == id)
      row = i;
  }
  if (row < 0)
    return Fail(L"conference " + id + L" is not in the list");
  RECT bounds = {};
  // LVM_GETITEMRECT reads the wanted part of the item from left on input; LVIR_LABEL asks for the
  // label's rectangle.
  bounds.left = LVIR_LABEL;
  if (!ListRequest(LVM_GETITEMRECT, static_cast<WPARAM>(row), &bounds, sizeof(bounds)))
    return Fail(L"cannot find where row " + std::to_wstring(row) + L" is");
  // Clicks the rectangle's centre: left 2, right 102, top 20, bottom 36 give (52, 28).
  Click(m_rows, POINT{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
  // The posted click is handled later by the list view, so the selection is awaited rather than
  // read at once.
  return WaitFor([&] { return SelectedRow() == row; }, L"selection of the clicked row");
}

bool CLauncherDriver::PressJoin()
{
  if (m_list == nullptr)
    return Fail(L"no conference list window");
  PressButton(::GetDlgItem(m_list, IDC_BTN_JOIN));
  return true;
}

bool CLauncherDriver::WaitForPasswordDialog()
{
  return WaitFor([&] { return (m_password = FindWindowWithChild(IDC_EDIT_CONF_PASSWORD)) != nullptr; },
                 L"conference password dialog");
}

bool CLauncherDriver::AnswerPasswordDialog(const std::wstring& password)
{
  // Lets a caller answer without calling WaitForPasswordDialog first.
  if (m_password == nullptr && !WaitForPasswordDialog())
    return false;
  if (!TypeInto(::GetDlgItem(m_password, IDC_EDIT_CONF_PASSWORD), password))
    return Fail(L"the password field did not take the typed text");
  PressButton(::GetDlgItem(m_password, IDC_BTN_OK));
  // The handle is copied for the lambda and m_password cleared, so a later call waits for a new
  // dialog.
  HWND dialog = m_password;
  m_password = nullptr;
  // A dialog that is destroyed or only hidden both count as gone.
  return WaitFor([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); },
                 L"end of the password dialog");
}

bool CLauncherDriver::WaitForMessageBox(std::wstring* text, HWND* box)
{
  HWND found = nullptr;
  auto test = [&] {
    for (HWND window : VisibleWindowsOf(m_processId)) {
      // Takes only dialogs of class #32770 that are none of the login, password or list windows,
      // recognised by their control ids.
      if (!HasClass(window, L"#32770") || ::GetDlgItem(window, IDC_EDIT_ACCOUNT) != nullptr ||
          ::GetDlgItem(window, IDC_EDIT_CONF_PASSWORD) != nullptr || ::GetDlgItem(window, IDC_LIST_CONFERENCE) != nullptr)
        continue;
      // A box counts once it has an OK or a Yes button; the first such window found is taken.
      if (::GetDlgItem(window, IDOK) != nullptr || ::GetDlgItem(window, IDYES) != nullptr) {
        found = window;
        return true;
      }
    }
    return false;
  };
  if (!WaitFor(test, L"message box"))
    return false;
  ChildTexts texts;
  ::EnumChildWindows(found, &ChildTexts::Visit, reinterpret_cast<LPARAM>(&texts));
  if (text != nullptr)
    *text = texts.longest;
  if (box != nullptr)
    *box = found;
  return true;
}

bool CLauncherDriver::AnswerMessageBox(HWND box, int button)
{
  // button is a control id such as IDYES or IDOK.
  HWND control = ::GetDlgItem(box, button);
  if (control == nullptr)
    return Fail(L"the message box has no such button");
  PressButton(control);
  return WaitFor([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }, L"end of the message box");
}

using windowprobe::ProcessesNamed;

bool CLauncherDriver::WaitForClientWindow(const std::wstring& exeName)
{
  return WaitFor(
      [&] {
        // Any running process of that name counts, not only one this launcher started.
        for (DWORD id : ProcessesNamed(exeName)) {
          if (!VisibleWindowsOf(id).empty())
            return true;
        }
        return false;
      },
      L"client window");
}

bool CLauncherDriver::CloseClient(const std::wstring& exeName)
{
  for (DWORD id : ProcessesNamed(exeName)) {
    // SYNCHRONIZE access is enough to wait for the process's end.
    HANDLE client = ::OpenProcess(SYNCHRONIZE, FALSE, id);
    if (client == nullptr)
      continue;   // ended meanwhile
    // Its main window, as a person closes it from the title bar.
    for (HWND window : VisibleWindowsOf(id)) {
      // Only unowned windows are closed, so the client's owned dialogs get no WM_CLOSE of their
      // own.
      if (::GetWindow(window, GW_OWNER) == nullptr)
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
    // Each client gets a whole step time-out; the first that does not end stops the loop with a
    // failure.
    const bool ended = ::WaitForSingleObject(client, m_stepTimeoutMs) == WAIT_OBJECT_0;
    ::CloseHandle(client);
    if (!ended)
      return Fail(L"the client did not end when its window was closed");
  }
  // Also true when no process of that name runs.
  return true;
}

bool CLauncherDriver::ExitLauncher()
{
  if (m_list == nullptr)
    return Fail(L"no conference list window");
  PressButton(::GetDlgItem(m_list, IDC_BTN_EXIT));
  std::wstring text;
  HWND box = nullptr;
  if (!WaitForMessageBox(&text, &box))
    return false;
  // The box's text must equal the expected question exactly; any other text fails the step and
  // leaves the box unanswered.
  if (text != L"您确定退出系统吗?")
    return Fail(L"unexpected message: " + text);
  if (!AnswerMessageBox(box, IDYES))
    return false;
  if (!WaitForExit(m_stepTimeoutMs))
    return Fail(L"the launcher did not end after the exit");
  return true;
}
