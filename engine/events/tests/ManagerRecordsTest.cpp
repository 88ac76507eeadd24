// The records the manager handlers build from full groups (conference,
// server and online-user records, byte for byte) and the online-user list
// the engine keeps (fixture: ManagerHandlersFixture.h).
#include "ManagerHandlersFixture.h"

namespace {

using namespace managerhandlers;

// Records built from full groups.

TEST_F(ManagerHandlersTest, AFullConferenceGroupFillsEveryField)
{
  const kivsim::Group items = {
    "77", "名称", "2024-05-01 09:00", "2024-05-01 11:30", "creator", "pass", "chair",
    "107", "24", "192.168.7.9", "16000", "16011", "16012", "16013", "text14", "9",
    "1", "0", "2", "0", "120", "640x480", "122", "768", "124", "-125", "126",
    "1280x720", "128", "129", "130", "4294967295", "", "1"};
  ASSERT_EQ(items.size(), 34u);
  Outcome outcome = Run({{kCount, Xml({{"77", "5"}})}, {kList, Xml({items})},
                         {kCount, Xml({{"77", "6"}})}});
  ASSERT_EQ(outcome.records.size(), 3u);
  ASSERT_EQ(outcome.records[1].conferences.size(), 1u);

  std::list<ConferenceRecord> table;
  ASSERT_EQ(engine.GetConferenceList(table), 0);
  ASSERT_EQ(table.size(), 1u);

  // The callback's record (the count was not known before the list) and
  // the table's (counted since).
  const std::pair<const ConferenceRecord*, int> records[] = {
    {&outcome.records[1].conferences.front(), 0}, {&table.front(), 6}};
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
    EXPECT_EQ(r.value31, -1);
    EXPECT_EQ(r.clusterMode, 1);
  }
}

struct SizeCase
{
  const char* item;
  int32_t width;
  int32_t height;
};

TEST_F(ManagerHandlersTest, SizeItemsAreSplitAtTheFirstX)
{
  const SizeCase cases[] = {
    {"352x288", 352, 288}, {"", 0, 0},        {"640", 640, 0},  {"x480", 0, 480},
    {"1x2x3", 1, 2},       {"wide", 0, 0},    {"7x", 7, 0},
  };
  kivsim::ParamGroups groups;
  int id = 1;
  for (const SizeCase& c : cases) {
    kivsim::Group items = ConferenceGroup(std::to_string(id++), "s");
    items[21] = c.item;
    items[27] = c.item;
    groups.push_back(items);
  }
  Outcome outcome = Run({{kList, Xml(groups)}});
  ASSERT_EQ(outcome.records.size(), 1u);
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
  for (int i = 0; i < 4; ++i)
    bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void PutText(std::vector<uint8_t>& bytes, size_t offset, const std::string& text)
{
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

template <typename Record>
std::vector<uint8_t> BytesOf(const Record& record)
{
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(p, p + sizeof(Record));
}

TEST_F(ManagerHandlersTest, AServerRecordFromAFullGroupEqualsItsByteImage)
{
  // The zone and the address are longer than their fields allow: the zone
  // keeps 1023 bytes, the address 49, each with a NUL and zeros after it.
  std::string zone;
  for (int i = 0; zone.size() < 1100; ++i)
    zone += "zone" + std::to_string(i) + ";";
  const std::string address = "192.168.100.200/192.168.100.201/192.168.100.202/192.168.100.203";
  Outcome outcome = Run({{kServers, Xml({{"4294967294", zone, address, "-3", "40001", "40002",
                                          "-6", "99"},
                                         {"2", "南区", "10.0.0.2", "0", "1", "2", "3", "4"}})}});
  ASSERT_EQ(outcome.records.size(), 1u);
  ASSERT_EQ(outcome.records[0].servers.size(), 2u);

  std::vector<uint8_t> first(1168, 0);
  PutLE32(first, 0, 0xFFFFFFFEu);                 // server id -2
  PutText(first, 4, zone.substr(0, 1023));        // zone, NUL at 1027
  PutText(first, 1028, address.substr(0, 49));    // address, NUL at 1077
  PutLE32(first, 1128, static_cast<uint32_t>(-3));
  PutLE32(first, 1132, 40001);
  PutLE32(first, 1136, 40002);
  PutLE32(first, 1140, static_cast<uint32_t>(-6));
  PutLE32(first, 1144, 99);
  for (size_t i = 0; i < 5; ++i)
    PutLE32(first, 1148 + 4 * i, 2000);

  std::vector<uint8_t> second(1168, 0);
  PutLE32(second, 0, 2);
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
  for (int i = 0; i < 100; ++i)
    longName += "名";
  const std::string exactName(255, 'n');
  Outcome outcome =
      Run({{kUsers, Xml({{"7", longName}, {"8", exactName}, {"4294967295", ""}})}});
  ASSERT_EQ(outcome.records.size(), 1u);
  ASSERT_EQ(outcome.records[0].users.size(), 3u);
  auto user = outcome.records[0].users.begin();

  std::vector<uint8_t> expected(260, 0);
  PutLE32(expected, 0, 7);
  PutText(expected, 4, longName.substr(0, 255));
  EXPECT_EQ(BytesOf(*user++), expected);

  expected.assign(260, 0);
  PutLE32(expected, 0, 8);
  PutText(expected, 4, exactName);
  EXPECT_EQ(BytesOf(*user++), expected);

  expected.assign(260, 0);
  PutLE32(expected, 0, 0xFFFFFFFFu);
  EXPECT_EQ(BytesOf(*user), expected);
}

// ---------------------------------------------------------------------------
// The online-user list the engine keeps (GetMGROnlineMemberList).

TEST_F(ManagerHandlersTest, TheKeptOnlineUsersFollowTheLastUserList)
{
  std::list<OnlineUserRecord> users;
  Run({{kUsers, Xml({{"4", "Bob"}, {"34", "Own"}, {"12", "Carol"}})}});
  ASSERT_EQ(engine.GetMGROnlineMemberList(users), 0);
  EXPECT_EQ(DescribeList("users", users, DescribeUser), "users [4 Bob, 12 Carol]");

  // A list that does not parse leaves it; a short group empties it.
  Run({{kUsers, "garbage"}});
  ASSERT_EQ(engine.GetMGROnlineMemberList(users), 0);
  EXPECT_EQ(DescribeList("users", users, DescribeUser), "users [4 Bob, 12 Carol]");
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
  kivsim::ParamGroups large;
  for (int i = 101; i <= 300; ++i)
    large.push_back({std::to_string(i), "u" + std::to_string(i)});
  std::vector<std::pair<uint32_t, std::string>> messages;
  for (int i = 0; i < 40; ++i)
    messages.push_back({kUsers, Xml(i % 2 == 0 ? large : small)});

  std::atomic<bool> done(false);
  std::atomic<int> bad(0);
  std::thread reader([&] {
    std::list<OnlineUserRecord> users;
    while (!done) {
      engine.GetMGROnlineMemberList(users);
      if (users.size() != 0 && users.size() != 1 && users.size() != 200)
        ++bad;
      int expectedId = 101;
      for (const OnlineUserRecord& user : users)
        if (user.userId != expectedId++)
          ++bad;
      // A pause before the next copy, as any caller makes: the lock goes to
      // whoever asks first once it is free, and a reader taking it again at
      // once keeps a processor that was woken too late from it. Under load
      // one such reader held the processor off for ten seconds.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  Outcome outcome = Run(messages);
  done = true;
  reader.join();
  EXPECT_EQ(outcome.calls.size(), messages.size());
  EXPECT_EQ(bad, 0);
  std::list<OnlineUserRecord> last;
  ASSERT_EQ(engine.GetMGROnlineMemberList(last), 0);
  EXPECT_EQ(DescribeList("users", last, DescribeUser), "users [101 u101]");
}

}  // namespace
