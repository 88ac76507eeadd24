// Collects the trace lines written while it lives, for the engine's tests.
#pragma once

#include <ptlib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kivtest {

// Every line of the level given and below; with threads, also the PTLib
// thread that wrote it (asking for it makes any thread a PTLib one, so it
// is only done where a test looks). The level before is put back at the end.
class TraceCapture
{
public:
  struct Line
  {
    unsigned level = 0;
    std::string file;
    std::string text;
    const PThread* thread = nullptr;
    std::string threadName;
  };

  explicit TraceCapture(unsigned level = 4, bool withThreads = false)
      : m_oldLevel(PTrace::GetLevel())
  {
    PTrace::SetLevel(level);
    PTrace::SetSink([this, withThreads](unsigned lineLevel, const char* file, int,
                                        const std::string& text) {
      Line line;
      line.level = lineLevel;
      line.file = file != nullptr ? file : "";
      line.text = text;
      if (withThreads) {
        line.thread = PThread::Current();
        if (line.thread != nullptr)
          line.threadName = line.thread->GetThreadName().GetPointer();
      }
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lines.push_back(std::move(line));
      m_changed.notify_all();
    });
  }

  ~TraceCapture()
  {
    PTrace::SetSink(PTrace::Sink());
    PTrace::SetLevel(m_oldLevel);
  }

  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  std::vector<Line> Lines() const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }

  size_t Count(const std::string& text) const
  {
    size_t n = 0;
    for (const Line& line : Lines())
      if (line.text == text)
        ++n;
    return n;
  }
  bool Has(const std::string& text) const { return Count(text) != 0; }

  // Index of the first line with that text, or -1.
  int IndexOf(const std::string& text) const
  {
    std::vector<Line> lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text == text)
        return static_cast<int>(i);
    return -1;
  }

  // The first line that begins with the prefix, or an empty line.
  Line FindPrefix(const std::string& prefix) const
  {
    for (const Line& line : Lines())
      if (line.text.compare(0, prefix.size(), prefix) == 0)
        return line;
    return Line();
  }

  // The texts of the lines whose source unit name contains `unit`.
  std::vector<std::string> TextsFrom(const std::string& unit) const
  {
    std::vector<std::string> texts;
    for (const Line& line : Lines())
      if (line.file.find(unit) != std::string::npos)
        texts.push_back(line.text);
    return texts;
  }

  bool WaitFor(const std::function<bool(const Line&)>& match,
               std::chrono::milliseconds timeout) const
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
      for (const Line& line : m_lines)
        if (match(line))
          return true;
      return false;
    });
  }
  bool WaitForText(const std::string& text, std::chrono::milliseconds timeout) const
  {
    return WaitFor([&](const Line& line) { return line.text == text; }, timeout);
  }

private:
  mutable std::mutex m_mutex;  // guards the lines
  mutable std::condition_variable m_changed;
  std::vector<Line> m_lines;
  unsigned m_oldLevel;
};

}  // namespace kivtest
