/*
 * Drives one conference.exe from outside through its window handles. WaitForFrame picks the
 * process and its frame and opens a process handle. FindControls then fills in the member list,
 * the chat dialog, its input and its display, which the later calls read. Each wait goes through
 * WaitUntil with the step timeout. A failed wait stores its reason through Fail, to be read back
 * with Error(). Member rows are read through RemoteList over the process handle, so WaitForFrame
 * must succeed before the member calls. Terminate and FromOurFolder touch only processes whose
 * image lies directly in the program folder.
 */
#include "ClientDriver.h"

#include <commctrl.h>

#include "PatternCode.h"
#include "client/resource.h"

using namespace windowprobe;

namespace {

// WaitForFrame takes the first visible top-level window of a matching process whose text equals
// this exactly.
const wchar_t kFrameTitle[] = L"KIV视频会议系统";
const int kVideoColumn = 5;   // the member list's camera column
// The face picker: a row of 25-pixel cells, 251 pixels wide.
const int kPickerWidth = 251;
// SendChat clicks the middle of cell 'face' in the picker's one row. Face 2 gives x = 2*25 + 12 =
// 62 and y = 12. Indexes 0 to 9 all fall inside the 251 pixels.
const int kFaceCell = 25;
// The menu bar is the dialog in the second band at the top of the frame
// (the bands are the frame's re-bars, numbered from AFX_IDW_REBAR, 0xE804).
const int kMenuBand = 0xE804 + 1;
// The static text of a message box.
const int kMessageBoxText = 0xFFFF;

}  // namespace

CClientDriver::CClientDriver(const std::wstring& programFolder, DWORD stepTimeoutMs)
  : m_programFolder(programFolder), m_timeoutMs(stepTimeoutMs)
{
}

CClientDriver::~CClientDriver()
{
  // Only the handle is closed; the client process is left running.
  if (m_process != nullptr)
    ::CloseHandle(m_process);
}

// Keeps the reason for Error() and returns false, so callers can end with 'return Fail(...)'.
bool CClientDriver::Fail(const std::wstring& error)
{
  m_error = error;
  return false;
}

bool CClientDriver::Running() const
{
  // A zero wait only polls: WAIT_TIMEOUT means the process has not ended. A failed wait or a
  // missing handle counts as not running.
  return m_process != nullptr && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

bool CClientDriver::WaitForFrame(DWORD notThisOne)
{
  // Drops the handle and every window handle of a client taken before. A failed wait then leaves
  // no stale controls behind (m_processId is not reset).
  if (m_process != nullptr) {
    ::CloseHandle(m_process);
    m_process = nullptr;
  }
  m_frame = m_members = m_chat = m_chatInput = m_chatDisplay = nullptr;
  const bool found = WaitUntil(
      [&] {
        // Only conference.exe processes from the program folder count. 'notThisOne' lets a new
        // client be told apart from an older one whose process still exists.
        for (DWORD id : ProcessesNamed(L"conference.exe")) {
          if (id == notThisOne || !FromOurFolder(id))
            continue;
          for (HWND window : VisibleWindowsOf(id)) {
            if (TextOf(window) == kFrameTitle) {
              m_processId = id;
              m_frame = window;
              return true;
            }
          }
        }
        return false;
      },
      m_timeoutMs);
  if (!found)
    return Fail(L"no conference client window");
  // SYNCHRONIZE serves Running and WaitForEnd. The memory and thread rights are there for
  // RemoteList, which is handed this handle.
  m_process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                                PROCESS_CREATE_THREAD | PROCESS_TERMINATE | SYNCHRONIZE,
                            FALSE, m_processId);
  if (m_process == nullptr)
    return Fail(L"cannot open the client's process");
  // The frame can show before its panels exist, so the controls are looked for again until the
  // timeout.
  if (!WaitUntil([&] { return FindControls(); }, m_timeoutMs))
    return Fail(L"the client's window has no member list or chat");
  return true;
}

bool CClientDriver::FromOurFolder(DWORD processId) const
{
  // Limited query rights are enough for the image path. A process that cannot be opened counts as
  // not ours.
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr)
    return false;
  wchar_t path[MAX_PATH] = {0};
  DWORD size = MAX_PATH;
  const bool read = ::QueryFullProcessImageNameW(process, 0, path, &size) != FALSE;
  ::CloseHandle(process);
  const std::wstring image(path);
  // The image must start with the folder (case-insensitive) and hold no further backslash after
  // it. With folder C:\app\, C:\app\conference.exe matches but C:\app\old\conference.exe does not.
  // A path the MAX_PATH buffer cannot hold fails the query and never matches.
  return read && image.size() > m_programFolder.size() &&
         ::lstrcmpiW(image.substr(0, m_programFolder.size()).c_str(), m_programFolder.c_str()) == 0 &&
         image.find(L'\\', m_programFolder.size()) == std::wstring::npos;
}

void CClientDriver::Terminate()
{
  // Ends every matching client, not just the one worked, and waits up to 10 s for each. m_process
  // is left as it is.
  for (DWORD id : ProcessesNamed(L"conference.exe")) {
    if (!FromOurFolder(id))
      continue;
    HANDLE client = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (client != nullptr) {
      ::TerminateProcess(client, 99);
      ::WaitForSingleObject(client, 10000);
      ::CloseHandle(client);
    }
  }
}

bool CClientDriver::FindControls()
{
  // Matches a dialog (#32770) with a direct child of that id; GetDlgItem does not look deeper.
  auto withChild = [](int id) {
    return [id](HWND window) { return ::GetDlgItem(window, id) != nullptr && HasClass(window, L"#32770"); };
  };
  const std::vector<HWND> panels = Descendants(m_frame, withChild(IDC_PANEL_MEMBERS));
  const std::vector<HWND> chats = Descendants(m_frame, withChild(IDC_CHAT_INPUT));
  // Both the member panel and the chat dialog must exist; the first found of each is used.
  if (panels.empty() || chats.empty())
    return false;
  m_members = ::GetDlgItem(panels.front(), IDC_PANEL_MEMBERS);
  m_chat = chats.front();
  m_chatInput = ::GetDlgItem(m_chat, IDC_CHAT_INPUT);
  m_chatDisplay = ::GetDlgItem(m_chat, IDC_CHAT_DISPLAY);
  // A panel without its list or a chat without its input or display counts as not found, so
  // WaitForFrame keeps waiting.
  return m_members != nullptr && m_chatInput != nullptr && m_chatDisplay != nullptr;
}

std::vector<std::wstring> CClientDriver::MemberNames()
{
  std::vector<std::wstring> names;
  // Each call reads the list anew from the client's process; only column 0 of each row is taken.
  const RemoteList list = Members();
  for (int row = 0, count = list.Count(); row < count; ++row)
    names.push_back(list.Text(row, 0));
  return names;
}

bool CClientDriver::WaitForMember(const std::wstring& name)
{
  // A negative row from FindRow means the name is absent.
  if (!WaitUntil([&] { return Members().FindRow(name) >= 0; }, m_timeoutMs))
    return Fail(L"the member list does not show " + name);
  return true;
}

bool CClientDriver::WaitForMemberGone(const std::wstring& name)
{
  if (!WaitUntil([&] { return Members().FindRow(name) < 0; }, m_timeoutMs))
    return Fail(L"the member list still shows " + name);
  return true;
}

bool CClientDriver::OpenVideoOf(const std::wstring& name)
{
  // Looked for again while the list is busy: a loaded client may not answer
  // one look in time, and the list may be refilled between two looks.
  RECT cell = {};
  if (!WaitUntil([&] {
        const RemoteList list = Members();
        const int row = list.FindRow(name);
        return row >= 0 && list.SubItemRect(row, kVideoColumn, &cell);
      }, m_timeoutMs))
    return Fail(L"no camera cell for " + name);
  // Clicked at the cell's middle: a cell from (300,20) to (360,38) is clicked at (330,29).
  Click(m_members, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
  return true;
}

std::vector<CClientDriver::VideoCode> CClientDriver::VideoCodes()
{
  std::vector<VideoCode> codes;
  // Takes every visible video picture under the frame, whichever panel holds it. A window whose
  // code does not read is left out.
  const auto pictures = Descendants(m_frame, [](HWND window) {
    return ::GetDlgCtrlID(window) == IDC_VIDEO_PICTURE && ::IsWindowVisible(window);
  });
  for (HWND window : pictures) {
    const Picture picture = Capture(window);
    const patterncode::Code code = patterncode::Read(picture);
    if (code.valid && code.tag != 0)   // a black window reads as tag 0, which no engine draws
      codes.push_back(VideoCode{window, code.tag, code.counter});
  }
  return codes;
}

CClientDriver::VideoCode CClientDriver::LocalVideoCode()
{
  const HWND panel = ControlPanel();
  // Only pictures whose grandparent is the control panel count, which tells the own camera's
  // window from the members' videos.
  const auto pictures = Descendants(m_frame, [panel](HWND window) {
    return ::GetDlgCtrlID(window) == IDC_VIDEO_PICTURE && ::IsWindowVisible(window) &&
           ::GetParent(::GetParent(window)) == panel;
  });
  for (HWND window : pictures) {
    const patterncode::Code code = patterncode::Read(Capture(window));
    if (code.valid && code.tag != 0)
      return VideoCode{window, code.tag, code.counter};
  }
  // A null window with tag 0 means no own picture showed a valid code.
  return VideoCode{nullptr, 0, 0};
}

bool CClientDriver::SendChat(const std::wstring& text, int face)
{
  // Needs the controls found by WaitForFrame. The box is emptied by selecting everything and
  // sending one backspace. Each character then goes as its own WM_CHAR. The face button is posted,
  // so this thread does not wait inside the click.
  if (m_chatInput == nullptr)
    return Fail(L"no chat input");
  ::SendMessageW(m_chatInput, EM_SETSEL, 0, -1);
  ::SendMessageW(m_chatInput, WM_CHAR, VK_BACK, 1);
  for (wchar_t c : text)
    ::SendMessageW(m_chatInput, WM_CHAR, c, 1);
  ::PostMessageW(::GetDlgItem(m_chat, IDC_CHAT_FACE), BM_CLICK, 0, 0);
  // The picker is recognised only by its client width of 251 among the client's visible top-level
  // windows.
  HWND picker = nullptr;
  const bool shown = WaitUntil(
      [&] {
        for (HWND window : VisibleWindowsOf(m_processId)) {
          RECT area;
          ::GetClientRect(window, &area);
          if (area.right == kPickerWidth) {
            picker = window;
            return true;
          }
        }
        return false;
      },
      m_timeoutMs);
  if (!shown)
    return Fail(L"the face picker did not open");
  // The middle of the chosen cell, in the picker's client coordinates.
  const LPARAM cell = MAKELPARAM(face * kFaceCell + kFaceCell / 2, kFaceCell / 2);
  ::PostMessageW(picker, WM_MOUSEMOVE, 0, cell);
  ::PostMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON, cell);
  ::PostMessageW(picker, WM_LBUTTONUP, 0, cell);
  // The picker hiding is taken as the pick accepted. Enter then goes to the input as a key down
  // and up.
  if (!WaitUntil([&] { return !::IsWindowVisible(picker); }, m_timeoutMs))
    return Fail(L"the face picker did not close on the click");
  ::PostMessageW(m_chatInput, WM_KEYDOWN, VK_RETURN, 0);
  ::PostMessageW(m_chatInput, WM_KEYUP, VK_RETURN, 0);
  // The display must contain this prefix followed by the text; a line already shown with the same
  // text matches as well.
  if (!WaitUntil([&] { return ChatText().find(L"我自己: " + text) != std::wstring::npos; }, m_timeoutMs))
    return Fail(L"the chat does not show the line sent");
  return true;
}

std::wstring CClientDriver::ChatText() const
{
  // Empty until FindControls has found the display.
  return m_chatDisplay != nullptr ? TextOf(m_chatDisplay) : std::wstring();
}

HWND CClientDriver::MenuBar() const
{
  // The first dialog among the frame's descendants whose parent has the id kMenuBand.
  const std::vector<HWND> bars = Descendants(m_frame, [](HWND window) {
    return HasClass(window, L"#32770") && ::GetDlgCtrlID(::GetParent(window)) == kMenuBand;
  });
  return bars.empty() ? nullptr : bars.front();
}

// The command is posted, not sent, so a dialog it opens does not block this thread. True only
// means the message was queued.
bool CClientDriver::MenuCommand(UINT id)
{
  HWND bar = MenuBar();
  if (bar == nullptr)
    return Fail(L"the client's window has no menu bar");
  ::PostMessageW(bar, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  return true;
}

HWND CClientDriver::WaitForWindow(const std::wstring& caption)
{
  HWND found = nullptr;
  // The result of WaitUntil is not needed: found stays null when nothing matched, and that is what
  // callers test.
  WaitUntil(
      [&] {
        for (HWND window : VisibleWindowsOf(m_processId))
          if (TextOf(window) == caption) {
            found = window;
            return true;
          }
        return false;
      },
      m_timeoutMs);
  // Also stores a reason for Error(), but the caller sees only the null.
  if (found == nullptr)
    Fail(L"the client shows no window \"" + caption + L"\"");
  return found;
}

HWND CClientDriver::Control(int id) const
{
  // The first descendant of the frame with that id, visible or not.
  const std::vector<HWND> found = Descendants(m_frame, [id](HWND window) { return ::GetDlgCtrlID(window) == id; });
  return found.empty() ? nullptr : found.front();
}

HWND CClientDriver::ModuleWindow(const wchar_t* windowClass) const
{
  const std::vector<HWND> found =
      Descendants(m_frame, [windowClass](HWND window) { return HasClass(window, windowClass); });
  return found.empty() ? nullptr : found.front();
}

std::wstring CClientDriver::MessageText(HWND box)
{
  return TextOf(::GetDlgItem(box, kMessageBoxText));
}

void CClientDriver::Press(HWND dialog, int buttonId)
{
  ::PostMessageW(::GetDlgItem(dialog, buttonId), BM_CLICK, 0, 0);
}

bool CClientDriver::Close()
{
  // A client that already ended, or was never taken, counts as closed.
  if (!Running())
    return true;
  ::PostMessageW(m_frame, WM_CLOSE, 0, 0);
  // A dialog or message box the client opens on WM_CLOSE can keep it alive. The error then lists
  // every visible window's caption.
  if (!WaitForEnd(m_timeoutMs)) {
    // What the client still shows tells why it stayed.
    std::wstring shown;
    for (HWND window : VisibleWindowsOf(m_processId))
      shown += (shown.empty() ? L"" : L", ") + (L"\"" + TextOf(window) + L"\"");
    return Fail(L"the client did not end when its window was closed (it shows " +
                (shown.empty() ? std::wstring(L"no window") : shown) + L")");
  }
  return true;
}

bool CClientDriver::WaitForEnd(DWORD timeoutMs)
{
  // WAIT_OBJECT_0 means the process ended in time. A timeout, a failed wait or no handle gives
  // false.
  return m_process != nullptr && ::WaitForSingleObject(m_process, timeoutMs) == WAIT_OBJECT_0;
}
