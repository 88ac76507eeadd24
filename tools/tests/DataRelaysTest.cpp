// The simulator's relays of the data activities, driven by raw-socket
// terminals with a signal and a data channel each: file starts and packets
// in order to the right members, the first or every completion to the
// sender, two members' files to one receiver interleaved or one at a time,
// a slow data channel held back and released, offers only
// to the member named, answers to transfer requests, action records,
// scroll positions only from the synchronising chairman, network-status
// reports and a data channel closed in the middle of a file.
#include "KivSim.h"
#include "RawClient.h"
#include "SimTestConfig.h"

#include <gtest/gtest.h>

namespace kivsim {
namespace {

using test::Message;
using test::RawClient;
using namespace std::chrono_literals;

constexpr std::uint32_t kConf = 6;
constexpr std::uint32_t kA = 393219;
constexpr std::uint32_t kB = 393220;
constexpr std::uint32_t kC = 393221;

constexpr std::uint32_t kStart = 2000036;
constexpr std::uint32_t kPacket = 2000038;
constexpr std::uint32_t kComplete = 2000039;
constexpr std::uint32_t kOffer = 2000040;
constexpr std::uint32_t kRequest = 2000041;
constexpr std::uint32_t kAllow = 2000042;
constexpr std::uint32_t kVote = 2000045;
constexpr std::uint32_t kScroll = 2000050;
constexpr std::uint32_t kNetworkStatus = 2000057;

std::string T(std::uint32_t id) { return std::to_string(id); }

std::string Packet(std::uint32_t transferId, std::uint32_t sender, const std::string& data) {
  std::string out;
  for (std::uint32_t v : {transferId, sender})
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
  return out + data;
}

class Terminal {
 public:
  Terminal(Simulator& sim, std::uint32_t id, std::string name) : sim_(sim), id_(id), name_(std::move(name)) {}

  void Join() {
    ASSERT_TRUE(signal_.Connect(sim_.SignalPort()));
    ASSERT_TRUE(signal_.Send(e_msg_open_channel, 0, {{name_, T(id_), "0", "1"}}));
    auto answer = signal_.Read();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->Item(0, 0), "1");
    EXPECT_EQ(answer->header.senderId, serverSender_);
    auto leave = signal_.Read();
    ASSERT_TRUE(leave);
    ASSERT_EQ(leave->header.msgId, e_msg_allow_create_collaborative_viewing);
    EXPECT_EQ(leave->header.senderId, serverSender_);
    // The data channel's opening is not answered.
    const std::uint64_t before = sim_.LastSeq();
    ASSERT_TRUE(data_.Connect(sim_.SignalPort()));
    ASSERT_TRUE(data_.Send(e_msg_open_channel, 0, {{name_, T(id_), "3", "1"}}));
    const std::uint32_t id = id_;
    ASSERT_TRUE(sim_.WaitForEvent(
        [id](const ConnectionEvent& e) {
          return e.kind == EventKind::ChannelOpened && e.channel == kDataChannel && e.peerId == id;
        },
        5000ms, before));
  }
  // The next message of that id on a channel, skipping member lists and
  // the room's state.
  Message Expect(RawClient& c, std::uint32_t msgId) {
    for (;;) {
      auto m = c.Read(5000ms);
      if (!m) {
        ADD_FAILURE() << id_ << " expected " << msgId << " and got nothing";
        return Message();
      }
      if (m->header.msgId == msgId) return *m;
      if (m->header.msgId == e_msg_memberlist_update || m->header.msgId == e_msg_set_chairman ||
          m->header.msgId == e_msg_start_chairman_sync || m->header.msgId == e_msg_channel_heartbeat)
        continue;
      ADD_FAILURE() << id_ << " expected " << msgId << " and got " << m->header.msgId;
      return *m;
    }
  }
  // Nothing but lists and state until a marker of that id arrives.
  void ExpectOnlyMarker(RawClient& c, std::uint32_t markerId) {
    Message m = Expect(c, markerId);
    EXPECT_EQ(m.header.msgId, markerId);
  }
  void Send(RawClient& c, std::uint32_t msgId, const std::string& body, std::uint32_t extra = 0) {
    ASSERT_TRUE(c.SendRaw(msgId, id_, body, extra));
  }

  Simulator& sim_;
  std::uint32_t id_;
  std::string name_;
  std::uint32_t serverSender_ = 0;  // the id on the server's own messages
  RawClient signal_;
  RawClient data_;
};

class SimDataRelaysTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(test::TestConfig()); }
  void Start(const SimConfig& config) {
    ASSERT_TRUE(sim_.Start(config));
    for (Terminal* t : {&a_, &b_, &c_}) {
      t->serverSender_ = config.serverSenderId;
      t->Join();
    }
    ASSERT_EQ(sim_.Members(kConf).size(), 3u);
  }

  Simulator sim_;
  Terminal a_{sim_, kA, "Alice"};
  Terminal b_{sim_, kB, "Bob"};
  Terminal c_{sim_, kC, "Carol"};
};

TEST_F(SimDataRelaysTest, ASharedFileReachesOnlyItsRequesterInOrderAndTheSenderHearsOneCompletion) {
  // A offers file 7 to B alone.
  const std::string offer = BuildBody({{"7", "a.txt", "10", "1", "0", T(kA)}});
  a_.Send(a_.signal_, kOffer, offer, kB);
  Message got = b_.Expect(b_.signal_, kOffer);
  EXPECT_EQ(got.body, offer);
  EXPECT_EQ(got.header.senderId, kA);
  EXPECT_EQ(got.header.extraParam, kB);

  // B asks for it; A may go ahead.
  b_.Send(b_.signal_, kRequest, BuildBody({{T(kB), T(kA), "7"}}));
  EXPECT_EQ(a_.Expect(a_.signal_, kAllow).groups, (ParamGroups{{"1", "7"}}));

  const std::string start = BuildBody({{"7", "a.txt", "10", "1", "3", T(kA)}});
  a_.Send(a_.data_, kStart, start);
  a_.Send(a_.data_, kPacket, Packet(7, kA, "01234"));
  a_.Send(a_.data_, kPacket, Packet(7, kA, "56789"));
  EXPECT_EQ(b_.Expect(b_.data_, kStart).body, start);
  EXPECT_EQ(b_.Expect(b_.data_, kPacket).body, Packet(7, kA, "01234"));
  EXPECT_EQ(b_.Expect(b_.data_, kPacket).body, Packet(7, kA, "56789"));

  const std::string done = BuildBody({{"7", T(kA)}});
  b_.Send(b_.signal_, kComplete, done);
  const Message confirmed = a_.Expect(a_.signal_, kComplete);
  EXPECT_EQ(confirmed.body, done);
  EXPECT_EQ(confirmed.header.senderId, kB) << "relayed as the receiver wrote it";
  // A second confirmation is not passed on. It is sent once B's has come
  // through: on two connections the server's order of the two is not the
  // order they were written in.
  c_.Send(c_.signal_, kComplete, done);

  // One completion only: the next thing A hears after C's is B's marker.
  ASSERT_TRUE(sim_.WaitForCount(kComplete, 2, 3s));
  b_.Send(b_.signal_, kVote, "marker");
  EXPECT_EQ(a_.Expect(a_.signal_, kVote).body, "marker");

  // C saw none of the file: the first thing on its data channel is the
  // page image that follows, which goes to everyone.
  const std::string page = BuildBody({{"65537", "1.jpg", "0", "0", "0", T(kA)}});
  a_.Send(a_.data_, kStart, page);
  EXPECT_EQ(c_.Expect(c_.data_, kStart).body, page);
  EXPECT_TRUE(sim_.ProtocolErrors().empty()) << sim_.ProtocolErrors().front();
}

// The readings the protocol leaves open: which sender id the server puts
// on what it says itself, and whether a receiver's confirmation of a file
// reaches the sender as written or as the server's own word.
struct SenderCase {
  const char* name;
  std::uint32_t serverSender;
  bool completionFromServer;
  std::uint32_t completionSender;  // what the file's sender sees
};

class SimServerSenderTest : public SimDataRelaysTest,
                            public ::testing::WithParamInterface<SenderCase> {
 protected:
  void SetUp() override {
    SimConfig config = test::TestConfig();
    config.serverSenderId = GetParam().serverSender;
    config.completionFromServer = GetParam().completionFromServer;
    Start(config);
  }
};

TEST_P(SimServerSenderTest, TheServersOwnMessagesCarryItsIdAndAConfirmationTheChosenOne) {
  const SenderCase& c = GetParam();
  b_.Send(b_.signal_, kRequest, BuildBody({{T(kB), T(kA), "7"}}));
  EXPECT_EQ(a_.Expect(a_.signal_, kAllow).header.senderId, c.serverSender);

  a_.Send(a_.data_, kStart, BuildBody({{"7", "a.txt", "2", "1", "0", T(kA)}}));
  a_.Send(a_.data_, kPacket, Packet(7, kA, "ab"));
  EXPECT_EQ(b_.Expect(b_.data_, kStart).header.senderId, kA) << "a member's message keeps its id";
  EXPECT_EQ(b_.Expect(b_.data_, kPacket).header.senderId, kA);
  b_.Send(b_.signal_, kComplete, BuildBody({{"7", T(kA)}}));
  const Message relayed = a_.Expect(a_.signal_, kComplete);
  EXPECT_EQ(relayed.body, BuildBody({{"7", T(kA)}}));
  EXPECT_EQ(relayed.header.senderId, c.completionSender);

  // A file nobody asked for: the server confirms it itself.
  a_.Send(a_.data_, kStart, BuildBody({{"8", "b.txt", "0", "1", "0", T(kA)}}));
  const Message own = a_.Expect(a_.signal_, kComplete);
  EXPECT_EQ(own.body, BuildBody({{"8", T(kA)}}));
  EXPECT_EQ(own.header.senderId, c.serverSender);
  EXPECT_TRUE(sim_.ProtocolErrors().empty()) << sim_.ProtocolErrors().front();
}

INSTANTIATE_TEST_SUITE_P(
    Readings, SimServerSenderTest,
    ::testing::Values(SenderCase{"ServerZeroCompletionRelayed", 0, false, kB},
                      SenderCase{"ServerZeroCompletionFromServer", 0, true, 0},
                      SenderCase{"ServerOtherIdCompletionRelayed", 4242, false, kB},
                      SenderCase{"ServerOtherIdCompletionFromServer", 4242, true, 4242}),
    [](const ::testing::TestParamInfo<SenderCase>& info) { return std::string(info.param.name); });

TEST(SimFileReadingsConfig, TheFileReadingsAreReadFromTheSimulatorSection) {
  SimConfig c;
  std::string error;
  ASSERT_TRUE(SimConfig::Parse("[simulator]\nevery_confirmation = 1\nfile_relay = one_at_a_time\n", c, &error))
      << error;
  EXPECT_TRUE(c.everyConfirmation);
  EXPECT_EQ(c.fileRelay, FileRelay::OneAtATime);
  SimConfig d;
  ASSERT_TRUE(SimConfig::Parse("[simulator]\nfile_relay = interleaved\n", d, &error)) << error;
  EXPECT_FALSE(d.everyConfirmation);
  EXPECT_EQ(d.fileRelay, FileRelay::Interleaved);
  EXPECT_FALSE(SimConfig::Parse("[simulator]\nfile_relay = sideways\n", d, &error));
  EXPECT_FALSE(SimConfig::Parse("[simulator]\nevery_confirmation = 2\n", d, &error));
}

// A page image reaches B and C, and both confirm it: the sender hears the
// first only, or both.
class SimConfirmationsTest : public SimDataRelaysTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SimConfig config = test::TestConfig();
    config.everyConfirmation = GetParam();
    Start(config);
  }
};

TEST_P(SimConfirmationsTest, EveryReceiversConfirmationReachesTheSenderOrOnlyTheFirst) {
  const std::string start = BuildBody({{"65537", "1.jpg", "2", "0", "0", T(kA)}});
  a_.Send(a_.data_, kStart, start);
  a_.Send(a_.data_, kPacket, Packet(65537, kA, "jp"));
  const std::string done = BuildBody({{"65537", T(kA)}});
  for (Terminal* t : {&b_, &c_}) {
    EXPECT_EQ(t->Expect(t->data_, kStart).body, start);
    t->Expect(t->data_, kPacket);
    t->Send(t->signal_, kComplete, done);
    ASSERT_TRUE(sim_.WaitForMessage(
        [t](const ReceivedMessage& m) { return m.msgId() == kComplete && m.peerId == t->id_; }, 3s));
  }
  EXPECT_EQ(a_.Expect(a_.signal_, kComplete).header.senderId, kB);
  if (GetParam()) {
    EXPECT_EQ(a_.Expect(a_.signal_, kComplete).header.senderId, kC);
  }
  // Nothing more: the next thing A hears is B's marker.
  b_.Send(b_.signal_, kVote, "marker");
  EXPECT_EQ(a_.Expect(a_.signal_, kVote).body, "marker");
  EXPECT_TRUE(sim_.ProtocolErrors().empty()) << sim_.ProtocolErrors().front();
}

INSTANTIATE_TEST_SUITE_P(Readings, SimConfirmationsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Every" : "FirstOnly");
                         });

// A's page image is half way at C when B's begins: C gets B's file in
// between, or only once A's has all its bytes. A, receiving nothing else,
// gets B's file at once either way.
class SimFileRelayTest : public SimDataRelaysTest, public ::testing::WithParamInterface<FileRelay> {
 protected:
  void SetUp() override {
    SimConfig config = test::TestConfig();
    config.fileRelay = GetParam();
    Start(config);
  }
};

TEST_P(SimFileRelayTest, TwoMembersFilesReachAThirdInterleavedOrOneAtATime) {
  const std::string aStart = BuildBody({{"65537", "1.jpg", "4", "0", "0", T(kA)}});
  const std::string bStart = BuildBody({{"131073", "1.jpg", "2", "0", "0", T(kB)}});
  a_.Send(a_.data_, kStart, aStart);
  a_.Send(a_.data_, kPacket, Packet(65537, kA, "ab"));
  EXPECT_EQ(c_.Expect(c_.data_, kStart).body, aStart);
  EXPECT_EQ(c_.Expect(c_.data_, kPacket).body, Packet(65537, kA, "ab"));
  b_.Send(b_.data_, kStart, bStart);
  b_.Send(b_.data_, kPacket, Packet(131073, kB, "xy"));
  EXPECT_EQ(a_.Expect(a_.data_, kStart).body, bStart);
  EXPECT_EQ(a_.Expect(a_.data_, kPacket).body, Packet(131073, kB, "xy"));
  // The server has dealt with B's file: A's last packet comes after it.
  a_.Send(a_.data_, kPacket, Packet(65537, kA, "cd"));

  std::vector<std::string> atC;
  while (atC.size() < 3) {
    auto m = c_.data_.Read(5000ms);
    ASSERT_TRUE(m) << "C got " << atC.size() << " of three";
    if (m->header.msgId == kStart || m->header.msgId == kPacket) atC.push_back(m->body);
  }
  const std::vector<std::string> interleaved = {bStart, Packet(131073, kB, "xy"), Packet(65537, kA, "cd")};
  const std::vector<std::string> oneAtATime = {Packet(65537, kA, "cd"), bStart, Packet(131073, kB, "xy")};
  EXPECT_EQ(atC, GetParam() == FileRelay::Interleaved ? interleaved : oneAtATime);
  EXPECT_TRUE(sim_.ProtocolErrors().empty()) << sim_.ProtocolErrors().front();
}

INSTANTIATE_TEST_SUITE_P(Readings, SimFileRelayTest,
                         ::testing::Values(FileRelay::Interleaved, FileRelay::OneAtATime),
                         [](const ::testing::TestParamInfo<FileRelay>& info) {
                           return std::string(info.param == FileRelay::Interleaved ? "Interleaved"
                                                                                    : "OneAtATime");
                         });

TEST_F(SimDataRelaysTest, ASlowDataChannelIsHeldBackAndReleasedInOrder) {
  sim_.HoldDataChannelAfterPackets(kA, 1);
  const std::string start = BuildBody({{"65537", "1.jpg", "6", "0", "0", T(kA)}});
  a_.Send(a_.data_, kStart, start);
  for (const char* data : {"ab", "cd", "ef"}) a_.Send(a_.data_, kPacket, Packet(65537, kA, data));
  EXPECT_EQ(b_.Expect(b_.data_, kStart).body, start);
  EXPECT_EQ(b_.Expect(b_.data_, kPacket).body, Packet(65537, kA, "ab"));
  ASSERT_TRUE(sim_.WaitForCount(kPacket, 3, 3s));
  // Held: what C sends after A's packets reaches B first.
  const std::string cStart = BuildBody({{"196609", "1.jpg", "0", "0", "0", T(kC)}});
  c_.Send(c_.data_, kStart, cStart);
  EXPECT_EQ(b_.Expect(b_.data_, kStart).body, cStart);
  sim_.ReleaseDataChannel(kA);
  EXPECT_EQ(b_.Expect(b_.data_, kPacket).body, Packet(65537, kA, "cd"));
  EXPECT_EQ(b_.Expect(b_.data_, kPacket).body, Packet(65537, kA, "ef"));
  EXPECT_TRUE(sim_.ProtocolErrors().empty()) << sim_.ProtocolErrors().front();
}

TEST_F(SimDataRelaysTest, AnOfferToASimulatedMemberIsDroppedAndOneToAStrangerIsAnError) {
  constexpr std::uint32_t kSimulated = (kConf << 16) | 9u;
  constexpr std::uint32_t kStranger = (kConf << 16) | 10u;
  ASSERT_TRUE(sim_.AddSimulatedMember(kSimulated, "Dave"));
  const std::string offer = BuildBody({{"8", "b.txt", "4", "1", "0", T(kA)}});
  a_.Send(a_.signal_, kOffer, offer, kSimulated);
  a_.Send(a_.signal_, kOffer, offer, kStranger);
  ASSERT_TRUE(sim_.WaitForCount(kOffer, 2, 3s));
  // Neither reached a terminal: the next thing B hears is C's marker.
  c_.Send(c_.signal_, kVote, "marker");
  EXPECT_EQ(b_.Expect(b_.signal_, kVote).body, "marker");
  const std::vector<std::string> errors = sim_.ProtocolErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(T(kStranger)), std::string::npos) << errors[0];
}

TEST_F(SimDataRelaysTest, APageImageGoesToEveryoneElseAndAFileNobodyAskedForIsConfirmedByTheServer) {
  const std::string start = BuildBody({{"65538", "2.jpg", "3", "0", "0", T(kA)}});
  a_.Send(a_.data_, kStart, start);
  a_.Send(a_.data_, kPacket, Packet(65538, kA, "jpg"));
  for (Terminal* t : {&b_, &c_}) {
    EXPECT_EQ(t->Expect(t->data_, kStart).body, start);
    EXPECT_EQ(t->Expect(t->data_, kPacket).body, Packet(65538, kA, "jpg"));
  }

  a_.Send(a_.data_, kStart, BuildBody({{"9", "x.bin", "2", "1", "0", T(kA)}}));
  a_.Send(a_.data_, kPacket, Packet(9, kA, "xy"));
  EXPECT_EQ(a_.Expect(a_.signal_, kComplete).groups, (ParamGroups{{"9", T(kA)}}));
}

TEST_F(SimDataRelaysTest, ScrollPositionsPassOnlyFromTheSynchronisingChairman) {
  a_.Send(a_.signal_, kScroll, BuildBody({{"0", "10", "20"}}));
  ASSERT_TRUE(sim_.SetChairman(kConf, kA));
  a_.Send(a_.signal_, e_msg_start_chairman_sync, BuildBody({{T(kA)}}));
  ASSERT_TRUE(sim_.WaitForMessage(e_msg_start_chairman_sync, 3s));
  a_.Send(a_.signal_, kScroll, BuildBody({{"1", "30", "40"}}));
  EXPECT_EQ(b_.Expect(b_.signal_, kScroll).groups, (ParamGroups{{"1", "30", "40"}}));
  const auto errors = sim_.ProtocolErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("synchronising chairman"), std::string::npos) << errors[0];
}

TEST_F(SimDataRelaysTest, TheNetworkStatusCountsTheRelayedBytesOfEachMember) {
  b_.Send(b_.signal_, e_msg_start_network_status_report, std::string());
  // B's request and A's record come on connections of their own: until B's
  // first report the server may not have taken the request yet, and a
  // second that passed before it is reported to nobody.
  b_.Expect(b_.signal_, kNetworkStatus);
  a_.Send(a_.signal_, kVote, std::string(984, 'v'));  // 1000 bytes with the header
  ASSERT_TRUE(b_.signal_.ReadUntil(kVote));  // past the reports of earlier seconds
  // The second in which the record passed shows it (a report may come
  // just before it).
  bool seen = false;
  for (int i = 0; i < 3 && !seen; ++i) {
    Message report = b_.Expect(b_.signal_, kNetworkStatus);
    ASSERT_EQ(report.groups.size(), 3u);
    for (const Group& g : report.groups) EXPECT_EQ(g.size(), 5u);
    EXPECT_EQ(report.groups[0][0], T(kA));
    EXPECT_EQ(report.groups[1][0], T(kB));
    seen = ReadNumber(report.groups[0][1]) > 0;
    if (seen) {
      EXPECT_GT(ReadNumber(report.groups[1][2]), 0u) << "B received it";
    }
  }
  EXPECT_TRUE(seen) << "A's record is counted as sent";
  EXPECT_EQ(a_.signal_.ReadUntil(kNetworkStatus, 1500ms).has_value(), false)
      << "A did not ask for reports";
}

TEST_F(SimDataRelaysTest, TheDataChannelCanBeClosedInTheMiddleOfAFile) {
  sim_.CloseDataChannelAfterPackets(kA, 2);
  a_.Send(a_.data_, kStart, BuildBody({{"5", "5.jpg", "30", "0", "0", T(kA)}}));
  for (int i = 0; i < 3; ++i) a_.Send(a_.data_, kPacket, Packet(5, kA, "0123456789"));
  EXPECT_TRUE(a_.data_.WaitClosed());
  b_.Expect(b_.data_, kStart);
  b_.Expect(b_.data_, kPacket);
  b_.Expect(b_.data_, kPacket);
}

}  // namespace
}  // namespace kivsim
