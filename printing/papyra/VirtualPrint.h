// The print behind RunVirtualPrint, with the wait for the job table's lock
// as its caller's (the export waits CPrintLock::kPrintWaitMs).
#pragma once

#include <windows.h>

namespace papyra {

// RunVirtualPrint's results.
int RunPrint(DWORD lockWaitMs, HWND window, DWORD printId, const wchar_t* document, const wchar_t* saveFolder,
             BYTE firstValue, DWORD secondValue, DWORD thirdValue, DWORD* jobIds, WORD& jobCount);

}  // namespace papyra
