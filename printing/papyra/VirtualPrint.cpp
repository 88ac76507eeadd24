// RunVirtualPrint's run: the checks, the job table under its lock, the
// print itself and the records of its jobs.
#include "VirtualPrint.h"

#include <shlobj.h>
#include <winspool.h>

#include <string>

#include "DocumentName.h"
#include "DocumentPrinter.h"
#include "JobTableFile.h"
#include "PrintCancel.h"
#include "RunningPrints.h"
#include "PyLog.h"
#include "SpoolerApi.h"

namespace {

bool ProcessGone(DWORD processId)
{
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (!process)
    return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// A record outlives its job when the driver side never got to free it
// (it crashed, or the job vanished), and its owner when a print crashed.
void ReclaimGoneRecords(CJobTable& table)
{
  CPrinterHandle printer;
  const bool opened = printer.Open(kVirtualPrinter, PRINTER_ACCESS_USE);
  const size_t freed = table.ReclaimGone([&](const PrintJobRecord& record) {
    if (ProcessGone(record.ownerProcess))
      return true;
    if (!opened)
      return false;
    DWORD needed = 0;
    SetLastError(ERROR_SUCCESS);
    if (Spooler().GetJob(printer.Get(), record.jobId, 1, nullptr, 0, &needed))
      return false;
    return GetLastError() == ERROR_INVALID_PARAMETER;
  });
  if (freed)
    PyLog("PYLOG : Freed %u job records left behind\n", static_cast<unsigned>(freed));
}

std::u16string U16(const wchar_t* text)
{
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

int PrintLocked(HWND window, DWORD printId, const wchar_t* document, const wchar_t* saveFolder, BYTE firstValue,
                DWORD secondValue, DWORD thirdValue, DWORD* jobIds, WORD& jobCount);

// Runs with the job table's lock held, the whole print included.
int PrintLocked(HWND window, DWORD printId, const wchar_t* document, const wchar_t* saveFolder, BYTE firstValue,
                DWORD secondValue, DWORD thirdValue, DWORD* jobIds, WORD& jobCount)
{
  const JobTableLayout layout = jobtablefile::NativeLayout();
  const std::wstring path = jobtablefile::Path();

  if (!docprint::ClearStaleJobs())
    PyLog("PYLOG : Clear job failed!\n");

  int result = kFailed;
  CJobTable table;
  if (!path.empty() && jobtablefile::Read(path, layout, &table))
  {
    ReclaimGoneRecords(table);
    const size_t freeRecords = table.FreeRecords().size();
    if (freeRecords == 0)
    {
      PyLog("PYLOG : Idle job info not enough!\n");
      result = kLackRecords;
    }
    else
    {
      PrintOutcome outcome = docprint::PrintDocument(document, window, freeRecords);
      result = outcome.result;
      bool printed = result == kPrinted;
      if (printed && SHCreateDirectoryExW(nullptr, saveFolder, nullptr) != ERROR_SUCCESS &&
          GetFileAttributesW(saveFolder) == INVALID_FILE_ATTRIBUTES)
        printed = false;
      PrintJobRecord model;
      model.window = static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(window));
      model.printId = printId;
      model.ownerProcess = GetCurrentProcessId();
      model.firstValue = firstValue;
      model.status = printed ? PrintJobRecord::kStatusPrinted : PrintJobRecord::kStatusFailed;
      model.documentName = docname::FileName(U16(document));
      model.saveFolder = U16(saveFolder);
      model.secondValue = secondValue;
      model.thirdValue = thirdValue;
      const std::vector<uint32_t> ids(outcome.jobIds.begin(), outcome.jobIds.end());
      const size_t stored = table.Store(model, ids);
      for (size_t i = 0; i < stored; ++i)
        jobIds[i] = ids[i];
      jobCount = static_cast<WORD>(stored);
      if (!jobtablefile::Write(path, layout, table))
        result = kFailed;
    }
  }
  return result;
}

}  // namespace

namespace papyra {

int RunPrint(DWORD lockWaitMs, HWND window, DWORD printId, const wchar_t* document, const wchar_t* saveFolder,
             BYTE firstValue, DWORD secondValue, DWORD thirdValue, DWORD* jobIds, WORD& jobCount)
{
  jobCount = 0;
  if (!document || !saveFolder || !jobIds)
    return kFailed;
  if (docprint::CheckOpenCommand(document) != 0)
    return kNoProgram;
  PyLogW(L"RunVirtualPrint:HWND = %d dwPrintID = %d pDocument = %ls pSaveDir= %ls",
         static_cast<int>(reinterpret_cast<INT_PTR>(window)), static_cast<int>(printId), document, saveFolder);
  // A cut folder would send the pages somewhere else.
  if (wcslen(saveFolder) > PrintJobRecord::kMaxText)
  {
    PyLog("PYLOG : Save folder too long\n");
    return kFailed;
  }
  PyLog("PYLOG : Run virtual print begin\n");
  int result = kFailed;
  {
    // A cancel from another thread of this process stops the print, also
    // while it waits for the lock.
    papyra::CRunningPrint running(printId);
    CPrintLock lock(lockWaitMs, running.Abort());
    if (!lock.Held())
    {
      if (lock.Aborted())
      {
        PyLog("PYLOG : Print cancelled before it began\n");
        return kCancelled;
      }
      if (!lock.TimedOut())
        return kFailed;
      PyLog("PYLOG : Printer busy, print given up\n");
      return kPrinterBusy;
    }
    PyLog("PYLOG : Get a mutex\n");
    result = PrintLocked(window, printId, document, saveFolder, firstValue, secondValue, thirdValue, jobIds, jobCount);
    if (running.Aborted())
    {
      // Stopped by a cancel, which left this print's jobs and records to
      // it: they go now, with the lock still held.
      papyra::CancelLocked(&printId);
      jobCount = 0;
      result = kCancelled;
    }
    PyLogW(L"PYLOG :开始释放互斥变量...\n");
  }
  PyLogW(L"PYLOG : 虚拟打印UI进程即将关闭，已经释放互斥变量完毕。\n");
  return result;
}

}  // namespace papyra
