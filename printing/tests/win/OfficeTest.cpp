// The Office back-ends through the automation stand-ins (KIVOfficeStandIn,
// registered in the test prefix only), with Wine's spooler: what the
// back-ends ask of each program, in order, and their results for documents
// with nothing to print. A document that is printed reaches the spooler
// monitor, which Wine cannot serve (no change notifications): that print
// ends as a failure after its sheet or document was chosen.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "KIVPrinterInstaller.h"
#include "Papyra.h"
#include "TestPrinters.h"
#include "TestProcess.h"

namespace {

using printtest::kUserPrinter;

void SetClassValue(const std::wstring& key, const std::wstring& value)
{
  RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void RegisterServer(const wchar_t* progId, const wchar_t* clsid, const wchar_t* which)
{
  SetClassValue(std::wstring(progId) + L"\\CLSID", clsid);
  SetClassValue(std::wstring(L"CLSID\\") + clsid + L"\\LocalServer32",
                L"\"" + printtest::ProgramFolder() + L"KIVOfficeStandIn.exe\" " + which);
}

std::string ReadText(const std::wstring& path)
{
  std::string text;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return text;
  text.resize(GetFileSize(file, nullptr));
  DWORD got = 0;
  if (!text.empty() && !ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &got, nullptr))
    got = 0;
  text.resize(got);
  CloseHandle(file);
  return text;
}

std::wstring TempPath(const std::wstring& name)
{
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

std::wstring WriteDocument(const std::wstring& name, const std::string& content)
{
  const std::wstring path = TempPath(name);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  if (file != INVALID_HANDLE_VALUE)
  {
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
  }
  return path;
}

struct OfficeCase
{
  const char* name;
  const wchar_t* document;
  const char* content;
  int result;
  const char* calls;   // the call log, the server's end excluded
};

// Test names then carry the case's name, not its bytes (which hold
// addresses and change with every build).
void PrintTo(const OfficeCase& c, std::ostream* out)
{
  *out << c.name;
}

const OfficeCase kCases[] = {
    {"PresentationWithoutSlides", L"kiv deck.ppt", "slides=0", 2,
     "PowerPoint started\n"
     "PowerPoint.Presentations get 0\n"
     "Presentations.Open call 4\n"
     "Presentation.Slides get 0\n"
     "Slides.Count get 0\n"
     "Presentation.Close call 0\n"
     "PowerPoint.Quit call 0\n"},
    {"EmptyWorkbook", L"kiv empty.xls", "sheet pages=0", 2,
     "Excel started\n"
     "Excel.Visible put 1\n"
     "Excel.DisplayAlerts put 1\n"
     "Excel.Workbooks get 0\n"
     "Workbooks.Open call 3\n"
     "Workbook.Worksheets get 0\n"
     "Workbook.ActiveSheet get 0\n"
     "Worksheets.Count get 0\n"
     "Worksheets.Item get 1\n"
     "Sheet1.Activate call 0\n"
     "Excel.ExecuteExcel4Macro call 1\n"
     "Sheet1.Visible get 0\n"
     "Sheet1.UsedRange get 0\n"
     "UsedRange.Rows get 0\n"
     "UsedRange.Columns get 0\n"
     "Rows.Row get 0\n"
     "Columns.Column get 0\n"
     "Rows.Count get 0\n"
     "Columns.Count get 0\n"
     "UsedRange.Item get 2\n"
     "Cell.Value get 0\n"
     "Sheet1.Shapes get 0\n"
     "Shapes.Count get 0\n"
     "Sheet1.Activate call 0\n"
     "Workbook.Close call 1\n"
     "Workbooks.Close call 0\n"
     "Excel.Quit call 0\n"},
    {"HiddenSheetWithDataIsSkipped", L"kiv hidden.XLSX", "sheet visible=0 pages=3 rows=40\n", 2,
     "Excel started\n"
     "Excel.Visible put 1\n"
     "Excel.DisplayAlerts put 1\n"
     "Excel.Workbooks get 0\n"
     "Workbooks.Open call 3\n"
     "Workbook.Worksheets get 0\n"
     "Workbook.ActiveSheet get 0\n"
     "Worksheets.Count get 0\n"
     "Worksheets.Item get 1\n"
     "Sheet1.Activate call 0\n"
     "Excel.ExecuteExcel4Macro call 1\n"
     "Sheet1.Visible get 0\n"
     "Sheet1.Activate call 0\n"
     "Workbook.Close call 1\n"
     "Workbooks.Close call 0\n"
     "Excel.Quit call 0\n"},
    // Chosen for printing: the print then needs the spooler monitor.
    {"PictureOnlySheetIsPrinted", L"kiv picture.xls", "sheet pages=0 shapes=1", -1,
     "Excel started\n"
     "Excel.Visible put 1\n"
     "Excel.DisplayAlerts put 1\n"
     "Excel.Workbooks get 0\n"
     "Workbooks.Open call 3\n"
     "Workbook.Worksheets get 0\n"
     "Workbook.ActiveSheet get 0\n"
     "Worksheets.Count get 0\n"
     "Worksheets.Item get 1\n"
     "Sheet1.Activate call 0\n"
     "Excel.ExecuteExcel4Macro call 1\n"
     "Sheet1.Visible get 0\n"
     "Sheet1.UsedRange get 0\n"
     "UsedRange.Rows get 0\n"
     "UsedRange.Columns get 0\n"
     "Rows.Row get 0\n"
     "Columns.Column get 0\n"
     "Rows.Count get 0\n"
     "Columns.Count get 0\n"
     "UsedRange.Item get 2\n"
     "Cell.Value get 0\n"
     "Sheet1.Shapes get 0\n"
     "Shapes.Count get 0\n"
     "Sheet1.Activate call 0\n"
     "Workbook.Close call 1\n"
     "Workbooks.Close call 0\n"
     "Excel.Quit call 0\n"},
    {"TwoPageSheetIsPrinted", L"kiv two pages.xls", "sheet pages=2", -1,
     "Excel started\n"
     "Excel.Visible put 1\n"
     "Excel.DisplayAlerts put 1\n"
     "Excel.Workbooks get 0\n"
     "Workbooks.Open call 3\n"
     "Workbook.Worksheets get 0\n"
     "Workbook.ActiveSheet get 0\n"
     "Worksheets.Count get 0\n"
     "Worksheets.Item get 1\n"
     "Sheet1.Activate call 0\n"
     "Excel.ExecuteExcel4Macro call 1\n"
     "Sheet1.Visible get 0\n"
     "Sheet1.Activate call 0\n"
     "Workbook.Close call 1\n"
     "Workbooks.Close call 0\n"
     "Excel.Quit call 0\n"},
    {"WordDocument", L"kiv report(1).doc", "pages=2", -1,
     "Word started\n"
     "Word.Version get 0\n"
     "Word.Visible put 1\n"
     "Word.DisplayAlerts put 1\n"
     "Word.Documents get 0\n"
     "Documents.Open call 3\n"
     "Word.Quit call 1\n"},
};

class OfficeBackends : public ::testing::TestWithParam<OfficeCase>
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_NO_FATAL_FAILURE(printtest::SetUpPrinters());
    RegisterServer(L"Word.Application", L"{6A1C2E10-4B7D-4C3A-9E51-0D2B7F3A1C01}", L"Word");
    RegisterServer(L"Excel.Application", L"{6A1C2E10-4B7D-4C3A-9E51-0D2B7F3A1C02}", L"Excel");
    RegisterServer(L"PowerPoint.Application", L"{6A1C2E10-4B7D-4C3A-9E51-0D2B7F3A1C03}", L"PowerPoint");
    const std::wstring command = L"C:\\windows\\system32\\cmd.exe /c rem \"%1\"";
    for (const wchar_t* extension : {L".doc", L".xls", L".xlsx", L".ppt"})
      SetClassValue(extension, L"KivTest.Office");
    SetClassValue(L"KivTest.Office\\Shell\\Open\\Command", command);
  }

  void SetUp() override
  {
    ASSERT_TRUE(SetDefaultPrinterW(kUserPrinter)) << "error " << GetLastError();
    m_log = TempPath(L"kiv office calls " + std::to_wstring(GetCurrentProcessId()) + L".log");
    DeleteFileW(m_log.c_str());
    SetEnvironmentVariableW(L"KIV_OFFICE_LOG", m_log.c_str());
  }

  // The server has ended when its last line is there.
  std::string WaitForServerEnd(const std::string& name)
  {
    const std::string end = name + " ended\n";
    const DWORD deadline = GetTickCount() + 60000;
    std::string log;
    while (GetTickCount() < deadline)
    {
      log = ReadText(m_log);
      if (log.size() >= end.size() && log.compare(log.size() - end.size(), end.size(), end) == 0)
        return log.substr(0, log.size() - end.size());
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT);
    }
    ADD_FAILURE() << "the " << name << " stand-in did not end; log:\n" << log;
    return log;
  }

  std::wstring m_log;
};

int Print(const std::wstring& document)
{
  DWORD ids[20] = {};
  WORD count = 0;
  return RunVirtualPrint(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234)), 5, document.c_str(),
                         TempPath(L"kiv office pages").c_str(), 3, 100, 900, ids, count);
}

TEST_P(OfficeBackends, AskExactlyWhatTheyNeedAndGiveTheResult)
{
  const OfficeCase& c = GetParam();
  EXPECT_EQ(c.result, Print(WriteDocument(c.document, c.content)));
  const std::string calls = c.calls;
  const std::string server = calls.substr(0, calls.find(' '));
  EXPECT_EQ(calls, WaitForServerEnd(server));
  wchar_t printer[256] = {};
  DWORD size = 256;
  ASSERT_TRUE(GetDefaultPrinterW(printer, &size));
  EXPECT_STREQ(kUserPrinter, printer);
}

INSTANTIATE_TEST_SUITE_P(Documents, OfficeBackends, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OfficeCase>& info) { return info.param.name; });

}  // namespace
