// Papyra.dll: prints documents to the virtual printer "Vezadar Ororevu4.0"
// and keeps the job table it shares with the printer's driver side. The
// driver side reports each job's pages to the given window through the
// agent (KIVPrinterAgent), wParam being the print id.
#pragma once

#include <windows.h>

#ifdef PAPYRA_EXPORTS
#define PAPYRA_API __declspec(dllexport)
#else
#define PAPYRA_API __declspec(dllimport)
#endif

// Not used by anyone; kept as the library has always exported them.
class PAPYRA_API CPapyra
{
public:
  CPapyra();
  CPapyra& operator=(const CPapyra&);
};
extern PAPYRA_API int nPapyra;
PAPYRA_API int fnPapyra();

// The size of the job-id array RunVirtualPrint fills: 20.
PAPYRA_API unsigned int GetMaxJobInfoSize();

// 0 printed (ids and count filled), 1 cancelled in the spooler, by
// CancelVirtualPrint, or a job never showed up, 2 nothing to print, -1 failure, -2 not enough free
// job records, -3 the printer was busy: another print (or the driver
// side) held the job table for the whole wait (CPrintLock::kPrintWaitMs)
// and nothing was printed, -5 no program is registered for the
// document's type.
PAPYRA_API int RunVirtualPrint(HWND window, DWORD printId, const wchar_t* document, const wchar_t* saveFolder,
                               BYTE firstValue, DWORD secondValue, DWORD thirdValue, DWORD* jobIds,
                               WORD& jobCount);
// Deletes the spooler jobs of this process's records (of one print id, or
// all) and frees the records of jobs already spooled. While a print holds
// the job table (for its whole run) the call does not wait: a print of
// this process with that id is stopped at once (the program instances it
// started end, the user's default printer comes back) and cancels its own
// records; otherwise the cancel takes effect once the table is free (one
// thread waits for it, a bounded time, for all such cancels). The result
// is then true. False when the table's lock cannot be had at all.
PAPYRA_API bool CancelVirtualPrint(DWORD printId);
PAPYRA_API bool CancelAllVirtualPrint();

PAPYRA_API int NorvaSetPrinter(const wchar_t* printer, short orientation, short printQuality, short yResolution);
PAPYRA_API int SetPrinterPaper(const wchar_t* printer, short paperSize, short paperWidth, short paperLength,
                               const wchar_t* formName);
PAPYRA_API int NorvaGetPrinter(const wchar_t* printer, short* orientation, short* printQuality, short* yResolution,
                               short* paperSize, short* paperWidth, short* paperLength);
