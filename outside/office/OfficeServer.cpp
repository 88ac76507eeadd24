// KIVOfficeStandIn.exe: the word processor, the spreadsheet and the
// presentation program as local automation servers ("Word", "Excel" or
// "PowerPoint" on the command line, as their LocalServer32 entries give
// it). Each answers exactly the members the print back-ends call. The
// word processor and the spreadsheet (DocumentProgram.cpp) keep the
// documents open in them, may get one a person opens while a print runs,
// and stop at a question when a document asks for one ("ask=password").
// The presentation program (PresentationProgram.cpp) may also be started
// by a person ("PowerPoint <document>"), and runs once per session. A
// document is a text file describing what the program would find in it:
//   presentation: "slides=N";
//   workbook: one line per sheet, "sheet visible=-1 pages=0 firstrow=1
//   rows=1 firstcol=1 cols=1 a1=text shapes=0";
//   word document: "pages=N".
// PrintOut spools one page per document page to the default printer
// through the spooler of the program's folder (the tests' own); the call
// log names each job spooled.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <winspool.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "OfficeServer.h"

namespace office {

const CLSID kPowerPointClass = {0x6a1c2e10, 0x4b7d, 0x4c3a, {0x9e, 0x51, 0x0d, 0x2b, 0x7f, 0x3a, 0x1c, 0x03}};

std::vector<Fields> ReadDocument(const std::wstring& path)
{
  std::vector<Fields> lines;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return lines;
  std::string text(GetFileSize(file, nullptr), '\0');
  DWORD got = 0;
  if (!text.empty() && !ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &got, nullptr))
    got = 0;
  text.resize(got);
  CloseHandle(file);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
  {
    Fields fields;
    std::istringstream words(line);
    std::string word;
    while (words >> word)
    {
      const size_t equals = word.find('=');
      if (equals == std::string::npos)
        fields[word] = "";
      else
        fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    lines.push_back(fields);
  }
  return lines;
}

long Number(const Fields& fields, const char* key, long otherwise)
{
  auto it = fields.find(key);
  return it == fields.end() ? otherwise : std::atol(it->second.c_str());
}

HRESULT PrintPages(const std::wstring& title, long pages)
{
  wchar_t name[256] = {};
  DWORD size = 256;
  HANDLE printer = nullptr;
  if (!GetDefaultPrinterW(name, &size) || !OpenPrinterW(name, &printer, nullptr))
    return E_FAIL;
  DOC_INFO_1W doc = {};
  doc.pDocName = const_cast<wchar_t*>(title.c_str());
  doc.pDatatype = const_cast<wchar_t*>(L"RAW");
  bool printed = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc)) != 0;
  const bool started = printed;
  for (long page = 0; printed && page < pages; ++page)
  {
    // The page as the program renders it for the printer.
    const std::string text = "page " + std::to_string(page + 1);
    DWORD written = 0;
    printed = StartPagePrinter(printer) &&
              WritePrinter(printer, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()), &written) &&
              EndPagePrinter(printer);
  }
  if (started)
    printed = EndDocPrinter(printer) && printed;
  const DWORD error = printed ? ERROR_SUCCESS : GetLastError();
  ClosePrinter(printer);
  LogCall(L"spooled " + title + L" " + std::to_wstring(pages) +
          (printed ? L"" : error == ERROR_PRINT_CANCELLED ? L" cancelled" : L" failed"));
  return started && (printed || error == ERROR_PRINT_CANCELLED) ? S_OK : E_FAIL;
}

std::wstring TitleOf(const std::wstring& path)
{
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A document whose first line has "ask=WHAT" stops its program at that
// question while it opens; nobody answers it.
bool OpenAfterQuestions(const std::wstring& program, const std::vector<Fields>& lines)
{
  if (lines.empty())
    return true;
  const auto ask = lines[0].find("ask");
  return ask == lines[0].end() || AskQuestion(program, std::wstring(ask->second.begin(), ask->second.end()));
}

HRESULT Ok(WORD, DISPPARAMS*, VARIANT*)
{
  return S_OK;
}

HRESULT Quit(WORD, DISPPARAMS*, VARIANT*)
{
  return S_OK;
}

}  // namespace office

using namespace office;

namespace {

const CLSID kWordClass = {0x6a1c2e10, 0x4b7d, 0x4c3a, {0x9e, 0x51, 0x0d, 0x2b, 0x7f, 0x3a, 0x1c, 0x01}};
const CLSID kExcelClass = {0x6a1c2e10, 0x4b7d, 0x4c3a, {0x9e, 0x51, 0x0d, 0x2b, 0x7f, 0x3a, 0x1c, 0x02}};

CAutoObject* WordApplication()
{
  // The version the test asks for ("KIV_OFFICE_WORD_VERSION"), else 15.0.
  wchar_t text[32] = L"15.0";
  GetEnvironmentVariableW(L"KIV_OFFICE_WORD_VERSION", text, 32);
  const std::wstring version = text;
  auto* documents = new CAutoObject(L"Documents");
  documents->Add(L"Open", [version](WORD, DISPPARAMS* params, VARIANT* result) {
    const std::wstring path = ArgumentText(params, 0);
    const std::vector<Fields> lines = ReadDocument(path);
    if (!OpenAfterQuestions(L"Word", lines))
      return E_FAIL;
    OpenDocument(path);
    const long pages = lines.empty() ? 1 : Number(lines[0], "pages", 1);
    // Before version 14 the word processor names a job without brackets.
    std::wstring title = TitleOf(path);
    if (_wtoi(version.c_str()) < 14)
      std::replace_if(title.begin(), title.end(), [](wchar_t c) { return c == L'(' || c == L')'; }, L'_');
    auto* document = new CAutoObject(L"Document");
    document->Add(L"PrintOut", [title, pages](WORD, DISPPARAMS*, VARIANT*) {
      const HRESULT printed = PrintPages(title, pages);
      OpenedByPersonWhilePrinting();
      return printed;
    });
    document->Add(L"Close", [path](WORD, DISPPARAMS*, VARIANT*) {
      CloseDocument(path);
      return S_OK;
    });
    return ReturnObject(result, document);
  });
  documents->Add(L"Count", [](WORD, DISPPARAMS*, VARIANT* result) { return ReturnLong(result, OpenDocuments()); });
  auto* word = new CApplication(L"Word");
  word->Add(L"Version", [version](WORD, DISPPARAMS*, VARIANT* result) { return ReturnText(result, version); })
      ->Add(L"Visible", DocumentProgramVisible)
      ->Add(L"DisplayAlerts", Ok)
      ->Add(L"Documents", [documents](WORD, DISPPARAMS*, VARIANT* result) {
        documents->AddRef();
        return ReturnObject(result, documents);
      })
      ->Add(L"Quit", QuitDocumentProgram);
  SetDocumentProgram(L"Word", word);
  return word;
}

// The spreadsheet's state: the open workbook's sheets and the active one.
struct Workbook
{
  std::wstring path;
  std::vector<Fields> sheets;
  long active = 1;
};

CAutoObject* Sheet(const std::shared_ptr<Workbook>& book, long index)
{
  const Fields sheet = book->sheets[static_cast<size_t>(index - 1)];
  auto* object = new CAutoObject(L"Sheet" + std::to_wstring(index));
  auto number = [sheet](const char* key, long otherwise) {
    return [sheet, key, otherwise](WORD, DISPPARAMS*, VARIANT* r) { return ReturnLong(r, Number(sheet, key, otherwise)); };
  };
  object->Add(L"Activate", [book, index](WORD, DISPPARAMS*, VARIANT*) {
    book->active = index;
    return S_OK;
  });
  object->Add(L"Visible", number("visible", -1));
  object->Add(L"UsedRange", [sheet, number](WORD, DISPPARAMS*, VARIANT* result) {
    auto* rows = new CAutoObject(L"Rows");
    rows->Add(L"Row", number("firstrow", 1))->Add(L"Count", number("rows", 1));
    auto* columns = new CAutoObject(L"Columns");
    columns->Add(L"Column", number("firstcol", 1))->Add(L"Count", number("cols", 1));
    auto* range = new CAutoObject(L"UsedRange");
    range->Add(L"Rows", [rows](WORD, DISPPARAMS*, VARIANT* r) {
      rows->AddRef();
      return ReturnObject(r, rows);
    });
    range->Add(L"Columns", [columns](WORD, DISPPARAMS*, VARIANT* r) {
      columns->AddRef();
      return ReturnObject(r, columns);
    });
    const auto a1 = sheet.find("a1");
    const std::string value = a1 == sheet.end() ? std::string() : a1->second;
    range->Add(L"Item", [value](WORD, DISPPARAMS* params, VARIANT* r) {
      if (ArgumentLong(params, 0) != 1 || ArgumentLong(params, 1) != 1)
        return E_INVALIDARG;
      auto* cell = new CAutoObject(L"Cell");
      cell->Add(L"Value", [value](WORD, DISPPARAMS*, VARIANT* v) {
        return value.empty() ? S_OK : ReturnText(v, std::wstring(value.begin(), value.end()));
      });
      return ReturnObject(r, cell);
    });
    return ReturnObject(result, range);
  });
  object->Add(L"Shapes", [number](WORD, DISPPARAMS*, VARIANT* result) {
    auto* shapes = new CAutoObject(L"Shapes");
    shapes->Add(L"Count", number("shapes", 0));
    return ReturnObject(result, shapes);
  });
  object->Add(L"PrintOut", [book, sheet](WORD, DISPPARAMS*, VARIANT*) {
    const HRESULT printed = PrintPages(TitleOf(book->path), std::max(1L, Number(sheet, "pages", 1)));
    OpenedByPersonWhilePrinting();
    return printed;
  });
  return object;
}

CAutoObject* ExcelApplication()
{
  auto book = std::make_shared<Workbook>();
  auto* workbooks = new CAutoObject(L"Workbooks");
  workbooks->Add(L"Open", [book](WORD, DISPPARAMS* params, VARIANT* result) {
    const std::wstring path = ArgumentText(params, 0);
    const std::vector<Fields> lines = ReadDocument(path);
    if (!OpenAfterQuestions(L"Excel", lines))
      return E_FAIL;
    book->path = path;
    book->sheets = lines;
    OpenDocument(path);
    auto* workbook = new CAutoObject(L"Workbook");
    workbook->Add(L"ActiveSheet", [book](WORD, DISPPARAMS*, VARIANT* r) {
      return book->sheets.empty() ? E_FAIL : ReturnObject(r, Sheet(book, book->active));
    });
    workbook->Add(L"Worksheets", [book](WORD, DISPPARAMS*, VARIANT* r) {
      auto* worksheets = new CAutoObject(L"Worksheets");
      worksheets->Add(L"Count", [book](WORD, DISPPARAMS*, VARIANT* v) {
        return ReturnLong(v, static_cast<long>(book->sheets.size()));
      });
      worksheets->Add(L"Item", [book](WORD, DISPPARAMS* params, VARIANT* v) {
        const long index = ArgumentLong(params, 0);
        if (index < 1 || index > static_cast<long>(book->sheets.size()))
          return DISP_E_BADINDEX;
        return ReturnObject(v, Sheet(book, index));
      });
      return ReturnObject(r, worksheets);
    });
    workbook->Add(L"Close", [path](WORD, DISPPARAMS*, VARIANT*) {
      CloseDocument(path);
      return S_OK;
    });
    return ReturnObject(result, workbook);
  });
  // Closes every workbook, a person's included.
  workbooks->Add(L"Close", [](WORD, DISPPARAMS*, VARIANT*) {
    CloseAllDocuments();
    return S_OK;
  });
  workbooks->Add(L"Count", [](WORD, DISPPARAMS*, VARIANT* result) { return ReturnLong(result, OpenDocuments()); });
  auto* excel = new CApplication(L"Excel");
  excel->Add(L"Visible", DocumentProgramVisible)
      ->Add(L"DisplayAlerts", Ok)
      ->Add(L"Workbooks", [workbooks](WORD, DISPPARAMS*, VARIANT* result) {
        workbooks->AddRef();
        return ReturnObject(result, workbooks);
      })
      ->Add(L"ExecuteExcel4Macro", [book](WORD, DISPPARAMS* params, VARIANT* result) {
        if (ArgumentText(params, 0) != L"Get.Document(50)" || book->sheets.empty())
          return E_INVALIDARG;
        result->vt = VT_R8;
        result->dblVal = static_cast<double>(Number(book->sheets[static_cast<size_t>(book->active - 1)], "pages", 0));
        return S_OK;
      })
      ->Add(L"Quit", QuitDocumentProgram);
  SetDocumentProgram(L"Excel", excel);
  return excel;
}

class CFactory : public IClassFactory
{
public:
  // `singleUse`: the program serves one automation client, as the word
  // processor and the spreadsheet do (each creation starts an instance of
  // its own): after the first creation it no longer offers its class.
  CFactory(CAutoObject* (*make)(), bool singleUse) : m_make(make), m_singleUse(singleUse) {}
  DWORD cookie = 0;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
  {
    if (iid == IID_IUnknown || iid == IID_IClassFactory)
    {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
  {
    if (outer)
      return CLASS_E_NOAGGREGATION;
    CAutoObject* object = m_make();
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    if (m_singleUse && cookie)
    {
      CoRevokeClassObject(cookie);
      cookie = 0;
    }
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
  CAutoObject* (*m_make)();
  bool m_singleUse;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
  const std::wstring line(commandLine);
  // The system starts a server for automation with "-Embedding"; without
  // it a person started the program, with the document to open.
  const bool byPerson = line.find(L"Embedding") == std::wstring::npos;
  const CLSID* clsid = nullptr;
  CAutoObject* (*make)() = nullptr;
  std::wstring name;
  if (line.find(L"PowerPoint") != std::wstring::npos)
  {
    clsid = &kPowerPointClass, make = PowerPointApplication, name = L"PowerPoint";
  }
  else if (line.find(L"Excel") != std::wstring::npos)
  {
    clsid = &kExcelClass, make = ExcelApplication, name = L"Excel";
  }
  else if (line.find(L"Word") != std::wstring::npos)
  {
    clsid = &kWordClass, make = WordApplication, name = L"Word";
  }
  else
    return 1;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    return 1;
  LogCall(name + L" started");
  CFactory factory(make, clsid != &kPowerPointClass);
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(*clsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
  {
    CoUninitialize();
    return 1;
  }
  factory.cookie = cookie;
  if (byPerson && clsid == &kPowerPointClass)
  {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    // "PowerPoint <document> unregistered": the program has not yet
    // registered itself as the running one (the real one does so only a
    // while after it shows its window).
    const bool registered = !(words && count > 3 && lstrcmpW(words[3], L"unregistered") == 0);
    const bool shown =
        StartPresentationProgramForPerson(instance, words && count > 2 ? words[2] : L"", registered);
    LocalFree(words);
    if (!shown)
      PostQuitMessage(1);
  }
  else
  {
    // A client that never calls Quit does not leave the program running.
    SetTimer(nullptr, 0, 120000, nullptr);
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0)
  {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr && !PresentationProgramIsAPersons() &&
        !DocumentProgramIsAPersons())
      break;
    DispatchMessageW(&msg);
  }
  if (factory.cookie)
    CoRevokeClassObject(factory.cookie);
  CoUninitialize();
  LogCall(name + L" ended");
  return 0;
}
