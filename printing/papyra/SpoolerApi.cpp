/*
 * Fills the spooler table once, on first call, with the wide-character winspool functions, and
 * wraps an opened printer handle that closes itself.
 */
#include "SpoolerApi.h"

const wchar_t kVirtualPrinter[] = L"Vezadar Ororevu4.0";

const SpoolerApi& Spooler()
{
  static const SpoolerApi api = {
      ::OpenPrinterW,
      ::ClosePrinter,
      ::GetPrinterW,
      ::SetPrinterW,
      ::DocumentPropertiesW,
      ::EnumJobsW,
      ::GetJobW,
      ::SetJobW,
      ::GetDefaultPrinterW,
      ::SetDefaultPrinterW,
      ::FindFirstPrinterChangeNotification,
      ::FindNextPrinterChangeNotification,
      ::FreePrinterNotifyInfo,
      ::FindClosePrinterChangeNotification,
  };
  return api;
}

CPrinterHandle::~CPrinterHandle()
{
  if (m_handle)
    Spooler().ClosePrinter(m_handle);
}

bool CPrinterHandle::Open(const wchar_t* name, ACCESS_MASK access)
{
  PRINTER_DEFAULTSW defaults = {};
  defaults.DesiredAccess = access;
  HANDLE handle = nullptr;
  // A zero access passes no defaults, so the spooler's default access applies; m_handle changes
  // only on success.
  if (!Spooler().OpenPrinter(const_cast<wchar_t*>(name), &handle, access ? &defaults : nullptr))
    return false;
  m_handle = handle;
  return true;
}
