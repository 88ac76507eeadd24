// The queues of the spooler stand-in, shared by every process of one test
// run through a named mapping (the print starts in one process, the print
// handler spools in another, the spooler's notifications reach the
// first): the jobs with their states, the changes the notification
// handles report, the default printer and each queue's printer settings.
// A named mutex guards it all.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <string>

namespace spool {

const DWORD kMaxJobs = 32;
const DWORD kMaxChanges = 128;
const DWORD kMaxListeners = 8;
const DWORD kTextLength = 128;
const DWORD kPrinterCount = 2;

struct Job
{
  DWORD id;            // 0: the slot is free
  DWORD status;
  DWORD pages;
  DWORD taken;         // a spool service is printing it
  SYSTEMTIME submitted;
  wchar_t printer[kTextLength];
  wchar_t document[kTextLength];
  wchar_t user[kTextLength];
  wchar_t why[kTextLength];   // the spooler's own status text: why it failed
};

// One change as a notification reports it: the kind and the job's fields
// as they were then (a deleted job has left the table).
struct Change
{
  DWORD sequence;
  DWORD kind;          // PRINTER_CHANGE_ADD_JOB / SET_JOB / DELETE_JOB
  Job job;
};

struct Listener
{
  DWORD id;            // 0: free; names the listener's event
  DWORD seen;          // the last change sequence it has reported
  wchar_t printer[kTextLength];
};

// The settings a queue keeps (what SetPrinter level 2 stored last), and
// the user's own defaults (level 9).
struct Settings
{
  DWORD kept;          // 0: not filled in yet (the driver's defaults then)
  DEVMODEW mode;
  DWORD userKept;      // 0: the user has none (the queue's settings apply)
  DEVMODEW userMode;
};

struct Shared
{
  DWORD initialised;
  DWORD nextJob;
  DWORD nextListener;
  DWORD sequence;      // of the last change
  wchar_t defaultPrinter[kTextLength];
  Job jobs[kMaxJobs];
  Change changes[kMaxChanges];
  Listener listeners[kMaxListeners];
  Settings settings[kPrinterCount];
};

// The printers this spooler has.
bool KnownPrinter(const wchar_t* name);

// The device mode `printer` keeps, its driver's defaults until a
// SetPrinter stores one; null for a printer this spooler does not have.
DEVMODEW* PrinterMode(Shared* shared, const wchar_t* printer);

// The user's own defaults for `printer`, null while the user has none.
DEVMODEW* UserMode(Shared* shared, const wchar_t* printer);

// Stores the user's defaults (what the driver takes of `in` over the
// settings the user sees now); without `in` the user's defaults go.
bool SetUserMode(Shared* shared, const wchar_t* printer, const DEVMODEW* in);

// The settings as the user sees them: the user's defaults, else the
// queue's.
DEVMODEW* ModeForUser(Shared* shared, const wchar_t* printer);

// The driver's default mode for `printer`: A4 portrait at 600 dpi.
void DefaultMode(const wchar_t* printer, DEVMODEW* mode);

// Takes from `in` what the driver supports (the fields `in` names, with
// values the driver can print) into `mode`.
void MergeMode(const DEVMODEW& in, DEVMODEW* mode);

// The shared table under its lock for a scope.
class CLocked
{
public:
  CLocked();
  ~CLocked();
  CLocked(const CLocked&) = delete;
  CLocked& operator=(const CLocked&) = delete;
  Shared* operator->() const { return m_shared; }
  Shared* Get() const { return m_shared; }

private:
  Shared* m_shared = nullptr;
  HANDLE m_mutex = nullptr;
};

// What the test asked of this spooler through the environment
// ("KIV_SPOOL_STANDIN"): words "refuse-notifications",
// "discard-notifications", "drop-job", "another-job-deleted",
// "refuse-delete", "standard-user".
bool Switch(const wchar_t* word);

// Records a change of `job` and wakes every listener of its printer.
void Notify(Shared* shared, DWORD kind, const Job& job);

// The event a listener waits on.
HANDLE ListenerEvent(DWORD id, bool create);

Job* FindJob(Shared* shared, DWORD id);

// Sets a job's status and reports the change.
void SetStatus(Shared* shared, Job* job, DWORD status);

// Puts a job in error with the reason as its status text.
void SetError(Shared* shared, Job* job, const std::wstring& why);

// A job being deleted, then gone; a driver side printing it is told.
void RemoveJob(Shared* shared, Job* job);

// Starts a spool service process, which prints the spooled jobs of this
// run one at a time, in order (SpoolService.cpp); the system's error
// when it cannot.
DWORD StartService();

// The name of one of this run's kernel objects.
std::wstring RunObjectName(const wchar_t* what);

// The event that tells the driver side printing job `id` that the job was
// deleted (a manual-reset event; its name goes on the driver side's
// command line).
std::wstring CancelEventName(DWORD id);
HANDLE CancelEvent(DWORD id, bool create);

}  // namespace spool
