// The road's watch on windows that stop answering, on a window of this
// test's own whose thread is held from outside its message loop: a step in
// which it did not answer is told so, also when it answers again before the
// step ends; steps in which it answered are not.
#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "AnswerWatch.h"

namespace {

const UINT kHold = WM_APP + 1;

// A visible window on a thread of its own; kHold keeps that thread in the
// window procedure until the release is set. Hold() returns once it is
// held: the thread would otherwise answer a message sent before it took the
// posted one.
class HeldWindow
{
public:
  HeldWindow()
  {
    m_release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_held = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE made = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this, made] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = Proc;
      wc.hInstance = ::GetModuleHandleW(nullptr);
      wc.lpszClassName = L"KivAnswerProbe";
      ::RegisterClassW(&wc);
      m_window = ::CreateWindowW(wc.lpszClassName, L"held", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 120, 80,
                                 nullptr, nullptr, wc.hInstance, nullptr);
      ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      ::SetEvent(made);
      MSG msg;
      while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    });
    ::WaitForSingleObject(made, INFINITE);
    ::CloseHandle(made);
  }
  ~HeldWindow()
  {
    Release();
    ::PostMessageW(m_window, WM_CLOSE, 0, 0);
    m_thread.join();
    ::CloseHandle(m_release);
    ::CloseHandle(m_held);
  }
  bool Hold()
  {
    ::ResetEvent(m_release);
    ::ResetEvent(m_held);
    ::PostMessageW(m_window, kHold, 0, 0);
    return ::WaitForSingleObject(m_held, 30000) == WAIT_OBJECT_0;
  }
  void Release() { ::SetEvent(m_release); }
  bool Answers(DWORD ms)
  {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(m_window, WM_NULL, 0, 0, SMTO_NORMAL, ms, &result) != 0;
  }

private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wp, LPARAM lp)
  {
    if (message == kHold) {
      auto* self = reinterpret_cast<HeldWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
      ::SetEvent(self->m_held);
      ::WaitForSingleObject(self->m_release, INFINITE);
      return 0;
    }
    if (message == WM_DESTROY)
      ::PostQuitMessage(0);
    return ::DefWindowProcW(window, message, wp, lp);
  }

  HANDLE m_release = nullptr;
  HANDLE m_held = nullptr;
  HWND m_window = nullptr;
  std::thread m_thread;
};

TEST(AnswerWatch, AStepInWhichAWindowDidNotAnswerIsToldSo)
{
  HeldWindow window;
  std::mutex mutex;
  std::condition_variable heard;
  int noted = 0;
  CAnswerWatch watch([] { return std::vector<DWORD>{::GetCurrentProcessId()}; }, 1000,
                     [&](const std::string&) {
                       std::lock_guard<std::mutex> lock(mutex);
                       ++noted;
                       heard.notify_all();
                     });
  const auto waitNoted = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    return heard.wait_for(lock, std::chrono::seconds(30), [&] { return noted > 0; });
  };

  watch.BeginStep("quiet");
  EXPECT_EQ("", watch.EndStep());

  // Held through the step's end.
  watch.BeginStep("held");
  ASSERT_TRUE(window.Hold());
  const std::string held = watch.EndStep();
  EXPECT_NE(std::string::npos, held.find("class KivAnswerProbe, \"held\") did not answer within 1.0 s")) << held;
  EXPECT_NE(std::string::npos, held.find("of process " + std::to_string(::GetCurrentProcessId()))) << held;
  window.Release();
  ASSERT_TRUE(window.Answers(20000));
  // What was asked after that step's end and before the window answered
  // again is told at the next step's end.
  watch.BeginStep("between");
  watch.EndStep();

  // Answering again by the end does not undo it.
  watch.BeginStep("meanwhile");
  {
    std::lock_guard<std::mutex> lock(mutex);
    noted = 0;
  }
  ASSERT_TRUE(window.Hold());
  ASSERT_TRUE(waitNoted());
  window.Release();
  ASSERT_TRUE(window.Answers(20000));
  const std::string meanwhile = watch.EndStep();
  EXPECT_NE(std::string::npos, meanwhile.find("did not answer within 1.0 s")) << meanwhile;

  watch.BeginStep("after");
  EXPECT_EQ("", watch.EndStep());
}

}  // namespace
