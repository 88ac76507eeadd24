// A two-page document imported into a whiteboard end to end: the whiteboard
// program (plax_spool_import_child, in the folder of the tests' own spooler)
// prints it through the real Papyra.dll, the shell's print verb runs
// KIVPrintHandler, the spooler stand-in spools the job and runs the driver
// side, the agent reports the pages and the whiteboard makes them a board.
// A presentation goes the same way through the presentation program's
// automation stand-in (KIVOfficeStandIn), which spools its slides.
// This launcher prepares what a user's machine has: the text type's print
// command or the presentation program, the stand-in spooler for the
// whiteboard program and the printing program alone (every other program
// keeps Wine's), one spooler run of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestProcess.h"

namespace {

void SetClassValue(const std::wstring& key, const std::wstring& value)
{
  ::RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Sets an environment variable for the scope (the child inherits it).
class CScopedVariable
{
public:
  CScopedVariable(const wchar_t* name, const std::wstring& value) : m_name(name)
  {
    wchar_t old[4096] = {};
    m_had = ::GetEnvironmentVariableW(name, old, 4096) != 0;
    m_old = old;
    ::SetEnvironmentVariableW(name, value.c_str());
  }
  ~CScopedVariable() { ::SetEnvironmentVariableW(m_name, m_had ? m_old.c_str() : nullptr); }
  const std::wstring& Old() const { return m_old; }

private:
  const wchar_t* m_name;
  std::wstring m_old;
  bool m_had = false;
};

std::string Lines(int count)
{
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "a line of the minutes\r\n";
  return text;
}

std::wstring TempFolder()
{
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  return temp;
}

void WriteFile(const std::wstring& path, const std::string& text)
{
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

std::string ReadFile(const std::wstring& path)
{
  std::string text;
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return text;
  text.resize(::GetFileSize(file, nullptr));
  DWORD got = 0;
  if (!text.empty() && !::ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &got, nullptr))
    got = 0;
  text.resize(got);
  ::CloseHandle(file);
  return text;
}

// The stand-in spooler for `program` (a file name) alone.
void BindSpoolerStandIn(const wchar_t* program)
{
  const std::wstring key = std::wstring(L"Software\\Wine\\AppDefaults\\") + program + L"\\DllOverrides";
  const wchar_t order[] = L"native,builtin";
  ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"winspool.drv", REG_SZ, order, sizeof(order));
}

// The whiteboard program imports `document` into a print folder of its own
// as `spooler` says ("" or "standard-user"), and passes its one case.
void ImportThroughTheSpooler(const std::wstring& document, const wchar_t* spooler,
                             const wchar_t* childCase = L"PlaxSpoolImport.*")
{
  const std::wstring bin = printtest::ProgramFolder();
  const std::wstring id = std::to_wstring(::GetCurrentProcessId());
  const std::wstring folder = TempFolder() + L"plax spool import " + id;
  ::CreateDirectoryW(folder.c_str(), nullptr);
  printtest::Run result;
  {
    wchar_t path[8192] = {};
    ::GetEnvironmentVariableW(L"PATH", path, 8192);
    CScopedVariable searchPath(L"PATH", bin + L";" + path);
    CScopedVariable mode(L"KIV_SPOOL_STANDIN", spooler);
    CScopedVariable run(L"KIV_SPOOL_STANDIN_RUN", id);
    result = printtest::RunProgram(L"spoolstandin\\plax_spool_import_child.exe",
                                   L"plax_spool_import_child.exe \"" + document + L"\" \"" + folder +
                                       L"\" --gtest_filter=" + childCase);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 0u) << result.errors;
  EXPECT_NE(result.errors.find("[  PASSED  ] 1 test"), std::string::npos) << result.errors;
}

// As a user with administrator rights, and as a standard user, who may
// not administer the virtual printer but sets it up for the print all the
// same.
class PlaxSpoolImport : public ::testing::TestWithParam<const wchar_t*>
{
};

TEST_P(PlaxSpoolImport, ATwoPageTextBecomesABoardThroughTheSpooler)
{
  const std::wstring bin = printtest::ProgramFolder();
  const std::wstring handler = L"\"" + bin + L"spoolstandin\\KIVPrintHandler.exe\" \"%1\"";
  SetClassValue(L"KivTest.SpoolText\\Shell\\Open\\Command", handler);
  SetClassValue(L"KivTest.SpoolText\\Shell\\Print\\Command", handler);
  SetClassValue(L".txt", L"KivTest.SpoolText");
  for (const wchar_t* program : {L"plax_spool_import_child.exe", L"KIVPrintHandler.exe"})
    BindSpoolerStandIn(program);

  // Sixty-one lines make two pages for the handler.
  const std::wstring document =
      TempFolder() + L"plax spool minutes " + std::to_wstring(::GetCurrentProcessId()) + L".txt";
  ASSERT_NO_FATAL_FAILURE(WriteFile(document, Lines(61)));
  ImportThroughTheSpooler(document, GetParam());
  ::DeleteFileW(document.c_str());
}

INSTANTIATE_TEST_SUITE_P(Users, PlaxSpoolImport, ::testing::Values(L"", L"standard-user"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           return std::string(*info.param ? "StandardUser" : "Administrator");
                         });

// A presentation imported while no presentation program runs (none is
// registered as running): the print starts the program through
// automation (the stand-in, registered for this prefix only), prints the
// presentation's two slides there, closes it and quits the program, which
// ends; the whiteboard gets a board of the two pages.
TEST(PlaxSpoolImportPresentation, ATwoSlidePresentationBecomesABoardWhenTheProgramHasToBeStarted)
{
  const std::wstring bin = printtest::ProgramFolder();
  SetClassValue(L"PowerPoint.Application\\CLSID", L"{6A1C2E10-4B7D-4C3A-9E51-0D2B7F3A1C03}");
  SetClassValue(L"CLSID\\{6A1C2E10-4B7D-4C3A-9E51-0D2B7F3A1C03}\\LocalServer32",
                L"\"" + bin + L"spoolstandin\\KIVOfficeStandIn.exe\" PowerPoint");
  SetClassValue(L".ppt", L"KivTest.SpoolPresentation");
  SetClassValue(L"KivTest.SpoolPresentation\\Shell\\Open\\Command", L"C:\\windows\\system32\\cmd.exe /c rem \"%1\"");
  for (const wchar_t* program : {L"plax_spool_import_child.exe", L"KIVOfficeStandIn.exe"})
    BindSpoolerStandIn(program);

  const std::wstring id = std::to_wstring(::GetCurrentProcessId());
  const std::wstring log = TempFolder() + L"plax spool presentation calls " + id + L".log";
  const std::wstring document = TempFolder() + L"plax spool slides " + id + L".ppt";
  ::DeleteFileW(log.c_str());
  ASSERT_NO_FATAL_FAILURE(WriteFile(document, "slides=2"));
  {
    CScopedVariable calls(L"KIV_OFFICE_LOG", log);
    ImportThroughTheSpooler(document, L"");
  }
  ::DeleteFileW(document.c_str());

  // The program was started for the print (its log begins with its
  // start) and ended after its quit; its last line may come a moment
  // after the print returned.
  const std::string title = "plax spool slides " + std::string(id.begin(), id.end()) + ".ppt";
  const std::string expected = "PowerPoint started\n"
                               "PowerPoint.Visible get 0\n"
                               "PowerPoint.Presentations get 0\n"
                               "Presentations.Count get 0\n"
                               "Presentations.Open call 4\n"
                               "Presentation.Slides get 0\n"
                               "Slides.Count get 0\n"
                               "Presentation.PrintOut call 0\n"
                               "spooled " + title + " 2\n"
                               "Presentation.Close call 0\n"
                               "PowerPoint.Visible get 0\n"
                               "Presentations.Count get 0\n"
                               "PowerPoint.Quit call 0\n"
                               "PowerPoint ended\n";
  std::string calls;
  const DWORD deadline = ::GetTickCount() + 60000;
  while ((calls = ReadFile(log)) != expected && ::GetTickCount() < deadline)
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 200, QS_ALLINPUT);
  EXPECT_EQ(expected, calls);
  ::DeleteFileW(log.c_str());
}

} // namespace

namespace {

// The client leaves (the meeting ended) while a document's import waits
// in the word processor, which stopped at a question nobody answers (a
// password): the module's going cancels the print, which ends the program
// instance it started, and waits for it to put the user's default printer
// back before the process ends.
TEST(PlaxSpoolImportLeave, TheClientLeavingDuringAnImportPutsTheUsersMachineBack)
{
  const std::wstring bin = printtest::ProgramFolder();
  SetClassValue(L"Word.Application\\CLSID", L"{6A1C2E10-4B7D-4C3A-9E51-0D2B7F3A1C01}");
  SetClassValue(L"CLSID\\{6A1C2E10-4B7D-4C3A-9E51-0D2B7F3A1C01}\\LocalServer32",
                L"\"" + bin + L"spoolstandin\\KIVOfficeStandIn.exe\" Word");
  SetClassValue(L".doc", L"KivTest.SpoolWord");
  SetClassValue(L"KivTest.SpoolWord\\Shell\\Open\\Command", L"C:\\windows\\system32\\cmd.exe /c rem \"%1\"");
  for (const wchar_t* program : {L"plax_spool_import_child.exe", L"KIVOfficeStandIn.exe"})
    BindSpoolerStandIn(program);

  const std::wstring id = std::to_wstring(::GetCurrentProcessId());
  const std::wstring log = TempFolder() + L"plax spool leave calls " + id + L".log";
  const std::wstring document = TempFolder() + L"plax spool locked " + id + L".doc";
  ::DeleteFileW(log.c_str());
  ASSERT_NO_FATAL_FAILURE(WriteFile(document, "ask=password pages=2"));
  {
    CScopedVariable calls(L"KIV_OFFICE_LOG", log);
    ImportThroughTheSpooler(document, L"", L"PlaxSpoolLeave.*");
  }
  ::DeleteFileW(document.c_str());
  const std::string calls = ReadFile(log);
  EXPECT_NE(calls.find("Word asks for password\n"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("unanswered"), std::string::npos) << "the program gave up by itself: " << calls;
  ::DeleteFileW(log.c_str());
}

} // namespace
