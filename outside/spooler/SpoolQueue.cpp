#include "SpoolQueue.h"

#include <cstddef>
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

const wchar_t* const kPrinters[kPrinterCount] = {L"Vezadar Ororevu4.0", L"KIV Test Paper"};

int PrinterIndex(const wchar_t* name)
{
  for (DWORD i = 0; name && i < kPrinterCount; ++i)
    if (lstrcmpiW(name, kPrinters[i]) == 0)
      return static_cast<int>(i);
  return -1;
}

// Whether a mode of `size` bytes reaches to the end of a field.
#define KIV_MODE_HAS(size, field) (offsetof(DEVMODEW, field) + sizeof(DEVMODEW::field) <= (size))

}  // namespace

bool KnownPrinter(const wchar_t* name)
{
  return PrinterIndex(name) >= 0;
}

void DefaultMode(const wchar_t* printer, DEVMODEW* mode)
{
  ZeroMemory(mode, sizeof(*mode));
  lstrcpynW(mode->dmDeviceName, printer, CCHDEVICENAME);
  mode->dmSpecVersion = DM_SPECVERSION;
  mode->dmDriverVersion = 0x0100;
  mode->dmSize = sizeof(DEVMODEW);
  mode->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_PRINTQUALITY |
                   DM_YRESOLUTION | DM_COLOR | DM_FORMNAME;
  mode->dmOrientation = DMORIENT_PORTRAIT;
  mode->dmPaperSize = DMPAPER_A4;
  mode->dmPaperLength = 2970;   // tenths of a millimetre
  mode->dmPaperWidth = 2100;
  mode->dmCopies = 1;
  mode->dmPrintQuality = 600;
  mode->dmYResolution = 600;
  mode->dmColor = DMCOLOR_COLOR;
  lstrcpynW(mode->dmFormName, L"A4", CCHFORMNAME);
}

DEVMODEW* PrinterMode(Shared* shared, const wchar_t* printer)
{
  const int index = PrinterIndex(printer);
  if (index < 0)
    return nullptr;
  Settings& settings = shared->settings[index];
  if (!settings.kept)
  {
    DefaultMode(kPrinters[index], &settings.mode);
    settings.kept = 1;
  }
  return &settings.mode;
}

DEVMODEW* UserMode(Shared* shared, const wchar_t* printer)
{
  const int index = PrinterIndex(printer);
  if (index < 0 || !shared->settings[index].userKept)
    return nullptr;
  return &shared->settings[index].userMode;
}

bool SetUserMode(Shared* shared, const wchar_t* printer, const DEVMODEW* in)
{
  DEVMODEW* seen = ModeForUser(shared, printer);
  if (!seen)
    return false;
  Settings& settings = shared->settings[PrinterIndex(printer)];
  if (!in)
  {
    settings.userKept = 0;
    return true;
  }
  const DEVMODEW base = *seen;
  settings.userMode = base;
  MergeMode(*in, &settings.userMode);
  settings.userKept = 1;
  return true;
}

DEVMODEW* ModeForUser(Shared* shared, const wchar_t* printer)
{
  DEVMODEW* own = UserMode(shared, printer);
  return own ? own : PrinterMode(shared, printer);
}

void MergeMode(const DEVMODEW& in, DEVMODEW* mode)
{
  const DWORD size = in.dmSize;
  const DWORD fields = KIV_MODE_HAS(size, dmFields) ? in.dmFields : 0;
  if ((fields & DM_ORIENTATION) && KIV_MODE_HAS(size, dmOrientation) &&
      (in.dmOrientation == DMORIENT_PORTRAIT || in.dmOrientation == DMORIENT_LANDSCAPE))
    mode->dmOrientation = in.dmOrientation;
  if ((fields & DM_PAPERSIZE) && KIV_MODE_HAS(size, dmPaperSize) && in.dmPaperSize > 0)
    mode->dmPaperSize = in.dmPaperSize;
  if ((fields & DM_PAPERLENGTH) && KIV_MODE_HAS(size, dmPaperLength) && in.dmPaperLength > 0)
    mode->dmPaperLength = in.dmPaperLength;
  if ((fields & DM_PAPERWIDTH) && KIV_MODE_HAS(size, dmPaperWidth) && in.dmPaperWidth > 0)
    mode->dmPaperWidth = in.dmPaperWidth;
  if ((fields & DM_COPIES) && KIV_MODE_HAS(size, dmCopies) && in.dmCopies > 0)
    mode->dmCopies = in.dmCopies;
  // A quality is a resolution in dots per inch or one of the four DMRES_ grades.
  if ((fields & DM_PRINTQUALITY) && KIV_MODE_HAS(size, dmPrintQuality) &&
      (in.dmPrintQuality > 0 || (in.dmPrintQuality >= DMRES_HIGH && in.dmPrintQuality <= DMRES_DRAFT)))
    mode->dmPrintQuality = in.dmPrintQuality;
  if ((fields & DM_YRESOLUTION) && KIV_MODE_HAS(size, dmYResolution) && in.dmYResolution > 0)
    mode->dmYResolution = in.dmYResolution;
  if ((fields & DM_COLOR) && KIV_MODE_HAS(size, dmColor) &&
      (in.dmColor == DMCOLOR_COLOR || in.dmColor == DMCOLOR_MONOCHROME))
    mode->dmColor = in.dmColor;
  if ((fields & DM_FORMNAME) && KIV_MODE_HAS(size, dmFormName))
    lstrcpynW(mode->dmFormName, in.dmFormName, CCHFORMNAME);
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

std::wstring RunObjectName(const wchar_t* what)
{
  return Name(what);
}

std::wstring CancelEventName(DWORD id)
{
  return Name(L"Cancel") + L"." + std::to_wstring(id);
}

HANDLE CancelEvent(DWORD id, bool create)
{
  const std::wstring name = CancelEventName(id);
  return create ? CreateEventW(nullptr, TRUE, FALSE, name.c_str())
                : OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
}

Job* FindJob(Shared* shared, DWORD id)
{
  for (Job& job : shared->jobs)
    if (id && job.id == id)
      return &job;
  return nullptr;
}

void SetStatus(Shared* shared, Job* job, DWORD status)
{
  job->status = status;
  Notify(shared, PRINTER_CHANGE_SET_JOB, *job);
}

void SetError(Shared* shared, Job* job, const std::wstring& why)
{
  lstrcpynW(job->why, why.c_str(), kTextLength);
  SetStatus(shared, job, JOB_STATUS_ERROR);
}

void RemoveJob(Shared* shared, Job* job)
{
  SetStatus(shared, job, job->status | JOB_STATUS_DELETING);
  Job gone = *job;
  gone.status = JOB_STATUS_DELETED;
  job->id = 0;
  Notify(shared, PRINTER_CHANGE_DELETE_JOB, gone);
  HANDLE cancel = CancelEvent(gone.id, false);
  if (cancel)
  {
    SetEvent(cancel);
    CloseHandle(cancel);
  }
}

}  // namespace spool
