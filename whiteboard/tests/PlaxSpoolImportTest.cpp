// A two-page document imported into a whiteboard end to end: the whiteboard
// program (plax_spool_import_child, in the folder of the tests' own spooler)
// prints it through the real Papyra.dll, the shell's print verb runs
// KIVPrintHandler, the spooler stand-in spools the job and runs the driver
// side, the agent reports the pages and the whiteboard makes them a board.
// This launcher prepares what a user's machine has: the text type's print
// command, the stand-in spooler for the whiteboard program and the handler
// alone (every other program keeps Wine's), one spooler run of its own.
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
  for (const wchar_t* program : {L"plax_spool_import_child.exe", L"KIVPrintHandler.exe"}) {
    const std::wstring key = std::wstring(L"Software\\Wine\\AppDefaults\\") + program + L"\\DllOverrides";
    const wchar_t order[] = L"native,builtin";
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"winspool.drv", REG_SZ, order, sizeof(order));
  }

  // Sixty-one lines make two pages for the handler.
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring id = std::to_wstring(::GetCurrentProcessId());
  const std::wstring folder = std::wstring(temp) + L"plax spool import " + id;
  const std::wstring document = std::wstring(temp) + L"plax spool minutes " + id + L".txt";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  {
    HANDLE file = ::CreateFileW(document.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string text = Lines(61);
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
  }

  printtest::Run result;
  {
    wchar_t path[8192] = {};
    ::GetEnvironmentVariableW(L"PATH", path, 8192);
    CScopedVariable searchPath(L"PATH", bin + L";" + path);
    CScopedVariable mode(L"KIV_SPOOL_STANDIN", GetParam());
    CScopedVariable run(L"KIV_SPOOL_STANDIN_RUN", id);
    result = printtest::RunProgram(L"spoolstandin\\plax_spool_import_child.exe",
                                   L"plax_spool_import_child.exe \"" + document + L"\" \"" + folder + L"\"");
  }
  ::DeleteFileW(document.c_str());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);

  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 0u) << result.errors;
  EXPECT_NE(result.errors.find("[  PASSED  ] 1 test"), std::string::npos) << result.errors;
}

INSTANTIATE_TEST_SUITE_P(Users, PlaxSpoolImport, ::testing::Values(L"", L"standard-user"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           return std::string(*info.param ? "StandardUser" : "Administrator");
                         });

} // namespace
