// How one document becomes spooler jobs on the virtual printer: the check
// that its type can be printed at all, the switch of the default printer,
// the back-end by type (Office automation or the shell's "print" verb),
// and the clearing of stale jobs before a print.
#pragma once

#include <windows.h>

#include <vector>

// Result codes of a back-end and of the document printer.
enum PrintResult
{
  kPrinted = 0,
  kCancelled = 1,
  kNothingToPrint = 2,
  kFailed = -1,
  kLackRecords = -2,
  kPrinterBusy = -3,   // RunVirtualPrint alone: the job table stayed locked
  kNoProgram = -5,
};

struct PrintOutcome
{
  int result = kFailed;
  std::vector<DWORD> jobIds;
};

namespace docprint {

// 0 when a program is registered to open the document's type; -5
// otherwise, and for types the shell would run rather than print.
int CheckOpenCommand(const wchar_t* path);

// Deletes the virtual printer's jobs that are stuck (error, blocked, user
// intervention, retained); false only when the queue cannot be opened.
bool ClearStaleJobs();

// Prints with the virtual printer as the default printer, allowing at most
// `freeRecords` jobs; the user's default printer is back afterwards.
PrintOutcome PrintDocument(const wchar_t* path, HWND owner, size_t freeRecords);

// Turns Acrobat Reader's automatic rotation off for every installed
// version; whether any setting was written.
bool SetAcrobatOptions();

// The back-ends (OfficePrinters.cpp, ShellPrinter in DocumentPrinter.cpp).
PrintOutcome PrintWorkbook(const wchar_t* path, size_t freeRecords);
PrintOutcome PrintWordDocument(const wchar_t* path, size_t freeRecords);
PrintOutcome PrintPresentation(const wchar_t* path, size_t freeRecords);
PrintOutcome PrintThroughShell(const wchar_t* path, HWND owner, size_t freeRecords);

}  // namespace docprint
