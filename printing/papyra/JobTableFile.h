// The job table's file "\KIVShareFile.dat" in the user's local application
// data and the named mutex that guards every read-modify-write of it, by
// this library and by the printer's driver side.
#pragma once

#include <windows.h>

#include <string>

#include "JobTable.h"

namespace jobtablefile {

// The record layout of the processor architecture Windows reports natively,
// which every user of the file goes by, whatever its own pointer size.
JobTableLayout NativeLayout();

std::wstring Path();

// A missing or empty file reads as a free table, and so does a file of the
// wrong length, whose records nobody can read (the next write replaces
// it). False when the file cannot be opened or read: what is there must
// not be written over then.
bool Read(const std::wstring& path, JobTableLayout layout, CJobTable* table);
bool Write(const std::wstring& path, JobTableLayout layout, const CJobTable& table);

}  // namespace jobtablefile

// "Global\Norva Virtual Printer UI Mutex", held for a scope. A wait is
// bounded; a mutex left abandoned by a crashed holder counts as taken (the
// table's records are checked for dead owners anyway).
class CPrintLock
{
public:
  // A print holds the lock for its whole run, so another print waits long;
  // yet not without end. The whiteboard's wait dialog cannot be left while
  // the print call runs (its cancel comes with the call's result), and a
  // holder that never lets go (an Office program stopped at a question, a
  // driver side that hangs) would hold the import there for good. After
  // this wait the print gives up and says the printer is busy, and its
  // user may try again. A print of many jobs can hold the lock longer
  // (up to a minute per job, each sheet of a workbook a job): a print
  // behind it is then refused as busy. A cancel does not wait on the
  // caller's thread at all (see CancelVirtualPrint).
  static const DWORD kPrintWaitMs = 10 * 60 * 1000;

  // `abort`: an event that ends the wait early (the lock is then not held).
  explicit CPrintLock(DWORD timeoutMs, HANDLE abort = nullptr);
  ~CPrintLock();
  CPrintLock(const CPrintLock&) = delete;
  CPrintLock& operator=(const CPrintLock&) = delete;

  bool Held() const { return m_held; }
  // Whether someone else held it for the whole wait.
  bool TimedOut() const { return m_timedOut; }
  // Whether the abort event ended the wait.
  bool Aborted() const { return m_aborted; }
  // Whether the mutex exists at all: when it cannot even be created (the
  // name taken by an object of another kind), no wait will ever get it.
  bool Exists() const { return m_mutex != nullptr; }

private:
  HANDLE m_mutex = nullptr;
  bool m_held = false;
  bool m_timedOut = false;
  bool m_aborted = false;
};
