// winspool.drv of the test prefix's own: a spooler with the two queues the
// print tests use, loaded only by the programs a test starts with it (the
// DLL lives in a folder of its own beside them). Jobs move through the
// states a real spooler gives them; FindFirstPrinterChangeNotification
// hands out a waitable event and FindNextPrinterChangeNotification real
// PRINTER_NOTIFY_INFO blocks; once a job has been spooled the spool
// service (SpoolService.cpp) prints it through the virtual printer's
// driver side, so its pages become JPEG files and the agent reports them.
// Switches in the environment (see SpoolQueue.h) refuse notifications or
// lose them, drop a job while it spools, pass another job by while one is
// spooled, refuse a delete, or make the caller a standard user.
// Each queue keeps its printer settings (a device mode, through
// GetPrinterW and SetPrinterW level 2, which only a handle that may
// administer the queue changes) and the user's own defaults over them
// (level 9, open to every user); level 2 and DocumentPropertiesW give the
// settings as the user sees them, the latter merging what a program asks
// for.
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SpoolQueue.h"

using spool::CLocked;
using spool::Job;
using spool::RemoveJob;
using spool::SetStatus;

namespace {

const DWORD kHandleMagic = 0x4B53504C;   // "KSPL"
const wchar_t kPortName[] = L"KIVSPOOL:";
const wchar_t kDriverName[] = L"KIV Spooler Stand-In Driver";
const wchar_t kProcessor[] = L"winprint";

struct Printer
{
  DWORD magic;
  wchar_t name[spool::kTextLength];
  DWORD job;   // the document being spooled through this handle
  ACCESS_MASK access;
};

// Whether `user` is the user this process runs as.
bool IsCaller(const wchar_t* user)
{
  wchar_t caller[spool::kTextLength] = {};
  DWORD size = spool::kTextLength;
  return GetUserNameW(caller, &size) && lstrcmpiW(caller, user) == 0;
}

// With the switch "another-job-deleted" another job comes and goes while
// one is spooled, so that one notification carries both.
void PassAnotherJob(spool::Shared* shared, const wchar_t* printer)
{
  for (Job& slot : shared->jobs)
  {
    if (slot.id)
      continue;
    ZeroMemory(&slot, sizeof(slot));
    slot.id = shared->nextJob++;
    slot.status = JOB_STATUS_SPOOLING;
    GetSystemTime(&slot.submitted);
    lstrcpynW(slot.printer, printer, spool::kTextLength);
    lstrcpyW(slot.document, L"kiv another job");
    lstrcpyW(slot.user, L"another user");
    spool::Notify(shared, PRINTER_CHANGE_ADD_JOB, slot);
    RemoveJob(shared, &slot);
    return;
  }
}

Printer* AsPrinter(HANDLE handle)
{
  auto* printer = static_cast<Printer*>(handle);
  return printer && printer->magic == kHandleMagic ? printer : nullptr;
}

std::mutex g_listenersLock;
std::map<HANDLE, DWORD> g_listeners;   // notification handle -> listener id

DWORD TextBytes(const wchar_t* text)
{
  return static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(wchar_t));
}

// Fills a JOB_INFO_1W whose strings go at `*strings` (moving it on).
void FillJobInfo(const Job& job, DWORD position, JOB_INFO_1W* info, BYTE** strings)
{
  auto put = [strings](const wchar_t* text) {
    auto* copy = reinterpret_cast<wchar_t*>(*strings);
    lstrcpyW(copy, text);
    *strings += TextBytes(text);
    return copy;
  };
  ZeroMemory(info, sizeof(*info));
  info->JobId = job.id;
  info->pPrinterName = put(job.printer);
  info->pMachineName = put(L"");
  info->pUserName = put(job.user);
  info->pDocument = put(job.document);
  info->pDatatype = put(L"RAW");
  info->pStatus = job.why[0] ? put(job.why) : nullptr;
  info->Status = job.status;
  info->Priority = 1;
  info->Position = position;
  info->TotalPages = job.pages;
  info->PagesPrinted = job.status == 0 ? 0 : job.pages;
  info->Submitted = job.submitted;
}

// Whether a device mode given by a program can be read: it names its
// fields, and its size is one the structure has had.
bool ModeReadable(const DEVMODEW* mode)
{
  return mode->dmSize >= offsetof(DEVMODEW, dmFields) + sizeof(mode->dmFields) && mode->dmSize <= sizeof(DEVMODEW);
}

DWORD JobInfoBytes(const Job& job)
{
  return sizeof(JOB_INFO_1W) + TextBytes(job.printer) + TextBytes(L"") + TextBytes(job.user) +
         TextBytes(job.document) + TextBytes(L"RAW") + (job.why[0] ? TextBytes(job.why) : 0);
}

}  // namespace

extern "C" {

// A standard user (the switch "standard-user") may not administer a
// queue; a handle opened for use may still delete its user's own jobs.
WINBOOL WINAPI OpenPrinterW(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW defaults)
{
  if (!handle)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!spool::KnownPrinter(name))
  {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  const ACCESS_MASK access = defaults ? defaults->DesiredAccess : PRINTER_ACCESS_USE;
  if ((access & PRINTER_ACCESS_ADMINISTER) && spool::Switch(L"standard-user"))
  {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto* printer = new Printer();
  printer->magic = kHandleMagic;
  printer->access = access;
  lstrcpynW(printer->name, name, spool::kTextLength);
  *handle = printer;
  return TRUE;
}

WINBOOL WINAPI ClosePrinter(HANDLE handle)
{
  Printer* printer = AsPrinter(handle);
  if (!printer)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  printer->magic = 0;
  delete printer;
  return TRUE;
}

namespace {

// Level 9: the user's own defaults, or none.
WINBOOL GetUserDefaults(const Printer& printer, LPBYTE buffer, DWORD size, LPDWORD needed)
{
  CLocked shared;
  if (!shared.Get() || !spool::PrinterMode(shared.Get(), printer.name))
    return FALSE;
  const DEVMODEW* own = spool::UserMode(shared.Get(), printer.name);
  *needed = sizeof(PRINTER_INFO_9W) + (own ? sizeof(DEVMODEW) : 0);
  if (!buffer || size < *needed)
  {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* info = reinterpret_cast<PRINTER_INFO_9W*>(buffer);
  info->pDevMode = nullptr;
  if (own)
  {
    info->pDevMode = reinterpret_cast<DEVMODEW*>(buffer + sizeof(PRINTER_INFO_9W));
    *info->pDevMode = *own;
  }
  return TRUE;
}

}  // namespace

// Level 2: the queue's description with a copy of the device mode the user
// sees, the mode right after the structure and the strings after it;
// level 9: the user's own defaults.
WINBOOL WINAPI GetPrinterW(HANDLE handle, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
  Printer* printer = AsPrinter(handle);
  if (!printer || !needed)
  {
    SetLastError(printer ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level == 9)
    return GetUserDefaults(*printer, buffer, size, needed);
  if (level != 2)
  {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  CLocked shared;
  DEVMODEW* kept = shared.Get() ? spool::ModeForUser(shared.Get(), printer->name) : nullptr;
  if (!kept)
    return FALSE;
  const wchar_t* const texts[] = {printer->name, L"",       kPortName, kDriverName, L"",
                                  L"",           L"",       kProcessor, L"RAW",     L""};
  DWORD bytes = sizeof(PRINTER_INFO_2W) + sizeof(DEVMODEW);
  for (const wchar_t* text : texts)
    bytes += TextBytes(text);
  *needed = bytes;
  if (!buffer || size < bytes)
  {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  ZeroMemory(buffer, bytes);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
  auto* mode = reinterpret_cast<DEVMODEW*>(buffer + sizeof(PRINTER_INFO_2W));
  *mode = *kept;
  BYTE* strings = buffer + sizeof(PRINTER_INFO_2W) + sizeof(DEVMODEW);
  wchar_t* copies[sizeof(texts) / sizeof(texts[0])];
  for (size_t i = 0; i < sizeof(texts) / sizeof(texts[0]); ++i)
  {
    copies[i] = reinterpret_cast<wchar_t*>(strings);
    lstrcpyW(copies[i], texts[i]);
    strings += TextBytes(texts[i]);
  }
  info->pPrinterName = copies[0];
  info->pShareName = copies[1];
  info->pPortName = copies[2];
  info->pDriverName = copies[3];
  info->pComment = copies[4];
  info->pLocation = copies[5];
  info->pSepFile = copies[6];
  info->pPrintProcessor = copies[7];
  info->pDatatype = copies[8];
  info->pParameters = copies[9];
  info->pDevMode = mode;
  info->Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_QUEUED;
  if (lstrcmpiW(shared->defaultPrinter, printer->name) == 0)
    info->Attributes |= PRINTER_ATTRIBUTE_DEFAULT;
  info->Priority = 1;
  info->DefaultPriority = 1;
  for (const Job& job : shared->jobs)
    if (job.id && lstrcmpiW(job.printer, printer->name) == 0)
      ++info->cJobs;
  return TRUE;
}

// Level 2: the queue keeps what its driver takes of the device mode given
// (a description without one leaves the settings as they are); only a
// handle opened to administer the queue may. Level 9: the user's own
// defaults, for any handle.
WINBOOL WINAPI SetPrinterW(HANDLE handle, DWORD level, LPBYTE buffer, DWORD command)
{
  Printer* printer = AsPrinter(handle);
  if (!printer)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 2 && level != 9)
  {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  const DEVMODEW* mode = nullptr;
  if (level == 2 && buffer)
    mode = reinterpret_cast<const PRINTER_INFO_2W*>(buffer)->pDevMode;
  else if (level == 9 && buffer)
    mode = reinterpret_cast<const PRINTER_INFO_9W*>(buffer)->pDevMode;
  if (!buffer || command != 0 || (mode && !ModeReadable(mode)))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (level == 2 && !(printer->access & PRINTER_ACCESS_ADMINISTER))
  {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  CLocked shared;
  if (!shared.Get())
    return FALSE;
  if (level == 9)
    return spool::SetUserMode(shared.Get(), printer->name, mode);
  DEVMODEW* kept = spool::PrinterMode(shared.Get(), printer->name);
  if (!kept)
    return FALSE;
  if (mode)
    spool::MergeMode(*mode, kept);
  return TRUE;
}

// The size of the driver's mode when no output is asked for; else the
// mode the user sees with what `in` asks for that the driver supports (the
// queue keeps it only through SetPrinterW). There is no dialog: a prompt
// is answered as if OK were pressed on the settings shown.
LONG WINAPI DocumentPropertiesW(HWND, HANDLE handle, LPWSTR device, PDEVMODEW out, PDEVMODEW in, DWORD mode)
{
  Printer* printer = AsPrinter(handle);
  const wchar_t* name = printer ? printer->name : device;
  if (!spool::KnownPrinter(name))
  {
    SetLastError(handle ? ERROR_INVALID_HANDLE : ERROR_INVALID_PRINTER_NAME);
    return -1;
  }
  if (mode == 0)
    return sizeof(DEVMODEW);
  if (((mode & DM_OUT_BUFFER) && !out) || ((mode & DM_IN_BUFFER) && in && !ModeReadable(in)))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!(mode & DM_OUT_BUFFER))
    return IDOK;
  DEVMODEW merged;
  {
    CLocked shared;
    DEVMODEW* kept = shared.Get() ? spool::ModeForUser(shared.Get(), name) : nullptr;
    if (!kept)
      return -1;
    merged = *kept;
  }
  if ((mode & DM_IN_BUFFER) && in)
    spool::MergeMode(*in, &merged);
  *out = merged;
  return IDOK;
}

WINBOOL WINAPI GetDefaultPrinterW(LPWSTR buffer, LPDWORD size)
{
  if (!size)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CLocked shared;
  if (!shared.Get())
    return FALSE;
  const DWORD needed = static_cast<DWORD>(lstrlenW(shared->defaultPrinter) + 1);
  if (!buffer || *size < needed)
  {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  lstrcpyW(buffer, shared->defaultPrinter);
  *size = needed;
  return TRUE;
}

WINBOOL WINAPI SetDefaultPrinterW(LPCWSTR name)
{
  if (!name || !spool::KnownPrinter(name))
  {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  CLocked shared;
  if (!shared.Get())
    return FALSE;
  lstrcpynW(shared->defaultPrinter, name, spool::kTextLength);
  return TRUE;
}

DWORD WINAPI StartDocPrinterW(HANDLE handle, DWORD level, LPBYTE info)
{
  Printer* printer = AsPrinter(handle);
  const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(info);
  if (!printer || level != 1 || !doc || printer->job)
  {
    SetLastError(printer ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return 0;
  }
  CLocked shared;
  if (!shared.Get())
    return 0;
  Job* job = nullptr;
  for (Job& slot : shared->jobs)
    if (!slot.id)
    {
      job = &slot;
      break;
    }
  if (!job)
  {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  ZeroMemory(job, sizeof(*job));
  job->id = shared->nextJob++;
  job->status = JOB_STATUS_SPOOLING;
  GetSystemTime(&job->submitted);
  lstrcpynW(job->printer, printer->name, spool::kTextLength);
  lstrcpynW(job->document, doc->pDocName ? doc->pDocName : L"", spool::kTextLength);
  DWORD userSize = spool::kTextLength;
  if (!GetUserNameW(job->user, &userSize))
    job->user[0] = 0;
  spool::Notify(shared.Get(), PRINTER_CHANGE_ADD_JOB, *job);
  printer->job = job->id;
  return job->id;
}

WINBOOL WINAPI StartPagePrinter(HANDLE handle)
{
  Printer* printer = AsPrinter(handle);
  if (!printer || !printer->job)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  CLocked shared;
  Job* job = shared.Get() ? spool::FindJob(shared.Get(), printer->job) : nullptr;
  if (job && spool::Switch(L"drop-job"))
    RemoveJob(shared.Get(), job);
  else if (job)
  {
    ++job->pages;
    spool::Notify(shared.Get(), PRINTER_CHANGE_SET_JOB, *job);
    return TRUE;
  }
  SetLastError(ERROR_PRINT_CANCELLED);
  return FALSE;
}

namespace {

// Whether the printer's job is still in the queue (a dropped or deleted job
// cancels the print); sets the error when not.
WINBOOL JobStillQueued(const Printer& printer)
{
  CLocked shared;
  if (!shared.Get() || !spool::FindJob(shared.Get(), printer.job))
  {
    SetLastError(ERROR_PRINT_CANCELLED);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

WINBOOL WINAPI WritePrinter(HANDLE handle, LPVOID, DWORD size, LPDWORD written)
{
  Printer* printer = AsPrinter(handle);
  if (!printer || !printer->job || !written)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!JobStillQueued(*printer))
    return FALSE;
  *written = size;
  return TRUE;
}

WINBOOL WINAPI EndPagePrinter(HANDLE handle)
{
  Printer* printer = AsPrinter(handle);
  if (!printer || !printer->job)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return JobStillQueued(*printer);
}

// The job is spooled (status 0). As a spooler does, it prints the job
// later, in a process of its own (the spool service, which runs the driver
// side), so a program's print ends once its document is spooled.
WINBOOL WINAPI EndDocPrinter(HANDLE handle)
{
  Printer* printer = AsPrinter(handle);
  if (!printer || !printer->job)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const DWORD id = printer->job;
  printer->job = 0;
  {
    CLocked shared;
    Job* job = shared.Get() ? spool::FindJob(shared.Get(), id) : nullptr;
    if (!job)
    {
      SetLastError(ERROR_PRINT_CANCELLED);
      return FALSE;
    }
    if (spool::Switch(L"another-job-deleted"))
      PassAnotherJob(shared.Get(), printer->name);
    SetStatus(shared.Get(), job, 0);
  }
  const DWORD started = spool::StartService();
  if (started == ERROR_SUCCESS)
    return TRUE;
  CLocked shared;
  Job* job = shared.Get() ? spool::FindJob(shared.Get(), id) : nullptr;
  if (job)
    spool::SetError(shared.Get(), job, L"spool service not started: error " + std::to_wstring(started));
  return TRUE;
}

WINBOOL WINAPI GetJobW(HANDLE handle, DWORD id, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
  Printer* printer = AsPrinter(handle);
  if (!printer || level != 1 || !needed)
  {
    SetLastError(printer ? ERROR_INVALID_LEVEL : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  CLocked shared;
  Job* job = shared.Get() ? spool::FindJob(shared.Get(), id) : nullptr;
  if (!job || lstrcmpiW(job->printer, printer->name) != 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = JobInfoBytes(*job);
  if (!buffer || size < *needed)
  {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  BYTE* strings = buffer + sizeof(JOB_INFO_1W);
  FillJobInfo(*job, 1, reinterpret_cast<JOB_INFO_1W*>(buffer), &strings);
  return TRUE;
}

WINBOOL WINAPI EnumJobsW(HANDLE handle, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD size,
                         LPDWORD needed, LPDWORD returned)
{
  Printer* printer = AsPrinter(handle);
  if (!printer || level != 1 || !needed || !returned)
  {
    SetLastError(printer ? ERROR_INVALID_LEVEL : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  CLocked shared;
  if (!shared.Get())
    return FALSE;
  std::vector<const Job*> jobs;
  DWORD position = 0;
  for (const Job& job : shared->jobs)
  {
    if (!job.id || lstrcmpiW(job.printer, printer->name) != 0)
      continue;
    if (position++ >= first && jobs.size() < count)
      jobs.push_back(&job);
  }
  DWORD bytes = 0;
  for (const Job* job : jobs)
    bytes += JobInfoBytes(*job);
  *needed = bytes;
  *returned = 0;
  if (bytes > size || (bytes && !buffer))
  {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  BYTE* strings = buffer + jobs.size() * sizeof(JOB_INFO_1W);
  for (size_t i = 0; i < jobs.size(); ++i)
    FillJobInfo(*jobs[i], first + static_cast<DWORD>(i) + 1, reinterpret_cast<JOB_INFO_1W*>(buffer) + i, &strings);
  *returned = static_cast<DWORD>(jobs.size());
  return TRUE;
}

WINBOOL WINAPI SetJobW(HANDLE handle, DWORD id, DWORD level, LPBYTE info, DWORD command)
{
  Printer* printer = AsPrinter(handle);
  if (!printer || level != 0 || info)
  {
    SetLastError(printer ? ERROR_INVALID_LEVEL : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  CLocked shared;
  Job* job = shared.Get() ? spool::FindJob(shared.Get(), id) : nullptr;
  if (!job || lstrcmpiW(job->printer, printer->name) != 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!(printer->access & PRINTER_ACCESS_ADMINISTER) && !IsCaller(job->user))
  {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  switch (command)
  {
  case JOB_CONTROL_DELETE:
  case JOB_CONTROL_CANCEL:
    if (spool::Switch(L"refuse-delete"))
    {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    RemoveJob(shared.Get(), job);
    return TRUE;
  case JOB_CONTROL_PAUSE:
    SetStatus(shared.Get(), job, job->status | JOB_STATUS_PAUSED);
    return TRUE;
  case JOB_CONTROL_RESUME:
    SetStatus(shared.Get(), job, job->status & ~JOB_STATUS_PAUSED);
    return TRUE;
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
}

HANDLE WINAPI FindFirstPrinterChangeNotification(HANDLE handle, DWORD, DWORD, LPVOID)
{
  Printer* printer = AsPrinter(handle);
  if (!printer)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  if (spool::Switch(L"refuse-notifications"))
  {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  CLocked shared;
  if (!shared.Get())
    return INVALID_HANDLE_VALUE;
  for (spool::Listener& listener : shared->listeners)
  {
    if (listener.id)
      continue;
    const DWORD id = shared->nextListener++;
    HANDLE event = spool::ListenerEvent(id, true);
    if (!event)
      return INVALID_HANDLE_VALUE;
    listener.id = id;
    listener.seen = shared->sequence;
    lstrcpynW(listener.printer, printer->name, spool::kTextLength);
    std::lock_guard<std::mutex> guard(g_listenersLock);
    g_listeners[event] = id;
    return event;
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return INVALID_HANDLE_VALUE;
}

WINBOOL WINAPI FindClosePrinterChangeNotification(HANDLE change)
{
  DWORD id = 0;
  {
    std::lock_guard<std::mutex> guard(g_listenersLock);
    auto found = g_listeners.find(change);
    if (found == g_listeners.end())
    {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    id = found->second;
    g_listeners.erase(found);
  }
  {
    CLocked shared;
    if (shared.Get())
      for (spool::Listener& listener : shared->listeners)
        if (listener.id == id)
          listener.id = 0;
  }
  CloseHandle(change);
  return TRUE;
}

WINBOOL WINAPI FreePrinterNotifyInfo(PPRINTER_NOTIFY_INFO info)
{
  return !info || HeapFree(GetProcessHeap(), 0, info);
}

// The changes since the last call, one entry per field and job, each job
// as it was at its last change; with PRINTER_NOTIFY_OPTIONS_REFRESH every
// job the queue holds now. Changes beyond what the table keeps are lost
// (PRINTER_NOTIFY_INFO_DISCARDED), and with the switch
// "discard-notifications" every read but a refresh loses them.
WINBOOL WINAPI FindNextPrinterChangeNotification(HANDLE change, PDWORD what, LPVOID optionsIn, LPVOID* result)
{
  const auto* options = static_cast<const PRINTER_NOTIFY_OPTIONS*>(optionsIn);
  const bool refresh = options && (options->Flags & PRINTER_NOTIFY_OPTIONS_REFRESH);
  DWORD id = 0;
  {
    std::lock_guard<std::mutex> guard(g_listenersLock);
    auto found = g_listeners.find(change);
    if (found == g_listeners.end())
    {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    id = found->second;
  }
  if (what)
    *what = 0;
  if (result)
    *result = nullptr;
  std::map<DWORD, Job> latest;
  DWORD kinds = 0;
  bool discarded = false;
  {
    CLocked shared;
    spool::Listener* listener = nullptr;
    if (shared.Get())
      for (spool::Listener& l : shared->listeners)
        if (l.id == id)
          listener = &l;
    if (!listener)
    {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (refresh)
    {
      for (const Job& job : shared->jobs)
        if (job.id && lstrcmpiW(job.printer, listener->printer) == 0)
          latest[job.id] = job;
    }
    else if (spool::Switch(L"discard-notifications"))
      discarded = true;
    else
    {
      if (shared->sequence - listener->seen > spool::kMaxChanges)
      {
        discarded = true;
        listener->seen = shared->sequence - spool::kMaxChanges;
      }
      for (DWORD s = listener->seen + 1; s <= shared->sequence; ++s)
      {
        const spool::Change& c = shared->changes[s % spool::kMaxChanges];
        kinds |= c.kind;
        latest[c.job.id] = c.job;
      }
    }
    listener->seen = shared->sequence;
  }
  if (what)
    *what = kinds;
  if (!result)
    return TRUE;

  const WORD fields[] = {JOB_NOTIFY_FIELD_DOCUMENT, JOB_NOTIFY_FIELD_USER_NAME, JOB_NOTIFY_FIELD_SUBMITTED,
                         JOB_NOTIFY_FIELD_STATUS, JOB_NOTIFY_FIELD_TOTAL_PAGES};
  const size_t perJob = sizeof(fields) / sizeof(fields[0]);
  const size_t entries = latest.size() * perJob;
  size_t bytes = offsetof(PRINTER_NOTIFY_INFO, aData) + (entries ? entries : 1) * sizeof(PRINTER_NOTIFY_INFO_DATA);
  for (const auto& entry : latest)
    bytes += TextBytes(entry.second.document) + TextBytes(entry.second.user) + sizeof(SYSTEMTIME);
  auto* info = static_cast<PRINTER_NOTIFY_INFO*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes));
  if (!info)
  {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  info->Version = 2;
  info->Flags = discarded ? PRINTER_NOTIFY_INFO_DISCARDED : 0;
  BYTE* extra = reinterpret_cast<BYTE*>(&info->aData[entries ? entries : 1]);
  auto buffer = [&extra](const void* data, DWORD size, PRINTER_NOTIFY_INFO_DATA* out) {
    CopyMemory(extra, data, size);
    out->NotifyData.Data.cbBuf = size;
    out->NotifyData.Data.pBuf = extra;
    extra += size;
  };
  DWORD n = 0;
  for (const auto& entry : latest)
  {
    const Job& job = entry.second;
    for (WORD field : fields)
    {
      PRINTER_NOTIFY_INFO_DATA& data = info->aData[n++];
      data.Type = JOB_NOTIFY_TYPE;
      data.Field = field;
      data.Id = job.id;
      switch (field)
      {
      case JOB_NOTIFY_FIELD_DOCUMENT:
        buffer(job.document, TextBytes(job.document), &data);
        break;
      case JOB_NOTIFY_FIELD_USER_NAME:
        buffer(job.user, TextBytes(job.user), &data);
        break;
      case JOB_NOTIFY_FIELD_SUBMITTED:
        buffer(&job.submitted, sizeof(SYSTEMTIME), &data);
        break;
      case JOB_NOTIFY_FIELD_STATUS:
        data.NotifyData.adwData[0] = job.status;
        break;
      default:
        data.NotifyData.adwData[0] = job.pages;
        break;
      }
    }
  }
  info->Count = n;
  *result = info;
  return TRUE;
}

}  // extern "C"
