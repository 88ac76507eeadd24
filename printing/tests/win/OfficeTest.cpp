// The Office back-ends end to end through the tests' own spooler: a print
// started by printing_spool_client drives the automation stand-ins
// (KIVOfficeStandIn, registered in the test prefix only), which spool one
// page per document page there; the spooler reports the jobs, its service
// runs the driver side, and the pages arrive as JPEG files while the
// agent's messages reach the client's window in order. Each case checks
// the result, the messages, the pages, the job table left free, the
// default printer put back, and the call log: what the back-ends asked of
// each program, in order (a member the stand-ins do not have fails the
// call). A print cancelled as the whiteboard's Cancel button does it
// stops the driver side, removes the job and frees its record.
#include <windows.h>
#include <oleauto.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "JobTableFile.h"
#include "SpoolStandIn.h"
#include "TestProcess.h"

namespace {

using printtest::SetClassValue;

void RegisterServer(const wchar_t* progId, const wchar_t* clsid, const wchar_t* which)
{
  SetClassValue(std::wstring(progId) + L"\\CLSID", clsid);
  SetClassValue(std::wstring(L"CLSID\\") + clsid + L"\\LocalServer32",
                L"\"" + printtest::ProgramFolder() + L"spoolstandin\\KIVOfficeStandIn.exe\" " + which);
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

// What every workbook case asks before the sheets: the program hidden and
// without alerts (both set to 0), the workbook opened read-only, its sheets and the active one.
const std::string kExcelOpen =
    "Excel started\n"
    "Excel.Visible put 1 = 0\n"
    "Excel.DisplayAlerts put 1 = 0\n"
    "Excel.Workbooks get 0\n"
    "Workbooks.Open call 3\n"
    "Workbook.Worksheets get 0\n"
    "Workbook.ActiveSheet get 0\n"
    "Worksheets.Count get 0\n";

// Sheet n chosen by its page count, then by its used range, A1 and shapes.
std::string SheetLooked(int n, bool content)
{
  const std::string sheet = "Sheet" + std::to_string(n);
  std::string calls = "Worksheets.Item get 1\n" + sheet + ".Activate call 0\n" + "Excel.ExecuteExcel4Macro call 1\n" +
                      sheet + ".Visible get 0\n";
  if (content)
    calls += sheet + ".UsedRange get 0\nUsedRange.Rows get 0\nUsedRange.Columns get 0\nRows.Row get 0\n"
                     "Columns.Column get 0\nRows.Count get 0\nColumns.Count get 0\nUsedRange.Item get 2\n"
                     "Cell.Value get 0\n" +
             sheet + ".Shapes get 0\nShapes.Count get 0\n";
  return calls;
}

// The print's own workbook closed, and the program asked again, just before
// it is quit, whether it shows itself or holds workbooks.
const std::string kExcelClose =
    "Workbook.Close call 1\n"
    "Excel.Visible get 0\n"
    "Workbooks.Count get 0\n"
    "Workbooks.Close call 0\n"
    "Excel.Quit call 0\n";

const std::string kWordOpen =
    "Word started\n"
    "Word.Version get 0\n"
    "Word.Visible put 1 = 0\n"
    "Word.DisplayAlerts put 1 = 0\n"
    "Word.Documents get 0\n"
    "Documents.Open call 3\n";

// The print's own document closed, and the program asked again, just
// before it is quit, whether it shows itself or holds documents.
const std::string kWordQuit =
    "Document.Close call 1\n"
    "Word.Visible get 0\n"
    "Documents.Count get 0\n"
    "Word.Quit call 1\n";

// Whether the program is someone's own: it shows itself, or holds
// presentations before the print opens its own.
const std::string kPowerPointOpen =
    "PowerPoint started\n"
    "PowerPoint.Visible get 0\n"
    "PowerPoint.Presentations get 0\n"
    "Presentations.Count get 0\n"
    "Presentations.Open call 4\n"
    "Presentation.Slides get 0\n"
    "Slides.Count get 0\n";

// The quit of a program the print started, once it was asked again
// whether it shows itself or holds presentations.
const std::string kPowerPointQuit =
    "PowerPoint.Visible get 0\n"
    "Presentations.Count get 0\n"
    "PowerPoint.Quit call 0\n";

struct OfficeCase
{
  const char* name;
  const wchar_t* document;
  std::string content;
  const wchar_t* switches;   // for the spooler
  const wchar_t* wordVersion;
  int result;
  std::vector<int> jobPages;   // the pages of each job printed
  std::string calls;           // the call log, the server's end excluded
  const wchar_t* mode = L"";   // for the client
};

std::vector<OfficeCase> Cases()
{
  return {
      {"PresentationWithoutSlides", L"kiv deck.ppt", "slides=0", L"", L"15.0", 2, {},
       kPowerPointOpen + "Presentation.Close call 0\n" + kPowerPointQuit},
      {"PresentationWithSlides", L"kiv slides.ppt", "slides=3", L"", L"15.0", 0, {3},
       kPowerPointOpen + "Presentation.PrintOut call 0\nspooled kiv slides.ppt 3\n"
                         "Presentation.Close call 0\n" + kPowerPointQuit},
      {"EmptyWorkbook", L"kiv empty.xls", "sheet pages=0", L"", L"15.0", 2, {},
       kExcelOpen + SheetLooked(1, true) + "Sheet1.Activate call 0\n" + kExcelClose},
      {"HiddenSheetWithDataIsSkipped", L"kiv hidden.xlsx", "sheet visible=0 pages=3 rows=40\n", L"", L"15.0", 2, {},
       kExcelOpen + SheetLooked(1, false) + "Sheet1.Activate call 0\n" + kExcelClose},
      {"PictureOnlySheetIsPrinted", L"kiv picture.xls", "sheet pages=0 shapes=1", L"", L"15.0", 0, {1},
       kExcelOpen + SheetLooked(1, true) + "Sheet1.Activate call 0\nSheet1.PrintOut call 0\n"
                                           "spooled kiv picture.xls 1\n" + kExcelClose},
      {"TwoPageSheetIsPrinted", L"kiv two pages.xls", "sheet pages=2", L"", L"15.0", 0, {2},
       kExcelOpen + SheetLooked(1, false) + "Sheet1.Activate call 0\nSheet1.PrintOut call 0\n"
                                            "spooled kiv two pages.xls 2\n" + kExcelClose},
      // One job per sheet, the hidden one left out, in the sheets' order.
      {"EachVisibleSheetIsAJob", L"kiv three sheets.xlsx", "sheet pages=2\nsheet visible=0 pages=4\nsheet pages=1", L"",
       L"15.0", 0, {2, 1},
       kExcelOpen + SheetLooked(1, false) + SheetLooked(2, false) + SheetLooked(3, false) +
           "Sheet1.Activate call 0\nSheet1.PrintOut call 0\nspooled kiv three sheets.xlsx 2\n"
           "Sheet3.PrintOut call 0\nspooled kiv three sheets.xlsx 1\n" + kExcelClose},
      {"WordDocument", L"kiv report(1).doc", "pages=2", L"", L"15.0", 0, {2},
       kWordOpen + "Document.PrintOut call 0\nspooled kiv report(1).doc 2\n" + kWordQuit},
      // An older word processor spools "kiv report_1_.doc": its job is found.
      {"OlderWordDocumentWithBrackets", L"kiv report(1).doc", "pages=1", L"", L"12.0", 0, {1},
       kWordOpen + "Document.PrintOut call 0\nspooled kiv report_1_.doc 1\n" + kWordQuit},
      // The version "11.0" is version 11 where "." groups thousands too.
      {"OlderWordWhereDotsGroupThousands", L"kiv report(2).doc", "pages=1", L"", L"11.0", 0, {1},
       kWordOpen + "Document.PrintOut call 0\nspooled kiv report_2_.doc 1\n" + kWordQuit,
       L"dots-group-thousands"},
      // Deleted in the queue while it spools: the print was cancelled.
      {"WordJobDeletedWhileSpooling", L"kiv dropped.doc", "pages=2", L"drop-job", L"15.0", 1, {},
       kWordOpen + "Document.PrintOut call 0\nspooled kiv dropped.doc 2 cancelled\n" + kWordQuit},
      // Nothing is printed without the spooler's reports.
      {"WordWithNotificationsRefused", L"kiv unwatched.doc", "pages=2", L"refuse-notifications", L"15.0", -1, {},
       kWordOpen + kWordQuit},
  };
}

class OfficeBackends : public ::testing::TestWithParam<int>
{
protected:
  static void SetUpTestSuite()
  {
    RegisterServer(L"Word.Application", L"{6A1C2E10-4B7D-4C3A-9E51-0D2B7F3A1C01}", L"Word");
    RegisterServer(L"Excel.Application", L"{6A1C2E10-4B7D-4C3A-9E51-0D2B7F3A1C02}", L"Excel");
    RegisterServer(L"PowerPoint.Application", L"{6A1C2E10-4B7D-4C3A-9E51-0D2B7F3A1C03}", L"PowerPoint");
    const std::wstring command = L"C:\\windows\\system32\\cmd.exe /c rem \"%1\"";
    for (const wchar_t* extension : {L".doc", L".xls", L".xlsx", L".ppt"})
      SetClassValue(extension, L"KivTest.Office");
    SetClassValue(L"KivTest.Office\\Shell\\Open\\Command", command);
    for (const wchar_t* program : {L"printing_spool_client.exe", L"KIVOfficeStandIn.exe"})
      printtest::BindSpoolerStandIn(program);
  }

  void SetUp() override
  {
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    m_log = TempPath(L"kiv office calls " + id + L".log");
    m_folder = TempPath(L"kiv office pages " + id + L"\\");
    DeleteFileW(m_log.c_str());
    DeleteFileW(jobtablefile::Path().c_str());
  }

  void TearDown() override
  {
    printtest::RemoveFolder(m_folder);
    DeleteFileW(m_log.c_str());
    DeleteFileW(jobtablefile::Path().c_str());
  }

  std::vector<std::string> Print(const std::wstring& document, const wchar_t* switches, const wchar_t* mode = L"")
  {
    printtest::CScopedVariable log(L"KIV_OFFICE_LOG", m_log);
    printtest::CScopedVariable version(L"KIV_OFFICE_WORD_VERSION", m_wordVersion);
    return printtest::SpoolClientLines(L"\"" + document + L"\" \"" + m_folder.substr(0, m_folder.size() - 1) +
                                           L"\" 77 " + mode,
                                       switches);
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
  std::wstring m_folder;
  std::wstring m_wordVersion = L"15.0";
};

// The job ids of a "result" line.
std::vector<std::string> JobIds(const std::string& line)
{
  std::vector<std::string> words, ids;
  size_t start = 0;
  for (size_t end; start <= line.size(); start = end + 1)
  {
    end = line.find(' ', start);
    if (end == std::string::npos)
      end = line.size();
    words.push_back(line.substr(start, end - start));
  }
  for (size_t i = 4; i < words.size(); ++i)
    ids.push_back(words[i]);
  return ids;
}

std::wstring PageName(const std::string& job, int page)
{
  wchar_t name[32];
  swprintf(name, 32, L"%08lu.jpg", std::stoul(job) * 10000 + page);
  return name;
}

TEST_P(OfficeBackends, PrintEndToEndAskingExactlyWhatTheyNeed)
{
  const OfficeCase c = Cases()[static_cast<size_t>(GetParam())];
  m_wordVersion = c.wordVersion;
  const std::wstring document = WriteDocument(c.document, c.content);
  std::vector<std::string> lines = Print(document, c.switches, c.mode);
  DeleteFileW(document.c_str());
  if (*c.mode)
  {
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ("thousands grouped with dots", lines[1]);
    lines.erase(lines.begin() + 1);
  }
  ASSERT_GT(lines.size(), 1u) << "the client said too little";

  const std::vector<std::string> ids = JobIds(lines[1]);
  ASSERT_EQ(c.jobPages.size(), ids.size()) << lines[1];
  std::string result = "result " + std::to_string(c.result) + " jobs " + std::to_string(ids.size());
  for (const std::string& id : ids)
    result += " " + id;
  std::vector<std::string> expected = {"default-before KIV Test Paper", result};
  std::vector<std::wstring> pages;
  for (size_t j = 0; j < ids.size(); ++j)
  {
    const std::string total = std::to_string(c.jobPages[j]);
    expected.push_back("message userjobid 77 " + ids[j]);
    expected.push_back("message usertotalpages 77 " + total);
    for (int page = 1; page <= c.jobPages[j]; ++page)
    {
      expected.push_back("message userpagenum 77 " + std::to_string(page));
      pages.push_back(PageName(ids[j], page));
    }
    expected.push_back("message userprintfinished 77 " + total);
  }
  expected.push_back("queue-left 0");
  expected.push_back("records-taken 0");
  expected.push_back("default-after KIV Test Paper");
  EXPECT_EQ(expected, lines);
  EXPECT_EQ(pages, printtest::PageFiles(m_folder));

  const std::string server = c.calls.substr(0, c.calls.find(' '));
  EXPECT_EQ(c.calls, WaitForServerEnd(server));
}

std::string CaseName(const ::testing::TestParamInfo<int>& info)
{
  return Cases()[static_cast<size_t>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Documents, OfficeBackends, ::testing::Range(0, static_cast<int>(Cases().size())), CaseName);

// The presentation program's window of a process (of any, for 0), else null.
HWND PresentationWindow(DWORD process)
{
  std::pair<DWORD, HWND> found(process, nullptr);
  EnumWindows(
      [](HWND window, LPARAM argument) -> BOOL {
        auto* wanted = reinterpret_cast<std::pair<DWORD, HWND>*>(argument);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if ((wanted->first && owner != wanted->first) || lstrcmpW(name, L"KivOfficeStandInPresentations") != 0)
          return TRUE;
        wanted->second = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.second;
}

std::string WindowTitle(HWND window)
{
  wchar_t title[256] = {};
  if (window)
    GetWindowTextW(window, title, 256);
  return std::string(title, title + lstrlenW(title));
}

// The user's program registered as the running program, and not yet so
// registered (as just after its start): the print reaches it all the same.
class OfficeUsersProgram : public OfficeBackends
{
};

// The user has the presentation program open with a presentation of their
// own when a presentation is imported. The program runs once per session,
// so the print works in the user's program: it prints its presentation
// there and closes only that, and the program goes on running with the
// user's presentation (no quit, no question to save it).
TEST_P(OfficeUsersProgram, TheUsersRunningPresentationProgramKeepsItsPresentations)
{
  const std::wstring own = WriteDocument(L"kiv own deck.ppt", "slides=5");
  const std::wstring shared = WriteDocument(L"kiv shared deck.ppt", "slides=2");
  PROCESS_INFORMATION program = {};
  {
    printtest::CScopedVariable path(L"PATH", printtest::ProgramFolder() + L";" + printtest::Variable(L"PATH"));
    printtest::CScopedVariable log(L"KIV_OFFICE_LOG", m_log);
    printtest::CScopedVariable run(L"KIV_SPOOL_STANDIN_RUN", std::to_wstring(GetCurrentProcessId()));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    std::wstring line = L"KIVOfficeStandIn.exe PowerPoint \"" + own + L"\"" + (GetParam() ? L" unregistered" : L"");
    ASSERT_TRUE(kivproc::StartProgram((printtest::ProgramFolder() + L"spoolstandin\\KIVOfficeStandIn.exe").c_str(),
                                      &line[0], 0, &startup, &program));
  }
  ASSERT_EQ(0u, WaitForInputIdle(program.hProcess, 60000));
  ASSERT_EQ("PowerPoint - kiv own deck.ppt", WindowTitle(PresentationWindow(program.dwProcessId)));
  {
    // Whether the program is found as the running one.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID clsid = {};
    IUnknown* running = nullptr;
    const bool found = SUCCEEDED(CLSIDFromProgID(L"PowerPoint.Application", &clsid)) &&
                       SUCCEEDED(GetActiveObject(clsid, nullptr, &running)) && running;
    if (running)
      running->Release();
    if (SUCCEEDED(com))
      CoUninitialize();
    EXPECT_EQ(GetParam() == 0, found) << "the premise: registered as running or not";
  }

  const std::vector<std::string> lines = Print(shared, L"");
  DeleteFileW(shared.c_str());
  ASSERT_GT(lines.size(), 1u) << "the client said too little";
  const std::vector<std::string> ids = JobIds(lines[1]);
  ASSERT_EQ(1u, ids.size()) << lines[1];
  EXPECT_EQ("result 0 jobs 1 " + ids[0], lines[1]);

  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(program.hProcess, 0)) << "the program ended";
  const HWND window = PresentationWindow(program.dwProcessId);
  EXPECT_EQ("PowerPoint - kiv own deck.ppt", WindowTitle(window));

  // The user closes it.
  if (window)
    PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(program.hProcess, 60000) != WAIT_OBJECT_0)
    TerminateProcess(program.hProcess, 1);
  CloseHandle(program.hThread);
  CloseHandle(program.hProcess);
  DeleteFileW(own.c_str());
  EXPECT_EQ(kPowerPointOpen + "Presentation.PrintOut call 0\nspooled kiv shared deck.ppt 2\nPresentation.Close call 0\n",
            WaitForServerEnd("PowerPoint"));
}

INSTANTIATE_TEST_SUITE_P(RunningObjectTable, OfficeUsersProgram, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param ? "NotYetRegistered" : "Registered");
                         });

// The print starts the presentation program, and while it prints the user
// opens a presentation of their own: the program runs once per session, so
// the file goes to the program the print started, which shows itself with
// it. The print closes only its own presentation and leaves the program
// running with the user's: whether to quit is decided again at the quit.
TEST_F(OfficeBackends, APresentationTheUserOpensWhileThePrintRunsStaysOpen)
{
  const std::wstring own = WriteDocument(L"kiv opened meanwhile.ppt", "slides=4");
  const std::wstring shared = WriteDocument(L"kiv printed deck.ppt", "slides=2");
  std::vector<std::string> lines;
  {
    printtest::CScopedVariable opens(L"KIV_OFFICE_PERSON_OPENS", own);
    lines = Print(shared, L"");
  }
  DeleteFileW(shared.c_str());
  ASSERT_GT(lines.size(), 1u) << "the client said too little";
  const std::vector<std::string> ids = JobIds(lines[1]);
  ASSERT_EQ(1u, ids.size()) << lines[1];
  EXPECT_EQ("result 0 jobs 1 " + ids[0], lines[1]);

  const HWND window = PresentationWindow(0);
  EXPECT_EQ("PowerPoint - kiv opened meanwhile.ppt", WindowTitle(window)) << "the user's presentation was closed";
  DWORD id = 0;
  if (window)
    GetWindowThreadProcessId(window, &id);
  HANDLE program = id ? OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr;
  // The user closes it.
  if (window)
    PostMessageW(window, WM_CLOSE, 0, 0);
  if (program)
  {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(program, 60000)) << "the program stayed after its window closed";
    CloseHandle(program);
  }
  DeleteFileW(own.c_str());
  EXPECT_EQ(kPowerPointOpen +
                "Presentation.PrintOut call 0\nspooled kiv printed deck.ppt 2\n"
                "PowerPoint opened kiv opened meanwhile.ppt for its person\n"
                "Presentation.Close call 0\nPowerPoint.Visible get 0\n",
            WaitForServerEnd("PowerPoint"));
}

// The word processor's or the spreadsheet's window a person holds, else null.
HWND DocumentProgramWindow()
{
  HWND found = nullptr;
  EnumWindows(
      [](HWND window, LPARAM argument) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (lstrcmpW(name, L"KivOfficeStandInDocuments") != 0)
          return TRUE;
        *reinterpret_cast<HWND*>(argument) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Whether a stand-in program still runs, waited for to end at most `ms`.
bool StandInRunsAfter(DWORD ms)
{
  const DWORD deadline = GetTickCount() + ms;
  for (;;)
  {
    bool runs = false;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
      runs = runs || lstrcmpiW(entry.szExeFile, L"KIVOfficeStandIn.exe") == 0;
    CloseHandle(snapshot);
    if (!runs || GetTickCount() >= deadline)
      return runs;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
}

// The word processor (0) and the spreadsheet (1).
class OfficeDocumentPrograms : public OfficeBackends
{
protected:
  bool Word() const { return GetParam() == 0; }
  std::string Name() const { return Word() ? "Word" : "Excel"; }
  std::string Extension() const { return Word() ? ".doc" : ".xls"; }
};

// The print starts the program, and while it prints the user opens a
// document of their own, which goes to the running program, the one the
// print started: it shows itself with it. The print closes only its own
// document, and, asked again just before it would quit, leaves the
// program running for its user with their alerts on again. A quit would
// have closed the user's document unsaved.
TEST_P(OfficeDocumentPrograms, ADocumentTheUserOpensWhileThePrintRunsStaysOpen)
{
  const std::string ownName = "kiv opened meanwhile" + Extension();
  const std::string sharedName = "kiv printed" + Extension();
  const std::wstring own = WriteDocument(std::wstring(ownName.begin(), ownName.end()), Word() ? "pages=1" : "sheet pages=1");
  const std::wstring shared =
      WriteDocument(std::wstring(sharedName.begin(), sharedName.end()), Word() ? "pages=2" : "sheet pages=2");
  std::vector<std::string> lines;
  {
    printtest::CScopedVariable opens(L"KIV_OFFICE_PERSON_OPENS", own);
    lines = Print(shared, L"");
  }
  DeleteFileW(shared.c_str());
  ASSERT_GT(lines.size(), 1u) << "the client said too little";
  const std::vector<std::string> ids = JobIds(lines[1]);
  ASSERT_EQ(1u, ids.size()) << lines[1];
  EXPECT_EQ("result 0 jobs 1 " + ids[0], lines[1]);

  const HWND window = DocumentProgramWindow();
  EXPECT_EQ(Name() + " - " + ownName, WindowTitle(window)) << "the user's document was closed";
  // The user closes it.
  if (window)
    PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(StandInRunsAfter(60000)) << "the program stayed after its window closed";
  DeleteFileW(own.c_str());
  const std::string opened = Name() + " opened " + ownName + " for its person\n";
  const std::string calls =
      Word() ? kWordOpen + "Document.PrintOut call 0\nspooled " + sharedName + " 2\n" + opened +
                   "Document.Close call 1\nWord.Visible get 0\nWord.DisplayAlerts put 1 = -1\n"
             : kExcelOpen + SheetLooked(1, false) + "Sheet1.Activate call 0\nSheet1.PrintOut call 0\nspooled " +
                   sharedName + " 2\n" + opened +
                   "Workbook.Close call 1\nExcel.Visible get 0\nExcel.DisplayAlerts put 1 = -1\n";
  EXPECT_EQ(calls, WaitForServerEnd(Name()));
}

// The document makes its program stop at a question nobody answers (a
// password): the print's call into it never returns. A cancel ends the
// print at once and the program instance the print started; the default
// printer comes back and nothing is left in the queue or the job table.
TEST_P(OfficeDocumentPrograms, ACancelEndsAPrintWhoseProgramStopsAtAQuestion)
{
  const std::string name = "kiv locked" + Extension();
  const std::wstring document =
      WriteDocument(std::wstring(name.begin(), name.end()), Word() ? "ask=password pages=2" : "sheet ask=password pages=2");
  const std::vector<std::string> lines = Print(document, L"", L"cancel-when-asked");
  DeleteFileW(document.c_str());
  const std::vector<std::string> expected = {"default-before KIV Test Paper", "cancel 1", "result 1 jobs 0",
                                             "queue-left 0", "records-taken 0", "default-after KIV Test Paper"};
  EXPECT_EQ(expected, lines);
  EXPECT_FALSE(StandInRunsAfter(60000)) << "the program the print started still runs";
  const std::string log = ReadText(m_log);
  EXPECT_NE(std::string::npos, log.find(Name() + " asks for password\n")) << log;
  EXPECT_EQ(std::string::npos, log.find("unanswered")) << "the program gave up by itself: " << log;
}

INSTANTIATE_TEST_SUITE_P(Programs, OfficeDocumentPrograms, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param ? "Spreadsheet" : "WordProcessor");
                         });

// The user's own presentation program, in which the print's presentation
// stops at a question (a repair): the cancel stops the print's waits but
// never ends the user's program, whose question is theirs to answer (here
// nobody does, and the program gives up on it after a few seconds); the
// print then ends as cancelled and the program runs on with the user's
// presentation.
TEST_F(OfficeBackends, ACancelNeverEndsTheUsersOwnProgram)
{
  const std::wstring own = WriteDocument(L"kiv own deck.ppt", "slides=5");
  const std::wstring locked = WriteDocument(L"kiv damaged deck.ppt", "ask=repair slides=2");
  PROCESS_INFORMATION program = {};
  {
    printtest::CScopedVariable path(L"PATH", printtest::ProgramFolder() + L";" + printtest::Variable(L"PATH"));
    printtest::CScopedVariable log(L"KIV_OFFICE_LOG", m_log);
    printtest::CScopedVariable run(L"KIV_SPOOL_STANDIN_RUN", std::to_wstring(GetCurrentProcessId()));
    printtest::CScopedVariable giveUp(L"KIV_OFFICE_QUESTION_MS", L"5000");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    std::wstring line = L"KIVOfficeStandIn.exe PowerPoint \"" + own + L"\"";
    ASSERT_TRUE(kivproc::StartProgram((printtest::ProgramFolder() + L"spoolstandin\\KIVOfficeStandIn.exe").c_str(),
                                      &line[0], 0, &startup, &program));
  }
  ASSERT_EQ(0u, WaitForInputIdle(program.hProcess, 60000));
  ASSERT_EQ("PowerPoint - kiv own deck.ppt", WindowTitle(PresentationWindow(program.dwProcessId)));

  const std::vector<std::string> lines = Print(locked, L"", L"cancel-when-asked");
  DeleteFileW(locked.c_str());
  const std::vector<std::string> expected = {"default-before KIV Test Paper", "cancel 1", "result 1 jobs 0",
                                             "queue-left 0", "records-taken 0", "default-after KIV Test Paper"};
  EXPECT_EQ(expected, lines);
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(program.hProcess, 0)) << "the user's program ended";
  const HWND window = PresentationWindow(program.dwProcessId);
  EXPECT_EQ("PowerPoint - kiv own deck.ppt", WindowTitle(window));
  const std::string log = ReadText(m_log);
  EXPECT_NE(std::string::npos, log.find("PowerPoint asks for repair\nPowerPoint question left unanswered\n")) << log;
  EXPECT_EQ(std::string::npos, log.find("PowerPoint.Quit")) << log;

  // The user closes it.
  if (window)
    PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(program.hProcess, 60000) != WAIT_OBJECT_0)
    TerminateProcess(program.hProcess, 1);
  CloseHandle(program.hThread);
  CloseHandle(program.hProcess);
  DeleteFileW(own.c_str());
}

// The cancel as a user with administrator rights and as a standard user,
// who may delete only its own jobs.
class OfficeCancel : public OfficeBackends
{
};

// Cancel pressed once the page count came, while the driver side prints:
// the job leaves the queue, the driver side stops before its next page and
// says the job was cancelled, never that it finished, and the record is
// free. How many pages it wrote before it saw the cancel depends on the
// moment; each written page was announced, and no more.
TEST_P(OfficeCancel, CancelWhilePrintingStopsTheJob)
{
  const int total = 12;
  const std::wstring document = WriteDocument(L"kiv long report.doc", "pages=" + std::to_string(total));
  const std::vector<std::string> lines = Print(document, GetParam() ? L"standard-user" : L"", L"cancel");
  DeleteFileW(document.c_str());
  std::string said;
  for (const std::string& line : lines)
    said += line + "\n";
  ASSERT_GE(lines.size(), 6u) << "the client said too little:\n" << said;
  const std::vector<std::string> ids = JobIds(lines[1]);
  ASSERT_EQ(1u, ids.size()) << lines[1];
  const std::string job = ids[0];
  const std::vector<std::string> start = {"default-before KIV Test Paper", "result 0 jobs 1 " + job,
                                          "message userjobid 77 " + job, "message usertotalpages 77 12", "cancel 1"};
  ASSERT_EQ(start, std::vector<std::string>(lines.begin(), lines.begin() + 5));

  size_t at = 5;
  int announced = 0;
  while (at < lines.size() && lines[at] == "message userpagenum 77 " + std::to_string(announced + 1))
    ++announced, ++at;
  EXPECT_LT(announced, total) << "the driver side printed the whole job after the cancel";
  const std::vector<std::string> end = {"message userjobcancel 77 " + job, "queue-left 0", "records-taken 0",
                                        "default-after KIV Test Paper"};
  EXPECT_EQ(end, std::vector<std::string>(lines.begin() + static_cast<long>(at), lines.end()));
  std::vector<std::wstring> pages;
  for (int page = 1; page <= announced; ++page)
    pages.push_back(PageName(job, page));
  EXPECT_EQ(pages, printtest::PageFiles(m_folder));
  EXPECT_EQ(kWordOpen + "Document.PrintOut call 0\nspooled kiv long report.doc 12\n" + kWordQuit,
            WaitForServerEnd("Word"));
}

INSTANTIATE_TEST_SUITE_P(Users, OfficeCancel, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
  return std::string(info.param ? "StandardUser" : "Administrator");
});

}  // namespace
