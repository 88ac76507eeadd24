// The console program's commands, run against a simulator with a raw
// terminal in conference 6 that sees what each command sends.
#include "ConsoleCommands.h"
#include "KivSim.h"
#include "RawClient.h"
#include "SimFixture.h"
#include "SimTestConfig.h"

#include <gtest/gtest.h>

namespace kivsim {
namespace {

using test::RawClient;
using namespace std::chrono_literals;

// The member id packs the conference in the high 16 bits and the user in the low ones: 6 << 16 is
// 393216, plus 3 gives 393219, plus 9 gives 393225.
constexpr std::uint32_t kAlice = 393219;  // conference 6, user 3
constexpr std::uint32_t kSim = 393225;    // conference 6, user 9 (simulated)

class SimConsoleTest : public test::SimFixture {
 protected:
  // Alice opens her signal channel with her member id, channel "0" and "1", and must be accepted
  // with "1". Reading up to her member list consumes every message the join itself sends, so each
  // later Next sees only what a console command sent.
  void SetUp() override {
    ASSERT_TRUE(sim_.Start(test::TestConfig()));
    ASSERT_TRUE(alice_.Connect(sim_.SignalPort()));
    ASSERT_TRUE(alice_.Send(e_msg_open_channel, 0, {{"Alice", "393219", "0", "1"}}));
    auto answer = alice_.Read();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->Item(0, 0), "1");
    ASSERT_TRUE(alice_.ReadUntil(e_msg_memberlist_update));
  }

  // Each output line ends with a newline, so a command that prints nothing, such as a blank line,
  // yields an empty string.
  std::string Run(const std::string& line) {
    const std::vector<std::string> out = RunConsoleCommand(sim_, line);
    std::string text;
    for (const std::string& l : out) text += l + "\n";
    return text;
  }

  // The next message to Alice, which must have that id.
  test::Message Next(std::uint32_t msgId) {
    // Waits up to three seconds. On silence it records a failure and returns an empty Message, so
    // the caller's own checks fail instead of dereferencing nothing.
    auto m = alice_.Read(3s);
    if (!m) {
      ADD_FAILURE() << "nothing came, expected " << msgId;
      return test::Message();
    }
    EXPECT_EQ(m->header.msgId, msgId);
    return *m;
  }

  RawClient alice_;
};

// Commands run in this order, and each Next reads Alice's next message, so moving a command shifts
// every later expectation.
TEST_F(SimConsoleTest, CommandsDriveTheConferenceServer) {
  EXPECT_NE(Run("add 393225 Sim Member").find("simulated member 393225"), std::string::npos);
  test::Message list = Next(e_msg_memberlist_update);
  // One leading group plus one per member: with Alice and the simulated member that makes three.
  ASSERT_EQ(list.groups.size(), 3u);
  EXPECT_EQ(list.groups[2], (Group{"393225", "Sim Member", "0", "1"}));

  Run("chairman 6 393225");
  EXPECT_EQ(Next(e_msg_set_chairman).groups, (ParamGroups{{"393225"}}));
  Run("speak 393219 1");
  EXPECT_EQ(Next(e_msg_speaking_member_list).groups, (ParamGroups{{"393219"}}));
  Run("right 393219 1");
  EXPECT_EQ(Next(e_msg_data_operation_member_list).groups, (ParamGroups{{"393219"}}));
  Run("lock 6 1");
  EXPECT_EQ(Next(e_msg_lock_unlock_status).groups, (ParamGroups{{"1"}}));
  EXPECT_NE(Run("ending 6 15").find("told 1 terminal(s)"), std::string::npos);
  EXPECT_EQ(Next(e_msg_notify_conference_coming_to_end).groups, (ParamGroups{{"15"}}));

  // The command keeps the spaces inside the text and drops those around it, so " good   morning "
  // arrives as "good   morning".
  Run("chat 393225 393219  good   morning ");
  test::Message chat = Next(e_msg_chat_message);
  EXPECT_EQ(chat.header.senderId, kSim);
  EXPECT_EQ(chat.header.extraParam, kAlice);
  ASSERT_EQ(chat.groups.size(), 1u);
  ASSERT_EQ(chat.groups[0].size(), 10u);
  EXPECT_EQ(chat.groups[0][0], "good   morning");

  Run("rolling 6 notice text");
  EXPECT_EQ(Next(e_msg_rolling_text).groups, (ParamGroups{{"notice text"}}));
  Run("kick 393219");
  test::Message kick = Next(e_msg_kicked_by_chairman);
  EXPECT_EQ(kick.header.senderId, kSim);
  EXPECT_EQ(kick.header.extraParam, kAlice);

  const std::string room = Run("room 6");
  EXPECT_NE(room.find("chairman 393225"), std::string::npos) << room;
  EXPECT_NE(room.find("locked"), std::string::npos) << room;
  EXPECT_NE(room.find("393219 Alice speaking data-right"), std::string::npos) << room;
  EXPECT_NE(room.find("393225 Sim Member (simulated)"), std::string::npos) << room;

  Run("chairman 6 none");
  // "none" is sent as 4294967295, the largest 32-bit value. The test then expects the room no
  // longer locked, though no unlock command was run.
  EXPECT_EQ(Next(e_msg_set_chairman).groups, (ParamGroups{{"4294967295"}}));
  EXPECT_FALSE(sim_.Room(6).locked);
  Run("remove 393225");
  // With the simulated member gone, the list falls back from three groups to two.
  EXPECT_EQ(Next(e_msg_memberlist_update).groups.size(), 2u);

  // Ending at once sends an empty meeting-over message and then closes Alice's connection.
  EXPECT_NE(Run("end 6 0").find("told 1 terminal(s)"), std::string::npos);
  EXPECT_TRUE(Next(e_msg_meeting_over).body.empty());
  EXPECT_TRUE(alice_.WaitClosed());
  EXPECT_TRUE(Errors().empty());
}

// A console line and a piece of text its output must contain.
struct BadLine {
  const char* line;
  const char* answer;
};

class SimConsoleBad : public SimConsoleTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(SimConsoleBad, IsRefusedAndSendsNothing) {
  // The line is run a second time only to show its output when the check fails.
  EXPECT_NE(Run(GetParam().line).find(GetParam().answer), std::string::npos)
      << Run(GetParam().line);
  // Nothing went to Alice before a marker sent now.
  ASSERT_TRUE(sim_.SendToMember(393219, kSignalChannel, 2999999, {{"marker"}}));
  // Any message a refused command had sent would arrive before the marker and fail this check.
  EXPECT_EQ(Next(2999999).Item(0, 0), "marker");
}

// Malformed lines point to help, well-formed lines naming an unknown or unsuitable target are
// refused, and a bad time for end gets the usage text.
INSTANTIATE_TEST_SUITE_P(
    SimLines, SimConsoleBad,
    ::testing::Values(BadLine{"dance 6", "help lists"}, BadLine{"chairman 6", "help lists"},
                      BadLine{"chairman 6 393299", "refused"},  // nobody of that id
                      BadLine{"speak 393219 yes", "help lists"},
                      BadLine{"speak 99 1", "refused"}, BadLine{"end 6 soon", "usage"},
                      BadLine{"remove 393219", "refused"},  // a terminal
                      BadLine{"add 1 Nobody", "refused"},   // conference 0 unknown
                      BadLine{"room x", "help lists"}));

// Help must list each command indented by two spaces and followed by a space.
TEST_F(SimConsoleTest, HelpAndBlankLines) {
  EXPECT_EQ(Run("   "), "");
  const std::string help = Run("help");
  for (const char* command : {"room", "chairman", "speak", "right", "lock", "ending", "end",
                              "kick", "add", "remove", "chat", "rolling"})
    EXPECT_NE(help.find(std::string("  ") + command + " "), std::string::npos) << command;
}

}  // namespace
}  // namespace kivsim
