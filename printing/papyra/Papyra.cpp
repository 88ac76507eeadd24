#include "Papyra.h"

#include <winspool.h>

#include <string>

#include "JobTableFile.h"
#include "PyLog.h"
#include "SpoolerApi.h"
#include "VirtualPrint.h"

CPapyra::CPapyra() = default;

CPapyra& CPapyra::operator=(const CPapyra&)
{
  return *this;
}

int nPapyra = 0;

int fnPapyra()
{
  return 42;
}

unsigned int GetMaxJobInfoSize()
{
  return CJobTable::kRecords;
}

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

// Runs with the job table's lock held.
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

struct PendingCancel
{
  bool all;
  DWORD printId;
  HMODULE self;   // the reference to this library the thread gives back
};

// A cancel whose lock was busy, on a thread of its own: it waits for the
// lock without a time-out and then cancels. Its starter took a reference
// to this library for it, so that the library is not unloaded before the
// thread has run (or under it while it waits); the thread gives it back as
// it ends.
DWORD WINAPI PendingCancelThread(void* argument)
{
  const PendingCancel pending = *static_cast<PendingCancel*>(argument);
  delete static_cast<PendingCancel*>(argument);
  bool cancelled = false;
  {
    CPrintLock lock(INFINITE);
    if (lock.Held())
      cancelled = CancelLocked(pending.all ? nullptr : &pending.printId);
  }
  PyLog("PYLOG : Cancel job end (%d)\n", cancelled ? 1 : 0);
  FreeLibraryAndExitThread(pending.self, 0);
  return 0;
}

// A print holds the lock for its whole run, which can take minutes, and the
// whiteboard cancels from its window thread: when the lock is busy the
// cancel is left to a thread that takes effect once the print has
// returned. True then means the cancel is under way; a lock that does not
// even exist makes it false at once, as no thread could ever take it.
bool CancelRecords(const DWORD* printId)
{
  {
    CPrintLock lock(0);
    if (lock.Held())
      return CancelLocked(printId);
    if (!lock.Exists())
      return false;
  }
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const wchar_t*>(&CancelRecords),
                          &self))
  {
    PyLog("PYLOG : Cancel thread fail!\n");
    return false;
  }
  auto* pending = new PendingCancel{printId == nullptr, printId ? *printId : 0, self};
  HANDLE thread = CreateThread(nullptr, 0, PendingCancelThread, pending, 0, nullptr);
  if (!thread)
  {
    delete pending;
    FreeLibrary(self);
    PyLog("PYLOG : Cancel thread fail!\n");
    return false;
  }
  CloseHandle(thread);
  PyLog("PYLOG : Cancel waits for the running print\n");
  return true;
}

}  // namespace

int RunVirtualPrint(HWND window, DWORD printId, const wchar_t* document, const wchar_t* saveFolder, BYTE firstValue,
                    DWORD secondValue, DWORD thirdValue, DWORD* jobIds, WORD& jobCount)
{
  return papyra::RunPrint(CPrintLock::kPrintWaitMs, window, printId, document, saveFolder, firstValue, secondValue,
                          thirdValue, jobIds, jobCount);
}

bool CancelVirtualPrint(DWORD printId)
{
  PyLog("PYLOG : Cancel job begin\n");
  return CancelRecords(&printId);
}

bool CancelAllVirtualPrint()
{
  return CancelRecords(nullptr);
}
