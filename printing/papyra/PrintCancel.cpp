#include "PrintCancel.h"

#include <winspool.h>

#include <mutex>
#include <string>
#include <vector>

#include "JobTableFile.h"
#include "PyLog.h"
#include "RunningPrints.h"
#include "SpoolerApi.h"

namespace papyra {

namespace {

// The spooler as a cancel sees it: only jobs this user submitted are ours,
// and those a handle opened for use may delete (administering the queue is
// refused to a standard user).
class CQueueCanceller : public IJobCanceller
{
public:
  bool OpenQueue() override
  {
    DWORD size = 256;
    GetUserNameW(m_user, &size);
    return m_printer.Open(kVirtualPrinter, PRINTER_ACCESS_USE);
  }

  Job Query(uint32_t jobId, uint32_t* status) override
  {
    BYTE buffer[sizeof(JOB_INFO_1W) + 4096];
    DWORD needed = 0;
    if (!Spooler().GetJob(m_printer.Get(), jobId, 1, buffer, sizeof(buffer), &needed))
      return GetLastError() == ERROR_INVALID_PARAMETER ? Job::Gone : Job::Failed;
    const JOB_INFO_1W* job = reinterpret_cast<const JOB_INFO_1W*>(buffer);
    if (!job->pUserName || lstrcmpiW(job->pUserName, m_user) != 0)
      return Job::NotOurs;
    *status = job->Status;
    return Job::Found;
  }

  bool Delete(uint32_t jobId) override
  {
    return Spooler().SetJob(m_printer.Get(), jobId, 0, nullptr, JOB_CONTROL_DELETE) != FALSE;
  }

private:
  CPrinterHandle m_printer;
  wchar_t m_user[256] = {};
};

// The cancels waiting for a busy lock, taken in turn by the one thread
// that waits for it. Guarded by g_pendingLock.
struct Pending
{
  bool waiting = false;   // the thread runs
  bool all = false;
  std::vector<DWORD> printIds;
  DWORD waitMs = 0;
};
std::mutex g_pendingLock;
Pending g_pending;

// Runs the waiting cancels. It took a reference to the module it lives in
// from its starter, so that the module is not unloaded before the thread
// has run (or under it while it waits), and gives it back as it ends.
DWORD WINAPI PendingCancelThread(void* module)
{
  DWORD waitMs = 0;
  {
    std::lock_guard<std::mutex> guard(g_pendingLock);
    waitMs = g_pending.waitMs;
  }
  for (;;)
  {
    CPrintLock lock(waitMs);
    Pending taken;
    {
      std::lock_guard<std::mutex> guard(g_pendingLock);
      taken.all = g_pending.all;
      taken.printIds.swap(g_pending.printIds);
      g_pending.all = false;
      if (!lock.Held() || (!taken.all && taken.printIds.empty()))
      {
        g_pending.waiting = false;
        if (!lock.Held())
          PyLog("PYLOG : Cancel given up, the printer stayed busy\n");
        break;
      }
    }
    bool cancelled = true;
    if (taken.all)
      cancelled = CancelLocked(nullptr);
    else
      for (DWORD id : taken.printIds)
        cancelled = CancelLocked(&id) && cancelled;
    PyLog("PYLOG : Cancel job end (%d)\n", cancelled ? 1 : 0);
  }
  FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
  return 0;
}

// Adds the cancel to those waiting; starts their thread when none runs.
bool WaitForTheLock(DWORD pendingWaitMs, const DWORD* printId)
{
  std::lock_guard<std::mutex> guard(g_pendingLock);
  if (printId)
    g_pending.printIds.push_back(*printId);
  else
    g_pending.all = true;
  if (g_pending.waiting)
    return true;
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const wchar_t*>(&CancelPrint),
                          &self))
  {
    PyLog("PYLOG : Cancel thread fail!\n");
    g_pending = Pending();
    return false;
  }
  g_pending.waitMs = pendingWaitMs;
  HANDLE thread = CreateThread(nullptr, 0, PendingCancelThread, self, 0, nullptr);
  if (!thread)
  {
    FreeLibrary(self);
    PyLog("PYLOG : Cancel thread fail!\n");
    g_pending = Pending();
    return false;
  }
  g_pending.waiting = true;
  CloseHandle(thread);
  PyLog("PYLOG : Cancel waits for the running print\n");
  return true;
}

}  // namespace

bool CancelLocked(const DWORD* printId)
{
  const JobTableLayout layout = jobtablefile::NativeLayout();
  const std::wstring path = jobtablefile::Path();
  CJobTable table;
  if (path.empty() || !jobtablefile::Read(path, layout, &table))
    return false;
  CQueueCanceller spooler;
  const uint32_t id = printId ? *printId : 0;
  const bool cancelled = table.Cancel(GetCurrentProcessId(), printId ? &id : nullptr, spooler);
  const bool written = jobtablefile::Write(path, layout, table);
  return cancelled && written;
}

bool CancelPrint(DWORD pendingWaitMs, const DWORD* printId)
{
  {
    CPrintLock lock(0);
    if (lock.Held())
      return CancelLocked(printId);
    if (!lock.Exists())
      return false;
  }
  // A print of this process with that id cancels its own records once it
  // stops, with the lock still held.
  if (AbortRunning(printId) && printId)
    return true;
  return WaitForTheLock(pendingWaitMs, printId);
}

}  // namespace papyra
