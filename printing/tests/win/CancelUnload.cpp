// printing_cancel_unload.exe: a program that loads Papyra.dll by name,
// cancels while a print (a thread of its own here) holds the job table's
// lock, and unloads the library before the cancel's thread has even
// started: the loader lock, held meanwhile, keeps that thread from running
// its first line, so the library's last FreeLibrary comes first every
// time. The cancel must still run once the lock is free, and the library
// must go once it has. Writes "cancel <result>", then "unloaded" once
// Papyra.dll has left the process, and whether the job table was written
// by then (it is removed while the print holds the lock, so only the
// cancel can have written it).
//
// printing_cancel_unload.exe load: loads Papyra.dll, lets it go, and once
// it has left the process (its work at load is done) writes the default
// printer.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "Papyra.h"

namespace {

using LoaderLock = LONG(WINAPI*)(ULONG flags, ULONG* state, ULONG_PTR* cookie);
using LoaderUnlock = LONG(WINAPI*)(ULONG flags, ULONG_PTR cookie);

HANDLE g_taken = nullptr;
HANDLE g_release = nullptr;

// Holds the job table's lock as a running print does.
DWORD WINAPI PrintHolder(void*)
{
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Global\\Norva Virtual Printer UI Mutex");
  WaitForSingleObject(mutex, INFINITE);
  SetEvent(g_taken);
  WaitForSingleObject(g_release, INFINITE);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}

template <typename F>
F Function(HMODULE module, const char* name)
{
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

std::wstring TablePath()
{
  wchar_t folder[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
  return std::wstring(folder) + L"\\KIVShareFile.dat";
}

bool WaitUnloaded(DWORD ms)
{
  const DWORD start = GetTickCount();
  while (GetModuleHandleW(L"Papyra.dll"))
  {
    if (GetTickCount() - start > ms)
      return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return true;
}

std::wstring DefaultPrinter()
{
  wchar_t name[256] = {};
  DWORD size = 256;
  return GetDefaultPrinterW(name, &size) ? name : L"(none)";
}

// The library's work at load runs on a thread that holds the library: it
// has left the process once that work is done.
int LoadOnly()
{
  HMODULE papyra = LoadLibraryW(L"Papyra.dll");
  if (!papyra)
  {
    std::printf("not loaded\n");
    return 1;
  }
  FreeLibrary(papyra);
  if (!WaitUnloaded(60000))
    std::printf("still loaded\n");
  std::printf("default %ls\n", DefaultPrinter().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc == 2 && std::string(argv[1]) == "load")
    return LoadOnly();
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto lockLoader = Function<LoaderLock>(ntdll, "LdrLockLoaderLock");
  auto unlockLoader = Function<LoaderUnlock>(ntdll, "LdrUnlockLoaderLock");
  HMODULE papyra = LoadLibraryW(L"Papyra.dll");
  // The export's name as the compiler decorates it.
  auto cancel = Function<decltype(&CancelVirtualPrint)>(papyra, "_Z18CancelVirtualPrintm");
  if (!lockLoader || !unlockLoader || !cancel)
  {
    std::printf("not loaded\n");
    return 1;
  }
  g_taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE holder = CreateThread(nullptr, 0, PrintHolder, nullptr, 0, nullptr);
  if (!holder || WaitForSingleObject(g_taken, 30000) != WAIT_OBJECT_0)
  {
    std::printf("lock not taken\n");
    return 1;
  }

  ULONG_PTR cookie = 0;
  lockLoader(0, nullptr, &cookie);
  const bool result = cancel(4242);
  FreeLibrary(papyra);
  unlockLoader(0, cookie);
  std::printf("cancel %d\n", result ? 1 : 0);
  std::fflush(stdout);

  DeleteFileW(TablePath().c_str());
  SetEvent(g_release);
  WaitForSingleObject(holder, INFINITE);
  std::printf(WaitUnloaded(60000) ? "unloaded\n" : "still loaded\n");
  std::printf(GetFileAttributesW(TablePath().c_str()) != INVALID_FILE_ATTRIBUTES ? "table written\n"
                                                                                 : "table not written\n");
  return 0;
}
