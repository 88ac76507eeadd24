/*
 * Installs one process-wide crash handler and carries each crash through it. The exception filter,
 * the terminate handler and the abort signal all reach WriteMiniDump, which lets one thread at a
 * time in through s_busy, wakes the watcher thread, writes the dump, asks the launcher for a
 * restart and ends the process. The watcher and the writer race on s_dumpEnded: whichever sets it
 * first sends the request and ends the process. s_requestSent keeps the request to one per crash.
 * All shared state is static because the handlers are plain functions.
 */
#include "MiniDumper.h"

#include <dbghelp.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <exception>

CMiniDumper* CMiniDumper::s_instance = nullptr;
std::atomic<int> CMiniDumper::s_conferenceId{-1};
std::atomic<LONG> CMiniDumper::s_busy{0};
// The default block name, which SetSharedBlockName replaces.
wchar_t CMiniDumper::s_blockName[64] = L"MYSHARE";
HANDLE CMiniDumper::s_dumpBegun = nullptr;
HANDLE CMiniDumper::s_writer = nullptr;
std::atomic<bool> CMiniDumper::s_dumpNamed{false};
std::atomic<bool> CMiniDumper::s_dumpEnded{false};
std::atomic<bool> CMiniDumper::s_terminate{true};
std::atomic<bool> CMiniDumper::s_requestSent{false};

namespace {

// Exception code of a dump asked for by an abort or an uncaught C++ exception.
const DWORD kAbortCode = 0xE0000001;

// The dump function is looked up with GetProcAddress at crash time, so the program does not link
// to dbghelp.
typedef BOOL(WINAPI* MiniDumpWriteDumpFn)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// How often the watcher looks at the writer.
const DWORD kWatchStepMs = 500;

ULONGLONG Ticks(const FILETIME& time)
{
  // Joins the two 32-bit halves of a FILETIME into one 64-bit count.
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The processor time a thread has used, in 100 ns units (0 when unknown).
ULONGLONG ThreadTime(HANDLE thread)
{
  FILETIME created, exited, kernel, user;
  if (thread == nullptr || !::GetThreadTimes(thread, &created, &exited, &kernel, &user))
    return 0;
  // Kernel plus user time; any change between two samples means the writer is still running.
  return Ticks(kernel) + Ticks(user);
}

ULONGLONG FileBytes(const wchar_t* name)
{
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(name, GetFileExInfoStandard, &data))
    return 0;
  // Gives 0 while the file cannot be queried, for example before it is created.
  return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

CMiniDumper::CMiniDumper(bool quiet)
  : m_quiet(quiet)
{
  // Only the first instance installs the handlers. Later instances are never reached by them.
  if (s_instance == nullptr) {
    s_instance = this;
    ::SetUnhandledExceptionFilter(&CMiniDumper::UnhandledExceptionFilter);
    std::set_terminate(&CMiniDumper::OnTerminate);
    std::signal(SIGABRT, &CMiniDumper::OnAbort);
    // The watcher exists before any crash: starting a thread in a crashed
    // process may wait for a lock its other threads hold.
    s_dumpBegun = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (s_dumpBegun != nullptr) {
      // 64 KB of stack is reserved, not committed, for the watcher. Its handle is closed at once
      // because nothing waits on the thread.
      HANDLE watcher = ::CreateThread(nullptr, 64 * 1024, &CMiniDumper::WatchWriter, nullptr,
                                      STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
      if (watcher != nullptr)
        ::CloseHandle(watcher);
    }
  }
}

DWORD WINAPI CMiniDumper::WatchWriter(void*)
{
  for (;;) {
    ::WaitForSingleObject(s_dumpBegun, INFINITE);
    // The writer's processor time and the dump's size are sampled every 500 ms, and the dump
    // counts as stuck when neither changes for kWriterStuckMs. For example, if the samples stop
    // changing at 10 s, the watcher gives up at the first sample at or after 40 s. now - movedAt
    // is unsigned, so it stays correct when GetTickCount wraps.
    ULONGLONG time = ThreadTime(s_writer);
    ULONGLONG bytes = 0;
    DWORD movedAt = ::GetTickCount();
    while (!s_dumpEnded.load()) {
      ::Sleep(kWatchStepMs);
      const ULONGLONG timeNow = ThreadTime(s_writer);
      // The size is read only once s_dumpNamed shows the name is whole, since the writer builds
      // the name in place.
      const ULONGLONG bytesNow = s_dumpNamed.load() ? FileBytes(s_instance->m_dumpFileName) : 0;
      const DWORD now = ::GetTickCount();
      if (timeNow != time || bytesNow != bytes) {
        time = timeNow;
        bytes = bytesNow;
        movedAt = now;
      } else if (now - movedAt >= kWriterStuckMs && !s_dumpEnded.exchange(true)) {
        // The writer waits for what the crashed process will never give:
        // the dump is given up, the launcher still asked for a restart.
        s_instance->SendRestartRequest();
        // Without termination the writer returns by itself after the dump, so the watcher ends the
        // process only when s_terminate is set.
        if (s_terminate.load())
          ::TerminateProcess(::GetCurrentProcess(), 0);
      }
    }
  }
}

void CMiniDumper::SetSharedBlockName(const wchar_t* name)
{
  // At most 63 characters are kept, and the last slot always ends the string, since wcsncpy leaves
  // a truncated copy unterminated.
  wcsncpy(s_blockName, name, 63);
  s_blockName[63] = L'\0';
}

LONG WINAPI CMiniDumper::UnhandledExceptionFilter(EXCEPTION_POINTERS* exceptionPointers)
{
  if (s_instance != nullptr)
    s_instance->WriteMiniDump(exceptionPointers);
  // The filter returns only when no instance exists; every path through WriteMiniDump with
  // termination ends the process or waits forever.
  return EXCEPTION_CONTINUE_SEARCH;
}

void CMiniDumper::DumpHere(DWORD code)
{
  // A synthetic exception record built from the current registers gives the dump a stack for
  // aborts and terminate, which carry no exception of their own.
  CONTEXT context = {};
  ::RtlCaptureContext(&context);
  EXCEPTION_RECORD record = {};
  record.ExceptionCode = code;
  record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  EXCEPTION_POINTERS pointers = {&record, &context};
  if (s_instance != nullptr)
    s_instance->WriteMiniDump(&pointers);
  ::TerminateProcess(::GetCurrentProcess(), 0);
}

void CMiniDumper::OnTerminate()
{
  DumpHere(kAbortCode);
}

void CMiniDumper::OnAbort(int)
{
  DumpHere(kAbortCode);
}

void CMiniDumper::BuildDumpFileName()
{
  // A folder C:\App\, file client.exe and time 12345 give C:\App\client.exe.12345.dmp; the name is
  // cut at MAX_PATH - 1 characters and terminated.
  _snwprintf(m_dumpFileName, MAX_PATH - 1, L"%s%s.%ld.dmp", m_programFolder, m_programFile, static_cast<long>(m_time));
  m_dumpFileName[MAX_PATH - 1] = L'\0';
}

void CMiniDumper::WriteMiniDump(EXCEPTION_POINTERS* exceptionPointers, bool terminate)
{
  // A second crash while the first is handled: another thread waits, as
  // the first one ends the process once it has asked for the restart; the
  // writer itself crashing in the dump only asks for the restart and ends.
  const LONG self = static_cast<LONG>(::GetCurrentThreadId());
  // The thread id is stored only when no crash is being handled. On failure, idle receives the
  // owner's id, which tells a crash of the writer itself apart from a crash on another thread.
  LONG idle = 0;
  if (!s_busy.compare_exchange_strong(idle, self)) {
    if (idle == self) {
      SendRestartRequest();
      if (terminate)
        ::TerminateProcess(::GetCurrentProcess(), 0);
      return;
    }
    // Other threads wait until the first handler releases s_busy, which never happens when it ends
    // the process, so they return only after a handler that ran without termination.
    while (s_busy.load() != 0)
      ::Sleep(100);
    if (terminate)
      ::TerminateProcess(::GetCurrentProcess(), 0);
    return;
  }
  // The per-crash flags are reset before the watcher is woken, so it never sees the previous
  // dump's state.
  s_requestSent = false;
  s_terminate = terminate;
  s_dumpNamed = false;
  s_dumpEnded = false;
  HANDLE writer = nullptr;
  // A real handle is needed, because the pseudo-handle from GetCurrentThread would mean the
  // watcher's own thread when used there. The previous handle is closed after the swap.
  if (::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &writer,
                        THREAD_QUERY_INFORMATION, FALSE, 0)) {
    HANDLE before = s_writer;
    s_writer = writer;
    if (before != nullptr)
      ::CloseHandle(before);
  }
  if (s_dumpBegun != nullptr)
    ::SetEvent(s_dumpBegun);

  WriteDumpFile(exceptionPointers);

  // exchange settles the race. True means the watcher has already given up and sent the request,
  // and ends the process when asked to, so the writer only waits for that.
  if (s_dumpEnded.exchange(true)) {
    // The watcher gave the dump up and sends the request in its place.
    if (terminate)
      ::Sleep(INFINITE);
    s_busy = 0;
    return;
  }
  SendRestartRequest();
  if (terminate)
    ::TerminateProcess(::GetCurrentProcess(), 0);
  s_busy = 0;
}

void CMiniDumper::WriteDumpFile(EXCEPTION_POINTERS* exceptionPointers)
{
  // The time and the paths are taken fresh for each dump. The module path is split at its last
  // backslash into the folder, which keeps its backslash, and the file name.
  m_time = _time64(nullptr);
  m_exceptionPointers = exceptionPointers;
  wchar_t module[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, module, MAX_PATH);
  module[MAX_PATH - 1] = L'\0';
  wchar_t* slash = wcsrchr(module, L'\\');
  if (slash != nullptr) {
    wcsncpy(m_programFile, slash + 1, MAX_PATH - 1);
    slash[1] = L'\0';
    wcsncpy(m_programFolder, module, MAX_PATH - 1);
  } else {
    wcsncpy(m_programFile, module, MAX_PATH - 1);
    m_programFolder[0] = L'\0';
  }

  wchar_t helper[MAX_PATH] = {};
  // A dbghelp.dll beside the program is preferred, with the system search as the fallback.
  _snwprintf(helper, MAX_PATH - 1, L"%sdbghelp.dll", m_programFolder);
  HMODULE dbghelp = ::LoadLibraryW(helper);
  if (dbghelp == nullptr)
    dbghelp = ::LoadLibraryW(L"dbghelp.dll");
  auto writeDump = dbghelp != nullptr
      ? reinterpret_cast<MiniDumpWriteDumpFn>(reinterpret_cast<void*>(::GetProcAddress(dbghelp, "MiniDumpWriteDump")))
      : nullptr;
  BuildDumpFileName();
  // From here on, the watcher may read the dump's size by its name.
  s_dumpNamed = true;
  if (writeDump != nullptr) {
    // CREATE_ALWAYS replaces a dump of the same name, such as one from a crash in the same second.
    HANDLE file = ::CreateFileW(m_dumpFileName, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      MINIDUMP_EXCEPTION_INFORMATION information = {};
      information.ThreadId = ::GetCurrentThreadId();
      information.ExceptionPointers = exceptionPointers;
      information.ClientPointers = FALSE;
      // Without exception pointers, no exception information is passed for the dump.
      writeDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file, MiniDumpNormal,
                exceptionPointers != nullptr ? &information : nullptr, nullptr, nullptr);
      ::CloseHandle(file);
    }
  }
  if (dbghelp != nullptr)
    ::FreeLibrary(dbghelp);
}

void CMiniDumper::SendRestartRequest()
{
  // Only the first caller per crash goes on. Without a conference id, no request is sent.
  if (s_requestSent.exchange(true))
    return;
  const int conferenceId = s_conferenceId.load();
  if (conferenceId < 0)
    return;
  // The block is opened or created by its name, and its first 32-bit word is taken as the
  // launcher's window handle.
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x20000, s_blockName);
  if (mapping == nullptr)
    return;
  void* view = ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (view != nullptr) {
    const uint32_t word = *static_cast<const volatile uint32_t*>(view);
    HWND launcher = reinterpret_cast<HWND>(static_cast<uintptr_t>(word));
    // A zero or stale handle is skipped.
    if (launcher != nullptr && ::IsWindow(launcher)) {
      // One real byte behind the request, as a copy-data block must have.
      static BYTE restart = 1;
      COPYDATASTRUCT request = {};
      // The conference id travels in dwData. SMTO_ABORTIFHUNG returns at once for a hung launcher;
      // otherwise the wait is capped at kRequestTimeoutMs.
      request.dwData = static_cast<ULONG_PTR>(static_cast<unsigned>(conferenceId));
      request.cbData = 1;
      request.lpData = &restart;
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutW(launcher, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request),
                            SMTO_ABORTIFHUNG | SMTO_BLOCK, kRequestTimeoutMs, &answer);
    }
    ::UnmapViewOfFile(view);
  }
  ::CloseHandle(mapping);
}
