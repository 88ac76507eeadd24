// Whether a program's windows keep answering while the road works it. A
// person in front of a window that does not answer within a few seconds
// sees it "not responding", even when it answers again later and the step
// it was in ends well. A thread of its own asks every visible top-level
// window of the watched processes, one after another and over and over, for
// WM_NULL, which a window answers from its message loop; a window that does
// not answer within the time is noted with the step it was asked in.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CAnswerWatch
{
public:
  // processes() names the processes whose windows are asked (called on the
  // watch's thread, each round).
  // noted(), when given, hears each window that did not answer as it is
  // noted (on the watch's thread).
  explicit CAnswerWatch(std::function<std::vector<DWORD>()> processes, DWORD answerMs = 5000,
                        std::function<void(const std::string&)> noted = nullptr);
  ~CAnswerWatch();
  CAnswerWatch(const CAnswerWatch&) = delete;
  CAnswerWatch& operator=(const CAnswerWatch&) = delete;

  // From here on, what does not answer is noted for this step.
  void BeginStep(const std::string& name);
  // Waits until every window was asked once more since this call, then
  // says which windows did not answer in time while the step ran ("" when
  // all did).
  std::string EndStep();

private:
  void Run();
  void Ask(DWORD processId, HWND window);

  std::function<std::vector<DWORD>()> m_processes;
  DWORD m_answerMs;
  std::function<void(const std::string&)> m_noted;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_stop = false;
  bool m_hurry = false;          // a step ended: the next round at once
  unsigned long m_round = 0;     // rounds begun
  unsigned long m_finished = 0;  // rounds ended
  std::string m_step;
  std::string m_unanswered;      // of the step
  std::thread m_thread;
};
