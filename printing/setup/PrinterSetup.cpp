// printersetup: "Install" or "UnInstall" the virtual printer's driver
// through KIVPrinterInstaller.dll. Every message goes to the error stream,
// the installer's result included; the exit code is always 0.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "KIVPrinterInstaller.h"

namespace {

// Whoever started it (a person at a console, an installer) gets a moment
// to read what it said before it ends.
void PauseForReader(DWORD ms)
{
  Sleep(ms);
}

bool NativeIs64Bit()
{
  SYSTEM_INFO info = {};
  GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
         info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

// Windows before 6.1 gets the builds kept in the sub-folder "xp".
bool OlderThanWindows7()
{
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&version))
    return false;
#pragma GCC diagnostic pop
  return version.dwMajorVersion < 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion == 0);
}

// The running program's drive and folder, ending in "\".
std::string ProgramFolder()
{
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  const size_t slash = folder.find_last_of('\\');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

void RunInstall()
{
  const bool bits64 = NativeIs64Bit();
  fprintf(stderr, "Installing %d bits virtual printer driver ...\n", bits64 ? 64 : 32);
  const std::string folder = ProgramFolder();
  const std::string driverFolder = folder + (bits64 ? "64bit" : "32bit");
  wchar_t wide[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, driverFolder.c_str(), -1, wide, MAX_PATH);
  const bool installed = Install(wide) != 0;
  fputs(installed ? "Install virtual printer driver success!\n" : "Install virtual printer driver failed!\n", stderr);
  if (OlderThanWindows7())
  {
    fputs("Copying files for lower version system ...\n", stderr);
    for (const char* name : {"deskcast.dll", "plax.dll"})
      CopyFileA((folder + "xp\\" + name).c_str(), (folder + name).c_str(), FALSE);
  }
}

void RunUnInstall()
{
  fputs("Uninstalling virtual printer driver...\n", stderr);
  const bool removed = UnInstall() != 0;
  fputs(removed ? "UnInstall virtual printer driver success!\n" : "UnInstall virtual printer driver failed!\n", stderr);
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc == 2 && strcmp(argv[1], "Install") == 0)
    RunInstall();
  else if (argc == 2 && strcmp(argv[1], "UnInstall") == 0)
    RunUnInstall();
  else
  {
    fputs("Invalid parameters! please use commands: 1,Install 2,UnInstall", stderr);
    PauseForReader(4000);
    return 0;
  }
  fflush(stderr);
  PauseForReader(3000);
  return 0;
}
