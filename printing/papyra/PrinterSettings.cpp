// Printer settings of a queue: orientation, quality and resolution, the
// paper, read back. Each is read from the queue's level-2 information (the
// settings as this user sees them) and stored as this user's own defaults
// (level 9): changing the queue's settings for everyone takes the right to
// administer it, which a standard user does not have, while the print that
// follows runs as this user and takes this user's defaults.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <vector>

#include "Papyra.h"
#include "PyLog.h"
#include "SpoolerApi.h"

namespace {

bool ReadLevel2(HANDLE printer, std::vector<BYTE>* buffer)
{
  DWORD needed = 0;
  Spooler().GetPrinter(printer, 2, nullptr, 0, &needed);
  if (needed == 0)
    return false;
  buffer->assign(needed, 0);
  return Spooler().GetPrinter(printer, 2, buffer->data(), needed, &needed) != FALSE;
}

PRINTER_INFO_2W* Level2(std::vector<BYTE>& buffer)
{
  return reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
}

// The queue's device mode, or the driver's default one where the queue
// keeps none (`ownMode` then holds it).
DEVMODEW* DeviceMode(HANDLE printer, PRINTER_INFO_2W* info, std::vector<BYTE>* ownMode)
{
  // A queue that was never set up may hand out a mode that names no field.
  if (info->pDevMode && info->pDevMode->dmSize != 0 && info->pDevMode->dmFields != 0)
    return info->pDevMode;
  const LONG size = Spooler().DocumentProperties(nullptr, printer, info->pPrinterName, nullptr, nullptr, 0);
  if (size <= 0)
    return nullptr;
  ownMode->assign(static_cast<size_t>(size), 0);
  DEVMODEW* mode = reinterpret_cast<DEVMODEW*>(ownMode->data());
  if (Spooler().DocumentProperties(nullptr, printer, info->pPrinterName, mode, nullptr, DM_OUT_BUFFER) != IDOK)
    return nullptr;
  info->pDevMode = mode;
  return mode;
}

// Opened for use only, which every user may.
bool OpenForUse(const wchar_t* printerName, CPrinterHandle* printer)
{
  return printerName && printer->Open(printerName, PRINTER_ACCESS_USE);
}

bool StoreUserDefaults(HANDLE printer, DEVMODEW* mode)
{
  PRINTER_INFO_9W info = {mode};
  return Spooler().SetPrinter(printer, 9, reinterpret_cast<BYTE*>(&info), 0) != FALSE;
}

}  // namespace

int NorvaSetPrinter(const wchar_t* printerName, short orientation, short printQuality, short yResolution)
{
  CPrinterHandle printer;
  if (!OpenForUse(printerName, &printer))
  {
    PyLog("PYLOG : open printer error");
    return 0;
  }
  std::vector<BYTE> buffer, ownMode;
  if (!ReadLevel2(printer.Get(), &buffer))
  {
    PyLog("PYLOG : get printer error1");
    return 0;
  }
  PRINTER_INFO_2W* info = Level2(buffer);
  DEVMODEW* mode = DeviceMode(printer.Get(), info, &ownMode);
  if (!mode || !(mode->dmFields & DM_ORIENTATION))
    return 0;
  mode->dmOrientation = orientation;
  mode->dmPrintQuality = printQuality;
  mode->dmYResolution = yResolution;
  mode->dmFields |= DM_ORIENTATION | DM_PRINTQUALITY | DM_YRESOLUTION;
  // The driver merges what it supports into the mode it keeps.
  if (Spooler().DocumentProperties(nullptr, printer.Get(), info->pPrinterName, mode, mode,
                                   DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
    return 0;
  return StoreUserDefaults(printer.Get(), mode) ? 1 : 0;
}

int SetPrinterPaper(const wchar_t* printerName, short paperSize, short paperWidth, short paperLength,
                    const wchar_t* formName)
{
  CPrinterHandle printer;
  if (!OpenForUse(printerName, &printer))
    return 0;
  std::vector<BYTE> buffer, ownMode;
  if (!ReadLevel2(printer.Get(), &buffer))
    return 0;
  PRINTER_INFO_2W* info = Level2(buffer);
  DEVMODEW* mode = DeviceMode(printer.Get(), info, &ownMode);
  if (!mode)
    return 0;
  mode->dmPaperSize = paperSize;
  mode->dmPaperLength = paperLength;
  mode->dmPaperWidth = paperWidth;
  mode->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
  if (formName)
  {
    const size_t units = sizeof(mode->dmFormName) / sizeof(mode->dmFormName[0]);
    wcsncpy(mode->dmFormName, formName, units - 1);
    mode->dmFormName[units - 1] = 0;
    mode->dmFields |= DM_FORMNAME;
  }
  StoreUserDefaults(printer.Get(), mode);
  return 1;
}

int NorvaGetPrinter(const wchar_t* printerName, short* orientation, short* printQuality, short* yResolution,
                    short* paperSize, short* paperWidth, short* paperLength)
{
  CPrinterHandle printer;
  if (!OpenForUse(printerName, &printer))
  {
    PyLog("PYLOG : open printer error");
    return 0;
  }
  std::vector<BYTE> buffer, ownMode;
  if (!ReadLevel2(printer.Get(), &buffer))
  {
    PyLog("PYLOG : get printer error1");
    return 0;
  }
  const DEVMODEW* mode = DeviceMode(printer.Get(), Level2(buffer), &ownMode);
  if (!mode)
  {
    PyLog("PYLOG : get printer error1");
    return 0;
  }
  short* out[] = {orientation, printQuality, yResolution, paperSize, paperWidth, paperLength};
  const short values[] = {mode->dmOrientation, mode->dmPrintQuality, mode->dmYResolution,
                          mode->dmPaperSize,   mode->dmPaperWidth,   mode->dmPaperLength};
  for (size_t i = 0; i < 6; ++i)
    if (out[i])
      *out[i] = values[i];
  return 1;
}
