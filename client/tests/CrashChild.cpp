// A program that crashes on purpose under the client's crash handler:
//   client_crashchild BLOCKNAME fault|abort|throw|window|twice
// The handler writes its dump beside the program and sends its restart
// request to the window named in the shared block BLOCKNAME. "window"
// crashes inside a window procedure, on a posted message taken by the
// thread's message loop, as a bad message crashes the client's windows.
// "twice" has a second thread crash while the first crash is handled.
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MiniDumper.h"

namespace {

bool g_twice = false;
DWORD g_firstThread = 0;
HANDLE g_secondCrashSeen = nullptr;

DWORD WINAPI CrashToo(void*)
{
  volatile int* nowhere = nullptr;
  *nowhere = 2;
  return 0;
}

// Told of every fault before the crash handler: marks the second thread's.
LONG CALLBACK SeeSecondCrash(EXCEPTION_POINTERS* pointers)
{
  if (g_twice && pointers->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION &&
      ::GetCurrentThreadId() != g_firstThread)
    ::SetEvent(g_secondCrashSeen);
  return EXCEPTION_CONTINUE_SEARCH;
}

// The handler with a second thread crashing while the first crash is being
// handled (its dump not written yet).
class TwiceDumper : public CMiniDumper
{
public:
  TwiceDumper() : CMiniDumper(true) {}

protected:
  void BuildDumpFileName() override
  {
    if (g_twice && g_secondCrashSeen != nullptr) {
      HANDLE second = ::CreateThread(nullptr, 0, &CrashToo, nullptr, 0, nullptr);
      ::WaitForSingleObject(g_secondCrashSeen, INFINITE);
      ::CloseHandle(second);
    }
    CMiniDumper::BuildDumpFileName();
  }
};

TwiceDumper theDumper;

const UINT kCrashMessage = WM_APP + 1;

// What a window's message carries: a heap copy the window procedure takes
// over and frees.
struct Items
{
  virtual ~Items() = default;
  virtual int Count() const { return static_cast<int>(texts.size()); }
  std::vector<std::string> texts;
};

LRESULT CALLBACK CrashingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == kCrashMessage) {
    // A wild pointer where the copy should be: the procedure faults while it
    // owns it, with the copy's clean-up pending on its frame.
    std::unique_ptr<Items> items(reinterpret_cast<Items*>(wParam));
    if (items && items->Count() >= 3)
      return 1;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

int CrashInWindowProcedure()
{
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &CrashingProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ClientCrashChildWindow";
  ::RegisterClassW(&wc);
  HWND window = ::CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                                wc.hInstance, nullptr);
  if (window == nullptr)
    return 3;
  ::PostMessageW(window, kCrashMessage, static_cast<WPARAM>(0x10), 0);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 4;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  if (argc < 3)
    return 2;
  CMiniDumper::SetSharedBlockName(argv[1]);
  CMiniDumper::SetConferenceId(5);
  if (wcscmp(argv[2], L"abort") == 0)
    std::abort();
  if (wcscmp(argv[2], L"throw") == 0)
    throw std::runtime_error("uncaught");
  if (wcscmp(argv[2], L"window") == 0)
    return CrashInWindowProcedure();
  if (wcscmp(argv[2], L"twice") == 0) {
    g_twice = true;
    g_firstThread = ::GetCurrentThreadId();
    g_secondCrashSeen = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::AddVectoredExceptionHandler(1, &SeeSecondCrash);
  }
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}
