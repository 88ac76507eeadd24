// Helpers of the launcher's window tests: GDI+ for the skins, pumping the
// test thread's messages, answering message boxes, acting inside modal
// loops, and a private program folder with a stand-in client.
#pragma once

#include <afxwin.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <functional>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "LauncherEnvironment.h"

namespace ridtest {

// GDI+ for the whole test program.
class GdiplusEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

private:
  ULONG_PTR m_token = 0;
};

inline bool& QuitSeen()
{
  static bool seen = false;
  return seen;
}

// Hands a message of the thread on through the layer's pre-translation; a
// WM_QUIT is remembered instead.
inline void DispatchOne(MSG& msg)
{
  if (msg.message == WM_QUIT) {
    QuitSeen() = true;
    return;
  }
  if (!AfxPreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Dispatches the thread's messages until pred() holds or the time runs out.
inline bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs)
{
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchOne(msg);
    if (pred && pred())
      return true;
    if (::GetTickCount() - start >= timeoutMs)
      return false;
    ::Sleep(10);
  }
}

inline void Pump(DWORD ms)
{
  PumpUntil(nullptr, ms);
}

// Handles everything posted to this thread so far: posts a marker to the
// thread (posted messages come in the order they were posted) and
// dispatches until the marker comes back.
inline bool PumpPosted(DWORD timeoutMs = 10000)
{
  const UINT kMarker = WM_APP + 0x3FF;
  static WPARAM cookie = 0;
  const WPARAM mine = ++cookie;
  ::PostThreadMessageW(::GetCurrentThreadId(), kMarker, mine, 0);
  bool seen = false;
  const DWORD start = ::GetTickCount();
  while (!seen) {
    MSG msg;
    // Drains the queue, so that a quit posted before the marker is seen too.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == nullptr && msg.message == kMarker)
        seen = seen || msg.wParam == mine;
      else
        DispatchOne(msg);
    }
    if (seen || ::GetTickCount() - start >= timeoutMs)
      break;
    ::Sleep(10);
  }
  return seen;
}

// The colour the window paints at client point (x, y), drawn into a bitmap
// of its own (WM_PRINTCLIENT), whatever covers the window on the screen.
inline COLORREF PrintedPixel(HWND window, int x, int y)
{
  RECT client;
  ::GetClientRect(window, &client);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  RECT all = {0, 0, client.right, client.bottom};
  ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
  const COLORREF color = ::GetPixel(memory, x, y);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return color;
}

// Records every message box and answers with 'answer'.
class MessageBoxRecorder
{
public:
  struct Box { std::wstring text, caption; UINT type; };

  explicit MessageBoxRecorder(int answer = IDOK) : m_answer(answer)
  {
    m_previous = AfxSetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT type) {
      std::lock_guard<std::mutex> guard(m_lock);
      m_boxes.push_back({text.GetString(), caption.GetString(), type});
      return m_answer;
    });
  }
  ~MessageBoxRecorder() { AfxSetMessageBoxHook(m_previous); }
  void SetAnswer(int answer) { m_answer = answer; }
  std::vector<Box> Boxes()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_boxes;
  }
  void Clear()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_boxes.clear();
  }

private:
  std::mutex m_lock;
  std::vector<Box> m_boxes;
  int m_answer;
  AfxMessageBoxHook m_previous;
};

// Runs step() on this thread every 50 ms, also inside modal loops, until it
// returns true.
class ThreadStepper
{
public:
  explicit ThreadStepper(std::function<bool()> step)
  {
    Current() = this;
    m_step = std::move(step);
    m_timer = ::SetTimer(nullptr, 0, 50, &ThreadStepper::OnTimer);
  }
  ~ThreadStepper()
  {
    if (m_timer != 0)
      ::KillTimer(nullptr, m_timer);
    Current() = nullptr;
  }
  bool Done() const { return m_done; }

private:
  static ThreadStepper*& Current()
  {
    static ThreadStepper* current = nullptr;
    return current;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
  {
    ThreadStepper* self = Current();
    if (self == nullptr || self->m_done)
      return;
    if (self->m_step()) {
      self->m_done = true;
      ::KillTimer(nullptr, self->m_timer);
      self->m_timer = 0;
    }
  }
  std::function<bool()> m_step;
  UINT_PTR m_timer = 0;
  bool m_done = false;
};

inline std::wstring BinFolder()
{
  wchar_t path[MAX_PATH] = {0};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path);
  return text.substr(0, text.find_last_of(L'\\') + 1);
}

inline std::wstring UniqueSuffix()
{
  static int counter = 0;
  return std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++counter);
}

// A program folder of its own, with the stand-in client as conference.exe
// and the skins of the build's program folder; removed afterwards.
class TestProgramFolder
{
public:
  TestProgramFolder()
  {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"ridure_test_" + UniqueSuffix() + L"\\";
    ::CreateDirectoryW(m_folder.c_str(), nullptr);
    ::CreateDirectoryW((m_folder + L"skin").c_str(), nullptr);
    for (const wchar_t* skin : {L"login.jpg", L"conf_list.jpg", L"bkimage.jpg"})
      ::CopyFileW((BinFolder() + L"skin\\" + skin).c_str(), (m_folder + L"skin\\" + skin).c_str(), FALSE);
    ::CopyFileW((BinFolder() + L"ridure_client_standin.exe").c_str(), (m_folder + L"conference.exe").c_str(), FALSE);
  }
  ~TestProgramFolder()
  {
    Hold(false);
    for (const wchar_t* file : {L"skin\\login.jpg", L"skin\\conf_list.jpg", L"skin\\bkimage.jpg",
                                L"conference.exe", L"cmdline.txt", L"conference.ini"}) {
      for (int i = 0; i < 50 && ::GetFileAttributesW((m_folder + file).c_str()) != INVALID_FILE_ATTRIBUTES &&
                      !::DeleteFileW((m_folder + file).c_str()); ++i)
        ::Sleep(100);   // the stand-in may still be ending
    }
    ::RemoveDirectoryW((m_folder + L"skin").c_str());
    ::RemoveDirectoryW(m_folder.c_str());
  }
  const std::wstring& Path() const { return m_folder; }
  std::string IniPath() const { return std::string(CW2A((m_folder + L"conference.ini").c_str())); }

  // Keeps started stand-ins running (true) or lets them end.
  void Hold(bool hold)
  {
    const std::wstring file = m_folder + L"hold";
    if (hold) {
      HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
    } else {
      ::DeleteFileW(file.c_str());
    }
  }

  // The command lines the stand-in saw, one per start (UTF-8 decoded).
  std::vector<std::wstring> CommandLines() const
  {
    std::ifstream in((m_folder + L"cmdline.txt").c_str(), std::ios::binary);
    std::vector<std::wstring> lines;
    std::string line;
    while (std::getline(in, line))
      lines.push_back(std::wstring(CA2W(line.c_str(), CP_UTF8)));
    return lines;
  }
  bool WaitForCommandLines(size_t count, DWORD timeoutMs) const
  {
    return PumpUntil([&] { return CommandLines().size() >= count; }, timeoutMs);
  }

  // An environment of this folder with names no other test uses.
  LauncherEnvironment Environment(CKIVProtocol* engine) const
  {
    LauncherEnvironment environment;
    environment.programFolder = m_folder;
    environment.engine = engine;
    const std::wstring suffix = L"_" + UniqueSuffix();
    environment.blocks.users = L"ridure_gui_MYSHARE" + suffix;
    environment.blocks.servers = L"ridure_gui_SERVERLIST" + suffix;
    environment.blocks.usersMutex = L"ridure_gui_MTX0" + suffix;
    environment.blocks.serversMutex = L"ridure_gui_MTX1" + suffix;
    environment.clientMutexName = L"ridure_gui_client" + suffix;
    environment.clientProcessName = L"ridure_gui_no_such_client" + suffix + L".exe";
    environment.firstProbePort = static_cast<uint16_t>(30000 + (::GetCurrentProcessId() * 7) % 20000);
    return environment;
  }

private:
  std::wstring m_folder;
};

}  // namespace ridtest
