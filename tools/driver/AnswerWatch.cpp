#include "AnswerWatch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "WindowProbe.h"

namespace {

// Between rounds, so that the watch costs the watched programs little.
const std::chrono::milliseconds kRoundGap(250);
// How long a step's end waits for a round of asks that began after it.
const std::chrono::seconds kRoundLimit(120);

std::string Seconds(DWORD ms)
{
  return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

}  // namespace

CAnswerWatch::CAnswerWatch(std::function<std::vector<DWORD>()> processes, DWORD answerMs,
                           std::function<void(const std::string&)> noted)
  : m_processes(std::move(processes)), m_answerMs(answerMs), m_noted(std::move(noted))
{
  m_thread = std::thread([this] { Run(); });
}

CAnswerWatch::~CAnswerWatch()
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void CAnswerWatch::BeginStep(const std::string& name)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_step = name;
}

std::string CAnswerWatch::EndStep()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  const unsigned long wanted = m_round + 1;
  m_hurry = true;
  m_changed.notify_all();
  const bool asked = m_changed.wait_for(lock, kRoundLimit, [&] { return m_finished >= wanted || m_stop; });
  std::string unanswered;
  unanswered.swap(m_unanswered);
  if (!asked)
    unanswered += std::string(unanswered.empty() ? "" : "; ") + "the windows were not all asked within " +
                  std::to_string(kRoundLimit.count()) + " s";
  return unanswered;
}

void CAnswerWatch::Run()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stop) {
    const unsigned long round = ++m_round;
    lock.unlock();
    for (DWORD processId : m_processes())
      for (HWND window : windowprobe::VisibleWindowsOf(processId))
        Ask(processId, window);
    lock.lock();
    m_finished = round;
    m_changed.notify_all();
    m_changed.wait_for(lock, kRoundGap, [&] { return m_stop || m_hurry; });
    m_hurry = false;
  }
}

void CAnswerWatch::Ask(DWORD processId, HWND window)
{
  std::string step;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    step = m_step;
  }
  DWORD_PTR result = 0;
  ::SetLastError(0);
  if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, m_answerMs, &result) != 0)
    return;
  const DWORD error = ::GetLastError();
  if (error != ERROR_TIMEOUT && error != 0)
    return;  // the window is gone: closing is not hanging
  if (!::IsWindow(window))
    return;
  // A process given up on meanwhile (one the road made crash) is no more
  // watched.
  const std::vector<DWORD> watched = m_processes();
  if (std::find(watched.begin(), watched.end(), processId) == watched.end())
    return;
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  wchar_t caption[128] = {};
  // The caption the system keeps: GetWindowText would ask a window of this
  // process for it, and wait as long as it does not answer.
  ::InternalGetWindowText(window, caption, 128);
  std::string text = "a window of process " + std::to_string(processId) + " (class " +
                     windowprobe::Utf8(name) + ", \"" + windowprobe::Utf8(caption) +
                     "\") did not answer within " + Seconds(m_answerMs);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (step != m_step)
      text += " (asked in the step \"" + step + "\")";
    m_unanswered += (m_unanswered.empty() ? "" : "; ") + text;
  }
  if (m_noted)
    m_noted(text);
}
