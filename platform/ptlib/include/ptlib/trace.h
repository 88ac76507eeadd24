// Tracing: numbered levels, each line with its source unit and line number.
#ifndef PTLIB_TRACE_H
#define PTLIB_TRACE_H

#include <functional>
#include <sstream>
#include <string>

#include <ptlib/pstring.h>

class PTrace
{
public:
  // Option bits of Initialise; the programs start tracing with 11
  // (Blocks | DateAndTime | Thread).
  enum Options {
    Blocks = 1,          // accepted; block tracing is not written
    DateAndTime = 2,     // local date and time at the start of each line
    Timestamp = 4,       // seconds since tracing started
    Thread = 8,          // the name of the tracing thread
    TraceLevel = 16,     // the line's level
    FileAndLine = 32,    // source unit and line number
    ThreadAddress = 64,  // the system id of the tracing thread
    AppendToFile = 128   // a named file is appended to instead of replaced
  };

  // Sets the level and options and where lines go: "DEBUGSTREAM" is the
  // Windows debug output (OutputDebugStringA; the error stream natively),
  // null or "stderr" the error stream, "stdout" the output stream, any other
  // text a file of that name.
  static void Initialise(unsigned level, const char* filename = nullptr, unsigned options = 0);
  static void SetLevel(unsigned level);
  static unsigned GetLevel();
  static void SetOptions(unsigned options);
  static void ClearOptions(unsigned options);
  static unsigned GetOptions();

  // Receives every line that passes the level instead of the output above
  // (file is the source unit without its folder). An empty sink restores
  // the output. Called on the tracing thread, under the tracing lock.
  typedef std::function<void(unsigned level, const char* file, int line,
                             const std::string& text)> Sink;
  static void SetSink(Sink sink);

  static bool CanTrace(unsigned level);
  // Delivers one line; used by PTRACE.
  static void Output(unsigned level, const char* file, int line, const std::string& text);
};

#define PTRACING 1

// PTRACE(level, stream-expression): the expression is evaluated only when the
// level is traced.
#define PTRACE(level, args)                                              \
  do {                                                                   \
    if (PTrace::CanTrace(level)) {                                       \
      std::ostringstream ptrace_strm_;                                   \
      ptrace_strm_ << args;                                              \
      PTrace::Output((level), __FILE__, __LINE__, ptrace_strm_.str());   \
    }                                                                    \
  } while (0)

#define PTRACE_IF(level, cond, args) \
  do { if (cond) PTRACE(level, args); } while (0)

#endif
