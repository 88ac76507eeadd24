// The virtual printer's driver side (KIVPrintDriverSide) run for a job the
// table holds, as the spooler would start it once the job is spooled: the
// pages arrive as JPEG files named for the whiteboard, the agent's
// messages reach the window in order, and the job's record is freed. A
// driver side that cannot hand its events to the agent says so in its exit
// code, so that the spooler leaves the job in error rather than printed.
#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobTableFile.h"
#include "PostedMessages.h"
#include "SpoolStandIn.h"
#include "TestProcess.h"

namespace {

UINT Message(const wchar_t* name)
{
  return RegisterWindowMessageW(name);
}

using printtest::Received;

class DriverSide : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_window = CreateWindowExW(0, L"STATIC", L"driver side target", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(nullptr, m_window);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"kiv driver side " + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(m_folder.c_str(), nullptr);
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr));
  }
  void TearDown() override
  {
    Gdiplus::GdiplusShutdown(m_gdiplus);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((m_folder + L"*.jpg").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE)
    {
      do
        DeleteFileW((m_folder + found.cFileName).c_str());
      while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(m_folder.c_str());
    DestroyWindow(m_window);
  }

  // Takes a free record for `jobId` as a print of this process would;
  // the record's index.
  int TakeRecord(uint32_t jobId, uint32_t printId)
  {
    CPrintLock lock(CPrintLock::kPrintWaitMs);
    EXPECT_TRUE(lock.Held());
    CJobTable table;
    EXPECT_TRUE(jobtablefile::Read(jobtablefile::Path(), jobtablefile::NativeLayout(), &table));
    PrintJobRecord model;
    model.window = static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(m_window));
    model.printId = printId;
    model.ownerProcess = GetCurrentProcessId();
    model.firstValue = 3;
    model.status = PrintJobRecord::kStatusPrinted;
    model.documentName = u"kiv report.doc";
    model.saveFolder = std::u16string(m_folder.begin(), m_folder.end());
    model.secondValue = 100;
    model.thirdValue = 900;
    const std::vector<size_t> free = table.FreeRecords();
    if (free.empty() || table.Store(model, {jobId}) != 1)
    {
      ADD_FAILURE() << "no free record in the job table";
      return -1;
    }
    EXPECT_TRUE(jobtablefile::Write(jobtablefile::Path(), jobtablefile::NativeLayout(), table));
    return static_cast<int>(free[0]);
  }

  PrintJobRecord RecordAt(int index)
  {
    CPrintLock lock(CPrintLock::kPrintWaitMs);
    CJobTable table;
    EXPECT_TRUE(jobtablefile::Read(jobtablefile::Path(), jobtablefile::NativeLayout(), &table));
    return table.Record(static_cast<size_t>(index));
  }

  void FreeRecord(int index)
  {
    CPrintLock lock(CPrintLock::kPrintWaitMs);
    CJobTable table;
    if (jobtablefile::Read(jobtablefile::Path(), jobtablefile::NativeLayout(), &table))
    {
      table.Record(static_cast<size_t>(index)).ownerProcess = 0;
      jobtablefile::Write(jobtablefile::Path(), jobtablefile::NativeLayout(), table);
    }
  }

  // What reached the window up to now (the driver side has ended, and
  // with it its agents).
  std::vector<Received> Drain() { return printtest::DrainPostedMessages(m_window); }

  HWND m_window = nullptr;
  std::wstring m_folder;
  ULONG_PTR m_gdiplus = 0;
};

TEST_F(DriverSide, WritesEachPageAsAJpegAndReportsInOrder)
{
  const int index = TakeRecord(4321, 77);
  ASSERT_GE(index, 0);
  const printtest::Run run = printtest::RunProgram(L"KIVPrintDriverSide.exe", L"KIVPrintDriverSide.exe 4321 2");
  ASSERT_TRUE(printtest::Started(run));
  EXPECT_EQ(0u, run.exitCode);

  const std::vector<Received> expected = {
      {Message(L"userjobid"), 77, 4321},    {Message(L"usertotalpages"), 77, 2}, {Message(L"userpagenum"), 77, 1},
      {Message(L"userpagenum"), 77, 2},     {Message(L"userprintfinished"), 77, 2},
  };
  EXPECT_EQ(expected, Drain());

  for (const wchar_t* name : {L"43210001.jpg", L"43210002.jpg"})
  {
    const std::wstring path = m_folder + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << "no page " << std::string(path.begin(), path.end());
    unsigned char start[3] = {};
    DWORD got = 0;
    ReadFile(file, start, sizeof(start), &got, nullptr);
    CloseHandle(file);
    EXPECT_EQ(3u, got);
    EXPECT_EQ(0xFF, start[0]);   // a JPEG's start-of-image marker
    EXPECT_EQ(0xD8, start[1]);
    Gdiplus::Bitmap page(path.c_str());
    ASSERT_EQ(Gdiplus::Ok, page.GetLastStatus());
    GUID format;
    page.GetRawFormat(&format);
    EXPECT_TRUE(IsEqualGUID(format, Gdiplus::ImageFormatJPEG));
    EXPECT_EQ(1240u, page.GetWidth());
    EXPECT_EQ(1754u, page.GetHeight());
    Gdiplus::Color margin, frame;
    page.GetPixel(20, 20, &margin);     // outside the page's frame: white
    page.GetPixel(600, 61, &frame);     // on the frame's top line: dark
    EXPECT_GT(margin.GetR() + margin.GetG() + margin.GetB(), 3 * 240);
    EXPECT_LT(frame.GetR() + frame.GetG() + frame.GetB(), 3 * 60);
  }
  const PrintJobRecord after = RecordAt(index);
  EXPECT_TRUE(after.IsFree()) << "the finished job's record is still taken";
  EXPECT_EQ(4321u, after.jobId);
  if (!after.IsFree())
    FreeRecord(index);
}

TEST_F(DriverSide, AJobWithoutARecordPostsNothing)
{
  const int index = TakeRecord(4322, 78);
  ASSERT_GE(index, 0);
  const printtest::Run run = printtest::RunProgram(L"KIVPrintDriverSide.exe", L"KIVPrintDriverSide.exe 4399 1");
  ASSERT_TRUE(printtest::Started(run));
  EXPECT_EQ(2u, run.exitCode);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((m_folder + L"43990001.jpg").c_str()));
  EXPECT_FALSE(RecordAt(index).IsFree()) << "another job's record was freed";
  FreeRecord(index);
}

// A copy of the driver side in a folder without the agent: every page is
// written and the record freed, but no event reaches the window, and the
// exit code says so instead of "done".
TEST_F(DriverSide, WithoutItsAgentTheJobEndsWithTheEventsMissed)
{
  const std::wstring lone = L"kiv lone driver side " + std::to_wstring(GetCurrentProcessId()) + L"\\";
  const std::wstring folder = printtest::ProgramFolder() + lone;
  CreateDirectoryW(folder.c_str(), nullptr);
  ASSERT_TRUE(CopyFileW((printtest::ProgramFolder() + L"KIVPrintDriverSide.exe").c_str(),
                        (folder + L"KIVPrintDriverSide.exe").c_str(), FALSE));
  const int index = TakeRecord(4323, 79);
  printtest::Run run;
  {
    // The copy finds the run-time libraries beside the tests.
    printtest::CScopedVariable path(L"PATH", printtest::ProgramFolder() + L";" + printtest::Variable(L"PATH"));
    run = printtest::RunProgram(lone + L"KIVPrintDriverSide.exe", L"KIVPrintDriverSide.exe 4323 1");
  }
  printtest::RemoveFolder(folder);
  ASSERT_GE(index, 0);
  ASSERT_TRUE(printtest::Started(run));
  EXPECT_EQ(6u, run.exitCode);
  EXPECT_TRUE(Drain().empty());
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((m_folder + L"43230001.jpg").c_str()));
  const bool freed = RecordAt(index).IsFree();
  EXPECT_TRUE(freed) << "the ended job's record is still taken";
  if (!freed)
    FreeRecord(index);
}

TEST_F(DriverSide, RefusesBadCommandLines)
{
  for (const wchar_t* line : {L"KIVPrintDriverSide.exe 12", L"KIVPrintDriverSide.exe 12 0",
                              L"KIVPrintDriverSide.exe 12 10000", L"KIVPrintDriverSide.exe x 1",
                              L"KIVPrintDriverSide.exe -3 1"})
  {
    const printtest::Run run = printtest::RunProgram(L"KIVPrintDriverSide.exe", line);
    ASSERT_TRUE(printtest::Started(run));
    EXPECT_EQ(1u, run.exitCode) << std::string(line, line + wcslen(line));
  }
  EXPECT_TRUE(Drain().empty());
}

}  // namespace
