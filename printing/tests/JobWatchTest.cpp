// The spooler monitor's matching: our job by name, user and time; its end.
#include "JobWatch.h"

#include <gtest/gtest.h>

namespace {

// The watch's start time. A job submitted before it is taken only within the slack given to the
// constructor.
const uint64_t kStart = 1000000;

// The defaults make a job the watches below accept: its document name contains their pattern, its
// user matches and it was submitted after kStart.
struct Job
{
  std::u16string document = u"Microsoft Word - Report_1_.doc";
  std::u16string user = u"alice";
  uint64_t submitted = kStart + 10;
};

// Fields holds pointers into job, so job must outlive every Update that reads them.
CJobWatch::Fields AddedFields(const Job& job)
{
  CJobWatch::Fields f;
  f.document = &job.document;
  f.user = &job.user;
  f.submitted = &job.submitted;
  return f;
}

// Only the status is set. The pointer refers to the caller's variable, so pass a named value, not
// a temporary.
CJobWatch::Fields Status(const uint32_t& status)
{
  CJobWatch::Fields f;
  f.status = &status;
  return f;
}

TEST(JobWatch, OurJobEndsSpooledWhenItsStatusBecomesZero)
{
  // Pattern and user differ in case from the job's, and the pattern is only part of the document
  // name, yet job 12 is taken.
  CJobWatch watch(u"report_1_", u"ALICE", kStart, 2000);
  const Job job;
  watch.Update(CJobWatch::kAdded, 12, AddedFields(job));
  EXPECT_EQ(12u, watch.WatchedJob());
  // Status 8 keeps the watch waiting. Only 0 ends it as spooled.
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
  // 5000 before kStart is beyond the slack of 2000, while 1500 before it, below, is within.
  older.submitted = kStart - 5000;
  Job otherName;
  otherName.document = u"budget.xls";
  watch.Update(CJobWatch::kAdded, 1, AddedFields(otherUser));
  watch.Update(CJobWatch::kAdded, 2, AddedFields(older));
  watch.Update(CJobWatch::kAdded, 3, AddedFields(otherName));
  // 0 means no job is watched.
  EXPECT_EQ(0u, watch.WatchedJob());
  const uint32_t deleting = CJobWatch::kStatusDeleting;
  // Job 1 was never taken, so its deletion leaves the watch waiting.
  watch.Update(CJobWatch::kChanged, 1, Status(deleting));
  EXPECT_EQ(CJobWatch::State::Waiting, watch.GetState()) << "another user's job ending is not ours";

  Job withinSlack;
  withinSlack.submitted = kStart - 1500;
  watch.Update(CJobWatch::kAdded, 4, AddedFields(withinSlack));
  EXPECT_EQ(4u, watch.WatchedJob());
}

// The watched job ends by its own status: deleting or deleted is a
// cancel, printed means it was spooled.
TEST(JobWatch, TheWatchedJobEndsByItsOwnStatus)
{
  // Deleting with another bit (16) set cancels. The printed bit outweighs deleting and deleted
  // together, so that case ends spooled.
  const struct
  {
    uint32_t change;
    uint32_t status;
    CJobWatch::State state;
  } cases[] = {
      {CJobWatch::kChanged, CJobWatch::kStatusDeleting | 16, CJobWatch::State::Cancelled},
      {CJobWatch::kDeleted, CJobWatch::kStatusDeleted, CJobWatch::State::Cancelled},
      {CJobWatch::kDeleted, CJobWatch::kStatusPrinted | CJobWatch::kStatusDeleting | CJobWatch::kStatusDeleted,
       CJobWatch::State::Spooled},
  };
  const Job job;
  for (const auto& c : cases)
  {
    // A fresh watch with slack 0 for each case, so every case starts from the same point.
    CJobWatch watch(u"report", u"alice", kStart, 0);
    watch.Update(CJobWatch::kAdded, 5, AddedFields(job));
    watch.Update(c.change, 5, Status(c.status));
    EXPECT_EQ(c.state, watch.GetState()) << "status " << c.status;
  }
}

// One notification may carry changes of several jobs; its change flags are
// those of all of them together.
TEST(JobWatch, AnotherJobsDeletionInTheSameBatchDoesNotEndOurs)
{
  const Job job;
  const uint32_t done = 0, spooling = 8;
  // Both flags at once, as a notification that also carries another job's deletion would have.
  const uint32_t batch = CJobWatch::kChanged | CJobWatch::kDeleted;

  CJobWatch spooled(u"report", u"alice", kStart, 0);
  spooled.Update(CJobWatch::kAdded, 5, AddedFields(job));
  spooled.Update(batch, 5, Status(done));
  EXPECT_EQ(CJobWatch::State::Spooled, spooled.GetState());
  EXPECT_EQ(5u, spooled.WatchedJob());

  CJobWatch waiting(u"report", u"alice", kStart, 0);
  waiting.Update(CJobWatch::kAdded, 5, AddedFields(job));
  waiting.Update(batch, 5, Status(spooling));
  // Empty fields under the deleted flag: our job has no status in this batch, so the flag alone
  // does not cancel it.
  waiting.Update(batch, 5, CJobWatch::Fields());
  EXPECT_EQ(CJobWatch::State::Waiting, waiting.GetState());
}

// After lost notifications the queue is read afresh: a job seen for the
// first time there is matched as when it was added, and the watched job
// missing from it was deleted meanwhile.
TEST(JobWatch, ARefreshFindsOurJobOrShowsItGone)
{
  const Job job;
  const uint32_t done = 0;
  CJobWatch::Fields fields = AddedFields(job);
  // A refresh entry also carries the status, so a job first seen there is matched and finished in
  // the same call.
  fields.status = &done;

  CJobWatch found(u"report", u"alice", kStart, 0);
  found.Refresh({{7, fields}});
  EXPECT_EQ(7u, found.WatchedJob());
  EXPECT_EQ(CJobWatch::State::Spooled, found.GetState());

  CJobWatch gone(u"report", u"alice", kStart, 0);
  gone.Update(CJobWatch::kAdded, 5, AddedFields(job));
  Job other;
  other.document = u"budget.xls";
  // Job 5 is watched but missing from the fresh list, so it ends cancelled.
  gone.Refresh({{9, AddedFields(other)}});
  EXPECT_EQ(CJobWatch::State::Cancelled, gone.GetState());

  CJobWatch notYet(u"report", u"alice", kStart, 0);
  notYet.Refresh({{9, AddedFields(other)}});
  EXPECT_EQ(CJobWatch::State::Waiting, notYet.GetState()) << "nothing watched yet: keep waiting";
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
  // Next drops job 20, and WatchedJob reads 0 again.
  watch.Next();
  // A change notice with job 20's full fields does not take it back. Only a job added after Next,
  // 21 here, is watched.
  watch.Update(CJobWatch::kChanged, 20, AddedFields(sheet));
  EXPECT_EQ(0u, watch.WatchedJob());
  watch.Update(CJobWatch::kAdded, 21, AddedFields(sheet));
  watch.Update(CJobWatch::kChanged, 21, Status(done));
  EXPECT_EQ(21u, watch.WatchedJob());
  EXPECT_EQ(CJobWatch::State::Spooled, watch.GetState());
}

}  // namespace
