/*
 * Prints one document to the virtual printer and reports the result along with the spooler ids of
 * its jobs. PrintDocument makes the virtual printer the default for the whole call and picks a
 * back-end from the file's extension. Text, PDF and any type without an Office back-end go through
 * the shell's print verb while a CJobMonitor watches the queue for the job. The remaining
 * functions check beforehand that a type has an open command, clear stuck jobs from the queue, and
 * set Acrobat Reader's rotation option.
 */
#include "DocumentPrinter.h"

#include <shellapi.h>
#include <winspool.h>

#include <string>

#include "DefaultPrinterSwitch.h"
#include "DocumentName.h"
#include "JobMonitor.h"
#include "PyLog.h"
#include "SpoolerApi.h"

namespace docprint {

namespace {

// A job the spooler keeps after printing (newer headers name it).
const DWORD kJobStatusRetained = 0x2000;

std::wstring W(const std::u16string& text)
{
  // Widens unit by unit; a wchar_t holds one UTF-16 unit on Windows, so surrogate pairs pass
  // through unchanged.
  return std::wstring(text.begin(), text.end());
}

std::u16string U16(const wchar_t* text)
{
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// Reads the default value of an HKEY_CLASSES_ROOT key into a 1024-character buffer, with the size
// given in bytes; a null value only tests that the value exists as a string.
bool ReadClassValue(const std::wstring& key, std::wstring* value)
{
  wchar_t buffer[1024] = {};
  DWORD size = sizeof(buffer);
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer,
                   &size) != ERROR_SUCCESS)
    return false;
  if (value)
    *value = buffer;
  return true;
}

PrintOutcome PrintText(const wchar_t* path, HWND owner, size_t freeRecords)
{
  PrintOutcome outcome;
  // The file is opened only to learn its size; sharing read and write lets a file that another
  // program holds open still be checked.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
  {
    PyLog("PYLOG : Open txt file fail!\n");
    return outcome;
  }
  LARGE_INTEGER size = {};
  const bool sized = GetFileSizeEx(file, &size);
  CloseHandle(file);
  if (!sized)
  {
    PyLog("PYLOG : Get txt file size fail!\n");
    return outcome;
  }
  // An empty file yields kNothingToPrint without reaching the shell or the monitor.
  if (size.QuadPart == 0)
  {
    outcome.result = kNothingToPrint;
    return outcome;
  }
  return PrintThroughShell(path, owner, freeRecords);
}

}  // namespace

int CheckOpenCommand(const wchar_t* path)
{
  // The lookup runs from the extension, to the type named by the extension's default value, to
  // that type's Shell\Open\Command key; e.g. an extension that maps to a type with no open command
  // gives kNoProgram.
  const std::u16string extension = docname::Extension(U16(path));
  PyLogW(L"PYLOG : Check open command of %ls\n", W(extension).c_str());
  if (extension.empty() || docname::IsExecutableType(extension))
    return kNoProgram;
  std::wstring type;
  if (!ReadClassValue(W(extension), &type) || type.empty())
  {
    PyLog("PYLOG : Get file type fail!\n");
    return kNoProgram;
  }
  if (!ReadClassValue(type + L"\\Shell\\Open\\Command", nullptr))
  {
    PyLog("PYLOG : Get open command fail!\n");
    return kNoProgram;
  }
  // The print verb is not looked for: the shell prints through drop
  // targets and handlers as well as through commands, and finds out itself.
  return 0;
}

bool ClearStaleJobs()
{
  // Opened for use: a standard user may not administer the queue, but may
  // delete its own jobs, and another user's stuck job is not ours to clear.
  CPrinterHandle printer;
  if (!printer.Open(kVirtualPrinter, PRINTER_ACCESS_USE))
    return false;
  // Room for 20 JOB_INFO_1W records plus 1024 bytes of strings each; when EnumJobs fails, e.g.
  // because more room is needed, nothing is deleted and the result is still true.
  BYTE buffer[20 * (sizeof(JOB_INFO_1W) + 1024)];
  DWORD needed = 0, count = 0;
  if (!Spooler().EnumJobs(printer.Get(), 0, 20, 1, buffer, sizeof(buffer), &needed, &count))
    return true;
  const JOB_INFO_1W* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer);
  for (DWORD i = 0; i < count; ++i)
  {
    const DWORD status = jobs[i].Status;
    // Each status is compared whole, so a job is deleted only when its status equals one of these
    // four values.
    if (status != JOB_STATUS_ERROR && status != JOB_STATUS_BLOCKED_DEVQ && status != JOB_STATUS_USER_INTERVENTION &&
        status != kJobStatusRetained)
      continue;
    if (!Spooler().SetJob(printer.Get(), jobs[i].JobId, 0, nullptr, JOB_CONTROL_DELETE))
      PyLog("PYLOG : SetJob error");
    else
      PyLog("PYLOG : delete job\n");
  }
  return true;
}

bool SetAcrobatOptions()
{
  HKEY reader = nullptr;
  const wchar_t* root = L"Software\\Adobe\\Acrobat Reader\\";
  if (RegOpenKeyExW(HKEY_CURRENT_USER, root, 0, KEY_READ, &reader) != ERROR_SUCCESS)
    return false;
  bool written = false;
  wchar_t version[256];
  for (DWORD i = 0;; ++i)
  {
    // Reset on each pass because RegEnumKeyExW replaces it with the name's length; the loop ends
    // at the first failure, normally when no subkey is left.
    DWORD length = 256;
    if (RegEnumKeyExW(reader, i, version, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    const std::wstring general = std::wstring(root) + version + L"\\AVGeneral";
    // Paths of 255 characters or more are skipped.
    if (general.size() >= 255)
      continue;
    const DWORD off = 0;
    if (RegSetKeyValueW(HKEY_CURRENT_USER, general.c_str(), L"bprintAutoRotate", REG_DWORD, &off, sizeof(off)) ==
        ERROR_SUCCESS)
      written = true;
  }
  RegCloseKey(reader);
  return written;
}

PrintOutcome PrintThroughShell(const wchar_t* path, HWND owner, size_t freeRecords)
{
  PrintOutcome outcome;
  // With no free job record nothing is printed, and kLackRecords comes back.
  if (freeRecords == 0)
  {
    PyLog("PYLOG : Lack resource.\n");
    outcome.result = kLackRecords;
    return outcome;
  }
  // The monitor starts before the shell call so the job's arrival is not missed; it waits for one
  // job titled after the document.
  CJobMonitor monitor(W(docname::Title(U16(path), false)), 1, "PYLOG : ");
  if (!monitor.Start())
  {
    PyLog("PYLOG : Start monitor fail!\n");
    return outcome;
  }
  SHELLEXECUTEINFOW run = {};
  run.cbSize = sizeof(run);
  // SEE_MASK_NOASYNC makes the call return only once the launch is done; SEE_MASK_FLAG_NO_UI keeps
  // error dialogs from showing.
  run.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  run.hwnd = owner;
  run.lpVerb = L"print";
  run.lpFile = path;
  run.nShow = SW_HIDE;
  if (!ShellExecuteExW(&run))
  {
    PyLog("PYLOG : Shell print fail, error %lu\n", GetLastError());
    monitor.Finish();
    return outcome;
  }
  // A false WaitJob, whether from a cancel, the monitor's end or a refused job, gives kCancelled;
  // Finish stops the monitor and collects the ids of the spooled jobs.
  const bool spooled = monitor.WaitJob();
  outcome.jobIds = monitor.Finish();
  outcome.result = spooled ? kPrinted : kCancelled;
  PyLog("PYLOG : Print other end.\n");
  return outcome;
}

PrintOutcome PrintDocument(const wchar_t* path, HWND owner, size_t freeRecords)
{
  PrintOutcome outcome;
  // The switch stays in place for the whole print; its destructor puts the user's printer back
  // when this function returns, after whichever back-end ran.
  CDefaultPrinterSwitch defaultPrinter;
  if (!defaultPrinter.Switch())
    return outcome;
  switch (docname::BackendFor(docname::Extension(U16(path))))
  {
  case docname::Backend::Workbook:
    outcome = PrintWorkbook(path, freeRecords);
    break;
  case docname::Backend::Word:
    outcome = PrintWordDocument(path, freeRecords);
    break;
  case docname::Backend::Presentation:
    outcome = PrintPresentation(path, freeRecords);
    break;
  case docname::Backend::Text:
    outcome = PrintText(path, owner, freeRecords);
    break;
  // Acrobat's automatic rotation is turned off first, and the print goes ahead whether or not that
  // worked.
  case docname::Backend::Pdf:
    SetAcrobatOptions();
    outcome = PrintThroughShell(path, owner, freeRecords);
    break;
  case docname::Backend::Shell:
    outcome = PrintThroughShell(path, owner, freeRecords);
    break;
  }
  PyLog("PYLOG : Print result = %d\n", outcome.result);
  return outcome;
}

}  // namespace docprint
