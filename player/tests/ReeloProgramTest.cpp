// reelo.exe driven from outside: started from the program folder with the
// shell verb "open", shown normally, as the conference client's menu starts
// it; its windows are found, read and closed as a person would.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AviTestFile.h"
#include "MovingPattern.h"
#include "ScopedEnvironment.h"
#include "Screenshot.h"

namespace {

const DWORD kStartDeadlineMs = 30000;
// The program checks its player every 2000 ms; a loaded machine gets more.
const DWORD kExitDeadlineMs = 10000;
const int kExitNoPlayer = 1;

std::wstring BinFolder()
{
  wchar_t path[MAX_PATH] = {0};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::wstring TempFolder()
{
  wchar_t path[MAX_PATH] = {0};
  ::GetTempPathW(MAX_PATH, path);
  return path;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
  const DWORD start = ::GetTickCount();
  while (!condition()) {
    if (::GetTickCount() - start >= timeoutMs)
      return false;
    ::Sleep(20);
  }
  return true;
}

std::wstring ClassName(HWND hwnd)
{
  wchar_t name[64] = {0};
  ::GetClassNameW(hwnd, name, 64);
  return name;
}

std::wstring WindowText(HWND hwnd)
{
  wchar_t text[256] = {0};
  ::GetWindowTextW(hwnd, text, 256);
  return text;
}

// One started reelo.exe. A test that fails half-way ends the process it started.
class ReeloProcess
{
public:
  bool Start()
  {
    const std::wstring program = BinFolder() + L"reelo.exe";
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = program.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info) || info.hProcess == nullptr)
      return false;
    m_process = info.hProcess;
    m_pid = ::GetProcessId(m_process);
    return m_pid != 0;
  }

  ~ReeloProcess()
  {
    if (m_process == nullptr)
      return;
    if (::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(m_process, 99);
      ::WaitForSingleObject(m_process, kExitDeadlineMs);
    }
    ::CloseHandle(m_process);
  }

  bool WaitForExit(DWORD timeoutMs) const { return ::WaitForSingleObject(m_process, timeoutMs) == WAIT_OBJECT_0; }
  bool Running() const { return ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }
  DWORD ExitCode() const
  {
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(m_process, &code);
    return code;
  }

  // The process's top-level windows: its dialog, and the player's window
  // (the visible one besides the dialogs; the system keeps hidden windows of
  // its own in a process, such as the input method's).
  HWND Dialog() const { return FindWindowOf(true); }
  HWND Player() const { return FindWindowOf(false); }

  // Waits for the player window to be shown, and keeps it above others so
  // that its pixels can be read from the screen.
  HWND WaitForPlayer() const
  {
    HWND player = nullptr;
    WaitUntil([&] { return (player = Player()) != nullptr; }, kStartDeadlineMs);
    if (player != nullptr)
      ::SetWindowPos(player, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return player;
  }

private:
  HWND FindWindowOf(bool dialog) const
  {
    struct Search { DWORD pid; bool dialog; HWND found; } search = {m_pid, dialog, nullptr};
    ::EnumWindows([](HWND hwnd, LPARAM lParam) -> BOOL {
      auto* s = reinterpret_cast<Search*>(lParam);
      DWORD pid = 0;
      ::GetWindowThreadProcessId(hwnd, &pid);
      if (pid != s->pid || (ClassName(hwnd) == L"#32770") != s->dialog)
        return TRUE;
      if (!s->dialog && !::IsWindowVisible(hwnd))
        return TRUE;
      s->found = hwnd;
      return FALSE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  HANDLE m_process = nullptr;
  DWORD m_pid = 0;
};

// Starts the program and finds its shown player and its hidden dialog.
// Use with ASSERT_NO_FATAL_FAILURE.
void StartShown(ReeloProcess& reelo, HWND& player, HWND& dialog)
{
  ASSERT_TRUE(reelo.Start());
  player = reelo.WaitForPlayer();
  ASSERT_NE(player, nullptr);
  dialog = reelo.Dialog();
  ASSERT_NE(dialog, nullptr);
}

// What the screen shows at a point of a window's client area.
COLORREF ClientPixel(HWND hwnd, int x, int y)
{
  POINT point = {x, y};
  ::ClientToScreen(hwnd, &point);
  HDC screen = ::GetDC(nullptr);
  const COLORREF colour = ::GetPixel(screen, point.x, point.y);
  ::ReleaseDC(nullptr, screen);
  return colour;
}

COLORREF CentrePixel(HWND hwnd)
{
  RECT client;
  ::GetClientRect(hwnd, &client);
  return ClientPixel(hwnd, client.right / 2, client.bottom / 2);
}

// A row of pixels across the middle of the picture.
std::vector<COLORREF> MiddleRow(HWND hwnd)
{
  RECT client;
  ::GetClientRect(hwnd, &client);
  std::vector<COLORREF> row;
  for (int i = 1; i < 16; ++i)
    row.push_back(ClientPixel(hwnd, client.right * i / 16, client.bottom / 2));
  return row;
}

bool IsPatternColour(COLORREF colour)
{
  const uint32_t rgb = (static_cast<uint32_t>(GetRValue(colour)) << 16) |
                       (static_cast<uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
  return rgb == CMovingPattern::kBlockColour ||
         std::find(std::begin(CMovingPattern::kBandColours), std::end(CMovingPattern::kBandColours), rgb) !=
           std::end(CMovingPattern::kBandColours);
}

TEST(ReeloProgram, StartedLikeTheMenuShowsTheMovingPlayerAndEndsOnceItIsClosed)
{
  ReeloProcess reelo;
  ASSERT_TRUE(reelo.Start());
  HWND player = reelo.WaitForPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(WindowText(player), L"媒体播放器");

  // The test picture moves: the middle row changes, twice, which also means
  // the program's message loop has gone idle many times over.
  // The window shows the test picture once it first paints: only its colours.
  std::vector<COLORREF> first;
  ASSERT_TRUE(WaitUntil([&] {
    first = MiddleRow(player);
    return std::all_of(first.begin(), first.end(), IsPatternColour);
  }, kStartDeadlineMs));
  std::vector<COLORREF> second;
  ASSERT_TRUE(WaitUntil([&] { second = MiddleRow(player); return second != first; }, kStartDeadlineMs));
  ASSERT_TRUE(WaitUntil([&] { return MiddleRow(player) != second; }, kStartDeadlineMs));

  // Its own dialog exists, with a task-bar button, and was never shown.
  HWND dialog = reelo.Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(::IsWindowVisible(dialog));
  EXPECT_TRUE(::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_EQ(WindowText(dialog), L"reelo");

  EXPECT_TRUE(kivtest::SaveScreenshotPng(player, (BinFolder() + L"reelo_player.png").c_str()));

  ASSERT_TRUE(::PostMessageW(player, WM_CLOSE, 0, 0));
  ASSERT_TRUE(reelo.WaitForExit(kExitDeadlineMs));
  EXPECT_EQ(reelo.ExitCode(), 0u);
}

TEST(ReeloProgram, ResizingOrRestoringTheDialogLeavesItHidden)
{
  ReeloProcess reelo;
  HWND player = nullptr, dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartShown(reelo, player, dialog));

  // Calls on another process's window return once that window handled them.
  struct Step { const char* what; std::function<void()> act; };
  const Step steps[] = {
    {"restore", [&] { ::ShowWindow(dialog, SW_RESTORE); }},
    {"show normally", [&] { ::ShowWindow(dialog, SW_SHOWNORMAL); }},
    {"resize and show", [&] { ::SetWindowPos(dialog, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW); }},
    {"minimise", [&] { ::ShowWindow(dialog, SW_MINIMIZE); }},
    {"restore after minimise", [&] { ::ShowWindow(dialog, SW_RESTORE); }},
    {"size message", [&] { ::SendMessageW(dialog, WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 100)); }},
  };
  for (const Step& step : steps) {
    step.act();
    ::SendMessageW(dialog, WM_NULL, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(dialog)) << step.what;
  }
  // The resize itself took place, the dialog did not end, the player goes on.
  RECT rect;
  ::GetWindowRect(dialog, &rect);
  EXPECT_EQ(rect.right - rect.left, 400);
  EXPECT_TRUE(reelo.Running());
  EXPECT_TRUE(::IsWindowVisible(player));

  ::PostMessageW(player, WM_CLOSE, 0, 0);
  ASSERT_TRUE(reelo.WaitForExit(kExitDeadlineMs));
  EXPECT_EQ(reelo.ExitCode(), 0u);
}

TEST(ReeloProgram, TheSystemMenuCommandOpensTheAboutBox)
{
  ReeloProcess reelo;
  HWND player = nullptr, dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartShown(reelo, player, dialog));

  // The about item's command is 16; the low four bits of a system command
  // are the system's own.
  const wchar_t* caption = L"关于 Reelo";
  ASSERT_TRUE(::PostMessageW(dialog, WM_SYSCOMMAND, 16 | 0x3, 0));
  HWND about = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    about = ::FindWindowW(L"#32770", caption);
    return about != nullptr && ::IsWindowVisible(about);
  }, kStartDeadlineMs));
  DWORD pid = 0;
  ::GetWindowThreadProcessId(about, &pid);
  DWORD reeloPid = 0;
  ::GetWindowThreadProcessId(dialog, &reeloPid);
  EXPECT_EQ(pid, reeloPid);
  wchar_t line[64] = {0};
  ::GetDlgItemTextW(about, 1000, line, 64);
  EXPECT_STREQ(line, L"Reelo，1.0 版");

  ::PostMessageW(about, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(about); }, kStartDeadlineMs));
  // Still running, player still shown, dialog still hidden.
  ::SendMessageW(dialog, WM_NULL, 0, 0);
  EXPECT_TRUE(reelo.Running());
  EXPECT_FALSE(::IsWindowVisible(dialog));

  ::PostMessageW(player, WM_CLOSE, 0, 0);
  ASSERT_TRUE(reelo.WaitForExit(kExitDeadlineMs));
}

TEST(ReeloProgram, HidingThePlayerEndsTheProgramToo)
{
  ReeloProcess reelo;
  ASSERT_TRUE(reelo.Start());
  HWND player = reelo.WaitForPlayer();
  ASSERT_NE(player, nullptr);
  ::ShowWindow(player, SW_HIDE);
  ASSERT_TRUE(reelo.WaitForExit(kExitDeadlineMs));
  EXPECT_EQ(reelo.ExitCode(), 0u);
}

// The program's check of its player is its timer (every 2000 ms): the
// test steps that clock by sending the timer's message. A check while the
// player is shown changes nothing; the first check after it was hidden
// ends the program.
TEST(ReeloProgram, TheTimersCheckEndsTheProgramOnceThePlayerIsHidden)
{
  ReeloProcess reelo;
  HWND player = nullptr, dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartShown(reelo, player, dialog));
  for (int i = 0; i < 3; ++i)
    ::SendMessageW(dialog, WM_TIMER, 0, 0);
  ::SendMessageW(dialog, WM_NULL, 0, 0);
  EXPECT_TRUE(reelo.Running());
  EXPECT_TRUE(::IsWindowVisible(player));

  ::ShowWindow(player, SW_HIDE);
  ::SendMessageW(dialog, WM_TIMER, 0, 0);
  ASSERT_TRUE(reelo.WaitForExit(kExitDeadlineMs));
  EXPECT_EQ(reelo.ExitCode(), 0u);
}

TEST(ReeloProgram, WithoutAPlayerItExitsAtOnceWithTheFailureCode)
{
  ScopedEnvironment fail(L"MOVIRO_FAIL_CREATE", L"1");
  ReeloProcess reelo;
  ASSERT_TRUE(reelo.Start());
  ASSERT_TRUE(reelo.WaitForExit(kExitDeadlineMs));
  EXPECT_EQ(reelo.ExitCode(), static_cast<DWORD>(kExitNoPlayer));
}

TEST(ReeloProgram, PlaysAnAviFileFrameByFrame)
{
  // Three runs of solid colours, none of them in the test picture; at 10
  // frames a second each shows for half a second, looped.
  const COLORREF colours[] = {RGB(250, 130, 10), RGB(20, 160, 200), RGB(130, 200, 60)};
  const std::wstring path = TempFolder() + L"reelo_test_clip.avi";
  ASSERT_TRUE(movirotest::WriteSolidColourAvi(path, {colours[0], colours[1], colours[2]}, 5, 64, 48, 10));
  for (COLORREF colour : colours)
    ASSERT_FALSE(IsPatternColour(colour));

  ScopedEnvironment media(L"MOVIRO_MEDIA", path.c_str());
  ReeloProcess reelo;
  ASSERT_TRUE(reelo.Start());
  HWND player = reelo.WaitForPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(WindowText(player), L"媒体播放器 - reelo_test_clip.avi");

  // The window shows the file's colours, three in a row in the file's order.
  std::vector<int> seen;
  const bool inOrder = WaitUntil([&] {
    const COLORREF now = CentrePixel(player);
    const auto* hit = std::find(std::begin(colours), std::end(colours), now);
    if (hit == std::end(colours))
      return false;
    const int index = static_cast<int>(hit - colours);
    if (seen.empty() || seen.back() != index)
      seen.push_back(index);
    for (size_t i = 0; i + 2 < seen.size(); ++i) {
      if ((seen[i + 1] == (seen[i] + 1) % 3) && (seen[i + 2] == (seen[i] + 2) % 3))
        return true;
    }
    return false;
  }, kStartDeadlineMs);
  // (A starved test may miss a colour now and then; the file loops, so it
  // waits for a cycle it saw whole.)
  EXPECT_TRUE(inOrder) << "colours seen: " << seen.size();

  EXPECT_TRUE(kivtest::SaveScreenshotPng(player, (BinFolder() + L"reelo_avi.png").c_str()));

  ::PostMessageW(player, WM_CLOSE, 0, 0);
  ASSERT_TRUE(reelo.WaitForExit(kExitDeadlineMs));
  EXPECT_EQ(reelo.ExitCode(), 0u);
  ::DeleteFileW(path.c_str());
}

}  // namespace
