// The file-sharing stand-in's core as a receiving member sees it: the
// module that accepts offers applies max_transfer_file_size, and a file it
// asked for that will not arrive shows as failed.
#include "FileShareCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace {

const int kAlice = 327683;
const int kBob = 327684;

// The engine as the module sees it: what the module asks of it.
class RecordingCallback : public CFileShareCallback
{
public:
  void GetMemberList(std::list<FileShareMember>& members) override { members.clear(); }
  void SendFile(const char*, int) override {}
  void RequestFileTransfer(int first, int second) override { requests.push_back({ first, second }); }
  void SendFileInformation(std::list<int>, FileTransferInfo) override {}
  bool CancelFileSend(int) override { return false; }
  void StopFileTransfer(int, int) override {}

  std::vector<std::pair<int, int>> requests;
};

FileTransferInfo Offer(uint32_t transferId, const char* name, uint32_t size)
{
  FileTransferInfo info;
  memset(&info, 0, sizeof(info));
  strncpy(info.name, name, sizeof(info.name) - 1);
  info.transferId = transferId;
  info.size = size;
  info.kind = 1;
  info.senderId = kAlice;
  return info;
}

TEST(FileShareCoreTest, AnOfferAboveTheLimitIsNotAskedFor)
{
  struct Case
  {
    int limit;  // max_transfer_file_size as the engine hands it over
    uint32_t size;
    bool asked;
    const char* shown;
  };
  const Case cases[] = {
    { 0, 150000, true, "from Alice: a.bin  0/150000  requested" },  // no limit
    { 1000, 1000, true, "from Alice: a.bin  0/1000  requested" },   // at the limit
    { 1000, 1001, false, "from Alice: a.bin  0/1001  too large" },
    { -5, 1001, true, "from Alice: a.bin  0/1001  requested" },     // no limit either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.size));
    CFileShareCore core;
    RecordingCallback engine;
    core.SetLocalId(kBob);
    core.SetMaxTransferFileSize(c.limit);
    core.SetCallback(&engine);
    core.OnFileInformation(Offer(7, "a.bin", c.size), "Alice");
    EXPECT_EQ(core.Accept(0), c.asked);
    EXPECT_EQ(engine.requests.size(), c.asked ? 1u : 0u);
    ASSERT_EQ(core.GetRows().size(), 1u);
    EXPECT_EQ(CFileShareCore::Describe(core.GetRows()[0]), c.shown);
    EXPECT_FALSE(core.Accept(0)) << "asked for or refused once";
  }
}

// A file this member asked for that its engine could not store, or whose
// sender left before it was whole: the engine says it failed, and the row
// stops waiting. The same transfer id of this member's own offer, already
// sent, does not take the word.
TEST(FileShareCoreTest, AFileAskedForThatFailsShowsAsFailed)
{
  CFileShareCore core;
  RecordingCallback engine;
  core.SetLocalId(kBob);
  core.SetCallback(&engine);
  core.OnFileInformation(Offer(1, "a.bin", 2000), "Alice");
  ASSERT_TRUE(core.Accept(0));
  core.OnReceiveProgress(1, 876);
  core.OnTransferComplete(1, false);
  ASSERT_EQ(core.GetRows().size(), 1u);
  EXPECT_EQ(CFileShareCore::Describe(core.GetRows()[0]), "from Alice: a.bin  876/2000  failed");

  // Another offer, still only offered, is not touched by a failure of its id.
  core.OnFileInformation(Offer(2, "b.bin", 10), "Alice");
  core.OnTransferComplete(2, false);
  EXPECT_EQ(CFileShareCore::Describe(core.GetRows()[1]), "from Alice: b.bin  0/10  offered");
}

} // namespace
