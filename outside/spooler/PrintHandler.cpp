// KIVPrintHandler.exe "<document>": what the shell's "print" verb runs for
// text and PDF files in the test prefix. Like a reader asked to print, it
// prints the whole document to the default printer without a dialog, one
// spooler job named after the file, one page at a time, and ends.
// Exit codes: 0 printed, 1 bad command line, 2 the document cannot be
// read, 3 the printer refused the job or cancelled it.
#include <windows.h>
#include <shellapi.h>
#include <winspool.h>

#include <string>
#include <vector>

#include "PageCount.h"

namespace {

const DWORD kMaxDocument = 64 * 1024 * 1024;

bool ReadDocument(const wchar_t* path, std::vector<uint8_t>* data)
{
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  LARGE_INTEGER size = {};
  bool read = GetFileSizeEx(file, &size) && size.QuadPart <= kMaxDocument;
  if (read)
  {
    data->resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    read = data->empty() || (ReadFile(file, data->data(), static_cast<DWORD>(data->size()), &got, nullptr) &&
                             got == data->size());
  }
  CloseHandle(file);
  return read;
}

bool IsPdf(const std::wstring& name)
{
  return name.size() > 4 && lstrcmpiW(name.c_str() + name.size() - 4, L".pdf") == 0;
}

int Print(const std::wstring& path)
{
  std::vector<uint8_t> data;
  if (!ReadDocument(path.c_str(), &data))
    return 2;
  const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
  const uint32_t pages = IsPdf(name) ? pagecount::PdfPages(data.data(), data.size())
                                     : pagecount::TextPages(data.data(), data.size());
  wchar_t printerName[256] = {};
  DWORD size = 256;
  HANDLE printer = nullptr;
  if (!GetDefaultPrinterW(printerName, &size) || !OpenPrinterW(printerName, &printer, nullptr))
    return 3;
  DOC_INFO_1W doc = {};
  doc.pDocName = const_cast<wchar_t*>(name.c_str());
  doc.pDatatype = const_cast<wchar_t*>(L"RAW");
  bool printed = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc)) != 0;
  const bool started = printed;
  // The page's share of the document stands for its rendering.
  const size_t share = data.size() / pages;
  for (uint32_t page = 0; printed && page < pages; ++page)
  {
    DWORD written = 0;
    printed = StartPagePrinter(printer) &&
              WritePrinter(printer, data.data() + page * share, static_cast<DWORD>(share), &written) &&
              EndPagePrinter(printer);
  }
  if (started)
    printed = EndDocPrinter(printer) && printed;
  ClosePrinter(printer);
  return printed ? 0 : 3;
}

}  // namespace

int wmain()
{
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  const std::wstring path = argv && count == 2 ? argv[1] : L"";
  if (argv)
    LocalFree(argv);
  return path.empty() ? 1 : Print(path);
}
