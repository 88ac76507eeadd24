// The manager event handlers: the conference list with its access lists,
// the online counts, the logged-in users, invitations and the media-server
// list, as the launcher's CMGRCallback receives them and as the engine's
// conference table keeps them.
//
// Every message goes the whole way: the simulated manager writes it on the
// terminal's manager connection, the receive thread queues it and the
// message processor dispatches it. Each case ends with an invitation as a
// fence; what the sink got before the fence is the case's outcome.
#include "EngineTestSupport.h"

#include <KivSim.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace enginetest;

namespace {

// The account every fixture test logs in as; Run sends each message and each fence to this id, and
// the handlers leave it out of the online users they report.
const uint32_t kOwnUserId = 34;

// ---------------------------------------------------------------------------
// What the launcher is told, one line per callback.

std::string Text(const PString& text)
{
  // Copies exactly GetLength() bytes from GetPointer(), so the text compared in the cases is the
  // bytes the engine holds, including multibyte UTF-8 names.
  return std::string(text.GetPointer(), static_cast<size_t>(text.GetLength()));
}

// The one-line form the cases compare, id, name, online count and cluster mode; a conference 5
// named a with 7 online reads "5 a n=7 c=0". Every expected string in the cases is built on this
// layout.
std::string DescribeConference(const ConferenceRecord& c)
{
  return std::to_string(c.id) + " " + Text(c.name) + " n=" + std::to_string(c.onlineCount) +
         " c=" + std::to_string(c.clusterMode);
}

// Joins the described items with ", " inside "kind [...]"; an empty list gives "kind []", which is
// how SetUp recognises the greeting's empty user list.
template <typename T, typename F>
std::string DescribeList(const char* kind, const T& items, F describe)
{
  // Works with any container that can be iterated, so it serves the sink's std::list arguments and
  // the engine's own lists alike.
  std::string text = std::string(kind) + " [";
  bool first = true;
  for (const auto& item : items) {
    if (!first)
      text += ", ";
    first = false;
    text += describe(item);
  }
  return text + "]";
}

// Bob with id 4 reads "4 Bob"; the name is read as a NUL-terminated field of the record.
std::string DescribeUser(const OnlineUserRecord& u)
{
  return std::to_string(u.userId) + " " + std::string(u.name);
}

std::string DescribeServer(const ServerRecord& s)
{
  // Ten ints of at most 11 characters each, with their separators and the leading space, need
  // about 121 characters, so 160 bytes hold any values without truncation.
  char numbers[160];
  std::snprintf(numbers, sizeof(numbers), " %d/%d/%d/%d/%d %d,%d,%d,%d,%d", s.value3,
                s.probePort, s.mediaPort, s.value6, s.load, s.delay[0], s.delay[1], s.delay[2],
                s.delay[3], s.delay[4]);
  return std::to_string(s.serverId) + " " + std::string(s.zone) + " " + std::string(s.address) +
         numbers;
}

// The fence of Run is an invitation with an empty password, so fence 9001 reads "invite 9001 ''".
std::string Invite(int conferenceId, const std::string& password)
{
  return "invite " + std::to_string(conferenceId) + " '" + password + "'";
}

// A CMGRCallback that writes down every call, with its arguments and the
// thread it came on.
class RecordingManagerSink : public CMGRCallback
{
public:
  // One recorded callback; only the list that belongs to that callback is filled, the other two
  // stay empty.
  struct Call
  {
    std::string text;
    // Set by Add to the thread the callback ran on, so Run can check that every call came from the
    // message processor.
    const PThread* thread = nullptr;
    std::list<ConferenceRecord> conferences;
    std::list<OnlineUserRecord> users;
    std::list<ServerRecord> servers;
  };

  // The list arrives by value; it is kept in the Call so tests can check the records field by
  // field after the text.
  void OnConferenceListUpdated(std::list<ConferenceRecord> conferences) override
  {
    Call call;
    call.text = DescribeList("conferences", conferences, DescribeConference);
    call.conferences = conferences;
    Add(std::move(call));
  }
  // A count carries no list, so only the text is kept.
  void OnConferenceOnlineNumsUpdated(int conferenceId, int onlineCount) override
  {
    Call call;
    call.text = "count " + std::to_string(conferenceId) + "=" + std::to_string(onlineCount);
    Add(std::move(call));
  }
  void OnMGROnlineMemberListUpdated(std::list<OnlineUserRecord> users) override
  {
    Call call;
    call.text = DescribeList("users", users, DescribeUser);
    call.users = users;
    Add(std::move(call));
  }
  // Invitations double as Run's fence, so this callback both records a case's invitations and
  // marks where a case ends.
  void OnJoinConference(int conferenceId, const PString& password) override
  {
    Call call;
    call.text = Invite(conferenceId, Text(password));
    Add(std::move(call));
  }
  void OnClusterServerListUpdated(std::list<ServerRecord> servers) override
  {
    Call call;
    call.text = DescribeList("servers", servers, DescribeServer);
    call.servers = servers;
    Add(std::move(call));
  }

  // Returns a copy made under the lock, so callers can scan it while the processor thread keeps
  // appending.
  std::vector<Call> Calls() const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  // Used as a mark: every call at or after the returned index came after the mark was taken.
  size_t Count() const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls.size();
  }
  // The half-open range [from, to); a `to` past the end is clipped, so Texts(mark) gives
  // everything since the mark.
  std::vector<std::string> Texts(size_t from = 0, size_t to = SIZE_MAX) const
  {
    std::vector<std::string> texts;
    std::vector<Call> calls = Calls();
    for (size_t i = from; i < calls.size() && i < to; ++i)
      texts.push_back(calls[i].text);
    return texts;
  }
  // The index of the first call with that text at or after `from`.
  std::optional<size_t> WaitFor(const std::string& text, size_t from = 0) const
  {
    // Stays empty when WaitUntil gives up, which callers test with has_value().
    std::optional<size_t> found;
    // Each retry takes a fresh copy and rescans from `from`, so a matching call that arrives
    // between retries is still found.
    WaitUntil([&] {
      std::vector<Call> calls = Calls();
      for (size_t i = from; i < calls.size(); ++i)
        if (calls[i].text == text) {
          found = i;
          return true;
        }
      return false;
    });
    return found;
  }

private:
  // Stamps the thread before taking the lock; the stamp is whichever thread invoked the callback.
  void Add(Call call)
  {
    call.thread = PThread::Current();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(call));
  }

  // Mutable so the const readers can lock it.
  mutable std::mutex m_mutex;
  std::vector<Call> m_calls;
};

// ---------------------------------------------------------------------------
// Bodies as the manager writes them.

std::string Xml(const kivsim::ParamGroups& groups)
{
  // The kivsim body builder turns a list of item groups into the body the manager sends.
  return kivsim::BuildBody(groups);
}

// A conference's group: items 0 to 32 (the access list last), and item 33
// when clusterItem is given. Every other item carries a plain value.
kivsim::Group ConferenceGroup(const std::string& id, const std::string& name,
                              const std::string& access = "",
                              std::optional<std::string> clusterItem = std::nullopt)
{
  // Thirty-three items, index 0 to 32: the id first, the name second and the access list last at
  // index 32. Items 21 and 27 are the two size items that SizeItemsAreSplitAtTheFirstX overwrites.
  kivsim::Group items = {id, name, "2024-05-01 09:00", "2024-05-01 10:00", "admin", "", "",
                         "0", "16", "10.1.1.1", "6000", "6002", "6001", "6003", "", "1",
                         "1", "1", "1", "0", "0", "352x288", "0", "384", "0", "0", "0",
                         "704x576", "0", "0", "0", "0", access};
  // An appended item lands at index 33; the cases show "1" and "7" read as cluster mode 1, while
  // "0" and "on" read as 0.
  if (clusterItem)
    items.push_back(*clusterItem);
  return items;
}

// A group of n items, each "7".
kivsim::Group ShortGroup(size_t n)
{
  // A group too short to be a conference or a usable server; in ClusterModeIsItem33WhenPresent the
  // 32-item group is skipped without a log line and the group after it is still read.
  return kivsim::Group(n, "7");
}

kivsim::Group ServerGroup(const std::string& id, const std::string& zone,
                          const std::string& address)
{
  // Exactly eight items, the fewest a server group may have and still be kept.
  return {id, zone, address, "3", "4", "5", "6", "7"};
}

// Reads the engine's conference table rather than what the sink was told; a nonzero return gives a
// text no case expects, so a failure shows up as a mismatch.
std::string DescribeTable(CKIVProtocol& engine)
{
  std::list<ConferenceRecord> conferences;
  if (engine.GetConferenceList(conferences) != 0)
    return "GetConferenceList failed";
  return DescribeList("table", conferences, DescribeConference);
}

// ---------------------------------------------------------------------------
// A logged-in terminal of user 34 on a simulated manager.

class ManagerHandlersTest : public ::testing::Test
{
protected:
  // Each test gets its own simulator and engine, logged in as user 34 with no other account.
  void SetUp() override
  {
    kivsim::SimConfig config;
    config.keepAliveMs = 0;  // nothing but what the test sends
    config.AddAccount("own", "secret", "Own", kOwnUserId);
    ASSERT_TRUE(sim.Start(config));
    // Logs in first and sets the sink afterwards; SetUp then waits for the sink to receive the
    // greeting.
    ASSERT_EQ(engine.LoginToManager("own", "secret", sim.ManagerAddress().c_str()), 0);
    engine.SetMGRCallback(&sink);
    // The manager's greeting: the (empty) conference list, counts and
    // media servers, then the users online, of whom the only one is us.
    ASSERT_TRUE(sink.WaitFor("users []").has_value());
    // Only two calls are expected from the greeting: the empty counts message and the empty server
    // list report nothing, as the CountBodiesWithoutGroups and
    // ServerListsWithoutGroupsOrUsableGroups cases also show.
    ASSERT_EQ(sink.Texts(), (std::vector<std::string>{"conferences []", "users []"}));
  }

  // Drops the engine's pointer to the sink before the fixture's members are destroyed.
  void TearDown() override { engine.SetMGRCallback(nullptr); }

  // calls and records run in parallel: index i of each comes from the same callback.
  struct Outcome
  {
    std::vector<std::string> calls;
    std::vector<std::string> logs;  // the handlers' own log lines
    std::vector<RecordingManagerSink::Call> records;
  };

  // Sends the messages, then a fence, and returns what they caused.
  Outcome Run(const std::vector<std::pair<uint32_t, std::string>>& messages)
  {
    // The marks are taken before sending, so calls and log lines left over from SetUp or an
    // earlier Run are not counted.
    const size_t firstCall = sink.Count();
    const size_t firstLine = trace.Lines().size();
    // Raw sends write each body as given, so malformed and empty bodies reach the handlers
    // unchanged; every send must report 1.
    for (const auto& message : messages)
      EXPECT_EQ(sim.SendRawToUser(kOwnUserId, message.first, message.second), 1);
    // Fence numbers start at 9001 and grow with each Run, so a later Run can never mistake an
    // earlier fence for its own.
    const int fence = ++m_fence;
    // Built by the simulator from a well-formed group with text, id and an empty password, so it
    // always passes the invitation handler's checks.
    EXPECT_EQ(sim.SendToUser(kOwnUserId, kivsim::e_msg_join_conference,
                             {{"fence", std::to_string(fence), ""}}),
              1);
    // The case relies on the processor dispatching in queue order, so the fence's callback comes
    // after everything the earlier messages caused.
    std::optional<size_t> end = sink.WaitFor(Invite(fence, ""), firstCall);
    EXPECT_TRUE(end.has_value()) << "the fence never came";

    Outcome outcome;
    std::vector<RecordingManagerSink::Call> calls = sink.Calls();
    // The `end &&` test leaves the outcome empty when the fence never arrives, instead of taking
    // in calls of unknown origin.
    for (size_t i = firstCall; end && i < *end; ++i) {
      outcome.calls.push_back(calls[i].text);
      outcome.records.push_back(calls[i]);
      // Every callback must run on the engine's message-processor thread, not on the receive
      // thread or the test thread.
      EXPECT_EQ(calls[i].thread, engine.GetMessageProcessor()) << calls[i].text;
    }
    // Lines are read once the fence has come, so the handlers' complaints about earlier messages
    // are already in the capture.
    std::vector<TraceCapture::Line> lines = trace.Lines();
    // rfind with position 0 only matches at the start, so this keeps just the lines that begin
    // with "Handle", the handlers' own complaints.
    for (size_t i = firstLine; i < lines.size(); ++i)
      if (lines[i].text.rfind("Handle", 0) == 0)
        outcome.logs.push_back(lines[i].text);
    return outcome;
  }

  // The engine goes first, then its sink, then the manager it talked to.
  TraceCapture trace;
  // The members are destroyed in reverse order: the engine first, then the sink it calls, then the
  // simulator it is connected to.
  kivsim::Simulator sim;
  RecordingManagerSink sink;
  // Set by a test that lets the dispatcher run without the manager's sink.
  ::testing::StrictMock<MockMCUCallback> conference;
  // Its constructor runs after trace, sim, sink and conference, so everything it uses already
  // exists.
  TestEngine engine;

private:
  // Incremented before each use, so the first fence is 9001.
  int m_fence = 9000;
};

// ---------------------------------------------------------------------------
// The handlers' cases: messages in, callbacks and log lines out, and the
// conference table afterwards.

const char* const kListInvalid = "HandleUpdateConferenceListMessage(), -> invalid parameters! ";
// Compared byte for byte with the captured lines, so the trailing spaces on some texts and the
// missing comma in the server texts must stay exactly as written.
const char* const kCountXml = "HandleConferenceOnlineNumsUpdateMessage(), -> invalid xml format! ";
const char* const kCountParams = "HandleConferenceOnlineNumsUpdateMessage(), -> invalid parameters! ";
const char* const kUsersXml = "HandleUpdateMGROnlineMemberListMessage(), -> invalid xml format!";
const char* const kUsersParams = "HandleUpdateMGROnlineMemberListMessage(), -> invalid parameters!";
const char* const kJoinXml = "HandleJoingConferenceMessage(), -> invalid xml format!";
const char* const kJoinParams = "HandleJoingConferenceMessage(), -> invalid parameters!";
const char* const kServersXml = "HandleUpdateClusterServerListMessage() -> invalid xml format";
const char* const kServersParams = "HandleUpdateClusterServerListMessage() -> invalid parameters!";

// The message kinds the cases send, named after the kivsim message constants.
const uint32_t kList = kivsim::e_msg_conferencelist_update;
const uint32_t kCount = kivsim::e_msg_conference_members_count_update;
const uint32_t kUsers = kivsim::e_msg_mgr_logined_list;
const uint32_t kJoin = kivsim::e_msg_join_conference;
const uint32_t kServers = kivsim::e_msg_cluster_server_list;

// One table-driven case: the messages go out in order within a single Run, the calls and log lines
// are expected in order, and table is DescribeTable's text afterwards.
struct HandlerCase
{
  const char* name;
  std::vector<std::pair<uint32_t, std::string>> messages;
  std::vector<std::string> calls;
  std::vector<std::string> logs;
  std::string table;
};

// The access-list case shows the rule at work: the list is split at commas and each piece is
// compared whole with 34, so "134", "340,3" and "3,4" hide their conferences, while an empty list,
// "12,,34" and "3,34,34" show them. The list case keeps count 5=7 because conference 5 is listed
// again and drops the count of 6 because it is not. A repeated id keeps its first record in the
// table, and an id of "4294967295" reads back as -1.
const HandlerCase kHandlerCases[] = {
  {"AccessListPiecesAreWholeUserIds",
   {{kList, Xml({ConferenceGroup("1", "a", "12,34"), ConferenceGroup("2", "b", "3,4"),
                 ConferenceGroup("3", "c", "134"), ConferenceGroup("4", "d", ""),
                 ConferenceGroup("5", "e", "34"), ConferenceGroup("6", "f", "340,3"),
                 ConferenceGroup("7", "g", "1,34,5"), ConferenceGroup("8", "h", "12,,34"),
                 ConferenceGroup("9", "i", "3,34,34")})}},
   {"conferences [1 a n=0 c=0, 4 d n=0 c=0, 5 e n=0 c=0, 7 g n=0 c=0, 8 h n=0 c=0, "
    "9 i n=0 c=0]"},
   {},
   "table [1 a n=0 c=0, 4 d n=0 c=0, 5 e n=0 c=0, 7 g n=0 c=0, 8 h n=0 c=0, 9 i n=0 c=0]"},

  {"ClusterModeIsItem33WhenPresent",
   {{kList, Xml({ConferenceGroup("1", "no33"), ConferenceGroup("2", "one", "", "1"),
                 ConferenceGroup("3", "zero", "", "0"), ConferenceGroup("4", "seven", "", "7"),
                 ConferenceGroup("5", "text", "", "on"), ShortGroup(32),
                 ConferenceGroup("6", "last")})}},
   {"conferences [1 no33 n=0 c=0, 2 one n=0 c=1, 3 zero n=0 c=0, 4 seven n=0 c=1, "
    "5 text n=0 c=0, 6 last n=0 c=0]"},
   {},
   "table [1 no33 n=0 c=0, 2 one n=0 c=1, 3 zero n=0 c=0, 4 seven n=0 c=1, 5 text n=0 c=0, "
   "6 last n=0 c=0]"},

  {"EveryConferenceHiddenEmptiesTheTable",
   {{kList, Xml({ConferenceGroup("5", "a")})},
    {kList, Xml({ConferenceGroup("5", "a", "1,2"), ConferenceGroup("6", "b", "3")})}},
   {"conferences [5 a n=0 c=0]", "conferences []"},
   {},
   "table []"},

  {"ANewListKeepsTheCountsOfListedConferences",
   {{kList, Xml({ConferenceGroup("5", "a"), ConferenceGroup("6", "b")})},
    {kCount, Xml({{"5", "7"}, {"6", "2"}})},
    {kList, Xml({ConferenceGroup("7", "c"), ConferenceGroup("5", "a")})}},
   {"conferences [5 a n=0 c=0, 6 b n=0 c=0]", "count 5=7", "count 6=2",
    "conferences [7 c n=0 c=0, 5 a n=7 c=0]"},
   {},
   "table [5 a n=7 c=0, 7 c n=0 c=0]"},

  {"CountGroupsOfOtherSizesAreSkipped",
   {{kList, Xml({ConferenceGroup("5", "a"), ConferenceGroup("6", "b")})},
    {kCount, Xml({{"5", "3"}, {"6", "1", "9"}, {"7", "4"}, {"6"}, {"6", "8"}})}},
   {"conferences [5 a n=0 c=0, 6 b n=0 c=0]", "count 5=3", "count 7=4", "count 6=8"},
   {},
   "table [5 a n=3 c=0, 6 b n=8 c=0]"},

  {"CountBodiesWithoutGroups",
   {{kCount, Xml({})}, {kCount, "<kiv><p0>"}, {kCount, ""}},
   {},
   {kCountParams, kCountXml, kCountXml},
   "table []"},

  {"AListThatDoesNotParseKeepsTheTable",
   {{kList, Xml({ConferenceGroup("5", "a")})}, {kList, "not a document"}, {kList, ""}},
   {"conferences [5 a n=0 c=0]"},
   {kListInvalid, kListInvalid},
   "table [5 a n=0 c=0]"},

  {"ARepeatedIdKeepsItsFirstRecordInTheTable",
   {{kList, Xml({ConferenceGroup("5", "first"), ConferenceGroup("5", "second")})}},
   {"conferences [5 first n=0 c=0, 5 second n=0 c=0]"},
   {},
   "table [5 first n=0 c=0]"},

  {"IdsWrittenUnsignedReadBackSigned",
   {{kList, Xml({ConferenceGroup("4294967295", "minus"), ConferenceGroup("x9", "text")})},
    {kCount, Xml({{"4294967295", "3"}, {"0", "abc"}})}},
   {"conferences [-1 minus n=0 c=0, 0 text n=0 c=0]", "count -1=3", "count 0=0"},
   {},
   "table [-1 minus n=3 c=0, 0 text n=0 c=0]"},

  {"TheOwnUserIsLeftOutOfTheOnlineUsers",
   {{kUsers, Xml({{"4", "Bob"}, {"34", "Own"}, {"12", "Carol", "extra"}})}},
   {"users [4 Bob, 12 Carol]"},
   {},
   "table []"},

  {"AShortUserGroupDropsTheWholeUserList",
   {{kUsers, Xml({{"4", "Bob"}})}, {kUsers, Xml({{"4", "Bob"}, {"12"}, {"13", "Dan"}})}},
   {"users [4 Bob]"},
   {kUsersParams},
   "table []"},

  {"UserListsWithoutGroupsOrNotParsing",
   {{kUsers, Xml({})}, {kUsers, "<kiv>"}, {kUsers, ""}},
   {"users []"},
   {kUsersXml, kUsersXml},
   "table []"},

  {"InvitationsNeedThreeItemsInGroup0",
   {{kJoin, Xml({{"Alice invites you", "5", "pw"}})},
    {kJoin, Xml({{"", "4294967295", ""}})},
    {kJoin, Xml({{"text", "5"}})},
    {kJoin, Xml({{"text"}, {"text", "5", "pw"}})},
    {kJoin, Xml({})},
    {kJoin, "<other/>"},
    {kJoin, ""}},
   {Invite(5, "pw"), Invite(-1, "")},
   {kJoinParams, kJoinParams, kJoinParams, kJoinXml, kJoinXml},
   "table []"},

  {"ServerGroupsOfFewerThanEightItemsAreDropped",
   {{kServers, Xml({ServerGroup("1", "north", "10.0.0.1"),
                    {"2", "short", "10.0.0.2", "3", "4", "5", "6"},
                    {"3", "long", "10.0.0.3", "-3", "40001", "40002", "-6", "99", "extra"},
                    ServerGroup("s4", "text", "10.0.0.4")})}},
   {"servers [1 north 10.0.0.1 3/4/5/6/7 2000,2000,2000,2000,2000, "
    "3 long 10.0.0.3 -3/40001/40002/-6/99 2000,2000,2000,2000,2000, "
    "0 text 10.0.0.4 3/4/5/6/7 2000,2000,2000,2000,2000]"},
   {},
   "table []"},

  {"ServerListsWithoutGroupsOrUsableGroups",
   {{kServers, Xml({})}, {kServers, "<kiv><ct>"}, {kServers, ""},
    {kServers, Xml({ShortGroup(7), ShortGroup(1)})}},
   {"servers []"},
   {kServersParams, kServersXml, kServersXml},
   "table []"},
};

// Makes gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const HandlerCase& c, std::ostream* os)
{
  *os << c.name;
}

// The fixture with its logged-in engine, run once for each entry of kHandlerCases.
class ManagerHandlerCaseTest : public ManagerHandlersTest,
                               public ::testing::WithParamInterface<HandlerCase>
{
};

TEST_P(ManagerHandlerCaseTest, CallbacksLogLinesAndTable)
{
  const HandlerCase& c = GetParam();
  // A fresh fixture per case means the table starts empty, so the expected table holds only what
  // the case sent.
  Outcome outcome = Run(c.messages);
  EXPECT_EQ(outcome.calls, c.calls);
  EXPECT_EQ(outcome.logs, c.logs);
  EXPECT_EQ(DescribeTable(engine), c.table);
}

// Each case's name becomes its test name, so the names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Handlers, ManagerHandlerCaseTest, ::testing::ValuesIn(kHandlerCases),
                         [](const ::testing::TestParamInfo<HandlerCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ManagerHandlersTest, WithoutAManagerSinkTheTablesAreStillKept)
{
  // A conference sink alone lets the dispatcher run; the manager's messages
  // then update the engine's tables and report nothing.
  engine.SetMCUCallback(&conference);
  // The conference sink is set before the manager's sink is cleared, so the dispatcher keeps
  // running; the strict mock fails the test if any conference callback arrives.
  engine.SetMGRCallback(nullptr);
  const size_t calls = sink.Count();
  // No sink call can serve as a fence here, so completion is measured by the processor's trace
  // lines instead.
  const size_t processed = trace.ProcessingLines().size();
  const std::vector<std::pair<uint32_t, std::string>> messages = {
    {kList, Xml({ConferenceGroup("5", "a"), ConferenceGroup("6", "b", "1")})},
    {kCount, Xml({{"5", "4"}})},
    {kUsers, Xml({{"4", "Bob"}, {"34", "Own"}})},
    {kJoin, Xml({{"text", "5", "pw"}})},
    {kServers, Xml({ServerGroup("1", "north", "10.0.0.1")})},
  };
  for (const auto& message : messages)
    ASSERT_EQ(sim.SendRawToUser(kOwnUserId, message.first, message.second), 1);
  // Waits until one processing line per message has appeared and the receive queue is empty, which
  // means all five messages were handled.
  ASSERT_TRUE(WaitUntil([&] {
    return trace.ProcessingLines().size() >= processed + messages.size() &&
           engine.GetReceivedQueueLength() == 0;
  }));

  // The count of 5 is applied and conference 6 is hidden by its access list "1", exactly as when a
  // sink is set.
  EXPECT_EQ(DescribeTable(engine), "table [5 a n=4 c=0]");
  std::list<OnlineUserRecord> users;
  ASSERT_EQ(engine.GetMGROnlineMemberList(users), 0);
  // The kept user list also leaves out the own user 34.
  EXPECT_EQ(DescribeList("users", users, DescribeUser), "users [4 Bob]");

  // Nothing was kept back for the sink either.
  engine.SetMGRCallback(&sink);
  // The manager's sink is restored before the conference sink is cleared.
  engine.SetMCUCallback(nullptr);
  // Restoring the sink replays nothing: updates handled without a sink are not stored for it.
  EXPECT_EQ(sink.Count(), calls);
  // A Run with no messages sends only the fence, so any call before it would be a late report.
  EXPECT_TRUE(Run({}).calls.empty());
}

// ---------------------------------------------------------------------------
// Records built from full groups.

TEST_F(ManagerHandlersTest, AFullConferenceGroupFillsEveryField)
{
  // All 34 items, index 0 to 33; item 32 is an empty access list and item 33 is the cluster item.
  const kivsim::Group items = {
    "77", "名称", "2024-05-01 09:00", "2024-05-01 11:30", "creator", "pass", "chair",
    "107", "24", "192.168.7.9", "16000", "16011", "16012", "16013", "text14", "9",
    "1", "0", "2", "0", "120", "640x480", "122", "768", "124", "-125", "126",
    "1280x720", "128", "129", "130", "4294967295", "", "1"};
  // Guards against miscounted items, since one missing item would shift every field after it.
  ASSERT_EQ(items.size(), 34u);
  // The order is count, list, count: records[0] is "count 77=5", records[1] is the list and
  // records[2] is "count 77=6".
  Outcome outcome = Run({{kCount, Xml({{"77", "5"}})}, {kList, Xml({items})},
                         {kCount, Xml({{"77", "6"}})}});
  // The count of 77 sent before the list is still reported, though it does not reach the list that
  // follows.
  ASSERT_EQ(outcome.records.size(), 3u);
  ASSERT_EQ(outcome.records[1].conferences.size(), 1u);

  std::list<ConferenceRecord> table;
  ASSERT_EQ(engine.GetConferenceList(table), 0);
  ASSERT_EQ(table.size(), 1u);

  // The callback's record (the count was not known before the list) and
  // the table's (counted since).
  const std::pair<const ConferenceRecord*, int> records[] = {
    {&outcome.records[1].conferences.front(), 0}, {&table.front(), 6}};
  // The same field checks run on both records; only the online count differs, 0 in the callback
  // and 6 in the table.
  for (const auto& entry : records) {
    const ConferenceRecord& r = *entry.first;
    EXPECT_EQ(r.id, 77);
    EXPECT_EQ(Text(r.name), "名称");
    EXPECT_EQ(Text(r.startTime), "2024-05-01 09:00");
    EXPECT_EQ(Text(r.endTime), "2024-05-01 11:30");
    EXPECT_EQ(Text(r.creator), "creator");
    EXPECT_EQ(Text(r.conferencePassword), "pass");
    EXPECT_EQ(Text(r.chairmanPassword), "chair");
    EXPECT_EQ(r.value7, 107);
    EXPECT_EQ(r.onlineCount, entry.second);
    EXPECT_EQ(r.roomSize, 24);
    EXPECT_EQ(Text(r.text14), "text14");
    EXPECT_EQ(Text(r.serverAddress), "192.168.7.9");
    EXPECT_EQ(Text(r.signalPort), "16000");
    EXPECT_EQ(Text(r.audioPort), "16011");
    EXPECT_EQ(Text(r.videoPort), "16012");
    EXPECT_EQ(Text(r.videoPort2), "16013");
    EXPECT_EQ(r.audioCodec, 9);
    EXPECT_EQ(r.echoCancellation, 1);   // item 16 "1"
    EXPECT_EQ(r.gainControl, 0);        // item 17 "0"
    EXPECT_EQ(r.noiseSuppression, 1);   // item 18 "2": nonzero
    EXPECT_EQ(r.voiceDetection, 0);     // item 19 "0"
    EXPECT_EQ(r.value20, 120);
    EXPECT_EQ(r.sizeAWidth, 640);
    EXPECT_EQ(r.sizeAHeight, 480);
    EXPECT_EQ(r.value22, 122);
    EXPECT_EQ(r.bandwidth, 768);
    EXPECT_EQ(r.value24, 124);
    EXPECT_EQ(r.value25, -125);
    EXPECT_EQ(r.value26, 126);
    EXPECT_EQ(r.sizeBWidth, 1280);
    EXPECT_EQ(r.sizeBHeight, 720);
    EXPECT_EQ(r.value28, 128);
    EXPECT_EQ(r.value29, 129);
    EXPECT_EQ(r.value30, 130);
    // "4294967295" is read back as the signed -1.
    EXPECT_EQ(r.value31, -1);
    EXPECT_EQ(r.clusterMode, 1);
  }
}

// One size item and the width and height it should give.
struct SizeCase
{
  const char* item;
  int32_t width;
  int32_t height;
};

TEST_F(ManagerHandlersTest, SizeItemsAreSplitAtTheFirstX)
{
  // Each item is split at its first 'x' and each side is read as a number, a missing or
  // non-numeric side giving 0: "1x2x3" gives 1 and 2, "7x" gives 7 and 0, "wide" gives 0 and 0.
  const SizeCase cases[] = {
    {"352x288", 352, 288}, {"", 0, 0},        {"640", 640, 0},  {"x480", 0, 480},
    {"1x2x3", 1, 2},       {"wide", 0, 0},    {"7x", 7, 0},
  };
  kivsim::ParamGroups groups;
  int id = 1;
  for (const SizeCase& c : cases) {
    kivsim::Group items = ConferenceGroup(std::to_string(id++), "s");
    // Items 21 and 27 get the same text, so both size pairs are checked against the same
    // expectation.
    items[21] = c.item;
    items[27] = c.item;
    groups.push_back(items);
  }
  Outcome outcome = Run({{kList, Xml(groups)}});
  ASSERT_EQ(outcome.records.size(), 1u);
  // One conference per case, read back in the order the groups were sent.
  ASSERT_EQ(outcome.records[0].conferences.size(), std::size(cases));
  auto record = outcome.records[0].conferences.begin();
  for (const SizeCase& c : cases) {
    EXPECT_EQ(record->sizeAWidth, c.width) << c.item;
    EXPECT_EQ(record->sizeAHeight, c.height) << c.item;
    EXPECT_EQ(record->sizeBWidth, c.width) << c.item;
    EXPECT_EQ(record->sizeBHeight, c.height) << c.item;
    ++record;
  }
}

// Golden records, laid out byte by byte (little-endian 32-bit fields).
void PutLE32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
  // Puts the low byte first: 0xFFFFFFFE becomes FE FF FF FF.
  for (int i = 0; i < 4; ++i)
    bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void PutText(std::vector<uint8_t>& bytes, size_t offset, const std::string& text)
{
  // Copies the text without a terminator; the vectors start as zeros, so the NUL and the padding
  // after each text are already there.
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

template <typename Record>
std::vector<uint8_t> BytesOf(const Record& record)
{
  // Takes the record's raw bytes, padding included, so this test compares the whole memory layout
  // rather than field values.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(p, p + sizeof(Record));
}

TEST_F(ManagerHandlersTest, AServerRecordFromAFullGroupEqualsItsByteImage)
{
  // The zone and the address are longer than their fields allow: the zone
  // keeps 1023 bytes, the address 49, each with a NUL and zeros after it.
  std::string zone;
  // Grows the zone past 1100 bytes, well beyond the 1023 it can keep.
  for (int i = 0; zone.size() < 1100; ++i)
    zone += "zone" + std::to_string(i) + ";";
  // Four 15-character addresses joined by three slashes make 63 bytes, 14 more than the 49 that
  // are kept.
  const std::string address = "192.168.100.200/192.168.100.201/192.168.100.202/192.168.100.203";
  // The first group's id of 4294967294 reads back as -2, and its negative values stay negative.
  Outcome outcome = Run({{kServers, Xml({{"4294967294", zone, address, "-3", "40001", "40002",
                                          "-6", "99"},
                                         {"2", "南区", "10.0.0.2", "0", "1", "2", "3", "4"}})}});
  ASSERT_EQ(outcome.records.size(), 1u);
  ASSERT_EQ(outcome.records[0].servers.size(), 2u);

  // The expected image is 1168 bytes: the id at 0, the zone field from 4 to 1028, the address
  // field from 1028 to 1128, five ints from 1128 and the five delays from 1148.
  std::vector<uint8_t> first(1168, 0);
  PutLE32(first, 0, 0xFFFFFFFEu);                 // server id -2
  PutText(first, 4, zone.substr(0, 1023));        // zone, NUL at 1027
  PutText(first, 1028, address.substr(0, 49));    // address, NUL at 1077
  PutLE32(first, 1128, static_cast<uint32_t>(-3));
  PutLE32(first, 1132, 40001);
  PutLE32(first, 1136, 40002);
  PutLE32(first, 1140, static_cast<uint32_t>(-6));
  PutLE32(first, 1144, 99);
  // All five delays are 2000 in every record, though the group carries no delay items.
  for (size_t i = 0; i < 5; ++i)
    PutLE32(first, 1148 + 4 * i, 2000);

  std::vector<uint8_t> second(1168, 0);
  PutLE32(second, 0, 2);
  // The name's UTF-8 bytes are stored as received.
  PutText(second, 4, "南区");
  PutText(second, 1028, "10.0.0.2");
  PutLE32(second, 1128, 0);
  PutLE32(second, 1132, 1);
  PutLE32(second, 1136, 2);
  PutLE32(second, 1140, 3);
  PutLE32(second, 1144, 4);
  for (size_t i = 0; i < 5; ++i)
    PutLE32(second, 1148 + 4 * i, 2000);

  EXPECT_EQ(BytesOf(outcome.records[0].servers.front()), first);
  EXPECT_EQ(BytesOf(outcome.records[0].servers.back()), second);
}

TEST_F(ManagerHandlersTest, AnOnlineUserRecordEqualsItsByteImage)
{
  // UTF-8 bytes as received: a name of 302 bytes keeps its first 255, even
  // where that cuts a character; one of exactly 255 bytes stays whole.
  std::string longName = "ab";
  // Two ASCII bytes plus 100 characters of three UTF-8 bytes each make 302 bytes.
  for (int i = 0; i < 100; ++i)
    longName += "名";
  const std::string exactName(255, 'n');
  Outcome outcome =
      Run({{kUsers, Xml({{"7", longName}, {"8", exactName}, {"4294967295", ""}})}});
  ASSERT_EQ(outcome.records.size(), 1u);
  ASSERT_EQ(outcome.records[0].users.size(), 3u);
  auto user = outcome.records[0].users.begin();

  // 260 bytes: a 4-byte id and a 256-byte name field, so a kept name of 255 bytes still leaves
  // room for the NUL.
  std::vector<uint8_t> expected(260, 0);
  PutLE32(expected, 0, 7);
  // Cutting at 255 bytes keeps the 2 ASCII bytes and 84 whole characters, 254 bytes in all, plus
  // the first byte of the 85th character.
  PutText(expected, 4, longName.substr(0, 255));
  EXPECT_EQ(BytesOf(*user++), expected);

  expected.assign(260, 0);
  PutLE32(expected, 0, 8);
  PutText(expected, 4, exactName);
  EXPECT_EQ(BytesOf(*user++), expected);

  expected.assign(260, 0);
  // An id of "4294967295" is stored as -1, all four bytes FF; the empty name leaves the field
  // zeroed.
  PutLE32(expected, 0, 0xFFFFFFFFu);
  EXPECT_EQ(BytesOf(*user), expected);
}

// ---------------------------------------------------------------------------
// The online-user list the engine keeps (GetMGROnlineMemberList).

TEST_F(ManagerHandlersTest, TheKeptOnlineUsersFollowTheLastUserList)
{
  std::list<OnlineUserRecord> users;
  // The own user 34 is left out of the kept list as well as out of the callback.
  Run({{kUsers, Xml({{"4", "Bob"}, {"34", "Own"}, {"12", "Carol"}})}});
  ASSERT_EQ(engine.GetMGROnlineMemberList(users), 0);
  EXPECT_EQ(DescribeList("users", users, DescribeUser), "users [4 Bob, 12 Carol]");

  // A list that does not parse leaves it; a short group empties it.
  Run({{kUsers, "garbage"}});
  // "garbage" fails to parse, so the list kept from the previous message stays.
  ASSERT_EQ(engine.GetMGROnlineMemberList(users), 0);
  EXPECT_EQ(DescribeList("users", users, DescribeUser), "users [4 Bob, 12 Carol]");
  // One short group drops the whole list, including the well-formed Eve.
  Run({{kUsers, Xml({{"5", "Eve"}, {"6"}})}});
  ASSERT_EQ(engine.GetMGROnlineMemberList(users), 0);
  EXPECT_EQ(DescribeList("users", users, DescribeUser), "users []");
}

TEST_F(ManagerHandlersTest, TheOnlineUsersAreCopiedWholeWhileTheHandlerRewritesThem)
{
  // The caller's thread copies while the processor replaces the list with
  // lists of different lengths; each copy is one of the lists sent.
  // (Ids from 101 on: the own user 34 would be left out.)
  kivsim::ParamGroups small = {{"101", "u101"}};
  // Two hundred users with ids 101 to 300, so a full copy has 200 records in increasing id order.
  kivsim::ParamGroups large;
  for (int i = 101; i <= 300; ++i)
    large.push_back({std::to_string(i), "u" + std::to_string(i)});
  std::vector<std::pair<uint32_t, std::string>> messages;
  // Forty messages alternating large and small; the last, index 39, is odd, so the final list is
  // the single user 101.
  for (int i = 0; i < 40; ++i)
    messages.push_back({kUsers, Xml(i % 2 == 0 ? large : small)});

  std::atomic<bool> done(false);
  std::atomic<int> bad(0);
  // Reads as fast as it can while the processor rewrites the list; 0 is allowed because the
  // greeting's empty list is still kept until the first message is handled.
  std::thread reader([&] {
    std::list<OnlineUserRecord> users;
    while (!done) {
      engine.GetMGROnlineMemberList(users);
      // Any size other than 0, 1 or 200 means the copy mixed two lists or was taken mid-rewrite.
      if (users.size() != 0 && users.size() != 1 && users.size() != 200)
        ++bad;
      // Ids must run 101, 102 and so on with no gap, which a torn copy would break.
      int expectedId = 101;
      for (const OnlineUserRecord& user : users)
        if (user.userId != expectedId++)
          ++bad;
    }
  });
  // Run returns only after the fence, so all forty lists have been handled before the reader is
  // stopped.
  Outcome outcome = Run(messages);
  done = true;
  reader.join();
  // Each user-list message yields exactly one callback.
  EXPECT_EQ(outcome.calls.size(), messages.size());
  EXPECT_EQ(bad, 0);
  std::list<OnlineUserRecord> last;
  ASSERT_EQ(engine.GetMGROnlineMemberList(last), 0);
  EXPECT_EQ(DescribeList("users", last, DescribeUser), "users [101 u101]");
}

// ---------------------------------------------------------------------------
// Against the simulated manager's own lists.

kivsim::Conference MakeConference(uint32_t id, const std::string& name,
                                 std::vector<uint32_t> access = {}, uint32_t online = 0)
{
  // The simulator's own conference record, which it turns into list and count messages itself.
  kivsim::Conference c;
  c.id = id;
  c.name = name;
  c.accessList = std::move(access);
  c.onlineCount = online;
  return c;
}

// Builds a fuller manager configuration and leaves starting the simulator and logging in to each
// test, so a test can change config first.
class ManagerListsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    config.keepAliveMs = 0;
    config.AddAccount("own", "secret", "Own", kOwnUserId);
    config.AddAccount("user3", "pw3", "Three", 3);
    config.AddAccount("bob", "pw4", "Bob", 4);
    config.AddAccount("carol", "pw12", "Carol", 12);
    // Conference 5 has no access list and 2 online; 6 allows users 12 and 34; 7 allows users 3 and
    // 4.
    config.AddConference(MakeConference(5, "Open", {}, 2));
    config.AddConference(MakeConference(6, "Team", {12, 34}, 1));
    config.AddConference(MakeConference(7, "Other", {3, 4}));
    // Hidden conferences are never listed to any user, as the expectations below show for
    // conference 8.
    kivsim::Conference hidden = MakeConference(8, "Hidden");
    hidden.hidden = true;
    config.AddConference(hidden);
    // Conference 9 is the only one listed with c=1.
    kivsim::Conference cluster = MakeConference(9, "Cluster");
    cluster.clusterMode = true;
    config.AddConference(cluster);
    kivsim::MediaServer north;
    north.id = 1;
    north.zone = "north";
    north.load = 10;
    config.AddMediaServer(north);
    kivsim::MediaServer south;
    south.id = 2;
    south.zone = "south";
    // A negative value3 and a nonzero value6 check that the server numbers pass through with their
    // signs.
    south.value3 = -1;
    south.value6 = 6;
    config.AddMediaServer(south);
  }

  kivsim::SimConfig config;
  kivsim::Simulator sim;
};

TEST_F(ManagerListsTest, AfterLoginTheLauncherGetsTheListsInOrderAndLaterCounts)
{
  // Started here, not in SetUp, so a test could still change config first.
  ASSERT_TRUE(sim.Start(config));
  // Bob is online first; his terminal never sets a sink.
  TestEngine bob;
  // Bob logs in first so that the own user's greeting already lists him.
  ASSERT_EQ(bob.LoginToManager("bob", "pw4", sim.ManagerAddress().c_str()), 0);
  // Bob's greeting (list, counts, servers, users) has been sent before ours
  // begins, so that its users message does not come between our lists.
  ASSERT_TRUE(WaitUntil([&] { return bob.GetReceivedQueueLength() >= 4; }));

  // Declared after bob and before engine, so it is destroyed after the engine that calls it.
  RecordingManagerSink sink;
  TestEngine engine;
  ASSERT_EQ(engine.LoginToManager("own", "secret", sim.ManagerAddress().c_str()), 0);
  engine.SetMGRCallback(&sink);
  // The users message ends the greeting, so once it has arrived, the whole greeting has.
  ASSERT_TRUE(sink.WaitFor("users [4 Bob]").has_value());

  // The expected server text is built from the simulator's effective configuration, so values this
  // test leaves unset come out as the simulator fills them.
  std::string servers = "servers [";
  for (const kivsim::MediaServer& m : sim.EffectiveConfig().mediaServers) {
    // A separator goes before every server except the one with id 1, so the text is right only
    // while that server comes first.
    if (m.id != 1)
      servers += ", ";
    servers += std::to_string(m.id) + " " + m.zone + " " + m.address + " " +
               std::to_string(m.value3) + "/" + std::to_string(m.probePort) + "/" +
               std::to_string(m.mediaPort) + "/" + std::to_string(m.value6) + "/" +
               std::to_string(m.load) + " 2000,2000,2000,2000,2000";
  }
  servers += "]";
  // Conference 7 is not ours and 8 is not listed at all; the count of 7
  // still reaches the launcher.
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{
                "conferences [5 Open n=0 c=0, 6 Team n=0 c=0, 9 Cluster n=0 c=1]",
                "count 5=2", "count 6=1", "count 7=0", "count 9=0", servers,
                "users [4 Bob]"}));
  // The table holds the counts the greeting sent after the list, while the list callback itself
  // showed n=0.
  EXPECT_EQ(DescribeTable(engine), "table [5 Open n=2 c=0, 6 Team n=1 c=0, 9 Cluster n=0 c=1]");

  // A count changes, another user logs in, and the manager invites us.
  size_t mark = sink.Count();
  // A single count message follows: the sink gets "count 5=9" and the table's record for 5 is
  // updated.
  sim.SetOnlineCount(5, 9);
  ASSERT_TRUE(sink.WaitFor("count 5=9", mark).has_value());
  EXPECT_EQ(DescribeTable(engine), "table [5 Open n=9 c=0, 6 Team n=1 c=0, 9 Cluster n=0 c=1]");

  TestEngine carol;
  ASSERT_EQ(carol.LoginToManager("carol", "pw12", sim.ManagerAddress().c_str()), 0);
  ASSERT_TRUE(sink.WaitFor("users [4 Bob, 12 Carol]", mark).has_value());
  // The simulator sends the invitation with this text, conference 6 and the password, which arrive
  // as "invite 6 'teampw'".
  ASSERT_TRUE(sim.InviteUser(kOwnUserId, 6, "teampw", "Bob invites you"));
  ASSERT_TRUE(sink.WaitFor(Invite(6, "teampw"), mark).has_value());
  EXPECT_EQ(sink.Texts(mark), (std::vector<std::string>{"count 5=9", "users [4 Bob, 12 Carol]",
                                                          Invite(6, "teampw")}));

  // A new list keeps the counts of the conferences that stay.
  std::vector<kivsim::Conference> conferences = {MakeConference(6, "Team", {12, 34}, 1),
                                                 MakeConference(10, "New", {34})};
  mark = sink.Count();
  // Replacing the conference list makes the simulator send the new list and then its counts, so
  // "count 10=0" is the last call to wait for.
  sim.SetConferences(conferences);
  ASSERT_TRUE(sink.WaitFor("count 10=0", mark).has_value());
  EXPECT_EQ(sink.Texts(mark),
            (std::vector<std::string>{"conferences [6 Team n=1 c=0, 10 New n=0 c=0]",
                                      "count 6=1", "count 10=0"}));

  // Every call since login, across all the updates, must have come on the message-processor
  // thread.
  for (const RecordingManagerSink::Call& call : sink.Calls())
    EXPECT_EQ(call.thread, engine.GetMessageProcessor()) << call.text;
  // The simulator records anything the engine sent that broke its protocol; none is expected.
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}

// One account and the first conference-list text its login should produce.
struct AccessCase
{
  const char* account;
  const char* password;
  const char* expected;
};

void PrintTo(const AccessCase& c, std::ostream* os)
{
  *os << c.account;
}

// Runs the same login check for each account, all on the same configured conferences.
class ManagerAccessTest : public ManagerListsTest,
                          public ::testing::WithParamInterface<AccessCase>
{
};

TEST_P(ManagerAccessTest, EachUserSeesTheConferencesOfItsAccessLists)
{
  ASSERT_TRUE(sim.Start(config));
  RecordingManagerSink sink;
  TestEngine engine;
  ASSERT_EQ(engine.LoginToManager(GetParam().account, GetParam().password,
                                  sim.ManagerAddress().c_str()),
            0);
  engine.SetMGRCallback(&sink);
  // The conference list is the first message of the greeting, so the first call alone shows what
  // this user can see.
  ASSERT_TRUE(WaitUntil([&] { return sink.Count() >= 1; }));
  EXPECT_EQ(sink.Texts(0, 1), (std::vector<std::string>{GetParam().expected}));
}

INSTANTIATE_TEST_SUITE_P(
    Users, ManagerAccessTest,
    ::testing::Values(
        AccessCase{"own", "secret", "conferences [5 Open n=0 c=0, 6 Team n=0 c=0, 9 Cluster n=0 c=1]"},
        AccessCase{"carol", "pw12", "conferences [5 Open n=0 c=0, 6 Team n=0 c=0, 9 Cluster n=0 c=1]"},
        AccessCase{"user3", "pw3", "conferences [5 Open n=0 c=0, 7 Other n=0 c=0, 9 Cluster n=0 c=1]"},
        AccessCase{"bob", "pw4", "conferences [5 Open n=0 c=0, 7 Other n=0 c=0, 9 Cluster n=0 c=1]"}),
    [](const ::testing::TestParamInfo<AccessCase>& info) {
      // The account names become test names, so they must stay unique identifiers.
      return std::string(info.param.account);
    });

}  // namespace
