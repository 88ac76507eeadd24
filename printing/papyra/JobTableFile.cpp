/*
 * Reads and writes the shared job table file and holds the named mutex that guards it. Read fills
 * a CJobTable from the file in a given record layout, normally NativeLayout's, and a missing or
 * wrong-length file comes back as a free table. Write replaces the whole file with the table's
 * saved bytes. CPrintLock takes the mutex in its constructor and releases it in its destructor, so
 * a caller keeps one alive across a Read and the Write that follows it.
 */
#include "JobTableFile.h"

#include <shlobj.h>

#include <vector>

#include "PyLog.h"

namespace jobtablefile {

JobTableLayout NativeLayout()
{
  SYSTEM_INFO info = {};
  GetNativeSystemInfo(&info);
  const WORD arch = info.wProcessorArchitecture;
  // Only AMD64 and IA64 give the 64-bit layout; any other architecture reads as 32-bit.
  return (arch == PROCESSOR_ARCHITECTURE_AMD64 || arch == PROCESSOR_ARCHITECTURE_IA64) ? JobTableLayout::Bits64
                                                                                        : JobTableLayout::Bits32;
}

std::wstring Path()
{
  wchar_t folder[MAX_PATH] = {};
  // An empty path comes back on failure, so callers must check it before opening anything.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return std::wstring();
  return std::wstring(folder) + L"\\KIVShareFile.dat";
}

bool Read(const std::wstring& path, JobTableLayout layout, CJobTable* table)
{
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
  {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND)
      return table->Load(layout, nullptr, 0);
    PyLog("PYLOG : Open job table fail, error %lu\n", error);
    return false;
  }
  // One byte more than a table shows a file that is too long.
  std::vector<uint8_t> bytes(CJobTable::FileSize(layout) + 1);
  DWORD total = 0;
  bool ok = true;
  // ReadFile may return fewer bytes than asked, so reading goes on until the buffer is full or a
  // read returns 0 at end of file.
  while (total < bytes.size())
  {
    DWORD got = 0;
    if (!ReadFile(file, bytes.data() + total, static_cast<DWORD>(bytes.size() - total), &got, nullptr))
    {
      ok = false;
      break;
    }
    if (got == 0)
      break;
    total += got;
  }
  CloseHandle(file);
  if (!ok)
  {
    PyLog("PYLOG : Job table unreadable\n");
    return false;
  }
  if (!table->Load(layout, bytes.data(), total))
  {
    // No record of it can be read; kept, it would fail every print until
    // somebody deleted it. Written anew by the caller.
    PyLog("PYLOG : Job table of a wrong length (%lu bytes), taken as free\n", total);
    return table->Load(layout, nullptr, 0);
  }
  return true;
}

bool Write(const std::wstring& path, JobTableLayout layout, const CJobTable& table)
{
  const std::vector<uint8_t> bytes = table.Save(layout);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
  {
    PyLog("PYLOG : Write job table fail, error %lu\n", GetLastError());
    return false;
  }
  DWORD written = 0;
  // A short write counts as a failure too.
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

}  // namespace jobtablefile

CPrintLock::CPrintLock(DWORD timeoutMs, HANDLE abort)
{
  m_mutex = CreateMutexW(nullptr, FALSE, L"Global\\Norva Virtual Printer UI Mutex");
  if (!m_mutex)
  {
    PyLog("PYLOG : Create mutex fail (%lu)\n", GetLastError());
    return;
  }
  // The mutex sits at index 0, so WAIT_OBJECT_0 means held; with no abort event only the mutex is
  // waited on.
  const HANDLE waits[2] = {m_mutex, abort};
  const DWORD waited = WaitForMultipleObjects(abort ? 2 : 1, waits, FALSE, timeoutMs);
  m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED_0;
  m_timedOut = waited == WAIT_TIMEOUT;
  m_aborted = abort && waited == WAIT_OBJECT_0 + 1;
  if (!m_held)
    PyLog("PYLOG : Wait mutex fail (%lu)\n", waited);
}

CPrintLock::~CPrintLock()
{
  // Only an owned mutex is released.
  if (m_held)
    ReleaseMutex(m_mutex);
  if (m_mutex)
    CloseHandle(m_mutex);
}
