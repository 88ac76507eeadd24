// Every call Papyra makes of the print spooler goes through this one table,
// with the spooler's own types, so that a reader sees in one place all
// that is asked of it.
#pragma once

#include <windows.h>
#include <winspool.h>

struct SpoolerApi
{
  decltype(&::OpenPrinterW) OpenPrinter;
  decltype(&::ClosePrinter) ClosePrinter;
  decltype(&::GetPrinterW) GetPrinter;
  decltype(&::SetPrinterW) SetPrinter;
  decltype(&::DocumentPropertiesW) DocumentProperties;
  decltype(&::EnumJobsW) EnumJobs;
  decltype(&::GetJobW) GetJob;
  decltype(&::SetJobW) SetJob;
  decltype(&::GetDefaultPrinterW) GetDefaultPrinter;
  decltype(&::SetDefaultPrinterW) SetDefaultPrinter;
  decltype(&::FindFirstPrinterChangeNotification) FindFirstPrinterChangeNotification;
  decltype(&::FindNextPrinterChangeNotification) FindNextPrinterChangeNotification;
  decltype(&::FreePrinterNotifyInfo) FreePrinterNotifyInfo;
  decltype(&::FindClosePrinterChangeNotification) FindClosePrinterChangeNotification;
};

const SpoolerApi& Spooler();

// The virtual printer's queue.
extern const wchar_t kVirtualPrinter[];

// An open printer, closed with the scope.
class CPrinterHandle
{
public:
  CPrinterHandle() = default;
  ~CPrinterHandle();
  CPrinterHandle(const CPrinterHandle&) = delete;
  CPrinterHandle& operator=(const CPrinterHandle&) = delete;

  bool Open(const wchar_t* name, ACCESS_MASK access);
  HANDLE Get() const { return m_handle; }

private:
  HANDLE m_handle = nullptr;
};
