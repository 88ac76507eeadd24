#include "DefaultPrinterSwitch.h"

#include "JobTableFile.h"
#include "PyLog.h"
#include "SpoolerApi.h"

namespace defaultprinter {

namespace {

const wchar_t kKey[] = L"Software\\KIV\\Papyra";
const wchar_t kValue[] = L"ReplacedDefaultPrinter";
const wchar_t kOwnerValue[] = L"ReplacedDefaultPrinterOwner";

// Whether the process that made the note still runs (it puts the printer
// back itself then).
bool OwnerRuns()
{
  DWORD owner = 0;
  DWORD size = sizeof(owner);
  if (RegGetValueW(HKEY_CURRENT_USER, kKey, kOwnerValue, RRF_RT_REG_DWORD, nullptr, &owner, &size) != ERROR_SUCCESS ||
      owner == 0 || owner == GetCurrentProcessId())
    return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, owner);
  if (!process)
    return GetLastError() != ERROR_INVALID_PARAMETER;
  const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return runs;
}

std::wstring CurrentDefault()
{
  wchar_t name[512] = {};
  DWORD size = 512;
  return Spooler().GetDefaultPrinter(name, &size) ? std::wstring(name) : std::wstring();
}

}  // namespace

std::wstring Replaced()
{
  wchar_t name[512] = {};
  DWORD size = sizeof(name) - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, name, &size) != ERROR_SUCCESS)
    return std::wstring();
  return name;
}

bool RememberReplaced(const std::wstring& printer)
{
  const DWORD owner = GetCurrentProcessId();
  RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kOwnerValue, REG_DWORD, &owner, sizeof(owner));
  return RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, printer.c_str(),
                         static_cast<DWORD>((printer.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void ForgetReplaced()
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  RegDeleteValueW(key, kValue);
  RegDeleteValueW(key, kOwnerValue);
  RegCloseKey(key);
}

bool PutBackReplacedDefaultPrinter(DWORD lockWaitMs)
{
  if (Replaced().empty() || OwnerRuns())
    return false;
  CPrintLock lock(lockWaitMs);
  if (!lock.Held())
    return false;
  // Read again under the lock: a print may have ended meanwhile.
  const std::wstring replaced = Replaced();
  if (replaced.empty())
    return false;
  // The user chose another default since: theirs stays.
  if (CurrentDefault() != kVirtualPrinter)
  {
    ForgetReplaced();
    return false;
  }
  if (!Spooler().SetDefaultPrinter(replaced.c_str()))
  {
    PyLog("PYLOG : Restore default printer fail!");
    return false;
  }
  ForgetReplaced();
  PyLogW(L"PYLOG : Default printer %ls put back after a print that ended in the middle\n", replaced.c_str());
  return true;
}

}  // namespace defaultprinter

bool CDefaultPrinterSwitch::Switch()
{
  wchar_t name[512] = {};
  DWORD size = 512;
  if (!Spooler().GetDefaultPrinter(name, &size))
  {
    PyLog("PYLOG : Get default printer fail!");
    return false;
  }
  const std::wstring replaced = defaultprinter::Replaced();
  m_previous = name;
  if (m_previous == kVirtualPrinter)
  {
    // A print that ended in the middle left the virtual printer as the
    // default: the user's comes back at the end of this one.
    if (!replaced.empty())
    {
      m_previous = replaced;
      m_changed = true;
    }
    return true;
  }
  // Kept before the switch: were this process to end in the middle, the
  // next print or load finds it.
  if (replaced != m_previous && !defaultprinter::RememberReplaced(m_previous))
    PyLog("PYLOG : Remember default printer fail!\n");
  if (!Spooler().SetDefaultPrinter(kVirtualPrinter))
  {
    PyLog("PYLOG : Restore default printer fail!");
    defaultprinter::ForgetReplaced();
    return false;
  }
  m_changed = true;
  return true;
}

CDefaultPrinterSwitch::~CDefaultPrinterSwitch()
{
  if (!m_changed)
    return;
  // A printer that did not come back stays remembered for the next try.
  if (Spooler().SetDefaultPrinter(m_previous.c_str()))
    defaultprinter::ForgetReplaced();
  else
    PyLog("PYLOG : Restore default printer fail!");
}
