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
wchar_t CMiniDumper::s_blockName[64] = L"MYSHARE";

namespace {

// Exception code of a dump asked for by an abort or an uncaught C++ exception.
const DWORD kAbortCode = 0xE0000001;

typedef BOOL(WINAPI* MiniDumpWriteDumpFn)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

}  // namespace

CMiniDumper::CMiniDumper(bool quiet)
  : m_quiet(quiet)
{
  if (s_instance == nullptr) {
    s_instance = this;
    ::SetUnhandledExceptionFilter(&CMiniDumper::UnhandledExceptionFilter);
    std::set_terminate(&CMiniDumper::OnTerminate);
    std::signal(SIGABRT, &CMiniDumper::OnAbort);
  }
}

void CMiniDumper::SetSharedBlockName(const wchar_t* name)
{
  wcsncpy(s_blockName, name, 63);
  s_blockName[63] = L'\0';
}

LONG WINAPI CMiniDumper::UnhandledExceptionFilter(EXCEPTION_POINTERS* exceptionPointers)
{
  if (s_instance != nullptr)
    s_instance->WriteMiniDump(exceptionPointers);
  return EXCEPTION_CONTINUE_SEARCH;
}

void CMiniDumper::DumpHere(DWORD code)
{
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
  _snwprintf(m_dumpFileName, MAX_PATH - 1, L"%s%s.%ld.dmp", m_programFolder, m_programFile, static_cast<long>(m_time));
  m_dumpFileName[MAX_PATH - 1] = L'\0';
}

void CMiniDumper::WriteMiniDump(EXCEPTION_POINTERS* exceptionPointers, bool terminate)
{
  // A second crash while the first is handled: another thread waits, as
  // the first one ends the process once it has asked for the restart; the
  // writer itself crashing in the dump only asks for the restart and ends.
  const LONG self = static_cast<LONG>(::GetCurrentThreadId());
  LONG idle = 0;
  if (!s_busy.compare_exchange_strong(idle, self)) {
    if (idle == self) {
      SendRestartRequest();
      if (terminate)
        ::TerminateProcess(::GetCurrentProcess(), 0);
      return;
    }
    while (s_busy.load() != 0)
      ::Sleep(100);
    if (terminate)
      ::TerminateProcess(::GetCurrentProcess(), 0);
    return;
  }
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
  _snwprintf(helper, MAX_PATH - 1, L"%sdbghelp.dll", m_programFolder);
  HMODULE dbghelp = ::LoadLibraryW(helper);
  if (dbghelp == nullptr)
    dbghelp = ::LoadLibraryW(L"dbghelp.dll");
  auto writeDump = dbghelp != nullptr
      ? reinterpret_cast<MiniDumpWriteDumpFn>(reinterpret_cast<void*>(::GetProcAddress(dbghelp, "MiniDumpWriteDump")))
      : nullptr;
  BuildDumpFileName();
  if (writeDump != nullptr) {
    HANDLE file = ::CreateFileW(m_dumpFileName, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      MINIDUMP_EXCEPTION_INFORMATION information = {};
      information.ThreadId = ::GetCurrentThreadId();
      information.ExceptionPointers = exceptionPointers;
      information.ClientPointers = FALSE;
      writeDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file, MiniDumpNormal,
                exceptionPointers != nullptr ? &information : nullptr, nullptr, nullptr);
      ::CloseHandle(file);
    }
  }
  if (dbghelp != nullptr)
    ::FreeLibrary(dbghelp);

  SendRestartRequest();
  if (terminate)
    ::TerminateProcess(::GetCurrentProcess(), 0);
  s_busy = 0;
}

void CMiniDumper::SendRestartRequest()
{
  const int conferenceId = s_conferenceId.load();
  if (conferenceId < 0)
    return;
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x20000, s_blockName);
  if (mapping == nullptr)
    return;
  void* view = ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (view != nullptr) {
    const uint32_t word = *static_cast<const volatile uint32_t*>(view);
    HWND launcher = reinterpret_cast<HWND>(static_cast<uintptr_t>(word));
    if (launcher != nullptr && ::IsWindow(launcher)) {
      // One real byte behind the request, as a copy-data block must have.
      static BYTE restart = 1;
      COPYDATASTRUCT request = {};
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
