// printing_spool_client.exe "<document>" "<save folder>" <print id>
// [stuck|cancel|full|dots-group-thousands]: (with "stuck" it first spools a
// job that ends stuck in error; with "dots-group-thousands" its user's
// numbers group thousands with "." and take "," for decimals, as in many
// European locales) prints one document through Papyra as the whiteboard does, from
// the folder of the tests' own spooler, and writes to its output what a
// test checks: the default printer before and after, RunVirtualPrint's
// result and job ids, every registered message its window received, the
// jobs left in the queue (each with why it is in error) and the job-table
// records still taken. It waits for the agent's last message of each job
// (finished, failed or cancelled), then for no job to be in progress (the
// driver side and the handler are done), and drains what else came with a
// marker it posts last. With "cancel" it cancels the print as the whiteboard's Cancel
// button does once the page count came ("cancel <CancelVirtualPrint's
// result>"). With "cancel-when-asked" it cancels, from a thread of its own,
// once the document program says in its call log ("KIV_OFFICE_LOG") that
// it stopped at a question, and writes "cancel <result>" before the
// print's result; a print still running a minute after that cancel ends
// the client ("print still running a minute after the cancel").
//
// With "full" it first holds twenty jobs of its own in the queue (each
// still spooling on a handle of its own) and fills the job table with
// them, prints, and writes the result and whether the table stayed as it
// was ("table unchanged"); then it deletes those jobs.
//
// printing_spool_client.exe silence <wait ms>: watches the queue, as a
// print does, for a document that is never printed, with the given wait
// for the spooler, and writes whether the job came ("job spooled 0" and
// no ids when the silence counted as a cancel).
//
// printing_spool_client.exe settings <orientation> <quality> <y resolution>:
// sets the virtual printer through NorvaSetPrinter as the whiteboard does
// before a print and writes what the spooler gives back: the driver's mode
// size, the queue's level-2 mode, NorvaSetPrinter's result, and the
// settings NorvaGetPrinter reads back from both queues.
#include <windows.h>
#include <shellapi.h>
#include <winspool.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AgentCommand.h"
#include "JobMonitor.h"
#include "JobTableFile.h"
#include "Papyra.h"

namespace {

const DWORD kWaitMs = 180000;

std::string Narrow(const std::wstring& text)
{
  return std::string(text.begin(), text.end());
}

std::string DefaultPrinter()
{
  wchar_t name[256] = {};
  DWORD size = 256;
  return GetDefaultPrinterW(name, &size) ? Narrow(name) : std::string("(none)");
}

// The agent's message name of a registered message, else empty.
std::string MessageName(UINT message)
{
  for (int i = 0; i < AgentCommand::kMessageCount; ++i)
  {
    const wchar_t* name = reinterpret_cast<const wchar_t*>(AgentCommand::MessageName(i));
    if (RegisterWindowMessageW(name) == message)
      return Narrow(name);
  }
  return std::string();
}

void Report(const MSG& msg)
{
  std::string name = MessageName(msg.message);
  if (name.empty())
    name = "other-" + std::to_string(msg.message);
  std::printf("message %s %lu %ld\n", name.c_str(), static_cast<unsigned long>(msg.wParam),
              static_cast<long>(msg.lParam));
}

// Takes the window's messages until `done` says so or the time is up.
template <typename Done>
bool Pump(HWND window, UINT marker, Done done)
{
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < kWaitMs)
  {
    if (!PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
    {
      if (done(nullptr))
        return true;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT);
      continue;
    }
    if (msg.message >= 0xC000 && msg.message != marker)
      Report(msg);
    if (done(&msg))
      return true;
  }
  return false;
}

// Whether no job is in progress any more (what is left is stuck in an
// error); `left` is how many jobs the queue still holds.
bool QueueSettled(DWORD* left)
{
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<wchar_t*>(L"Vezadar Ororevu4.0"), &printer, nullptr))
    return false;
  DWORD needed = 0, count = 0;
  BYTE buffer[8192];
  const bool listed = EnumJobsW(printer, 0, 32, 1, buffer, sizeof(buffer), &needed, &count) != FALSE;
  ClosePrinter(printer);
  if (!listed)
    return false;
  const JOB_INFO_1W* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer);
  for (DWORD i = 0; i < count; ++i)
    if (jobs[i].Status != JOB_STATUS_ERROR)
      return false;
  *left = count;
  return true;
}

// After a wait that ran out: each job left in the queue with the
// spooler's own status text, which says why it failed.
void PrintJobTexts()
{
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<wchar_t*>(L"Vezadar Ororevu4.0"), &printer, nullptr))
    return;
  DWORD needed = 0, count = 0;
  BYTE buffer[8192];
  const bool listed = EnumJobsW(printer, 0, 32, 1, buffer, sizeof(buffer), &needed, &count) != FALSE;
  ClosePrinter(printer);
  const JOB_INFO_1W* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer);
  for (DWORD i = 0; listed && i < count; ++i)
    std::printf("job %lu status %lu: %ls\n", static_cast<unsigned long>(jobs[i].JobId),
                static_cast<unsigned long>(jobs[i].Status), jobs[i].pStatus ? jobs[i].pStatus : L"");
}

// A job no print is waiting for, which the driver side cannot print (it
// has no record), so that it is left in the queue in error.
void SpoolStuckJob(HWND window, UINT marker)
{
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<wchar_t*>(L"Vezadar Ororevu4.0"), &printer, nullptr))
    return;
  DOC_INFO_1W doc = {};
  doc.pDocName = const_cast<wchar_t*>(L"kiv stuck job");
  DWORD written = 0;
  char page[] = "page";
  const bool ended = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc)) && StartPagePrinter(printer) &&
                     WritePrinter(printer, page, sizeof(page), &written) && EndPagePrinter(printer) &&
                     EndDocPrinter(printer);
  ClosePrinter(printer);
  DWORD left = 0;
  const bool stuck = ended && Pump(window, marker, [&](const MSG*) { return QueueSettled(&left); }) && left == 1;
  std::printf("stuck-job %s\n", stuck ? "spooled" : "missing");
}

// How many job-table records are taken.
int TakenRecords()
{
  CPrintLock lock(CPrintLock::kPrintWaitMs);
  CJobTable table;
  if (!lock.Held() || !jobtablefile::Read(jobtablefile::Path(), jobtablefile::NativeLayout(), &table))
    return -1;
  return static_cast<int>(CJobTable::kRecords - table.FreeRecords().size());
}

void PrintSettings(const char* label, const wchar_t* printer)
{
  short values[6] = {};
  const int read = NorvaGetPrinter(printer, &values[0], &values[1], &values[2], &values[3], &values[4], &values[5]);
  std::printf("%s %d", label, read);
  for (short value : values)
    std::printf(" %d", value);
  std::printf("\n");
}

std::vector<uint8_t> TableBytes()
{
  CPrintLock lock(CPrintLock::kPrintWaitMs);
  CJobTable table;
  if (!lock.Held() || !jobtablefile::Read(jobtablefile::Path(), jobtablefile::NativeLayout(), &table))
    return std::vector<uint8_t>();
  return table.Save(jobtablefile::NativeLayout());
}

int PrintWithFullTable(const std::wstring& document, const std::wstring& folder, DWORD printId)
{
  wchar_t queue[] = L"Vezadar Ororevu4.0";
  HANDLE printers[CJobTable::kRecords] = {};
  DWORD held[CJobTable::kRecords] = {};
  CJobTable table;
  bool all = true;
  for (size_t i = 0; i < CJobTable::kRecords && all; ++i)
  {
    DOC_INFO_1W doc = {};
    doc.pDocName = const_cast<wchar_t*>(L"kiv held job");
    all = OpenPrinterW(queue, &printers[i], nullptr) &&
          (held[i] = StartDocPrinterW(printers[i], 1, reinterpret_cast<BYTE*>(&doc))) != 0;
    PrintJobRecord& record = table.Record(i);
    record.printId = 9;
    record.ownerProcess = GetCurrentProcessId();
    record.jobId = held[i];
    record.status = PrintJobRecord::kStatusPrinted;
  }
  std::printf("held-jobs %s\n", all ? "20" : "missing");
  {
    CPrintLock lock(CPrintLock::kPrintWaitMs);
    if (!lock.Held() || !jobtablefile::Write(jobtablefile::Path(), jobtablefile::NativeLayout(), table))
      std::printf("table not written\n");
  }
  const std::vector<uint8_t> before = TableBytes();
  DWORD ids[20] = {};
  WORD count = 0;
  const int result = RunVirtualPrint(nullptr, printId, document.c_str(), folder.c_str(), 3, 100, 900, ids, count);
  std::printf("result %d jobs %u\n", result, static_cast<unsigned>(count));
  std::printf("table %s\n", !before.empty() && TableBytes() == before ? "unchanged" : "changed");
  for (size_t i = 0; i < CJobTable::kRecords; ++i)
  {
    if (held[i])
      SetJobW(printers[i], held[i], 0, nullptr, JOB_CONTROL_DELETE);
    if (printers[i])
      ClosePrinter(printers[i]);
  }
  return 0;
}

// The user's number format, for this process alone: a process reads it
// once, so what it takes here stays, and the user's settings are put back
// at once for every other program.
void GroupThousandsWithDots()
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
      ERROR_SUCCESS)
    return;
  const wchar_t* const names[] = {L"sThousand", L"sDecimal"};
  wchar_t old[2][16] = {};
  bool had[2] = {};
  for (int i = 0; i < 2; ++i)
  {
    DWORD size = sizeof(old[i]);
    had[i] = RegQueryValueExW(key, names[i], nullptr, nullptr, reinterpret_cast<BYTE*>(old[i]), &size) == ERROR_SUCCESS;
  }
  const bool set = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, L".") &&
                   SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L",");
  for (int i = 0; i < 2; ++i)
  {
    if (had[i])
      RegSetValueExW(key, names[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(old[i]),
                     static_cast<DWORD>((lstrlenW(old[i]) + 1) * sizeof(wchar_t)));
    else
      RegDeleteValueW(key, names[i]);
  }
  RegCloseKey(key);
  wchar_t thousands[8] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousands, 8);
  std::printf("thousands %s\n", set && lstrcmpW(thousands, L".") == 0 ? "grouped with dots" : "as they were");
}

int WatchSilence(DWORD waitMs)
{
  CJobMonitor monitor(L"kiv never printed", 1, "PYLOG : ", waitMs);
  const bool ready = monitor.Start();
  std::printf("monitor ready %d\n", ready ? 1 : 0);
  if (!ready)
    return 0;
  const bool spooled = monitor.WaitJob();
  std::printf("job spooled %d ids %u\n", spooled ? 1 : 0, static_cast<unsigned>(monitor.Finish().size()));
  return 0;
}

// Cancels the print once its program stops at a question.
struct QuestionCancel
{
  DWORD printId = 0;
  HANDLE returned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  int result = -1;   // -1: no question came
};

bool LogSays(const wchar_t* path, const char* words)
{
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  std::string text(GetFileSize(file, nullptr), '\0');
  DWORD got = 0;
  if (!text.empty() && !ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &got, nullptr))
    got = 0;
  CloseHandle(file);
  text.resize(got);
  return text.find(words) != std::string::npos;
}

DWORD WINAPI CancelWhenAsked(void* argument)
{
  auto* cancel = static_cast<QuestionCancel*>(argument);
  wchar_t log[MAX_PATH] = {};
  GetEnvironmentVariableW(L"KIV_OFFICE_LOG", log, MAX_PATH);
  const DWORD start = GetTickCount();
  while (!LogSays(log, " asks for "))
  {
    if (GetTickCount() - start > kWaitMs || WaitForSingleObject(cancel->returned, 100) == WAIT_OBJECT_0)
      return 0;
  }
  cancel->result = CancelVirtualPrint(cancel->printId) ? 1 : 0;
  if (WaitForSingleObject(cancel->returned, 60000) != WAIT_OBJECT_0)
  {
    std::printf("cancel %d\nprint still running a minute after the cancel\n", cancel->result);
    std::fflush(stdout);
    ExitProcess(0);
  }
  return 0;
}

int Settings(short orientation, short quality, short yResolution)
{
  wchar_t virtualPrinter[] = L"Vezadar Ororevu4.0";
  HANDLE printer = nullptr;
  if (!OpenPrinterW(virtualPrinter, &printer, nullptr))
    return 1;
  std::printf("mode-size %ld\n", DocumentPropertiesW(nullptr, printer, virtualPrinter, nullptr, nullptr, 0));
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::string buffer(needed, '\0');
  if (needed && GetPrinterW(printer, 2, reinterpret_cast<BYTE*>(&buffer[0]), needed, &needed))
  {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    const DEVMODEW* mode = info->pDevMode;
    std::printf("level2 %s mode %s orientation-field %d\n", Narrow(info->pPrinterName).c_str(),
                mode ? Narrow(mode->dmDeviceName).c_str() : "(none)",
                mode && (mode->dmFields & DM_ORIENTATION) ? 1 : 0);
  }
  else
    std::printf("level2 error %lu\n", GetLastError());
  ClosePrinter(printer);
  std::printf("set %d\n", NorvaSetPrinter(virtualPrinter, orientation, quality, yResolution));
  PrintSettings("get", virtualPrinter);
  PrintSettings("other", L"KIV Test Paper");
  return 0;
}

}  // namespace

int wmain()
{
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv && argc == 5 && lstrcmpW(argv[1], L"settings") == 0)
  {
    const auto number = [&](int i) { return static_cast<short>(wcstol(argv[i], nullptr, 10)); };
    const int code = Settings(number(2), number(3), number(4));
    LocalFree(argv);
    return code;
  }
  if (argv && argc == 3 && lstrcmpW(argv[1], L"silence") == 0)
  {
    const DWORD waitMs = wcstoul(argv[2], nullptr, 10);
    LocalFree(argv);
    return WatchSilence(waitMs);
  }
  if (!argv || argc < 4 || argc > 5)
    return 1;
  const std::wstring mode = argc == 5 ? argv[4] : L"";
  const std::wstring document = argv[1], folder = argv[2];
  const DWORD printId = wcstoul(argv[3], nullptr, 10);
  LocalFree(argv);
  if (mode == L"full")
    return PrintWithFullTable(document, folder, printId);

  HWND window = CreateWindowExW(0, L"STATIC", L"spool client target", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                nullptr, nullptr);
  if (!window)
    return 1;
  const UINT marker = RegisterWindowMessageW(L"kiv spool client marker");
  std::printf("default-before %s\n", DefaultPrinter().c_str());
  if (mode == L"stuck")
    SpoolStuckJob(window, marker);
  if (mode == L"dots-group-thousands")
    GroupThousandsWithDots();
  QuestionCancel questionCancel;
  questionCancel.printId = printId;
  HANDLE canceller = mode == L"cancel-when-asked" ? CreateThread(nullptr, 0, CancelWhenAsked, &questionCancel, 0, nullptr)
                                                   : nullptr;
  DWORD ids[20] = {};
  WORD count = 0;
  const int result = RunVirtualPrint(window, printId, document.c_str(), folder.c_str(), 3, 100, 900, ids, count);
  if (canceller)
  {
    SetEvent(questionCancel.returned);
    WaitForSingleObject(canceller, INFINITE);   // bounded by its own waits
    CloseHandle(canceller);
    if (questionCancel.result < 0)
      std::printf("no question asked\n");
    else
      std::printf("cancel %d\n", questionCancel.result);
  }
  std::printf("result %d jobs %u", result, static_cast<unsigned>(count));
  for (WORD i = 0; i < count; ++i)
    std::printf(" %lu", static_cast<unsigned long>(ids[i]));
  std::printf("\n");
  std::fflush(stdout);

  // A job's last message: finished, failed or cancelled.
  const UINT ends[] = {RegisterWindowMessageW(L"userprintfinished"), RegisterWindowMessageW(L"userprintfailed"),
                       RegisterWindowMessageW(L"userjobcancel")};
  const UINT totalPages = RegisterWindowMessageW(L"usertotalpages");
  WORD endedJobs = 0;
  bool cancelled = false;
  if (count && !Pump(window, marker, [&](const MSG* msg) {
        if (msg && msg->message == totalPages && mode == L"cancel" && !cancelled)
        {
          cancelled = true;
          std::printf("cancel %d\n", CancelVirtualPrint(printId) ? 1 : 0);
        }
        for (UINT end : ends)
          if (msg && msg->message == end)
            ++endedJobs;
        return endedJobs == count;
      }))
  {
    std::printf("timeout waiting for the agent\n");
    PrintJobTexts();
  }
  DWORD left = 0;
  if (Pump(window, marker, [&](const MSG*) { return QueueSettled(&left); }))
  {
    std::printf("queue-left %lu\n", static_cast<unsigned long>(left));
    if (left)
      PrintJobTexts();
  }
  else
    std::printf("queue busy\n");
  PostMessageW(window, marker, 0, 0);
  if (!Pump(window, marker, [&](const MSG* msg) { return msg && msg->message == marker; }))
    std::printf("timeout waiting for the marker\n");
  std::printf("records-taken %d\n", TakenRecords());
  std::printf("default-after %s\n", DefaultPrinter().c_str());
  DestroyWindow(window);
  return 0;
}
