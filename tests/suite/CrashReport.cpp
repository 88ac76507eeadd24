// A crash of a test process that runs terminals in itself (the whole-suite
// test's simulator and second engine, the browser's two terminals) is reported on the error output with
// the faulting address and the return addresses of the faulting thread, as
// module and offset (resolve them with addr2line against the build's
// programs), and the process ends with the exception's code. Without it the
// system's crash debugger takes the process over, and the test runs into
// its time limit with nothing printed.
#include <windows.h>

#include <cstdio>

namespace {

void PrintPlace(const char* what, DWORD64 address)
{
  HMODULE module = nullptr;
  char path[MAX_PATH] = "?";
  if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(address), &module))
    ::GetModuleFileNameA(module, path, MAX_PATH);
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c)
    if (*c == '\\' || *c == '/')
      name = c + 1;
  std::fprintf(stderr, "  %s %016llx %s+0x%llx\n", what, static_cast<unsigned long long>(address), name,
               static_cast<unsigned long long>(module != nullptr ? address - reinterpret_cast<DWORD64>(module) : 0));
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pointers)
{
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  std::fprintf(stderr, "crash: exception 0x%08lx at %p (thread %04lx)\n", record.ExceptionCode,
               record.ExceptionAddress, ::GetCurrentThreadId());
#if defined(__x86_64__)
  CONTEXT context = *pointers->ContextRecord;
  for (int frame = 0; frame < 32 && (context.Rip != 0 || frame == 0); ++frame) {
    PrintPlace(frame == 0 ? "at" : "from", context.Rip);
    DWORD64 imageBase = 0;
    // A call through a null pointer faults at 0: its caller is on the stack.
    RUNTIME_FUNCTION* function =
        context.Rip != 0 ? ::RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr) : nullptr;
    if (function == nullptr) {
      // No unwind data (a call to a bad address, or a leaf): the return
      // address is on the top of the stack.
      context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
      context.Rsp += 8;
      continue;
    }
    void* handlerData = nullptr;
    DWORD64 establisher = 0;
    ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisher,
                       nullptr);
  }
#else
  PrintPlace("at", reinterpret_cast<DWORD64>(record.ExceptionAddress));
#endif
  std::fflush(stderr);
  ::TerminateProcess(::GetCurrentProcess(), record.ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

const struct Installer
{
  Installer() { ::SetUnhandledExceptionFilter(&ReportCrash); }
} installer;

}  // namespace
