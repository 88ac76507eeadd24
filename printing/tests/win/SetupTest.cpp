// printersetup: its commands and texts (it always ends with 0), and the
// queue it leaves.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include "TestProcess.h"

namespace {

bool QueueExists()
{
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<wchar_t*>(L"Vezadar Ororevu4.0"), &printer, nullptr))
    return false;
  ClosePrinter(printer);
  return true;
}

TEST(PrinterSetup, InstallsAndRemovesTheQueueWithItsTexts)
{
  printtest::Run run = printtest::RunProgram(L"printersetup.exe", L"printersetup.exe Install");
  ASSERT_TRUE(printtest::Started(run));
  EXPECT_EQ(0u, run.exitCode);
  // It waits 3 seconds before it ends, whoever reads its output.
  EXPECT_GE(run.runMs, 3000u);
  EXPECT_EQ("Installing 64 bits virtual printer driver ...\r\nInstall virtual printer driver success!\r\n", run.errors);
  EXPECT_TRUE(QueueExists());

  run = printtest::RunProgram(L"printersetup.exe", L"printersetup.exe UnInstall");
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ("Uninstalling virtual printer driver...\r\nUnInstall virtual printer driver success!\r\n", run.errors);
  EXPECT_GE(run.runMs, 3000u);
  EXPECT_FALSE(QueueExists());

  // A failure is reported in text only.
  run = printtest::RunProgram(L"printersetup.exe", L"printersetup.exe UnInstall");
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ("Uninstalling virtual printer driver...\r\nUnInstall virtual printer driver failed!\r\n", run.errors);

  // The other tests of this program print to the queue.
  run = printtest::RunProgram(L"printersetup.exe", L"printersetup.exe Install");
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_TRUE(QueueExists());
}

TEST(PrinterSetup, RefusesOtherCommandLines)
{
  for (const wchar_t* line : {L"printersetup.exe install", L"printersetup.exe", L"printersetup.exe Install now"})
  {
    const printtest::Run run = printtest::RunProgram(L"printersetup.exe", line);
    ASSERT_TRUE(printtest::Started(run));
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ("Invalid parameters! please use commands: 1,Install 2,UnInstall", run.errors);
    EXPECT_GE(run.runMs, 4000u) << "the wait after the refusal";
  }
}

}  // namespace
