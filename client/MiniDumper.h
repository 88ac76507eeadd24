// The crash handler: writes a mini-dump beside the program
// ("<program folder><program file>.<time>.dmp"), asks the launcher to start
// the client again (WM_COPYDATA to the window whose handle is the first word
// of the shared block "MYSHARE") and ends the process.
//
// It runs on the crashing thread and calls nothing that may hold a lock of
// that thread: the conference id was kept at the join, the paths and the
// request are built in fixed buffers, and the request is sent with a time-out
// that gives up on a hung window. Unhandled exceptions, uncaught C++
// exceptions and aborts all reach it.
//
// The dump is written inside the crashed process, whose other threads may
// hold what the writer then waits for. A watcher thread, started with the
// handler, follows the writer: when it has neither used processor time nor
// added a byte to the dump for kWriterStuckMs, the dump is given up and the
// watcher sends the request and ends the process in its place.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

class CMiniDumper
{
public:
  // The one instance installs the handlers when it is constructed.
  explicit CMiniDumper(bool quiet = true);
  virtual ~CMiniDumper() = default;

  // The conference of the running client (kept at the join); -1: none yet,
  // and no restart is asked for.
  static void SetConferenceId(int conferenceId) { s_conferenceId = conferenceId; }
  // The shared block holding the launcher's window handle.
  static void SetSharedBlockName(const wchar_t* name);
  // How long the launcher's window may take to take the request.
  static constexpr UINT kRequestTimeoutMs = 5000;
  // How long a dump writer may stand still before its dump is given up.
  static constexpr DWORD kWriterStuckMs = 30000;

  // Writes the dump and sends the request; ends the process unless told not to.
  void WriteMiniDump(EXCEPTION_POINTERS* exceptionPointers, bool terminate = true);

  const wchar_t* DumpFileName() const { return m_dumpFileName; }

protected:
  virtual void BuildDumpFileName();
  virtual void* UserStreamParameter() { return nullptr; }
  virtual const wchar_t* ErrorText() { return L""; }

private:
  static LONG WINAPI UnhandledExceptionFilter(EXCEPTION_POINTERS* exceptionPointers);
  static void OnTerminate();
  static void OnAbort(int);
  static void DumpHere(DWORD code);
  static DWORD WINAPI WatchWriter(void*);
  void WriteDumpFile(EXCEPTION_POINTERS* exceptionPointers);
  void SendRestartRequest();

  EXCEPTION_POINTERS* m_exceptionPointers = nullptr;
  int64_t m_time = 0;
  wchar_t m_dumpFileName[MAX_PATH] = {};
  wchar_t m_programFolder[MAX_PATH] = {};
  wchar_t m_programFile[MAX_PATH] = {};
  bool m_quiet;

  static CMiniDumper* s_instance;
  static std::atomic<int> s_conferenceId;
  static std::atomic<LONG> s_busy;  // the id of the thread handling a crash, 0 when none
  static wchar_t s_blockName[64];

  // The watcher: started with the handler, woken when a dump begins.
  static HANDLE s_dumpBegun;
  static HANDLE s_writer;                    // the thread writing the dump
  static std::atomic<bool> s_dumpNamed;      // m_dumpFileName is whole
  static std::atomic<bool> s_dumpEnded;      // the writer is past the dump
  static std::atomic<bool> s_terminate;      // the handler ends the process
  static std::atomic<bool> s_requestSent;    // one request per crash
};
