/*
 * Writes trace lines, filtered by a global level, to stderr, stdout, a debug stream, a file or a
 * sink the caller installs. Initialise picks the target and resets the start time while holding
 * the one lock in TraceState, then stores the options and level. Those two are atomics that are
 * read without the lock, so CanTrace stays cheap. Output checks the level and fetches the thread
 * name before locking. Under the lock it either hands the raw text to the sink or builds a
 * tab-separated line from the option bits and passes it to Write.
 */
#include <ptlib/trace.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <ptlib/thread.h>
#include <ptlib/timeint.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Where Write sends a line. ToFile is chosen only when fopen succeeded.
enum Target { ToStderr, ToStdout, ToDebugStream, ToFile };

// One lock for the whole tracing state; lines never interleave.
struct TraceState {
  std::mutex mutex;
  Target target = ToStderr;
  // Owned here. Each Initialise closes and clears it, so it is non-null only while the target is
  // ToFile.
  FILE* file = nullptr;
  // When set, it takes every message in place of the formatting and the target.
  PTrace::Sink sink;
  // Zero point for the Timestamp option. It is reset by each Initialise.
  PTime start;
};

// A function-local static gives thread-safe creation on first use.
TraceState& State()
{
  // Never destroyed: threads may trace while the program ends.
  static TraceState* state = new TraceState;
  return *state;
}

// The default of 0 lets only level-0 messages pass CanTrace.
std::atomic<unsigned> g_level{0};
std::atomic<unsigned> g_options{0};

// Returns a pointer into the same string, just past the last '/' or '\\'. For example
// "src/net/Trace.cpp" gives "Trace.cpp". Null gives "" and nothing is copied.
const char* UnitName(const char* file)
{
  if (file == nullptr)
    return "";
  const char* unit = file;
  for (const char* p = file; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\')
      unit = p + 1;
  return unit;
}

// Called from Output with state.mutex held, so the target and file cannot change during a write.
void Write(TraceState& state, const std::string& line)
{
  switch (state.target) {
    case ToDebugStream:
#ifdef _WIN32
      OutputDebugStringA(line.c_str());
      break;
#else
      // No debugger output natively: the error stream serves.
      std::fputs(line.c_str(), stderr);
      break;
#endif
    case ToStdout:
      std::fputs(line.c_str(), stdout);
      // Flushed so that each line shows at once even when stdout is buffered.
      std::fflush(stdout);
      break;
    case ToFile:
      if (state.file != nullptr) {
        std::fputs(line.c_str(), state.file);
        std::fflush(state.file);
        break;
      }
      // Falls back to stderr if the file pointer is null.
      std::fputs(line.c_str(), stderr);
      break;
    case ToStderr:
      std::fputs(line.c_str(), stderr);
      break;
  }
}

} // namespace

// Replaces the options outright, while SetOptions and ClearOptions only change the given bits.
void PTrace::Initialise(unsigned level, const char* filename, unsigned options)
{
  TraceState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // Closing the earlier file first means calling Initialise again switches targets without
    // leaving a file open.
    if (state.file != nullptr) {
      std::fclose(state.file);
      state.file = nullptr;
    }
    if (filename == nullptr || std::strcmp(filename, "stderr") == 0) {
      state.target = ToStderr;
    } else if (std::strcmp(filename, "stdout") == 0) {
      state.target = ToStdout;
    } else if (std::strcmp(filename, "DEBUGSTREAM") == 0) {
      state.target = ToDebugStream;
    } else {
      // AppendToFile keeps earlier content, otherwise the file is truncated. If the open fails,
      // output goes to stderr.
      state.file = std::fopen(filename, (options & AppendToFile) != 0 ? "a" : "w");
      state.target = state.file != nullptr ? ToFile : ToStderr;
    }
    state.start = PTime();
  }
  g_options = options;
  g_level = level;
}

void PTrace::SetLevel(unsigned level) { g_level = level; }
unsigned PTrace::GetLevel() { return g_level; }
void PTrace::SetOptions(unsigned options) { g_options |= options; }
void PTrace::ClearOptions(unsigned options) { g_options &= ~options; }
unsigned PTrace::GetOptions() { return g_options; }

void PTrace::SetSink(Sink sink)
{
  TraceState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.sink = std::move(sink);
}

bool PTrace::CanTrace(unsigned level)
{
  // The level is a threshold: a message at level 3 passes when the current level is 3 or higher.
  return level <= g_level;
}

void PTrace::Output(unsigned level, const char* file, int line, const std::string& text)
{
  if (!CanTrace(level))
    return;
  const char* unit = UnitName(file);
  TraceState& state = State();
  // Taken once, so the whole line is built from one set of options even if another thread changes
  // them meanwhile.
  const unsigned options = g_options;

  // The thread's name may have to be made first, outside the lock.
  const std::string threadName =
      (options & Thread) != 0 ? PThread::Current()->GetThreadName().AsStdString() : std::string();

  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.sink) {
    // The sink gets only the unit, line and text, with no prefixes or newline.
    state.sink(level, unit, line, text);
    return;
  }
  std::string out;
  if ((options & DateAndTime) != 0)
    out += PTime().AsString().AsStdString() + "\t";
  if ((options & Timestamp) != 0)
    out += (PTime() - state.start).AsString().AsStdString() + "\t";
  if ((options & TraceLevel) != 0)
    out += std::to_string(level) + "\t";
  if ((options & Thread) != 0)
    out += threadName + "\t";
  if ((options & ThreadAddress) != 0)
    out += std::to_string(PThread::GetCurrentThreadId()) + "\t";
  if ((options & FileAndLine) != 0)
    out += std::string(unit) + "(" + std::to_string(line) + ")\t";
  out += text;
  out += "\n";
  Write(state, out);
}
