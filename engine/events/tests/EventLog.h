// What a handler test's sinks, modules and media seams were told, in order,
// as text: one line a call, "Name(arg,arg)".
#pragma once

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace enginetest {

class EventLog
{
public:
  void Add(const std::string& event)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(event);
  }
  std::vector<std::string> Take()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> taken;
    taken.swap(m_events);
    return taken;
  }

private:
  std::mutex m_mutex;
  std::vector<std::string> m_events;
};

template <typename... Args>
std::string Call(const char* name, const Args&... args)
{
  std::ostringstream text;
  text << name << "(";
  const char* separator = "";
  ((text << separator << args, separator = ","), ...);
  text << ")";
  return text.str();
}

}  // namespace enginetest
