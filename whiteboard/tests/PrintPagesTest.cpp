// The names and counts of a document print.
#include <gtest/gtest.h>

#include "PrintPages.h"

namespace {

using namespace plax;

// The expected names are job × 10000 + page + 1 in decimal, padded to eight digits: job 12, page 0
// gives 120001, so "00120001"; job 0xFFFFFFFF with page 0xFFFF gives 42949672950000 + 65536.
TEST(PrintPages, PrinterOutputFilesAreNamedAfterJobAndPage)
{
  struct Case {
    uint32_t job, page;
    const char* name;
  };
  const Case cases[] = {
    { 12, 0, "00120001.jpg" },
    { 12, 1, "00120002.jpg" },
    { 0, 0, "00000001.jpg" },
    { 9999, 9998, "99999999.jpg" },
    { 10000, 0, "100000001.jpg" },                      // past 8 digits the number runs on
    { 0xFFFFFFFFu, 0xFFFFu, "42949673015536.jpg" },     // never wraps
  };
  for (const Case& c : cases)
    EXPECT_EQ(PrinterOutputName(c.job, c.page), c.name) << c.job << " " << c.page;
}

// The expected name is file id × 65536 + page, so file 3, page 1 gives 196609.
TEST(PrintPages, PageImagesAreNamedAfterTheirFileIds)
{
  EXPECT_EQ(PageImageName(3, 0), "196608.jpg");
  EXPECT_EQ(PageImageName(3, 1), "196609.jpg");
  EXPECT_EQ(PageImageName(1, 0), "65536.jpg");
}

// The count is the smallest of the finished pages, the announced total, the configured maximum and
// 0xFFFF.
TEST(PrintPages, FinishedPagesAreCappedByTheAnnouncedTotalAndTheMaximum)
{
  EXPECT_EQ(PagesToCopy(2, 2, 100), 2u);
  EXPECT_EQ(PagesToCopy(7, 2, 100), 2u) << "never more than announced";
  EXPECT_EQ(PagesToCopy(150, 150, 100), 100u) << "never more than configured";
  EXPECT_EQ(PagesToCopy(0x20000, 0x20000, 0xFFFFFFFFu), 0xFFFFu) << "never more than a board holds";
  EXPECT_EQ(PagesToCopy(1, 2, 100), 1u);
}

// Each index constant must pick out its own name in the table, so reordering either side fails
// here.
TEST(PrintPages, TheRegisteredMessagesInTheirOrder)
{
  EXPECT_STREQ(kPrintMessageNames[kMsgJobId], L"userjobid");
  EXPECT_STREQ(kPrintMessageNames[kMsgTotalPages], L"usertotalpages");
  EXPECT_STREQ(kPrintMessageNames[kMsgPageNumber], L"userpagenum");
  EXPECT_STREQ(kPrintMessageNames[kMsgDiskSpace], L"userdiskspace");
  EXPECT_STREQ(kPrintMessageNames[kMsgJobCancel], L"userjobcancel");
  EXPECT_STREQ(kPrintMessageNames[kMsgJobPause], L"userjobpause");
  EXPECT_STREQ(kPrintMessageNames[kMsgPrintFailed], L"userprintfailed");
  EXPECT_STREQ(kPrintMessageNames[kMsgPrintFinished], L"userprintfinished");
}

} // namespace
