// The spooler monitor's matching: our job by name, user and time; its end.
#include "JobWatch.h"

#include <gtest/gtest.h>

namespace {

const uint64_t kStart = 1000000;

struct Job
{
  std::u16string document = u"Microsoft Word - Report_1_.doc";
  std::u16string user = u"alice";
  uint64_t submitted = kStart + 10;
};

CJobWatch::Fields AddedFields(const Job& job)
{
  CJobWatch::Fields f;
  f.document = &job.document;
  f.user = &job.user;
  f.submitted = &job.submitted;
  return f;
}

CJobWatch::Fields Status(const uint32_t& status)
{
  CJobWatch::Fields f;
  f.status = &status;
  return f;
}

TEST(JobWatch, OurJobEndsSpooledWhenItsStatusBecomesZero)
{
  CJobWatch watch(u"report_1_", u"ALICE", kStart, 2000);
  const Job job;
  watch.Update(CJobWatch::kAdded, 12, AddedFields(job));
  EXPECT_EQ(12u, watch.WatchedJob());
  const uint32_t spooling = 8, done = 0;
  watch.Update(CJobWatch::kChanged, 12, Status(spooling));
  EXPECT_EQ(CJobWatch::State::Waiting, watch.GetState());
  watch.Update(CJobWatch::kChanged, 12, Status(done));
  EXPECT_EQ(CJobWatch::State::Spooled, watch.GetState());
}

TEST(JobWatch, OtherUsersOlderOrOtherNamedJobsAreNeverTaken)
{
  CJobWatch watch(u"Report_1_", u"alice", kStart, 2000);
  Job otherUser;
  otherUser.user = u"bob";
  Job older;
  older.submitted = kStart - 5000;
  Job otherName;
  otherName.document = u"budget.xls";
  watch.Update(CJobWatch::kAdded, 1, AddedFields(otherUser));
  watch.Update(CJobWatch::kAdded, 2, AddedFields(older));
  watch.Update(CJobWatch::kAdded, 3, AddedFields(otherName));
  EXPECT_EQ(0u, watch.WatchedJob());
  const uint32_t deleting = CJobWatch::kStatusDeleting;
  watch.Update(CJobWatch::kChanged, 1, Status(deleting));
  EXPECT_EQ(CJobWatch::State::Waiting, watch.GetState()) << "another user's job ending is not ours";

  Job withinSlack;
  withinSlack.submitted = kStart - 1500;
  watch.Update(CJobWatch::kAdded, 4, AddedFields(withinSlack));
  EXPECT_EQ(4u, watch.WatchedJob());
}

TEST(JobWatch, DeletingOrDeletedEndsCancelled)
{
  const Job job;
  const uint32_t deletingAndPrinting = CJobWatch::kStatusDeleting | 16;
  CJobWatch deleting(u"report", u"alice", kStart, 0);
  deleting.Update(CJobWatch::kAdded, 5, AddedFields(job));
  deleting.Update(CJobWatch::kChanged, 5, Status(deletingAndPrinting));
  EXPECT_EQ(CJobWatch::State::Cancelled, deleting.GetState());

  CJobWatch deleted(u"report", u"alice", kStart, 0);
  deleted.Update(CJobWatch::kAdded, 5, AddedFields(job));
  deleted.Update(CJobWatch::kDeleted, 5, CJobWatch::Fields());
  EXPECT_EQ(CJobWatch::State::Cancelled, deleted.GetState());
}

TEST(JobWatch, NextWaitsForAFurtherJobNotTheOneCounted)
{
  CJobWatch watch(u"book", u"alice", kStart, 0);
  Job sheet;
  sheet.document = u"book.xlsx";
  const uint32_t done = 0;
  watch.Update(CJobWatch::kAdded, 20, AddedFields(sheet));
  watch.Update(CJobWatch::kChanged, 20, Status(done));
  ASSERT_EQ(CJobWatch::State::Spooled, watch.GetState());
  watch.Next();
  watch.Update(CJobWatch::kChanged, 20, AddedFields(sheet));
  EXPECT_EQ(0u, watch.WatchedJob());
  watch.Update(CJobWatch::kAdded, 21, AddedFields(sheet));
  watch.Update(CJobWatch::kChanged, 21, Status(done));
  EXPECT_EQ(21u, watch.WatchedJob());
  EXPECT_EQ(CJobWatch::State::Spooled, watch.GetState());
}

}  // namespace
