// Names of shared blocks and their mutexes that no other test, process or
// running client uses: the process id, a count, and the caller's tag if any.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

#include "SharedBlocks.h"

inline SharedBlockNames UniqueNames(const char* tag = nullptr)
{
  static int counter = 0;
  std::wstring suffix = L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++counter);
  if (tag != nullptr)
    suffix += L"_" + std::wstring(tag, tag + std::strlen(tag));
  SharedBlockNames names;
  names.users = L"ridure_test_MYSHARE" + suffix;
  names.servers = L"ridure_test_SERVERLIST" + suffix;
  names.usersMutex = L"ridure_test_MTX0" + suffix;
  names.serversMutex = L"ridure_test_MTX1" + suffix;
  return names;
}
