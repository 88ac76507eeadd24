/*
 * Formats printf-style lines into 1024-unit stack buffers for the debugger output; longer text is
 * cut.
 */
#include "PyLog.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

void PyLog(const char* format, ...)
{
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  OutputDebugStringA(line);
}

void PyLogW(const wchar_t* format, ...)
{
  wchar_t line[1024];
  va_list args;
  va_start(args, format);
  // _vsnwprintf writes no terminator when it truncates, so the last unit is reserved for the one
  // set below.
  _vsnwprintf(line, sizeof(line) / sizeof(line[0]) - 1, format, args);
  va_end(args);
  line[sizeof(line) / sizeof(line[0]) - 1] = 0;
  OutputDebugStringW(line);
}
