// The spool service of the spooler stand-in: what a spooler does with a
// job once it is spooled. EndDocPrinter starts KIVSpoolService.exe, which
// calls KivSpoolServe: under the run's printing mutex it takes the oldest
// spooled job, runs the virtual printer's driver side for it (which needs
// the job's record, so it waits until the print that spooled the job has
// stored it), and then marks the job printed and removes it, or leaves it
// in error with the reason as its status text. A job deleted meanwhile
// sets the event whose name the driver side gets, so it stops. The
// service ends when no spooled job is left; every spooled job has started
// a service, so none is ever left behind.
#include <windows.h>
#include <winspool.h>

#include <string>

#include "SpoolQueue.h"
#include "StartProgram.h"

namespace {

const DWORD kDriverWaitMs = 10 * 60 * 1000;

HMODULE ThisModule()
{
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<const wchar_t*>(&ThisModule), &module);
  return module;
}

// This DLL's folder, with its "\".
std::wstring ModuleFolder()
{
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(ThisModule(), path, MAX_PATH);
  const std::wstring file(path);
  return file.substr(0, file.find_last_of(L'\\') + 1);
}

// Starts a program and, given `code`, waits for its end and its exit code.
// The system's error when it could not be started, else 0.
DWORD Run(const std::wstring& program, std::wstring line, DWORD waitMs, DWORD* code)
{
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!kivproc::StartProgram(program.c_str(), &line[0], CREATE_NO_WINDOW, &startup, &process))
    return GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
  CloseHandle(process.hThread);
  if (code && (WaitForSingleObject(process.hProcess, waitMs) != WAIT_OBJECT_0 ||
               !GetExitCodeProcess(process.hProcess, code)))
    *code = STILL_ACTIVE;
  CloseHandle(process.hProcess);
  return ERROR_SUCCESS;
}

// Prints a job with the driver side, which lives one folder up with the
// system's programs; empty when it printed, else why it did not.
std::wstring RunDriverSide(DWORD jobId, DWORD pages)
{
  std::wstring folder = ModuleFolder();
  folder = folder.substr(0, folder.size() - 1);
  const std::wstring program = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"KIVPrintDriverSide.exe";
  const std::wstring line = L"\"" + program + L"\" " + std::to_wstring(jobId) + L" " + std::to_wstring(pages) + L" " +
                            spool::CancelEventName(jobId);
  DWORD code = 1;
  if (const DWORD error = Run(program, line, kDriverWaitMs, &code))
    return L"driver side not started: error " + std::to_wstring(error);
  if (code == STILL_ACTIVE)
    return L"driver side did not end";
  return code == 0 ? std::wstring() : L"driver side ended with " + std::to_wstring(code);
}

// Takes the oldest spooled job nobody prints yet; 0 when there is none.
DWORD TakeSpooledJob(DWORD* pages)
{
  spool::CLocked shared;
  if (!shared.Get())
    return 0;
  spool::Job* oldest = nullptr;
  for (spool::Job& job : shared->jobs)
    if (job.id && job.status == 0 && !job.taken && (!oldest || job.id < oldest->id))
      oldest = &job;
  if (!oldest)
    return 0;
  oldest->taken = 1;
  *pages = oldest->pages;
  return oldest->id;
}

void PrintJob(DWORD id, DWORD pages)
{
  HANDLE cancel = spool::CancelEvent(id, true);
  const std::wstring why = cancel ? RunDriverSide(id, pages)
                                  : L"no cancel event: error " + std::to_wstring(GetLastError());
  if (cancel)
    CloseHandle(cancel);
  spool::CLocked shared;
  spool::Job* job = shared.Get() ? spool::FindJob(shared.Get(), id) : nullptr;
  if (!job)
    return;   // deleted while it printed
  if (!why.empty())
  {
    spool::SetError(shared.Get(), job, why);
    return;
  }
  spool::SetStatus(shared.Get(), job, JOB_STATUS_PRINTED);
  spool::RemoveJob(shared.Get(), job);
}

}  // namespace

namespace spool {

DWORD StartService()
{
  // The service binds this spooler as the program that spooled does: the
  // DLL override of the test prefix, for the service's program alone.
  const wchar_t order[] = L"native,builtin";
  const LSTATUS set = RegSetKeyValueW(HKEY_CURRENT_USER,
                                     L"Software\\Wine\\AppDefaults\\KIVSpoolService.exe\\DllOverrides",
                                     L"winspool.drv", REG_SZ, order, sizeof(order));
  if (set != ERROR_SUCCESS)
    return static_cast<DWORD>(set);
  const std::wstring program = ModuleFolder() + L"KIVSpoolService.exe";
  return Run(program, L"\"" + program + L"\"", 0, nullptr);
}

}  // namespace spool

extern "C" int KivSpoolServe()
{
  HANDLE printing = CreateMutexW(nullptr, FALSE, spool::RunObjectName(L"Printing").c_str());
  if (!printing)
    return 1;
  int code = 0;
  for (;;)
  {
    const DWORD waited = WaitForSingleObject(printing, kDriverWaitMs);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
    {
      code = 1;
      break;
    }
    DWORD pages = 0;
    const DWORD id = TakeSpooledJob(&pages);
    if (id)
      PrintJob(id, pages);
    ReleaseMutex(printing);
    if (!id)
      break;
  }
  CloseHandle(printing);
  return code;
}
