// Sets an environment variable for the life of a test (the stand-in player
// reads its switches from the environment), and clears it at the end.
#pragma once

#include <windows.h>

class ScopedEnvironment
{
public:
  ScopedEnvironment(const wchar_t* name, const wchar_t* value) : m_name(name)
  {
    ::SetEnvironmentVariableW(name, value);
  }
  ~ScopedEnvironment() { ::SetEnvironmentVariableW(m_name, nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  const wchar_t* m_name;
};
