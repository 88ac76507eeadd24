// The manager event handlers case by case: messages in, callbacks and log
// lines out, and the tables kept without a sink (fixture:
// ManagerHandlersFixture.h).
#include "ManagerHandlersFixture.h"

namespace {

using namespace managerhandlers;

// The handlers' cases: messages in, callbacks and log lines out, and the
// conference table afterwards.

const char* const kListInvalid = "HandleUpdateConferenceListMessage(), -> invalid parameters! ";
// The expected log lines are compared whole with EXPECT_EQ, so each must match the handler's text
// exactly, trailing spaces included: the list and count lines end in a space, the others do not.
const char* const kCountXml = "HandleConferenceOnlineNumsUpdateMessage(), -> invalid xml format! ";
const char* const kCountParams = "HandleConferenceOnlineNumsUpdateMessage(), -> invalid parameters! ";
const char* const kUsersXml = "HandleUpdateMGROnlineMemberListMessage(), -> invalid xml format!";
const char* const kUsersParams = "HandleUpdateMGROnlineMemberListMessage(), -> invalid parameters!";
const char* const kJoinXml = "HandleJoingConferenceMessage(), -> invalid xml format!";
const char* const kJoinParams = "HandleJoingConferenceMessage(), -> invalid parameters!";
const char* const kServersXml = "HandleUpdateClusterServerListMessage() -> invalid xml format";
const char* const kServersParams = "HandleUpdateClusterServerListMessage() -> invalid parameters!";

// One handler case: messages are (message id, body) pairs sent in order, calls and logs are the
// sink callbacks and log lines they must cause in order, and table is DescribeTable after the last
// message.
struct HandlerCase
{
  const char* name;
  std::vector<std::pair<uint32_t, std::string>> messages;
  std::vector<std::string> calls;
  std::vector<std::string> logs;
  std::string table;
};

// Reading the cases: a conference stays visible when its access list is empty or names 34 (the
// user the online list leaves out as its own) as a whole comma-separated piece, so "134" and
// "340,3" hide theirs. Callbacks keep message order while the table reads in ascending id order (7
// then 5 becomes 5 then 7). Ids are read unsigned and shown signed, so 4294967295 is -1, and text
// ids such as "x9" read as 0. A repeated id is reported twice, but the table keeps the first
// record. Counts carry over a new list for ids still listed.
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

// Lets gtest print a failing parameter by its name rather than by its raw bytes.
void PrintTo(const HandlerCase& c, std::ostream* os)
{
  *os << c.name;
}

class ManagerHandlerCaseTest : public ManagerHandlersTest,
                               public ::testing::WithParamInterface<HandlerCase>
{
};

// Each case runs on a fresh fixture, so a table left by one case never reaches another.
TEST_P(ManagerHandlerCaseTest, CallbacksLogLinesAndTable)
{
  const HandlerCase& c = GetParam();
  // Run sends the case's messages and gathers what the sink and the log received while they were
  // handled.
  Outcome outcome = Run(c.messages);
  EXPECT_EQ(outcome.calls, c.calls);
  EXPECT_EQ(outcome.logs, c.logs);
  EXPECT_EQ(DescribeTable(engine), c.table);
}

// gtest accepts only letters, digits and underscores in generated names, and each name must be
// unique, so every case's name is written as an identifier.
INSTANTIATE_TEST_SUITE_P(Handlers, ManagerHandlerCaseTest, ::testing::ValuesIn(kHandlerCases),
                         [](const ::testing::TestParamInfo<HandlerCase>& info) {
                           return std::string(info.param.name);
                         });

// Without the manager sink the handlers still keep their tables: the hidden conference 6 is left
// out, and user 34 is missing from the online list.
TEST_F(ManagerHandlersTest, WithoutAManagerSinkTheTablesAreStillKept)
{
  // A conference sink alone lets the dispatcher run; the manager's messages
  // then update the engine's tables and report nothing.
  engine.SetMCUCallback(&conference);
  // The conference sink set just before is what keeps the dispatcher running once the manager sink
  // is removed.
  engine.SetMGRCallback(nullptr);
  // Baselines taken before sending, so the checks below count only what these messages cause.
  const size_t calls = sink.Count();
  const size_t processed = trace.ProcessingLines().size();
  const std::vector<std::pair<uint32_t, std::string>> messages = {
    {kList, Xml({ConferenceGroup("5", "a"), ConferenceGroup("6", "b", "1")})},
    {kCount, Xml({{"5", "4"}})},
    {kUsers, Xml({{"4", "Bob"}, {"34", "Own"}})},
    {kJoin, Xml({{"text", "5", "pw"}})},
    {kServers, Xml({ServerGroup("1", "north", "10.0.0.1")})},
  };
  // Each body is sent raw to the own user id; the result must be 1 for every send, or waiting for
  // processing lines would time out.
  for (const auto& message : messages)
    ASSERT_EQ(sim.SendRawToUser(kOwnUserId, message.first, message.second), 1);
  // The wait needs both conditions: one more processing line for each message sent, and an empty
  // received queue, so no handler is still running when the tables are read.
  ASSERT_TRUE(WaitUntil([&] {
    return trace.ProcessingLines().size() >= processed + messages.size() &&
           engine.GetReceivedQueueLength() == 0;
  }));

  // Conference 6 is hidden because its access list "1" does not name 34, and the count of 4 for
  // conference 5 is applied to its record.
  EXPECT_EQ(DescribeTable(engine), "table [5 a n=4 c=0]");
  std::list<OnlineUserRecord> users;
  // A result of 0 is the success value asserted here; the list holds Bob only, since the own entry
  // 34 is dropped as in the case table.
  ASSERT_EQ(engine.GetMGROnlineMemberList(users), 0);
  EXPECT_EQ(DescribeList("users", users, DescribeUser), "users [4 Bob]");

  // Nothing was kept back for the sink either.
  engine.SetMGRCallback(&sink);
  engine.SetMCUCallback(nullptr);
  EXPECT_EQ(sink.Count(), calls);
  EXPECT_TRUE(Run({}).calls.empty());
}

}  // namespace
