// The stand-in installs the queue on the PostScript driver that Wine ships,
// which needs no files of ours; the driver folder must exist all the same,
// as the real driver's files would come from it.
#include "KIVPrinterInstaller.h"

#include <windows.h>
#include <winspool.h>

namespace {

const wchar_t kPrinter[] = L"Vezadar Ororevu4.0";
const wchar_t kDriver[] = L"Wine PostScript Driver";

bool DriverInstalled()
{
  DWORD needed = 0, count = 0;
  EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
  if (needed == 0)
    return false;
  BYTE* buffer = new BYTE[needed];
  bool found = false;
  if (EnumPrinterDriversW(nullptr, nullptr, 1, buffer, needed, &needed, &count))
  {
    const DRIVER_INFO_1W* drivers = reinterpret_cast<const DRIVER_INFO_1W*>(buffer);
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
  const DWORD attributes = GetFileAttributesW(driverFolder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  if (!DriverInstalled())
  {
    DRIVER_INFO_3W driver = {};
    driver.cVersion = 3;
    driver.pName = const_cast<wchar_t*>(kDriver);
    driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
    driver.pDataFile = const_cast<wchar_t*>(L"generic.ppd");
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
  if (!OpenPrinterW(const_cast<wchar_t*>(kPrinter), &printer, &defaults))
    return 0;
  const BOOL deleted = DeletePrinter(printer);
  ClosePrinter(printer);
  return deleted ? 1 : 0;
}
