// A conference server whose answer to the signal channel's opening is not the
// one the engine waits for: the join fails as an invalid signal message.
#include "ConnectionMgr.h"
#include "ConnectionTestSupport.h"

#include <KivSim.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using conntest::TraceCapture;

// The conference is in the high 16 bits and the user in the low 16 bits: 5 << 16 | 3 = 327683.
const uint32_t kMemberId = 5u << 16 | 3u;  // conference 5, user 3

// One wrong answer: the test's name suffix, the answer's message id and the parameter groups built
// into its body.
struct BadSignalAnswerCase
{
  const char* name;
  uint32_t msgId;
  kivsim::ParamGroups groups;
};

class BadSignalAnswerTest : public ::testing::TestWithParam<BadSignalAnswerCase> {};

TEST_P(BadSignalAnswerTest, IsAnInvalidSignalMessage)
{
  const BadSignalAnswerCase c = GetParam();
  TraceCapture trace;
  conntest::RawServer server;
  // The server reads the engine's opening and answers with the case's message; if the opening
  // cannot be read, nothing is answered.
  server.Serve({ [c](PTCPSocket& peer) {
    conntest::RawMessage opening;
    if (conntest::ReadRawMessage(peer, opening))
      conntest::WriteRawMessage(peer, c.msgId, 0, 0, kivsim::BuildBody(c.groups));
  } });
  CConnectionMgr mgr;
  // All four channel ports point at the raw server's single port.
  const int port = server.Port();
  // 2 is the join result for an answer of the wrong shape.
  EXPECT_EQ(2, mgr.JoinConference("127.0.0.1", port, port, port, port, kMemberId, "Alice", false,
                                   "", 0));
  EXPECT_TRUE(trace.Has("Invalid signal message"));
  EXPECT_FALSE(mgr.IsConferenceConnected());
  server.Stop();
}

INSTANTIATE_TEST_SUITE_P(Answers, BadSignalAnswerTest, ::testing::Values(
  BadSignalAnswerCase{ "TwoItems", 2000001, { { "1", "0" } } },
  BadSignalAnswerCase{ "OtherMessage", 2000015, { { "1", "0", "0" } } },
  BadSignalAnswerCase{ "NoGroup", 2000001, {} }),
  [](const ::testing::TestParamInfo<BadSignalAnswerCase>& info) {
    // The case's name becomes the suffix of the test's name.
    return std::string(info.param.name);
  });

} // namespace
