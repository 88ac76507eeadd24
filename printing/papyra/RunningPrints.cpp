/*
 * Keeps a process-wide list of running prints, each with a manual-reset abort event and the
 * process ids of the programs it started, all guarded by one mutex. A CRunningPrint adds its entry
 * when constructed and marks it current for its thread, so the free functions act on the caller's
 * own print. AbortRunning walks the list from any thread, sets the matching events, and ends the
 * collected programs after releasing the lock.
 */
#include "RunningPrints.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <vector>

#include "PyLog.h"

namespace papyra {

struct CRunningPrint::Entry
{
  DWORD printId;
  HANDLE abort;
  std::vector<DWORD> programs;
};

namespace {

// Guards the list and each entry's programs.
std::mutex g_lock;
std::list<CRunningPrint::Entry*> g_running;
// Set per thread, so NoteStartedProgram and CurrentAbort need no print id.
thread_local CRunningPrint::Entry* t_current = nullptr;

void EndProgram(DWORD processId)
{
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
  if (!process)
    return;
  const bool ended = TerminateProcess(process, 1) != FALSE;
  CloseHandle(process);
  PyLog("PYLOG : Program %lu started by the print %s\n", static_cast<unsigned long>(processId),
        ended ? "ended" : "could not be ended");
}

}  // namespace

CRunningPrint::CRunningPrint(DWORD printId) : m_entry(new Entry{printId, CreateEventW(nullptr, TRUE, FALSE, nullptr), {}})
{
  std::lock_guard<std::mutex> guard(g_lock);
  g_running.push_back(m_entry);
  t_current = m_entry;
}

CRunningPrint::~CRunningPrint()
{
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // Removed under the lock before the event is closed, so AbortRunning never sets a closed
    // handle.
    g_running.remove(m_entry);
    if (t_current == m_entry)
      t_current = nullptr;
  }
  if (m_entry->abort)
    CloseHandle(m_entry->abort);
  delete m_entry;
}

HANDLE CRunningPrint::Abort() const
{
  return m_entry->abort;
}

bool CRunningPrint::Aborted() const
{
  return m_entry->abort && WaitForSingleObject(m_entry->abort, 0) == WAIT_OBJECT_0;
}

HANDLE CurrentAbort()
{
  return t_current ? t_current->abort : nullptr;
}

bool CurrentAborted()
{
  const HANDLE abort = CurrentAbort();
  return abort && WaitForSingleObject(abort, 0) == WAIT_OBJECT_0;
}

void NoteStartedProgram(DWORD processId)
{
  if (!t_current)
    return;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    t_current->programs.push_back(processId);
  }
  // Stopped while the program was starting: nothing will answer for it.
  if (CurrentAborted())
    AbortRunning(&t_current->printId);
}

void ForgetStartedProgram(DWORD processId)
{
  if (!t_current)
    return;
  std::lock_guard<std::mutex> guard(g_lock);
  auto& programs = t_current->programs;
  programs.erase(std::remove(programs.begin(), programs.end(), processId), programs.end());
}

bool AbortRunning(const DWORD* printId)
{
  std::vector<DWORD> programs;
  bool found = false;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    for (CRunningPrint::Entry* entry : g_running)
    {
      if (printId && entry->printId != *printId)
        continue;
      found = true;
      if (entry->abort)
        SetEvent(entry->abort);
      programs.insert(programs.end(), entry->programs.begin(), entry->programs.end());
      // Cleared so that a second cancel does not end the same ids again; they are ended only after
      // the lock is released.
      entry->programs.clear();
    }
  }
  if (found)
    PyLog("PYLOG : Running print stopped\n");
  for (DWORD id : programs)
    EndProgram(id);
  return found;
}

}  // namespace papyra
