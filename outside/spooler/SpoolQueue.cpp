#include "SpoolQueue.h"

#include <cwchar>
#include <string>

namespace spool {

namespace {

// One run's spooler, named by the process that started the run, so
// parallel runs in one prefix never meet.
std::wstring Name(const wchar_t* what)
{
  wchar_t id[32] = L"0";
  GetEnvironmentVariableW(L"KIV_SPOOL_STANDIN_RUN", id, 32);
  return std::wstring(L"KivSpoolStandIn.") + what + L"." + id;
}

Shared* Map()
{
  static Shared* shared = nullptr;
  if (shared)
    return shared;
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Shared),
                                      Name(L"Queue").c_str());
  if (!section)
    return nullptr;
  // The view lives as long as the process; the mapping with the last one.
  shared = static_cast<Shared*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Shared)));
  return shared;
}

}  // namespace

bool KnownPrinter(const wchar_t* name)
{
  return name && (lstrcmpiW(name, L"Vezadar Ororevu4.0") == 0 || lstrcmpiW(name, L"KIV Test Paper") == 0);
}

CLocked::CLocked()
{
  m_mutex = CreateMutexW(nullptr, FALSE, Name(L"Lock").c_str());
  if (!m_mutex)
    return;
  const DWORD waited = WaitForSingleObject(m_mutex, 60000);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
  {
    CloseHandle(m_mutex);
    m_mutex = nullptr;
    return;
  }
  m_shared = Map();
  if (m_shared && !m_shared->initialised)
  {
    m_shared->initialised = 1;
    m_shared->nextJob = 1;
    m_shared->nextListener = 1;
    lstrcpynW(m_shared->defaultPrinter, L"KIV Test Paper", kTextLength);
  }
}

CLocked::~CLocked()
{
  if (m_mutex)
  {
    ReleaseMutex(m_mutex);
    CloseHandle(m_mutex);
  }
}

bool Switch(const wchar_t* word)
{
  wchar_t value[256] = {};
  if (!GetEnvironmentVariableW(L"KIV_SPOOL_STANDIN", value, 256))
    return false;
  return std::wcsstr(value, word) != nullptr;
}

HANDLE ListenerEvent(DWORD id, bool create)
{
  const std::wstring name = Name(L"Listener") + L"." + std::to_wstring(id);
  return create ? CreateEventW(nullptr, FALSE, FALSE, name.c_str())
                : OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
}

void Notify(Shared* shared, DWORD kind, const Job& job)
{
  Change& change = shared->changes[++shared->sequence % kMaxChanges];
  change.sequence = shared->sequence;
  change.kind = kind;
  change.job = job;
  for (const Listener& listener : shared->listeners)
  {
    if (!listener.id || lstrcmpiW(listener.printer, job.printer) != 0)
      continue;
    HANDLE event = ListenerEvent(listener.id, false);
    if (event)
    {
      SetEvent(event);
      CloseHandle(event);
    }
  }
}

Job* FindJob(Shared* shared, DWORD id)
{
  for (Job& job : shared->jobs)
    if (id && job.id == id)
      return &job;
  return nullptr;
}

}  // namespace spool
