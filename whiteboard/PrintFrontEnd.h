// The virtual-print front end as the whiteboard calls it: Papyra's four
// exports, held in one table so that the frame names in one place all it
// asks of the printer (and a test may put its own printer behind them).
#pragma once

#include <windows.h>

struct PrintFrontEnd {
  unsigned int (*getMaxJobInfoSize)();
  int (*setPrinter)(const wchar_t* printer, short orientation, short printQuality, short yResolution);
  int (*runVirtualPrint)(HWND window, DWORD printId, const wchar_t* document, const wchar_t* saveFolder,
                         BYTE firstValue, DWORD secondValue, DWORD thirdValue, DWORD* jobIds, WORD& jobCount);
  bool (*cancelVirtualPrint)(DWORD printId);
};

// Papyra.dll's exports.
PrintFrontEnd PapyraFrontEnd();

// The queue the whiteboard prints to.
constexpr const wchar_t* kVirtualPrinter = L"Vezadar Ororevu4.0";
