// The printers the tests need in the test prefix: the virtual printer, put
// there by the installer stand-in, and a second queue that plays the user's
// own default printer. A new prefix has no printer driver at all (Wine adds
// its PostScript driver only for printers the host shares), so the user's
// queue uses the driver the installer has just added. Test processes may
// run this at the same time; a named mutex makes them take turns, and what
// is already there is left as it is.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <string>

#include "KIVPrinterInstaller.h"
#include "TestProcess.h"

namespace printtest {

const wchar_t kUserPrinter[] = L"KIV Test Paper";

class CSetupTurn
{
public:
  CSetupTurn() : m_mutex(CreateMutexW(nullptr, FALSE, L"KivPrintingTestPrinters"))
  {
    if (m_mutex)
    {
      const DWORD waited = WaitForSingleObject(m_mutex, 120000);
      m_owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
  }
  ~CSetupTurn()
  {
    if (m_owned)
      ReleaseMutex(m_mutex);
    if (m_mutex)
      CloseHandle(m_mutex);
  }
  bool Owned() const { return m_owned; }

private:
  HANDLE m_mutex;
  bool m_owned = false;
};

// Use with ASSERT_NO_FATAL_FAILURE.
inline void SetUpPrinters()
{
  CSetupTurn turn;
  ASSERT_TRUE(turn.Owned()) << "no turn at the printer set-up, error " << GetLastError();
  ASSERT_NE(0, Install((ProgramFolder() + L"64bit").c_str())) << "the virtual printer was not installed";
  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<wchar_t*>(kUserPrinter);
  info.pPortName = const_cast<wchar_t*>(L"FILE:");
  info.pDriverName = const_cast<wchar_t*>(L"KIV Virtual Printer Driver");
  info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
  info.pDatatype = const_cast<wchar_t*>(L"RAW");
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  const DWORD error = printer ? ERROR_SUCCESS : GetLastError();
  if (printer)
    ClosePrinter(printer);
  ASSERT_TRUE(printer || error == ERROR_PRINTER_ALREADY_EXISTS)
      << "the queue \"KIV Test Paper\" could not be added, error " << error;
}

}  // namespace printtest
