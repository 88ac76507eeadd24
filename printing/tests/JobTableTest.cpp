// The job table's rules: sizes, free records, filling, reclaiming what a
// dead process or a finished job left behind, and cancelling.
#include "JobTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Owner process ids for this process's records and another's. 500 is 0x01F4, which the 32-bit file
// check below expects as the bytes F4 01 00 00.
const uint32_t kMe = 500;
const uint32_t kOther = 600;

// Builds a taken record. A nonzero owner is what keeps a record from being free, and the other
// fields keep their defaults.
PrintJobRecord Taken(uint32_t owner, uint32_t printId, uint32_t jobId)
{
  PrintJobRecord r;
  r.ownerProcess = owner;
  r.printId = printId;
  r.jobId = jobId;
  r.documentName = u"doc.txt";
  return r;
}

// The spooler as a cancel sees it: per job, what a query answers.
class FakeSpooler : public IJobCanceller
{
public:
  // What Query reports for one job id, and whether Delete succeeds for it.
  struct JobAnswer
  {
    Job job;
    uint32_t status;
    bool deletes;
  };
  bool opens = true;
  std::map<uint32_t, JobAnswer> jobs;
  // Every call in order, so a case can check which jobs were queried or deleted and where a walk
  // stopped.
  std::vector<std::string> calls;

  bool OpenQueue() override
  {
    calls.push_back("open");
    return opens;
  }
  // An id missing from jobs answers Gone and leaves *status unwritten.
  Job Query(uint32_t jobId, uint32_t* status) override
  {
    calls.push_back("query " + std::to_string(jobId));
    auto it = jobs.find(jobId);
    if (it == jobs.end())
      return Job::Gone;
    *status = it->second.status;
    return it->second.job;
  }
  // at() throws for an unlisted id, failing the test, so the cases expect deletes only for listed
  // jobs.
  bool Delete(uint32_t jobId) override
  {
    calls.push_back("delete " + std::to_string(jobId));
    return jobs.at(jobId).deletes;
  }
};

// 21360 = 20 × 1068 and 21440 = 20 × 1072, the record sizes checked in PrintJobRecordTest: the
// file is the 20 records back to back.
TEST(JobTable, FileSizesFollowTheLayout)
{
  EXPECT_EQ(21360u, CJobTable::FileSize(JobTableLayout::Bits32));
  EXPECT_EQ(21440u, CJobTable::FileSize(JobTableLayout::Bits64));
}

TEST(JobTable, AnEmptyFileIsTwentyFreeRecordsAndOtherSizesAreRefused)
{
  CJobTable table;
  // Record 3 is taken first, so the empty load below is seen to clear it.
  table.Record(3) = Taken(kMe, 1, 1);
  // A null buffer of length 0 loads as an empty file, with all 20 records free.
  ASSERT_TRUE(table.Load(JobTableLayout::Bits64, nullptr, 0));
  EXPECT_EQ(20u, table.FreeRecords().size());

  const std::vector<uint8_t> bytes32(21360, 0);
  const std::vector<uint8_t> short64(21439, 0);
  table.Record(3) = Taken(kMe, 1, 1);
  // A 32-bit file's size (21360) and a 64-bit file one byte short (21439) are both refused under
  // the 64-bit layout. Only the exact size of the chosen layout loads.
  EXPECT_FALSE(table.Load(JobTableLayout::Bits64, bytes32.data(), bytes32.size()));
  EXPECT_FALSE(table.Load(JobTableLayout::Bits64, short64.data(), short64.size()));
  EXPECT_FALSE(table.Record(3).IsFree()) << "a refused file leaves the table as it was";
  // All-zero bytes decode as 20 free records.
  EXPECT_TRUE(table.Load(JobTableLayout::Bits32, bytes32.data(), bytes32.size()));
  EXPECT_EQ(20u, table.FreeRecords().size());
}

TEST(JobTable, StoreFillsTheNextFreeRecordsInOrderAtTheirFileOffsets)
{
  CJobTable table;
  table.Record(0) = Taken(kOther, 5, 50);
  table.Record(2) = Taken(kOther, 5, 51);
  PrintJobRecord model = Taken(kMe, 7, 0);
  // Records 0 and 2 are taken, so the three ids go one each to free records 1, 3 and 4, in
  // ascending order. Store returns how many it placed.
  EXPECT_EQ(3u, table.Store(model, {70, 71, 72}));
  EXPECT_EQ(70u, table.Record(1).jobId);
  EXPECT_EQ(71u, table.Record(3).jobId);
  EXPECT_EQ(72u, table.Record(4).jobId);

  // Record 3 of the 32-bit file starts at 3 * 1068; its owner at +8, job at +12.
  const std::vector<uint8_t> bytes = table.Save(JobTableLayout::Bits32);
  ASSERT_EQ(21360u, bytes.size());
  // F4 01 00 00 is kMe (500) little-endian, and 71 follows as the job id at 3204 + 12.
  EXPECT_EQ((std::vector<uint8_t>{0xF4, 0x01, 0, 0, 71, 0, 0, 0}),
            std::vector<uint8_t>(bytes.begin() + 3204 + 8, bytes.begin() + 3204 + 16));
  // Record 4 of the 64-bit file starts at 4 * 1072; its job id at +16.
  const std::vector<uint8_t> bytes64 = table.Save(JobTableLayout::Bits64);
  // 4 × 1072 = 4288. The 64-bit job id sits 4 bytes later than the 32-bit one (+16 against +12).
  EXPECT_EQ(72, bytes64[4288 + 16]);
}

TEST(JobTable, AFullTableHasNoFreeRecordAndStoresNothing)
{
  CJobTable table;
  // Job ids run 1..20, so record 19 holds 20 and must still hold it, not 99, after the refused
  // Store.
  for (size_t i = 0; i < CJobTable::kRecords; ++i)
    table.Record(i) = Taken(kOther, 1, static_cast<uint32_t>(i + 1));
  EXPECT_TRUE(table.FreeRecords().empty());
  EXPECT_EQ(0u, table.Store(Taken(kMe, 2, 0), {99}));
  EXPECT_EQ(20u, table.Record(19).jobId);
}

TEST(JobTable, RecordsOfADeadOwnerAreReclaimed)
{
  CJobTable table;
  table.Record(0) = Taken(kOther, 1, 10);
  table.Record(1) = Taken(kMe, 1, 11);
  table.Record(5) = Taken(kOther, 2, 12);
  // The predicate marks records whose owner is gone. Here that is kOther's records 0 and 5, so 2
  // are freed and record 1 (kMe) stays taken.
  const size_t freed = table.ReclaimGone([](const PrintJobRecord& r) { return r.ownerProcess == kOther; });
  EXPECT_EQ(2u, freed);
  EXPECT_EQ((std::vector<size_t>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}),
            table.FreeRecords());
}

// One cancel scenario: the fake spooler's answers, what Cancel must return, the calls it must make
// and which records it must leave free.
struct CancelCase
{
  const char* name;
  bool allOfMine;                                 // CancelAll rather than print id 7
  bool opens;
  // Answers by job id. Any id not listed is reported Gone.
  std::map<uint32_t, FakeSpooler::JobAnswer> jobs;
  bool result;
  std::vector<std::string> calls;
  std::vector<bool> freeAfter;                    // records 0..3
};

using J = IJobCanceller::Job;

// Each case runs against records 0 (mine, print 7, job 1), 1 (kOther, print 7, job 3), 2 (mine,
// print 7, job 2) and 3 (mine, print 8, job 4). Status 0 deletes and frees, while status 8 deletes
// but keeps the record. Gone or NotOurs frees without a delete. A failed open or query returns
// false with nothing freed. A refused delete returns false and ends the walk before record 2.
const CancelCase kCancelCases[] = {
    {"status0FreedAndDeleted", false, true,
     {{1, {J::Found, 0, true}}, {2, {J::Found, 0, true}}}, true,
     {"open", "query 1", "delete 1", "query 2", "delete 2"}, {true, false, true, false}},
    {"busyJobDeletedButKept", false, true,
     {{1, {J::Found, 8, true}}, {2, {J::Found, 0, true}}}, true,
     {"open", "query 1", "delete 1", "query 2", "delete 2"}, {false, false, true, false}},
    {"goneJobFreedNotDeleted", false, true,
     {{2, {J::Found, 0, true}}}, true,
     {"open", "query 1", "query 2", "delete 2"}, {true, false, true, false}},
    {"anotherUsersJobIsNeverDeleted", false, true,
     {{1, {J::NotOurs, 0, true}}, {2, {J::Found, 0, true}}}, true,
     {"open", "query 1", "query 2", "delete 2"}, {true, false, true, false}},
    {"queueNotOpened", false, false, {}, false, {"open"}, {false, false, false, false}},
    {"queryFailureStopsTheWalk", false, true,
     {{1, {J::Failed, 0, true}}, {2, {J::Found, 0, true}}}, false,
     {"open", "query 1"}, {false, false, false, false}},
    {"refusedDeleteStopsTheWalk", false, true,
     {{1, {J::Found, 0, false}}, {2, {J::Found, 0, true}}}, false,
     {"open", "query 1", "delete 1"}, {true, false, false, false}},
    {"cancelAllTakesEveryPrintOfMine", true, true,
     {{1, {J::Found, 0, true}}, {2, {J::Found, 0, true}}, {4, {J::Found, 0, true}}}, true,
     {"open", "query 1", "delete 1", "query 2", "delete 2", "query 4", "delete 4"},
     {true, false, true, true}},
};

class JobTableCancel : public ::testing::TestWithParam<CancelCase>
{
};

TEST_P(JobTableCancel, FollowsTheSpoolersAnswers)
{
  const CancelCase& c = GetParam();
  CJobTable table;
  table.Record(0) = Taken(kMe, 7, 1);
  table.Record(1) = Taken(kOther, 7, 3);
  table.Record(2) = Taken(kMe, 7, 2);
  table.Record(3) = Taken(kMe, 8, 4);
  FakeSpooler spooler;
  spooler.opens = c.opens;
  spooler.jobs = c.jobs;
  const uint32_t printId = 7;
  // A null print id cancels all of kMe's prints, 7 and 8 alike. In no case is record 1 queried,
  // since it is kOther's, though its print id is 7.
  EXPECT_EQ(c.result, table.Cancel(kMe, c.allOfMine ? nullptr : &printId, spooler));
  EXPECT_EQ(c.calls, spooler.calls);
  // Only records 0..3 are checked; the rest start free.
  for (size_t i = 0; i < c.freeAfter.size(); ++i)
    EXPECT_EQ(c.freeAfter[i], table.Record(i).IsFree()) << "record " << i;
}

// Names each instance after its case, so a failure shows which scenario broke.
INSTANTIATE_TEST_SUITE_P(Cases, JobTableCancel, ::testing::ValuesIn(kCancelCases),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

TEST(JobTable, CancellingAnUnknownPrintIdTouchesNothing)
{
  CJobTable table;
  table.Record(0) = Taken(kMe, 7, 1);
  const std::vector<uint8_t> before = table.Save(JobTableLayout::Bits64);
  FakeSpooler spooler;
  const uint32_t unknown = 12345;
  // No record matches, so Cancel returns true without even opening the queue, and the saved bytes
  // stay the same.
  EXPECT_TRUE(table.Cancel(kMe, &unknown, spooler));
  EXPECT_TRUE(spooler.calls.empty());
  EXPECT_EQ(before, table.Save(JobTableLayout::Bits64));
}

}  // namespace
