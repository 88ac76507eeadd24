/*
 * Default takes the running executable's folder, up to and including its last backslash, and
 * leaves every other field at its declared value.
 */
#include "LauncherEnvironment.h"

#include <windows.h>

LauncherEnvironment LauncherEnvironment::Default()
{
  LauncherEnvironment environment;
  wchar_t path[MAX_PATH] = {0};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring file(path, length);
  environment.programFolder = file.substr(0, file.find_last_of(L'\\') + 1);
  return environment;
}
