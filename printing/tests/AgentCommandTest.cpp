// The agent's command line: four decimal words, read as atoi reads them.
#include "AgentCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct AgentCase
{
  std::vector<std::u16string> words;
  bool accepted;
  int32_t window, index;
  uint32_t wParam;
  int32_t lParam;
};

// Rows trace the parsing: "4000000000" fits the unsigned wParam, "+9" reads as 9, three words or
// an extra leading word are refused, and out-of-range numbers clamp to 4294967295 or INT32_MIN.
const AgentCase kAgentCases[] = {
    {{u"1234", u"0", u"7", u"42"}, true, 1234, 0, 7, 42},
    {{u"1234", u"7", u"4000000000", u"-5"}, true, 1234, 7, 4000000000u, -5},
    {{u"-2", u"3", u"+9", u"2147483647"}, true, -2, 3, 9, 2147483647},
    // An index outside 0..7 is read; it names no message.
    {{u"1234", u"-1", u"1", u"1"}, true, 1234, -1, 1, 1},
    {{u"1234", u"8", u"1", u"1"}, true, 1234, 8, 1, 1},
    {{u"1234", u"0", u"1"}, false, 0, 0, 0, 0},
    {{u"agent.exe", u"1234", u"0", u"1", u"1"}, false, 0, 0, 0, 0},
    // Words read as far as their digits go.
    {{u"0", u"0", u"1", u"1"}, true, 0, 0, 1, 1},
    {{u"12x", u"0", u"1", u"1"}, true, 12, 0, 1, 1},
    {{u"1234", u"0", u"", u"1"}, true, 1234, 0, 0, 1},
    {{u"1234", u"0", u"-", u"1"}, true, 1234, 0, 0, 1},
    {{u" \t77", u"two", u"abc", u"9 9"}, true, 77, 0, 0, 9},
    // Beyond 32 bits a number stops at the end of the range.
    {{u"1234", u"0", u"4294967296", u"1"}, true, 1234, 0, 4294967295u, 1},
    {{u"1234", u"0", u"1", u"-2147483649"}, true, 1234, 0, 1, INT32_MIN},
    {{u"1234", u"0", u"1", u"-2147483648"}, true, 1234, 0, 1, INT32_MIN},
    // Never every window on the desktop.
    {{u"65535", u"0", u"1", u"1"}, false, 0, 0, 0, 0},
};

class AgentCommandCase : public ::testing::TestWithParam<AgentCase>
{
};

TEST_P(AgentCommandCase, ParsesOrRefuses)
{
  const AgentCase& c = GetParam();
  AgentCommand command;
  // Preset so that a refused line can be checked to leave the command untouched.
  command.window = 77;
  // ASSERT stops the case on a mismatch, so the field checks below run only when acceptance
  // matched.
  ASSERT_EQ(c.accepted, AgentCommand::Parse(c.words, &command));
  if (!c.accepted)
  {
    EXPECT_EQ(77, command.window) << "a refused line leaves the command as it was";
    return;
  }
  EXPECT_EQ(c.window, command.window);
  EXPECT_EQ(c.index, command.index);
  EXPECT_EQ(c.wParam, command.wParam);
  EXPECT_EQ(c.lParam, command.lParam);
}

// Each case is named after its row index, line0 to line15, so a failure points back into
// kAgentCases.
INSTANTIATE_TEST_SUITE_P(Lines, AgentCommandCase, ::testing::ValuesIn(kAgentCases),
                         [](const ::testing::TestParamInfo<AgentCase>& info) { return "line" + std::to_string(info.index); });

TEST(AgentCommand, IndexesNameTheEightRegisteredMessages)
{
  const std::u16string names[] = {u"userjobid",     u"usertotalpages", u"userpagenum",
                                  u"userdiskspace", u"userjobcancel",  u"userjobpause",
                                  u"userprintfailed", u"userprintfinished"};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(names[i], AgentCommand::MessageName(i));
  // Indexes 0 to 7 map in order to the eight names; -1 and 8, which Parse still accepts as shown
  // above, give null.
  EXPECT_EQ(nullptr, AgentCommand::MessageName(-1));
  EXPECT_EQ(nullptr, AgentCommand::MessageName(8));
}

}  // namespace
