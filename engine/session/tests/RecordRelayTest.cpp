// The relay of the data modules' records: every whiteboard and browse
// record another member sends reaches the module unchanged, whoever sent
// it and whatever this terminal knows of the rights and the chair. The
// rights are kept where they are given: a member's own module does not let
// its user draw or browse without the right, and the server decides who
// holds it; a record that crossed a change of right or chair on its way is
// still the sender's true record, and dropping it here would leave this
// terminal's board different from everybody else's.
#include "EngineTestSupport.h"
#include "QuietModules.h"

#include <KivSimWire.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace enginetest;
using ::testing::NiceMock;

const uint32_t kOwn = SimSetup::kAliceMember;  // 327683
const uint32_t kBob = SimSetup::kBobMember;    // 327684, holds the data right
const uint32_t kCarol = 327685;                // holds nothing
const uint32_t kDave = 327686;                 // the chairman, without the data right

const uint32_t kSentinelId = 2000046;
const char* const kSentinelLine =
    "Processing message from mcu -> e_msg_allow_create_collaborative_viewing";

// A board record as a member's whiteboard writes it: the 72-byte header of
// eighteen little-endian words (marker, operation, kind, board, page,
// object, ...) and the payload bytes after it.
std::string Record(uint32_t operation, uint32_t kind, size_t length)
{
  std::string bytes(length, '\0');
  auto put = [&](size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[offset + i] = static_cast<char>(value >> (8 * i));
  };
  put(0, kind == 8 ? 0 : 2);
  put(4, operation);
  put(8, kind);
  put(12, 0x00040001);  // board 1 of user 4
  put(20, kind == 8 ? 0 : 0x00040000);
  for (size_t i = 72; i < length; ++i)
    bytes[i] = static_cast<char>(i);
  return bytes;
}

// What a module was handed, from the message processor's thread.
class RecordStore
{
public:
  void Add(const void* record, size_t length)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.emplace_back(static_cast<const char*>(record), length);
  }
  std::vector<std::string> Take()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> taken;
    taken.swap(m_records);
    return taken;
  }

private:
  std::mutex m_mutex;
  std::vector<std::string> m_records;
};

class RecordingWhiteboard : public QuietWhiteboard, public RecordStore
{
public:
  bool ReceiveAction(const void* record, uint32_t length) override
  {
    Add(record, length);
    return true;
  }
};

class RecordingWebShare : public QuietWebShare, public RecordStore
{
public:
  void ReceiveAction(const void* record, int length) override { Add(record, static_cast<size_t>(length)); }
};

// A browse record: command, page id, then the URL field, 1032 bytes.
std::string BrowseRecord(uint32_t command, size_t length = 1032)
{
  std::string bytes(length, '\0');
  for (size_t i = 0; i < 4 && i < length; ++i)
    bytes[i] = static_cast<char>(command >> (8 * i));
  if (length >= 8)
    bytes[5] = 1;  // page 0x100 of member 0
  const char url[] = "http://pages/";
  for (size_t i = 0; i + 1 < sizeof url && 8 + i < length; ++i)
    bytes[8 + i] = url[i];
  return bytes;
}

// The engine with a sink that does not resume the receive threads, so that
// only the messages the test hands over are dispatched.
class RelayEngine : public TestEngine
{
public:
  ~RelayEngine() override { LeaveConference(); }
  void SetSinkOnly(CMCUCallback* sink) { m_pMCUCallback = sink; }
};

// One record from one sender, and whether its module gets it.
struct RelayCase
{
  const char* what;
  uint32_t sender;
  std::string record;
};

MemberRecord Listed(uint32_t id, const char* name)
{
  MemberRecord record;
  record.memberId = static_cast<int>(id);
  record.name = name;
  record.memberListValue = 1;
  return record;
}

class RecordRelayTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
    ASSERT_EQ(JoinSim(engine, sim, kOwn, "Alice"), 0);
    engine.SetSinkOnly(&sink);
    engine.SetWhiteboard(&whiteboard);
    engine.SetWebShare(&webShare);
    engine.Members().UpdateMemberList({ Listed(kOwn, "Alice"), Listed(kBob, "Bob"),
                                        Listed(kCarol, "Carol"), Listed(kDave, "Dave") });
    GiveDataRightTo(kivsim::NumberText(kBob));
    ASSERT_TRUE(engine.Members().HasMemberDataRight(static_cast<int>(kBob)));
    engine.SetChairmanId(static_cast<int>(kDave));
  }
  void TearDown() override
  {
    engine.SetWhiteboard(nullptr);
    engine.SetWebShare(nullptr);
  }

  // The server's list of data-right holders.
  void GiveDataRightTo(const std::string& holders)
  {
    Deliver(2000054, 0, kivsim::BuildBody({ { holders } }));
  }

  // Hands one message over and waits until the processor has passed the
  // sentinel behind it; returns the records the module got.
  std::vector<std::string> Deliver(uint32_t msgId, uint32_t sender, const std::string& body)
  {
    const size_t sentinels = trace.Count(kSentinelLine);
    Inject(engine, msgId, sender, 0, body);
    Inject(engine, kSentinelId);
    EXPECT_TRUE(WaitUntil([&] { return trace.Count(kSentinelLine) == sentinels + 1; }));
    std::vector<std::string> got = whiteboard.Take();
    for (std::string& record : webShare.Take())
      got.push_back(std::move(record));
    return got;
  }

  // Each case's record reaches its module once and unchanged, and nothing
  // is traced as dropped.
  void ExpectRelayed(uint32_t msgId, const std::vector<RelayCase>& cases)
  {
    for (const RelayCase& c : cases) {
      SCOPED_TRACE(c.what);
      const std::vector<std::string> got = Deliver(msgId, c.sender, c.record);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0], c.record) << "relayed unchanged";
    }
    for (const TraceCapture::Line& line : trace.Lines())
      EXPECT_EQ(line.text.find("dropped"), std::string::npos) << line.text;
  }

  TraceCapture trace;
  kivsim::Simulator sim;
  NiceMock<MockMCUCallback> sink;
  RecordingWhiteboard whiteboard;
  RecordingWebShare webShare;
  RelayEngine engine;  // destroyed first
};

// Each record, from each kind of sender, is handed over once and unchanged;
// a record too short for its module is the module's to refuse.
TEST_F(RecordRelayTest, EveryWhiteboardRecordReachesTheWhiteboardWhoeverSentIt)
{
  ExpectRelayed(2000035, {
    { "a line of a data-right holder", kBob, Record(1, 1, 72) },
    { "a pen stroke of a data-right holder", kBob, Record(1, 2, 72 + 8 * 3) },
    { "a text of a data-right holder", kBob, Record(1, 6, 72 + 7) },
    { "a move of a data-right holder", kBob, Record(2, 3, 72) },
    { "an erasure of a data-right holder", kBob, Record(3, 5, 72) },
    { "a new board of a data-right holder", kBob, Record(1, 8, 336) },
    { "a page switch of the chairman", kDave, Record(2, 8, 72) },
    // Sent while the right or the chair was on its way to them, or before
    // this terminal heard of it.
    { "a line of a member this terminal knows without the right", kCarol, Record(1, 1, 72) },
    { "a new board of a member without the right", kCarol, Record(1, 8, 336) },
    { "a deleted board of a member without the right", kCarol, Record(3, 8, 72) },
    { "a line of the chairman without the right", kDave, Record(1, 1, 72) },
    { "a line of a member the member list has not brought yet", 77, Record(1, 1, 72) },
    { "a page switch of a data-right holder who is not the chairman", kBob, Record(2, 8, 72) },
    { "a page switch of a member without the right", kCarol, Record(2, 8, 72) },
    { "a record shorter than its header", kBob, Record(1, 1, 72).substr(0, 71) },
    { "an empty record", kBob, std::string() },
  });
}

// The right taken from Bob and given to Carol, the chair gone and then
// given to Carol: Bob's and Dave's records still arrive.
TEST_F(RecordRelayTest, RecordsArriveWhileTheRightAndTheChairMove)
{
  GiveDataRightTo(kivsim::NumberText(kCarol));
  ASSERT_FALSE(engine.Members().HasMemberDataRight(static_cast<int>(kBob)));
  EXPECT_EQ(Deliver(2000035, kBob, Record(1, 1, 72)).size(), 1u);
  EXPECT_EQ(Deliver(2000035, kCarol, Record(1, 1, 72)).size(), 1u);
  EXPECT_EQ(Deliver(2000043, kBob, BrowseRecord(1)).size(), 1u);

  engine.SetChairmanId(-1);
  EXPECT_EQ(Deliver(2000035, kDave, Record(2, 8, 72)).size(), 1u);
  EXPECT_EQ(Deliver(2000043, kDave, BrowseRecord(2)).size(), 1u);
  engine.SetChairmanId(static_cast<int>(kCarol));
  EXPECT_EQ(Deliver(2000035, kDave, Record(2, 8, 72)).size(), 1u);
  EXPECT_EQ(Deliver(2000043, kDave, BrowseRecord(2)).size(), 1u);
}

TEST_F(RecordRelayTest, EveryBrowseRecordReachesTheSharedBrowserWhoeverSentIt)
{
  ExpectRelayed(2000043, {
    { "a navigation of a data-right holder", kBob, BrowseRecord(1) },
    { "an activation of a data-right holder", kBob, BrowseRecord(2) },
    { "a close of a data-right holder", kBob, BrowseRecord(3) },
    { "an unknown command, for the browser to refuse", kBob, BrowseRecord(9) },
    { "an activation of the chairman without the right", kDave, BrowseRecord(2) },
    { "a navigation of the chairman without the right", kDave, BrowseRecord(1) },
    { "a close of the chairman without the right", kDave, BrowseRecord(3) },
    { "a navigation of a member without the right", kCarol, BrowseRecord(1) },
    { "an activation of a member without the right", kCarol, BrowseRecord(2) },
    { "a close of a member without the right", kCarol, BrowseRecord(3) },
    { "a navigation of a member the member list has not brought yet", 77, BrowseRecord(1) },
    { "a record too short for its command, for the browser to refuse", kBob, BrowseRecord(2, 3) },
  });
}

}  // namespace
