// The records the voting and desktop-sharing stand-ins exchange, against
// bytes written out from their documented formats, and what a record from
// another member may not do.
#include "AppShareCore.h"
#include "VoteCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every accepted body must rebuild byte for byte, so Parse and Build agree on the format. The
// refused bodies cover each limit: 2 to 8 options, exactly five VOTE fields, numbers with no sign
// or leading zero that fit 32 bits, and non-empty fields of at most 255 bytes without control
// bytes or NUL.
TEST(VoteRecordTest, ParsesPollsAndBallotsAndRefusesTheRest)
{
  struct Case
  {
    std::string body;
    bool ok;
  };
  // The NUL case is built with an explicit length of 16, so the string keeps the bytes after the
  // NUL.
  const Case cases[] = {
    { "POLL\t3-1\tLunch\tNoodles\tRice", true },
    { "POLL\t3-1\tLunch\tNoodles", false },                              // one option
    { "POLL\t3-1\tQ\ta\tb\tc\td\te\tf\tg\th", true },                   // eight options
    { "POLL\t3-1\tQ\ta\tb\tc\td\te\tf\tg\th\ti", false },               // nine
    { "VOTE\t3-1\t1\t393220\tbob", true },
    { "VOTE\t3-1\t-1\t393220\tbob", false },
    { "VOTE\t3-1\t01\t393220\tbob", false },                         // not as written
    { "VOTE\t3-1\t4294967296\t393220\tbob", false },
    { "VOTE\t3-1\t1\t393220", false },
    { "VOTE\t3-1\t1\t393220\tbob\textra", false },
    { "POLL\t3-1\t\tNoodles\tRice", false },                             // empty field
    { "POLL\t3-1\tLunch\tNoo\ndles\tRice", false },                      // control character
    { std::string("VOTE\t3-1\t1\t393220\tb\0b", 16), false },           // NUL inside
    { "HELLO\tworld", false },
    { "", false },
    { "POLL\t3-1\t" + std::string(256, 'q') + "\ta\tb", false },        // field too long
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    CVoteRecord record;
    EXPECT_EQ(CVoteRecord::Parse(c.body.data(), static_cast<int>(c.body.size()), record), c.ok);
    if (c.ok) {
      // The round trip shows that Build writes numbers exactly as Parse accepts them.
      EXPECT_EQ(record.Build(), c.body);
    }
  }
}

// Bob votes 0 and then 1, so only his 1 counts. Carol adds a second 1. Dan's option 2 lies past
// Rice and is dropped, and eve's poll "9-9" is unknown. That leaves Noodles 0 and Rice 2.
TEST(VoteRecordTest, BallotsCountOncePerMemberAndOnlyForRealOptions)
{
  CVoteCore core;
  const std::string poll = "POLL\t3-1\tLunch\tNoodles\tRice";
  core.ReceiveAction(poll.data(), static_cast<int>(poll.size()));
  for (const char* ballot : { "VOTE\t3-1\t0\t4\tbob", "VOTE\t3-1\t1\t4\tbob", "VOTE\t3-1\t1\t5\tcarol",
                              "VOTE\t3-1\t2\t6\tdan", "VOTE\t9-9\t0\t7\teve" })
    core.ReceiveAction(ballot, static_cast<int>(strlen(ballot)));
  const std::vector<CVoteCore::PollState> polls = core.GetPolls();
  ASSERT_EQ(polls.size(), 1u);
  EXPECT_EQ(CVoteCore::Describe(polls[0]), "Lunch:  Noodles 0 | Rice 2");
  // The same POLL record again is refused by its id, so one poll remains.
  core.ReceiveAction(poll.data(), static_cast<int>(poll.size()));
  EXPECT_EQ(core.GetPolls().size(), 1u) << "a poll id is taken once";
}

// Writes "DSK1", then the member id as four big-endian bytes, then width and height as two
// big-endian bytes each, then the pixels. Member 0x00060003 becomes 00 06 00 03.
std::string FrameBytes(uint32_t member, uint16_t width, uint16_t height, const std::string& pixels)
{
  std::string out = "DSK1";
  for (int shift = 24; shift >= 0; shift -= 8)
    out += static_cast<char>((member >> shift) & 0xFF);
  out += static_cast<char>(width >> 8);
  out += static_cast<char>(width & 0xFF);
  out += static_cast<char>(height >> 8);
  out += static_cast<char>(height & 0xFF);
  return out + pixels;
}

TEST(DeskFrameTest, ParsesExactlyOneFrameWithinItsLimits)
{
  // A 12-byte header and 4 pixel bytes: two pixels of two big-endian bytes each, read back as
  // 0xF800 and 0x07E0.
  const std::string two = FrameBytes(0x00060003, 2, 1, std::string("\xF8\x00\x07\xE0", 4));
  CDeskFrame frame;
  ASSERT_TRUE(CDeskFrame::Parse(two.data(), static_cast<int>(two.size()), frame));
  EXPECT_EQ(frame.memberId, 0x00060003u);
  EXPECT_EQ(frame.pixels, std::vector<uint16_t>({ 0xF800, 0x07E0 }));
  EXPECT_EQ(frame.Build(), two);

  // The refused frames show these rules: after the 12-byte header, exactly 2 × width × height
  // bytes must follow; the width must not be zero; 201 wide or 161 high is refused; and the tag
  // must be "DSK1".
  const std::string bad[] = {
    two.substr(0, two.size() - 1),                               // short of a pixel
    two + "xx",                                                  // a pixel too many
    FrameBytes(1, 0, 1, ""),                                     // no width
    FrameBytes(1, 201, 1, std::string(402, '\0')),               // too wide
    FrameBytes(1, 1, 161, std::string(322, '\0')),               // too high
    "DSK2" + two.substr(4),                                      // another record
    "DSK1",
  };
  for (const std::string& body : bad) {
    // Each case is traced by its size, since the raw bytes may not print.
    SCOPED_TRACE(body.size());
    EXPECT_FALSE(CDeskFrame::Parse(body.data(), static_cast<int>(body.size()), frame));
  }
}

} // namespace
