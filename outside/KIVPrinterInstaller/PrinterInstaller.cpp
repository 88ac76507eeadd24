// The stand-in installs the queue on the PostScript driver that Wine ships;
// the driver folder holds the printer's description ("KIVVP.PPD"), which
// goes to the spooler's driver directory.
#include "KIVPrinterInstaller.h"

#include <windows.h>
#include <winspool.h>

#include <string>

namespace {

// Each use of the queue, driver and description names below has to match across Install, UnInstall
// and DriverInstalled.
const wchar_t kPrinter[] = L"Vezadar Ororevu4.0";
const wchar_t kDriver[] = L"KIV Virtual Printer Driver";
const wchar_t kDescription[] = L"KIVVP.PPD";

bool DriverInstalled()
{
  DWORD needed = 0, count = 0;
  // The first call passes no buffer only to learn the byte size in needed. A needed of 0 means no
  // driver is registered or the query failed, and either way is read as not installed.
  EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
  if (needed == 0)
    return false;
  BYTE* buffer = new BYTE[needed];
  bool found = false;
  if (EnumPrinterDriversW(nullptr, nullptr, 1, buffer, needed, &needed, &count))
  {
    const DRIVER_INFO_1W* drivers = reinterpret_cast<const DRIVER_INFO_1W*>(buffer);
    // The loop compares names without regard to case and stops at the first match.
    for (DWORD i = 0; i < count && !found; ++i)
      found = lstrcmpiW(drivers[i].pName, kDriver) == 0;
  }
  delete[] buffer;
  return found;
}

}  // namespace

int Install(const wchar_t* driverFolder)
{
  if (!driverFolder)
    return 0;
  wchar_t target[MAX_PATH] = {};
  DWORD needed = 0;
  // The size is given in bytes, so sizeof(target) allows MAX_PATH wide characters.
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(target), sizeof(target), &needed))
    return 0;
  const std::wstring source = std::wstring(driverFolder) + L"\\" + kDescription;
  // The description must already sit in the driver directory when the driver is added, because
  // pDataFile names it by bare file name. FALSE overwrites an older copy.
  if (!CopyFileW(source.c_str(), (std::wstring(target) + L"\\" + kDescription).c_str(), FALSE))
    return 0;
  // The driver is registered only once, so a repeated Install adds only what is missing.
  if (!DriverInstalled())
  {
    DRIVER_INFO_3W driver = {};
    driver.cVersion = 3;
    driver.pName = const_cast<wchar_t*>(kDriver);
    driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
    driver.pDataFile = const_cast<wchar_t*>(kDescription);
    driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver)))
      return 0;
  }
  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<wchar_t*>(kPrinter);
  info.pPortName = const_cast<wchar_t*>(L"FILE:");
  info.pDriverName = const_cast<wchar_t*>(kDriver);
  info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
  info.pDatatype = const_cast<wchar_t*>(L"RAW");
  // The queue prints to the FILE: port.
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  if (!printer)
    return GetLastError() == ERROR_PRINTER_ALREADY_EXISTS ? 1 : 0;
  ClosePrinter(printer);
  return 1;
}

int UnInstall()
{
  PRINTER_DEFAULTSW defaults = {};
  defaults.DesiredAccess = PRINTER_ALL_ACCESS;
  HANDLE printer = nullptr;
  // Only the queue is removed; the driver registration and the copied description stay. A missing
  // queue gives 0.
  if (!OpenPrinterW(const_cast<wchar_t*>(kPrinter), &printer, &defaults))
    return 0;
  const BOOL deleted = DeletePrinter(printer);
  ClosePrinter(printer);
  return deleted ? 1 : 0;
}
