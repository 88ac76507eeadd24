// The relay of the data modules' records: a whiteboard record reaches the
// whiteboard only from a member who holds the data-operation right, a page
// switch only from the chairman; a browse record reaches the shared browser
// only from a data-right holder, an activation also from the chairman.
// Everything else is dropped with a trace line. The rights come from the
// server's data-right list, as in a conference.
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
const char* const kDropPrefix = "HandleWhiteboardActionMessage() -> ";
const char* const kBrowseDropPrefix = "HandleCollaborativeViewingActionMessage() -> ";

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
  bool relayed;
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

  // Each case's record reaches its module unchanged, or is dropped with
  // exactly one trace line.
  void ExpectRelayed(uint32_t msgId, const char* dropPrefix, const std::vector<RelayCase>& cases)
  {
    for (const RelayCase& c : cases) {
      SCOPED_TRACE(c.what);
      const size_t drops = DropLines(dropPrefix);
      const std::vector<std::string> got = Deliver(msgId, c.sender, c.record);
      if (c.relayed) {
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], c.record) << "relayed unchanged";
        EXPECT_EQ(DropLines(dropPrefix), drops);
      }
      else {
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(DropLines(dropPrefix), drops + 1) << "each drop is traced once";
      }
    }
  }

  size_t DropLines(const char* prefix = kDropPrefix) const
  {
    size_t n = 0;
    for (const TraceCapture::Line& line : trace.Lines())
      if (line.text.rfind(prefix, 0) == 0)
        ++n;
    return n;
  }

  TraceCapture trace;
  kivsim::Simulator sim;
  NiceMock<MockMCUCallback> sink;
  RecordingWhiteboard whiteboard;
  RecordingWebShare webShare;
  RelayEngine engine;  // destroyed first
};

TEST_F(RecordRelayTest, RecordsOfDataRightHoldersAndPageSwitchesOfTheChairmanOnly)
{
  ExpectRelayed(2000035, kDropPrefix, {
    { "a line of a data-right holder", kBob, Record(1, 1, 72), true },
    { "a pen stroke of a data-right holder", kBob, Record(1, 2, 72 + 8 * 3), true },
    { "a text of a data-right holder", kBob, Record(1, 6, 72 + 7), true },
    { "a move of a data-right holder", kBob, Record(2, 3, 72), true },
    { "an erasure of a data-right holder", kBob, Record(3, 5, 72), true },
    { "a new board of a data-right holder", kBob, Record(1, 8, 336), true },
    { "a deleted board of a data-right holder", kBob, Record(3, 8, 72), true },
    { "a page switch of the chairman", kDave, Record(2, 8, 72), true },
    { "a line of a member without the right", kCarol, Record(1, 1, 72), false },
    { "a new board of a member without the right", kCarol, Record(1, 8, 336), false },
    { "a deleted board of a member without the right", kCarol, Record(3, 8, 72), false },
    { "a line of the chairman without the right", kDave, Record(1, 1, 72), false },
    { "a line of a member not in the conference", 77, Record(1, 1, 72), false },
    { "a page switch of a data-right holder who is not the chairman", kBob, Record(2, 8, 72), false },
    { "a record shorter than its header", kBob, Record(1, 1, 72).substr(0, 71), false },
    { "an empty record", kBob, std::string(), false },
  });
}

TEST_F(RecordRelayTest, RightsFollowTheServersListsAndTheChairman)
{
  // The right taken from Bob and given to Carol.
  GiveDataRightTo(kivsim::NumberText(kCarol));
  EXPECT_TRUE(Deliver(2000035, kBob, Record(1, 1, 72)).empty());
  EXPECT_EQ(Deliver(2000035, kCarol, Record(1, 1, 72)).size(), 1u);

  // Without a chairman nobody switches pages; a new chairman may.
  engine.SetChairmanId(-1);
  EXPECT_TRUE(Deliver(2000035, kDave, Record(2, 8, 72)).empty());
  EXPECT_TRUE(Deliver(2000035, kCarol, Record(2, 8, 72)).empty());
  engine.SetChairmanId(static_cast<int>(kCarol));
  EXPECT_EQ(Deliver(2000035, kCarol, Record(2, 8, 72)).size(), 1u);
  EXPECT_TRUE(Deliver(2000035, kDave, Record(2, 8, 72)).empty());

  EXPECT_TRUE(trace.Has(std::string(kDropPrefix) + "record of member 327684, who holds no "
                        "data-operation right, dropped"));
  EXPECT_TRUE(trace.Has(std::string(kDropPrefix) + "page switch of member 327686, who is not "
                        "the chairman, dropped"));
}

TEST_F(RecordRelayTest, BrowseRecordsOfDataRightHoldersAndActivationsOfTheChairmanOnly)
{
  ExpectRelayed(2000043, kBrowseDropPrefix, {
    { "a navigation of a data-right holder", kBob, BrowseRecord(1), true },
    { "an activation of a data-right holder", kBob, BrowseRecord(2), true },
    { "a close of a data-right holder", kBob, BrowseRecord(3), true },
    { "an unknown command of a data-right holder, for the browser to refuse", kBob, BrowseRecord(9), true },
    { "an activation of the chairman without the right", kDave, BrowseRecord(2), true },
    { "a navigation of the chairman without the right", kDave, BrowseRecord(1), false },
    { "a close of the chairman without the right", kDave, BrowseRecord(3), false },
    { "a navigation of a member without the right", kCarol, BrowseRecord(1), false },
    { "an activation of a member without the right", kCarol, BrowseRecord(2), false },
    { "a close of a member without the right", kCarol, BrowseRecord(3), false },
    { "a navigation of a member not in the conference", 77, BrowseRecord(1), false },
    { "a record too short for its command", kBob, BrowseRecord(2, 3), false },
    { "an empty record", kDave, std::string(), false },
  });
  EXPECT_TRUE(trace.Has(std::string(kBrowseDropPrefix) + "record of member 327685, who holds no "
                        "data-operation right, dropped"));
}

TEST_F(RecordRelayTest, BrowseRightsFollowTheServersListsAndTheChairman)
{
  GiveDataRightTo(kivsim::NumberText(kCarol));
  EXPECT_TRUE(Deliver(2000043, kBob, BrowseRecord(1)).empty());
  EXPECT_EQ(Deliver(2000043, kCarol, BrowseRecord(1)).size(), 1u);

  engine.SetChairmanId(-1);
  EXPECT_TRUE(Deliver(2000043, kDave, BrowseRecord(2)).empty());
  engine.SetChairmanId(static_cast<int>(kBob));
  EXPECT_EQ(Deliver(2000043, kBob, BrowseRecord(2)).size(), 1u);
  EXPECT_TRUE(Deliver(2000043, kDave, BrowseRecord(2)).empty());
}

}  // namespace
