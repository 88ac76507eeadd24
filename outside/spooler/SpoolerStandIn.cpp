// winspool.drv of the test prefix's own: a spooler with the two queues the
// print tests use, loaded only by the programs a test starts with it (the
// DLL lives in a folder of its own beside them). Jobs move through the
// states a real spooler gives them; FindFirstPrinterChangeNotification
// hands out a waitable event and FindNextPrinterChangeNotification real
// PRINTER_NOTIFY_INFO blocks; when a job has been spooled it runs the
// virtual printer's driver side for it, so its pages become JPEG files and
// the agent reports them. Switches in the environment (see SpoolQueue.h)
// refuse notifications, drop a job while it spools or refuse a delete.
// Printer settings are not kept: those calls fail with
// ERROR_NOT_SUPPORTED.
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

namespace {

const DWORD kHandleMagic = 0x4B53504C;   // "KSPL"
const DWORD kDriverWaitMs = 10 * 60 * 1000;

struct Printer
{
  DWORD magic;
  wchar_t name[spool::kTextLength];
  DWORD job;   // the document being spooled through this handle
};

Printer* AsPrinter(HANDLE handle)
{
  auto* printer = static_cast<Printer*>(handle);
  return printer && printer->magic == kHandleMagic ? printer : nullptr;
}

std::mutex g_listenersLock;
std::map<HANDLE, DWORD> g_listeners;   // notification handle -> listener id

HMODULE ThisModule()
{
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<const wchar_t*>(&ThisModule), &module);
  return module;
}

// The driver side lives one folder up, with the system's programs.
std::wstring DriverSidePath()
{
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(ThisModule(), path, MAX_PATH);
  std::wstring folder(path);
  folder = folder.substr(0, folder.find_last_of(L'\\'));
  folder = folder.substr(0, folder.find_last_of(L'\\') + 1);
  return folder + L"KIVPrintDriverSide.exe";
}

bool RunDriverSide(DWORD jobId, DWORD pages)
{
  const std::wstring program = DriverSidePath();
  std::wstring line = L"\"" + program + L"\" " + std::to_wstring(jobId) + L" " + std::to_wstring(pages);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process))
    return false;
  DWORD code = 1;
  if (WaitForSingleObject(process.hProcess, kDriverWaitMs) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code == 0;
}

void SetStatus(spool::Shared* shared, Job* job, DWORD status)
{
  job->status = status;
  spool::Notify(shared, PRINTER_CHANGE_SET_JOB, *job);
}

// A job being deleted, then gone.
void RemoveJob(spool::Shared* shared, Job* job)
{
  SetStatus(shared, job, job->status | JOB_STATUS_DELETING);
  Job gone = *job;
  gone.status = JOB_STATUS_DELETED;
  job->id = 0;
  spool::Notify(shared, PRINTER_CHANGE_DELETE_JOB, gone);
}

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
  info->Status = job.status;
  info->Priority = 1;
  info->Position = position;
  info->TotalPages = job.pages;
  info->PagesPrinted = job.status == 0 ? 0 : job.pages;
  info->Submitted = job.submitted;
}

DWORD JobInfoBytes(const Job& job)
{
  return sizeof(JOB_INFO_1W) + TextBytes(job.printer) + TextBytes(L"") + TextBytes(job.user) +
         TextBytes(job.document) + TextBytes(L"RAW");
}

}  // namespace

extern "C" {

WINBOOL WINAPI OpenPrinterW(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW)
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
  auto* printer = new Printer();
  printer->magic = kHandleMagic;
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

WINBOOL WINAPI GetPrinterW(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD)
{
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

WINBOOL WINAPI SetPrinterW(HANDLE, DWORD, LPBYTE, DWORD)
{
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

LONG WINAPI DocumentPropertiesW(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD)
{
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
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

WINBOOL WINAPI WritePrinter(HANDLE handle, LPVOID, DWORD size, LPDWORD written)
{
  Printer* printer = AsPrinter(handle);
  if (!printer || !printer->job || !written)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  CLocked shared;
  if (!shared.Get() || !spool::FindJob(shared.Get(), printer->job))
  {
    SetLastError(ERROR_PRINT_CANCELLED);
    return FALSE;
  }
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
  CLocked shared;
  if (!shared.Get() || !spool::FindJob(shared.Get(), printer->job))
  {
    SetLastError(ERROR_PRINT_CANCELLED);
    return FALSE;
  }
  return TRUE;
}

// The job is spooled (status 0); the driver side prints it, then it is
// printed and leaves the queue.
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
  DWORD pages = 0;
  {
    CLocked shared;
    Job* job = shared.Get() ? spool::FindJob(shared.Get(), id) : nullptr;
    if (!job)
    {
      SetLastError(ERROR_PRINT_CANCELLED);
      return FALSE;
    }
    SetStatus(shared.Get(), job, 0);
    pages = job->pages;
  }
  const bool printed = RunDriverSide(id, pages);
  CLocked shared;
  Job* job = shared.Get() ? spool::FindJob(shared.Get(), id) : nullptr;
  if (job)
  {
    SetStatus(shared.Get(), job, printed ? JOB_STATUS_PRINTED : JOB_STATUS_ERROR);
    if (printed)
      RemoveJob(shared.Get(), job);
  }
  if (!printed)
    SetLastError(ERROR_PRINT_CANCELLED);
  return printed;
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
// as it was at its last change.
WINBOOL WINAPI FindNextPrinterChangeNotification(HANDLE change, PDWORD what, LPVOID, LPVOID* result)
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
