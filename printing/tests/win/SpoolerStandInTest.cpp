// Printing end to end through the tests' own spooler: a print started by
// printing_spool_client (which, with Papyra, binds the spooler stand-in of
// its folder: the test prefix's DLL override for it names that program and
// the print handler alone, so every other program keeps Wine's spooler). The shell's
// "print" verb runs KIVPrintHandler, the spooler reports the job's states,
// and for a spooled job it runs the driver side: the pages arrive as JPEG
// files and the agent's messages reach the client's window in order. A
// job dropped while it spools is a cancelled print; a spooler that
// refuses notifications makes the print fail before anything is spooled.
// A job stuck in error is deleted before a print; when the spooler refuses
// that, it stays and the print goes on; a standard user, who may not
// administer the queue, still clears its own. Another job's deletion
// reported with our job's last change does not cancel our print, and
// lost notifications are made up for by reading the queue afresh. A full
// table of live jobs prints nothing. The queues keep printer settings:
// NorvaSetPrinter, as the whiteboard calls it before a print, succeeds
// through the stand-in, for a standard user too, and its settings read
// back, the other queue's untouched.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "JobTableFile.h"
#include "SpoolStandIn.h"
#include "TestProcess.h"

namespace {

using printtest::SetClassValue;

void WriteText(const std::wstring& path, const std::string& content)
{
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  if (file != INVALID_HANDLE_VALUE)
  {
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
  }
}

std::string Lines(int count)
{
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "a line of the report\r\n";
  return text;
}

const char kTwoPagePdf[] =
    "%PDF-1.4\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
    "2 0 obj <</Type /Pages /Kids [3 0 R 4 0 R] /Count 2>> endobj\n"
    "3 0 obj <</Type /Page /Parent 2 0 R>> endobj\n4 0 obj <</Type /Page /Parent 2 0 R>> endobj\n%%EOF\n";

struct PrintCase
{
  const char* name;
  const wchar_t* document;
  std::string content;
  const wchar_t* switches;
  const char* result;                  // the client's "result" line
  std::vector<std::string> messages;   // with "<job>" for the job's id
  int pages;                           // JPEG files expected
  bool stuck;                          // a stuck job is in the queue first
  int left;                            // jobs left in the queue
};

class SpoolerStandIn : public ::testing::TestWithParam<int>
{
protected:
  static void SetUpTestSuite()
  {
    const std::wstring handler =
        L"\"" + printtest::ProgramFolder() + L"spoolstandin\\KIVPrintHandler.exe\" \"%1\"";
    for (const wchar_t* type : {L"KivTest.SpoolText", L"KivTest.SpoolPdf"})
    {
      SetClassValue(std::wstring(type) + L"\\Shell\\Open\\Command", handler);
      SetClassValue(std::wstring(type) + L"\\Shell\\Print\\Command", handler);
    }
    SetClassValue(L".txt", L"KivTest.SpoolText");
    // The stand-in spooler for these two programs only.
    for (const wchar_t* program : {L"printing_spool_client.exe", L"KIVPrintHandler.exe"})
      printtest::BindSpoolerStandIn(program);
    SetClassValue(L".pdf", L"KivTest.SpoolPdf");
  }

  void SetUp() override
  {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"kiv spool pages " + std::to_wstring(GetCurrentProcessId()) + L"\\";
    DeleteFileW(jobtablefile::Path().c_str());
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr));
  }

  void TearDown() override
  {
    Gdiplus::GdiplusShutdown(m_gdiplus);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((m_folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE)
    {
      do
        DeleteFileW((m_folder + found.cFileName).c_str());
      while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(m_folder.c_str());
    DeleteFileW(jobtablefile::Path().c_str());
  }

  // The client's output lines for one print.
  std::vector<std::string> PrintThroughClient(const std::wstring& document, const wchar_t* switches, bool stuck)
  {
    return ClientLines(L"\"" + document + L"\" \"" + m_folder.substr(0, m_folder.size() - 1) + L"\" 77" +
                           (stuck ? L" stuck" : L""),
                       switches);
  }

  std::vector<std::string> ClientLines(const std::wstring& arguments, const wchar_t* switches)
  {
    return printtest::SpoolClientLines(arguments, switches);
  }

  std::wstring m_folder;
  ULONG_PTR m_gdiplus = 0;
};

std::vector<PrintCase> Cases()
{
  const std::vector<std::string> twoPages = {
      "message userjobid 77 <job>",   "message usertotalpages 77 2", "message userpagenum 77 1",
      "message userpagenum 77 2",     "message userprintfinished 77 2",
  };
  return {
      {"a two-page PDF", L"kiv spool report.pdf", kTwoPagePdf, L"", "result 0 jobs 1 <job>", twoPages, 2, false, 0},
      {"sixty-one lines of text", L"kiv spool notes.txt", Lines(61), L"", "result 0 jobs 1 <job>", twoPages, 2, false,
       0},
      {"a job dropped while it spools", L"kiv spool dropped.txt", Lines(3), L"drop-job", "result 1 jobs 0", {}, 0,
       false, 0},
      {"notifications refused", L"kiv spool refused.pdf", kTwoPagePdf, L"refuse-notifications", "result -1 jobs 0",
       {}, 0, false, 0},
      {"a stuck job is cleared first", L"kiv spool cleared.pdf", kTwoPagePdf, L"", "result 0 jobs 1 <job>", twoPages,
       2, true, 0},
      {"a stuck job whose delete is refused stays", L"kiv spool kept.pdf", kTwoPagePdf, L"refuse-delete",
       "result 0 jobs 1 <job>", twoPages, 2, true, 1},
      {"an empty text", L"kiv spool empty.txt", "", L"", "result 2 jobs 0", {}, 0, false, 0},
      // Our job's last change comes in one notification with another job's
      // deletion.
      {"another job deleted as ours is spooled", L"kiv spool passed.pdf", kTwoPagePdf, L"another-job-deleted",
       "result 0 jobs 1 <job>", twoPages, 2, false, 0},
      // The spooler loses its notifications: the queue is read afresh.
      {"notifications lost", L"kiv spool lost.pdf", kTwoPagePdf, L"discard-notifications", "result 0 jobs 1 <job>",
       twoPages, 2, false, 0},
      // A standard user may not administer the queue, but clears its own
      // stuck job.
      {"a standard user's stuck job is cleared", L"kiv spool user.pdf", kTwoPagePdf, L"standard-user",
       "result 0 jobs 1 <job>", twoPages, 2, true, 0},
  };
}

std::string Replace(std::string text, const std::string& job)
{
  const size_t at = text.find("<job>");
  if (at != std::string::npos)
    text.replace(at, 5, job);
  return text;
}

TEST_P(SpoolerStandIn, GivesItsResultPagesAndMessages)
{
  const PrintCase c = Cases()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(c.name);
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring document = std::wstring(temp) + c.document;
  WriteText(document, c.content);
  const std::vector<std::string> lines = PrintThroughClient(document, c.switches, c.stuck);
  DeleteFileW(document.c_str());
  const size_t resultLine = c.stuck ? 2 : 1;
  ASSERT_GT(lines.size(), resultLine) << "the client said too little";

  // The job's id, as the result line gives it.
  std::string job;
  if (lines[resultLine].compare(0, 15, "result 0 jobs 1") == 0 && lines[resultLine].size() > 16)
    job = lines[resultLine].substr(16);
  std::vector<std::string> expected = {"default-before KIV Test Paper"};
  if (c.stuck)
    expected.push_back("stuck-job spooled");
  expected.push_back(Replace(c.result, job));
  for (const std::string& message : c.messages)
    expected.push_back(Replace(message, job));
  expected.push_back("queue-left " + std::to_string(c.left));
  // A stuck job kept is the one spooled just before ours, which the
  // driver side could not print: it has no record.
  if (c.left && !job.empty())
    expected.push_back("job " + std::to_string(std::stoul(job) - 1) + " status " +
                       std::to_string(JOB_STATUS_ERROR) + ": driver side ended with 2");
  expected.push_back("records-taken 0");
  expected.push_back("default-after KIV Test Paper");
  EXPECT_EQ(expected, lines);

  // The pages, named for the whiteboard: job * 10000 + page, in eight digits.
  for (int page = 1; page <= c.pages; ++page)
  {
    wchar_t name[32];
    swprintf(name, 32, L"%08lu.jpg", std::stoul(job.empty() ? "0" : job) * 10000 + page);
    Gdiplus::Bitmap image((m_folder + name).c_str());
    ASSERT_EQ(Gdiplus::Ok, image.GetLastStatus()) << "no page " << page;
    GUID format;
    image.GetRawFormat(&format);
    EXPECT_TRUE(IsEqualGUID(format, Gdiplus::ImageFormatJPEG));
    EXPECT_EQ(1240u, image.GetWidth());
  }
  size_t files = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((m_folder + L"*.jpg").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE)
  {
    do
      ++files;
    while (FindNextFileW(search, &found));
    FindClose(search);
  }
  EXPECT_EQ(static_cast<size_t>(c.pages), files);
}

std::string CaseName(const ::testing::TestParamInfo<int>& info)
{
  static const char* const names[] = {"TwoPagePdf",           "SixtyOneTextLines",    "JobDroppedWhileSpooling",
                                      "NotificationsRefused", "StuckJobClearedFirst", "StuckJobDeleteRefused",
                                      "EmptyText",            "AnotherJobDeleted",    "NotificationsLost",
                                      "StandardUserStuckJob"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Cases, SpoolerStandIn, ::testing::Range(0, 10), CaseName);

// Twenty records of live jobs of a live process: none is reclaimed, so
// nothing is printed and the table is not touched.
TEST_F(SpoolerStandIn, AFullTableOfLiveJobsGivesMinus2AndStaysAsItWas)
{
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring document = std::wstring(temp) + L"kiv spool full.txt";
  WriteText(document, Lines(3));
  const std::vector<std::string> lines =
      ClientLines(L"\"" + document + L"\" \"" + m_folder.substr(0, m_folder.size() - 1) + L"\" 77 full", L"");
  DeleteFileW(document.c_str());
  const std::vector<std::string> expected = {"held-jobs 20", "result -2 jobs 0", "table unchanged"};
  EXPECT_EQ(expected, lines);
}

struct SettingsCase
{
  const char* name;
  const wchar_t* arguments;   // orientation, quality, y resolution
  const wchar_t* switches;    // for the spooler
  const char* readBack;       // NorvaGetPrinter: result, the three, paper size, width, length
};

class SpoolerStandInSettings : public SpoolerStandIn
{
};

// The driver's defaults are A4 (paper 9, 210 x 297 mm in tenths) portrait
// at 600 dpi; an orientation it cannot print leaves the queue's. A
// standard user, who may not administer the queue, sets the printer as
// the whiteboard does all the same, for that user.
const SettingsCase kSettingsCases[] = {
    {"landscape in draft", L"2 -1 300", L"", "get 1 2 -1 300 9 2100 2970"},
    {"portrait at 1200 dpi", L"1 1200 1200", L"", "get 1 1 1200 1200 9 2100 2970"},
    {"an orientation the driver does not have", L"7 150 150", L"", "get 1 1 150 150 9 2100 2970"},
    {"as a standard user", L"1 150 150", L"standard-user", "get 1 1 150 150 9 2100 2970"},
};

TEST_P(SpoolerStandInSettings, NorvaSetPrinterKeepsTheSettings)
{
  const SettingsCase& c = kSettingsCases[GetParam()];
  SCOPED_TRACE(c.name);
  const std::vector<std::string> expected = {
      "mode-size 220",   // sizeof(DEVMODEW), no driver-private part
      "level2 Vezadar Ororevu4.0 mode Vezadar Ororevu4.0 orientation-field 1",
      "set 1",
      c.readBack,
      "other 1 1 600 600 9 2100 2970",
  };
  EXPECT_EQ(expected, ClientLines(std::wstring(L"settings ") + c.arguments, c.switches));
}

INSTANTIATE_TEST_SUITE_P(Cases, SpoolerStandInSettings,
                         ::testing::Range(0, static_cast<int>(sizeof(kSettingsCases) / sizeof(kSettingsCases[0]))));

// A print whose job never shows up: once the spooler stays silent for the
// monitor's wait (a minute in a print, half a second here), the job counts
// as cancelled and no id is given.
TEST_F(SpoolerStandIn, AJobThatNeverShowsUpCountsAsCancelledAfterTheWait)
{
  const std::vector<std::string> expected = {"monitor ready 1", "job spooled 0 ids 0"};
  EXPECT_EQ(expected, ClientLines(L"silence 500", L""));
}

}  // namespace
