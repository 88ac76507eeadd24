// Watches the virtual printer's queue for the jobs one print produces,
// from the spooler's change notifications, on a thread of its own. The
// back-end that prints runs on the calling thread and meets the monitor
// only through events: the monitor is ready (it registered for
// notifications) before anything is printed, then signals once per job
// (spooled or cancelled). A job that does not show up within a minute of
// silence from the spooler counts as cancelled.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CJobMonitor
{
public:
  static const DWORD kNotifyWaitMs = 60000;
  static const DWORD kReadyWaitMs = 30000;
  static const DWORD kEndWaitMs = 60000;

  // `logPrefix` starts the monitor's own debug lines; `notifyWaitMs` is
  // how long a silent spooler is waited for.
  CJobMonitor(const std::wstring& title, size_t expectedJobs, const char* logPrefix,
              DWORD notifyWaitMs = kNotifyWaitMs);
  ~CJobMonitor();
  CJobMonitor(const CJobMonitor&) = delete;
  CJobMonitor& operator=(const CJobMonitor&) = delete;

  // Starts the thread and waits for it to be ready. False when it could
  // not open the queue or register for notifications (it has then ended),
  // or was not ready in time.
  bool Start();

  // Waits for the next job's signal; false when the job was cancelled or
  // the monitor ended without one.
  bool WaitJob();

  // Stops the thread by its event and joins it (bounded); the ids of the
  // jobs that were spooled, in order.
  std::vector<DWORD> Finish();

  struct State;

private:
  std::shared_ptr<State> m_state;
  HANDLE m_thread = nullptr;
};
