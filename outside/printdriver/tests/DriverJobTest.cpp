/*
 * Checks the page file names and the agent's event lists against fixed expected values. Events are
 * compared field by field through AgentEvent's operator==.
 */
#include "DriverJob.h"

#include <gtest/gtest.h>

namespace {

using driverside::AgentEvent;
using driverside::PageFile;

struct NameCase
{
  const char16_t* folder;
  uint32_t job;
  uint32_t page;
  const char16_t* expected;
};

TEST(DriverJob, PageFilesAreTheJobsBlockOfEightDigitNames)
{
  // The third case has no trailing backslash, so PageFile adds one. The last case shows the top
  // job id widening the name to fourteen digits, 42949672950001, instead of wrapping.
  const NameCase cases[] = {
      {u"C:\\print\\temp\\", 1, 0, u"C:\\print\\temp\\00010001.jpg"},
      {u"C:\\print\\temp\\", 1, 1, u"C:\\print\\temp\\00010002.jpg"},
      {u"C:\\print\\temp", 37, 9998, u"C:\\print\\temp\\00379999.jpg"},
      {u"D:\\p\\", 0, 0, u"D:\\p\\00000001.jpg"},
      // Past 9999 jobs the names grow, never wrap.
      {u"D:\\p\\", 12345, 4, u"D:\\p\\123450005.jpg"},
      {u"D:\\p\\", 4294967295u, 0, u"D:\\p\\42949672950001.jpg"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(std::u16string(c.expected), PageFile(c.folder, c.job, c.page));
}

TEST(DriverJob, AFinishedJobAnnouncesItselfEachPageAndTheEnd)
{
  // Index 0 carries job id 41 and index 1 the page count 3. Three page events follow, then index 7
  // with the page count.
  const std::vector<AgentEvent> expected = {
      {0, 5, 41}, {1, 5, 3}, {2, 5, 1}, {2, 5, 2}, {2, 5, 3}, {7, 5, 3},
  };
  EXPECT_EQ(expected, driverside::Events(5, 41, 3, 3, 0));
}

TEST(DriverJob, AFailedPageEndsTheJobWithItsError)
{
  // With one of four pages written, page 1 is announced and then index 6 carries error 112. With
  // no page written, no page event comes at all.
  const std::vector<AgentEvent> expected = {{0, 9, 2}, {1, 9, 4}, {2, 9, 1}, {6, 9, 112}};
  EXPECT_EQ(expected, driverside::Events(9, 2, 4, 1, 112));
  const std::vector<AgentEvent> atOnce = {{0, 9, 2}, {1, 9, 4}, {6, 9, 5}};
  EXPECT_EQ(atOnce, driverside::Events(9, 2, 4, 0, 5));
}

TEST(DriverJob, ADeletedJobEndsWithItsCancelWhateverWasWritten)
{
  // A cancel carries the job id 31 in lParam, never the error or the page count.
  const AgentEvent cancel = {4, 9, 31};
  EXPECT_EQ(cancel, driverside::EndEvent(9, 31, 5, 2, 0, true));
  EXPECT_EQ(cancel, driverside::EndEvent(9, 31, 5, 5, 0, true));
  EXPECT_EQ(cancel, driverside::EndEvent(9, 31, 5, 0, 112, true));
  const AgentEvent finished = {7, 9, 5}, failed = {6, 9, 112};
  EXPECT_EQ(finished, driverside::EndEvent(9, 31, 5, 5, 0, false));
  EXPECT_EQ(failed, driverside::EndEvent(9, 31, 5, 4, 112, false));
}

}  // namespace
