// Where the launcher finds its files and which system-wide names it uses.
// The program takes Default(); the window tests give their own folder, a
// stand-in engine and names of their own, so that tests running side by
// side do not share shared blocks, mutexes or probe ports.
#pragma once

#include <cstdint>
#include <string>

#include "SharedBlocks.h"

class CKIVProtocol;

struct LauncherEnvironment
{
  // The program folder, with its trailing backslash: "conference.ini",
  // "skin\..." and the client program are found here.
  std::wstring programFolder;
  // The engine to use; null: the login window creates its own with
  // CreateKIVProtocol.
  CKIVProtocol* engine = nullptr;
  SharedBlockNames blocks;
  std::wstring clientProgram = L"conference.exe";      // file in programFolder
  std::wstring clientProcessName = L"conference.exe";  // what a running client is called
  std::wstring clientMutexName = L"conference.exe";    // the client's single-instance mutex
  uint16_t firstProbePort = 16880;
  // The millisecond clock the crashed client's restart follows; null: the
  // system's tick count. The window tests step it past the restart's
  // give-up time instead of waiting half a minute.
  uint32_t (*tickCount)() = nullptr;

  // The running program's folder and the system's names.
  static LauncherEnvironment Default();
};
