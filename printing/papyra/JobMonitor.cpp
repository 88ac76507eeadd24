/*
 * Watches the virtual printer's spooler queue on a thread of its own and reports, job by job,
 * whether the expected print jobs arrived. The thread subscribes to job change notifications,
 * turns each one into per-job fields and feeds them to a CJobWatch. It then stores each outcome in
 * the shared State and signals the job event. Callers construct the monitor and call Start before
 * causing the print, which waits for the subscription. They then call WaitJob once per expected
 * job, and Finish, which the destructor also calls, stops the thread and collects the spooled job
 * ids.
 */
#include "JobMonitor.h"

#include <winspool.h>

#include <map>
#include <mutex>

#include "DocumentName.h"
#include "JobWatch.h"
#include "PyLog.h"
#include "RunningPrints.h"
#include "SpoolerApi.h"

// Shared between the CJobMonitor and its thread through shared_ptr, so it lives until both are
// done; the fields before lock are set before the thread starts and only read afterwards.
struct CJobMonitor::State
{
  std::wstring title;
  size_t expected = 0;
  const char* prefix = "";
  DWORD notifyWaitMs = CJobMonitor::kNotifyWaitMs;
  // ready and job are auto-reset, so each wait consumes one signal; stop is manual-reset, so it
  // stays set for every later wait of the thread.
  HANDLE ready = nullptr;
  HANDLE job = nullptr;
  HANDLE stop = nullptr;
  std::wstring user;
  // Milliseconds since the FILETIME epoch, taken at construction and handed to the watch in the
  // same unit as job submission times.
  uint64_t startMs = 0;

  std::mutex lock;              // guards what follows
  std::vector<DWORD> jobIds;
  bool cancelled = false;

  ~State()
  {
    for (HANDLE h : {ready, job, stop})
      if (h)
        CloseHandle(h);
  }
};

namespace {

uint64_t FileTimeMs(const FILETIME& time)
{
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  // FILETIME counts 100-nanosecond units, so dividing by 10000 gives milliseconds; e.g. 25,000,000
  // units become 2500 ms.
  return value.QuadPart / 10000;
}

std::u16string U16(const wchar_t* text)
{
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

// The fields one notification reports for one job.
struct JobFields
{
  std::u16string document, user;
  uint64_t submitted = 0;
  uint32_t status = 0;
  bool hasDocument = false, hasUser = false, hasSubmitted = false, hasStatus = false;
};

// The job records of one notification, by job id.
std::map<DWORD, JobFields> JobsOf(const PRINTER_NOTIFY_INFO* info)
{
  std::map<DWORD, JobFields> jobs;
  for (DWORD i = 0; i < info->Count; ++i)
  {
    const PRINTER_NOTIFY_INFO_DATA& data = info->aData[i];
    if (data.Type != JOB_NOTIFY_TYPE)
      continue;
    // operator[] makes an empty entry on a job's first field, so every job named in the
    // notification gets exactly one entry, whatever its fields.
    JobFields& job = jobs[data.Id];
    switch (data.Field)
    {
    case JOB_NOTIFY_FIELD_DOCUMENT:
      job.document = U16(static_cast<const wchar_t*>(data.NotifyData.Data.pBuf));
      job.hasDocument = true;
      break;
    case JOB_NOTIFY_FIELD_USER_NAME:
      job.user = U16(static_cast<const wchar_t*>(data.NotifyData.Data.pBuf));
      job.hasUser = true;
      break;
    case JOB_NOTIFY_FIELD_SUBMITTED:
      // The submitted time is kept only when a full SYSTEMTIME is present and it converts.
      if (data.NotifyData.Data.pBuf && data.NotifyData.Data.cbBuf >= sizeof(SYSTEMTIME))
      {
        FILETIME time;
        if (SystemTimeToFileTime(static_cast<const SYSTEMTIME*>(data.NotifyData.Data.pBuf), &time))
        {
          job.submitted = FileTimeMs(time);
          job.hasSubmitted = true;
        }
      }
      break;
    case JOB_NOTIFY_FIELD_STATUS:
      job.status = data.NotifyData.adwData[0];
      job.hasStatus = true;
      break;
    // The other requested fields are ignored.
    default:
      break;
    }
  }
  return jobs;
}

CJobWatch::Fields FieldsOf(const JobFields& job)
{
  CJobWatch::Fields fields;
  // Pointers into job: the JobFields must outlive the returned Fields, and an absent field is null
  // rather than empty.
  fields.document = job.hasDocument ? &job.document : nullptr;
  fields.user = job.hasUser ? &job.user : nullptr;
  fields.submitted = job.hasSubmitted ? &job.submitted : nullptr;
  fields.status = job.hasStatus ? &job.status : nullptr;
  return fields;
}

void Apply(CJobWatch& watch, DWORD change, const PRINTER_NOTIFY_INFO* info)
{
  uint32_t kinds = 0;
  // The change bits apply to the whole notification, so every job in it is updated with the same
  // kinds.
  if (change & PRINTER_CHANGE_ADD_JOB)
    kinds |= CJobWatch::kAdded;
  if (change & PRINTER_CHANGE_SET_JOB)
    kinds |= CJobWatch::kChanged;
  if (change & PRINTER_CHANGE_DELETE_JOB)
    kinds |= CJobWatch::kDeleted;
  // The temporary map lives until the loop ends, which keeps FieldsOf's pointers valid.
  for (const auto& entry : JobsOf(info))
    watch.Update(kinds, entry.first, FieldsOf(entry.second));
}

// The spooler lost notifications (PRINTER_NOTIFY_INFO_DISCARDED): what came
// is incomplete, and no more come until the state is asked for afresh.
bool Refresh(CJobWatch& watch, HANDLE change, PRINTER_NOTIFY_OPTIONS options, const char* prefix)
{
  // options is a copy, so the refresh flag does not reach the caller's later calls.
  options.Flags |= PRINTER_NOTIFY_OPTIONS_REFRESH;
  DWORD what = 0;
  PRINTER_NOTIFY_INFO* info = nullptr;
  if (!Spooler().FindNextPrinterChangeNotification(change, &what, &options, reinterpret_cast<void**>(&info)) ||
      !info)
  {
    PyLog("%sRefresh notify fail!\n", prefix);
    return false;
  }
  // Kept in a named map so the Fields pointers stay valid through watch.Refresh.
  const std::map<DWORD, JobFields> jobs = JobsOf(info);
  std::map<uint32_t, CJobWatch::Fields> fields;
  for (const auto& entry : jobs)
    fields[entry.first] = FieldsOf(entry.second);
  watch.Refresh(fields);
  return Spooler().FreePrinterNotifyInfo(info) != FALSE;
}

// Runs on the monitor's own thread.
DWORD WINAPI MonitorThread(void* argument)
{
  // Takes its own share of the state, then frees the heap copy that Start handed over.
  std::shared_ptr<CJobMonitor::State> state(*static_cast<std::shared_ptr<CJobMonitor::State>*>(argument));
  delete static_cast<std::shared_ptr<CJobMonitor::State>*>(argument);
  const char* p = state->prefix;
  PyLog("%sMonitor begin.\n", p);

  CPrinterHandle printer;
  if (!printer.Open(kVirtualPrinter, PRINTER_ACCESS_USE))
  {
    PyLog("%sOpen printer fail!\n", p);
    // Ending before ready is set makes Start see the thread end and return false.
    return 0;
  }
  WORD fields[] = {
      JOB_NOTIFY_FIELD_PRINTER_NAME, JOB_NOTIFY_FIELD_MACHINE_NAME, JOB_NOTIFY_FIELD_PORT_NAME,
      JOB_NOTIFY_FIELD_USER_NAME,    JOB_NOTIFY_FIELD_NOTIFY_NAME,  JOB_NOTIFY_FIELD_DATATYPE,
      JOB_NOTIFY_FIELD_PRINT_PROCESSOR, JOB_NOTIFY_FIELD_PARAMETERS, JOB_NOTIFY_FIELD_DRIVER_NAME,
      JOB_NOTIFY_FIELD_STATUS,       JOB_NOTIFY_FIELD_STATUS_STRING, JOB_NOTIFY_FIELD_DOCUMENT,
      JOB_NOTIFY_FIELD_PRIORITY,     JOB_NOTIFY_FIELD_POSITION,     JOB_NOTIFY_FIELD_START_TIME,
      JOB_NOTIFY_FIELD_UNTIL_TIME,   JOB_NOTIFY_FIELD_TIME,         JOB_NOTIFY_FIELD_TOTAL_PAGES,
      JOB_NOTIFY_FIELD_PAGES_PRINTED, JOB_NOTIFY_FIELD_TOTAL_BYTES, JOB_NOTIFY_FIELD_BYTES_PRINTED,
      JOB_NOTIFY_FIELD_SUBMITTED,
  };
  PRINTER_NOTIFY_OPTIONS_TYPE type = {};
  type.Type = JOB_NOTIFY_TYPE;
  type.Count = sizeof(fields) / sizeof(fields[0]);
  type.pFields = fields;
  PRINTER_NOTIFY_OPTIONS options = {};
  options.Version = 2;
  options.Count = 1;
  options.pTypes = &type;
  HANDLE change = Spooler().FindFirstPrinterChangeNotification(printer.Get(), PRINTER_CHANGE_ALL, 0, &options);
  if (change == INVALID_HANDLE_VALUE || !change)
  {
    PyLog("%sFindFirstPrinterChangeNotification fail!\n", p);
    return 0;
  }
  PyLog("%sMonitor ready.\n", p);
  SetEvent(state->ready);

  CJobWatch watch(U16(state->title.c_str()), U16(state->user.c_str()), state->startMs, 2000);
  // One round per expected job: Next starts watching for the next job, and the inner loop feeds it
  // notifications until the watch leaves Waiting.
  for (size_t n = 0; n < state->expected; ++n)
  {
    watch.Next();
    bool stopped = false;
    while (watch.GetState() == CJobWatch::State::Waiting)
    {
      HANDLE waits[2] = {state->stop, change};
      // stop comes first in the array, so when it and a notification are both signaled, the stop
      // wins; a timeout or a failed wait ends the round with the watch still waiting.
      const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, state->notifyWaitMs);
      if (waited == WAIT_OBJECT_0)
      {
        stopped = true;
        break;
      }
      if (waited != WAIT_OBJECT_0 + 1)
      {
        PyLog("%sWait notify timeout1!\n", p);
        break;
      }
      DWORD what = 0;
      PRINTER_NOTIFY_INFO* info = nullptr;
      if (!Spooler().FindNextPrinterChangeNotification(change, &what, &options, reinterpret_cast<void**>(&info)))
        break;
      if (info)
      {
        // A notification marked discarded is incomplete: it is not applied, and the watch is
        // rebuilt from a refresh instead.
        const bool discarded = (info->Flags & PRINTER_NOTIFY_INFO_DISCARDED) != 0;
        if (!discarded)
          Apply(watch, what, info);
        if (!Spooler().FreePrinterNotifyInfo(info) || (discarded && !Refresh(watch, change, options, p)))
          break;
      }
    }
    // Anything but Spooled counts as cancelled, including timeouts and failed calls.
    const bool cancelled = watch.GetState() != CJobWatch::State::Spooled;
    {
      std::lock_guard<std::mutex> guard(state->lock);
      state->cancelled = cancelled;
      if (!cancelled)
        state->jobIds.push_back(watch.WatchedJob());
    }
    // Wakes the one WaitJob for this job; the event is set after the result is stored, so WaitJob
    // reads it.
    SetEvent(state->job);
    // After a cancelled job or a stop, no further jobs are watched.
    if (cancelled || stopped)
    {
      PyLog("%sJob cancel, return.\n", p);
      break;
    }
  }
  Spooler().FindClosePrinterChangeNotification(change);
  PyLog("%sMonitor end.\n", p);
  return 0;
}

}  // namespace

CJobMonitor::CJobMonitor(const std::wstring& title, size_t expectedJobs, const char* logPrefix, DWORD notifyWaitMs)
    : m_state(std::make_shared<State>())
{
  m_state->notifyWaitMs = notifyWaitMs;
  m_state->title = title;
  m_state->expected = expectedJobs;
  m_state->prefix = logPrefix;
  // A failed creation leaves a null handle, which makes Start refuse.
  m_state->ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_state->job = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_state->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  wchar_t user[256] = {};
  DWORD size = 256;
  // On failure the user name stays empty.
  if (GetUserNameW(user, &size))
    m_state->user = user;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  m_state->startMs = FileTimeMs(now);
}

CJobMonitor::~CJobMonitor()
{
  Finish();
}

bool CJobMonitor::Start()
{
  if (!m_state->ready || !m_state->job || !m_state->stop)
    return false;
  // A heap copy of the shared_ptr is the thread's argument; the thread deletes it, or this code
  // does when the thread is not created.
  auto* argument = new std::shared_ptr<State>(m_state);
  m_thread = CreateThread(nullptr, 0, MonitorThread, argument, 0, nullptr);
  if (!m_thread)
  {
    delete argument;
    return false;
  }
  HANDLE waits[2] = {m_state->ready, m_thread};
  // True only when ready is signaled first within kReadyWaitMs; a thread that ended first, or a
  // timeout, gives false, and Finish still cleans up the thread.
  return WaitForMultipleObjects(2, waits, FALSE, kReadyWaitMs) == WAIT_OBJECT_0;
}

bool CJobMonitor::WaitJob()
{
  // Without a started thread there is no job to wait for.
  if (!m_thread)
    return false;
  // A cancel of the print stops the wait: the job counts as cancelled.
  const HANDLE abort = papyra::CurrentAbort();
  HANDLE waits[3] = {m_state->job, m_thread, abort};
  // Only the job event gives a result; the thread's end, or the abort event when there is one,
  // gives false.
  if (WaitForMultipleObjects(abort ? 3 : 2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
    return false;
  std::lock_guard<std::mutex> guard(m_state->lock);
  return !m_state->cancelled;
}

std::vector<DWORD> CJobMonitor::Finish()
{
  // Later calls only return the ids, since m_thread is cleared the first time.
  if (m_thread)
  {
    SetEvent(m_state->stop);
    if (WaitForSingleObject(m_thread, kEndWaitMs) != WAIT_OBJECT_0)
      PyLog("PYLOG : Printer monitor timeout!\n");
    // Not terminated: the thread holds its own share of the state and
    // ends by itself once the spooler call it is in returns.
    CloseHandle(m_thread);
    m_thread = nullptr;
  }
  std::lock_guard<std::mutex> guard(m_state->lock);
  // Returns a copy taken under the lock.
  return m_state->jobIds;
}
