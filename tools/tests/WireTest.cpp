// The simulator's wire format against the documented bytes.
#include "KivSimWire.h"

#include <gtest/gtest.h>

namespace kivsim {
namespace {

// Each value is cast to char, so bytes from 0x80 to 0xFF keep their low eight bits and the string
// can be compared byte for byte with encoder output.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// Traced: version 0x01 0x00 (not set here, so this is what EncodeHeader writes for an unset
// version), msgId 2000034 = 0x001E84A2 in four bytes, senderId 00 05 00 03, extraParam four zeros,
// bodyLength 10 as 00 0A. That is 2+4+4+4+2 = 16 bytes.
TEST(SimWireHeader, ChatMessageHeaderIsTheDocumentedSixteenBytes) {
  Header h;
  h.msgId = 2000034;
  h.senderId = 0x00050003;
  h.extraParam = 0;
  h.bodyLength = 10;
  std::uint8_t out[16];
  EncodeHeader(h, out);
  const std::string expected = Bytes({0x01, 0x00, 0x00, 0x1E, 0x84, 0xA2, 0x00, 0x05, 0x00, 0x03,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x0A});
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 16), expected);
}

// The same layout read back: 0x000F4241 is 1000001, 0xFFFA is 65530, and an all-0xFF sender id
// stays 0xFFFFFFFF.
TEST(SimWireHeader, DecodesEveryFieldBigEndian) {
  const std::string in = Bytes({0x02, 0x03, 0x00, 0x0F, 0x42, 0x41, 0xFF, 0xFF, 0xFF, 0xFF,
                                0x12, 0x34, 0x56, 0x78, 0xFF, 0xFA});
  const Header h = DecodeHeader(reinterpret_cast<const std::uint8_t*>(in.data()));
  EXPECT_EQ(h.version, 0x0203);  // any version is read as it stands
  EXPECT_EQ(h.msgId, 1000001u);
  EXPECT_EQ(h.senderId, 0xFFFFFFFFu);
  EXPECT_EQ(h.extraParam, 0x12345678u);
  EXPECT_EQ(h.bodyLength, 65530);
}

// The arguments are msgId, senderId, extraParam and body. The body's length lands in bytes 14 and
// 15 and the body follows at once. The largest body taken is 65530 bytes (65546 in all), and one
// more byte yields an empty string.
TEST(SimWireHeader, EncodedMessageIsHeaderThenBodyWithoutTerminator) {
  const std::string m = EncodeMessage(1000006, 3, 0, "");
  EXPECT_EQ(m, Bytes({0x01, 0x00, 0x00, 0x0F, 0x42, 0x46, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}));
  const std::string withBody = EncodeMessage(2000012, 1, 2, "ab");
  ASSERT_EQ(withBody.size(), 18u);
  EXPECT_EQ(withBody.substr(14), Bytes({0x00, 0x02, 'a', 'b'}));
  EXPECT_TRUE(EncodeMessage(1, 0, 0, std::string(65531, 'x')).empty());
  EXPECT_EQ(EncodeMessage(1, 0, 0, std::string(65530, 'x')).size(), 65546u);
}

// BuildBody writes the declaration, the kiv root, the group count, then one p element per group
// with its own count and i items. Indentation is one tab per depth and every line ends in a
// newline.
TEST(SimWireBody, LogoutBodyIsTheDocumentedNinetyThreeBytes) {
  const std::string expected =
      "<?xml version=\"1.0\"?>\n"
      "<kiv>\n"
      "\t<ct>1</ct>\n"
      "\t<p0>\n"
      "\t\t<ct>1</ct>\n"
      "\t\t<i0>goodbye!</i0>\n"
      "\t</p0>\n"
      "</kiv>\n";
  // This checks the literal itself first, so a mistyped expectation fails here rather than as a
  // content mismatch.
  ASSERT_EQ(expected.size(), 93u);
  EXPECT_EQ(BuildBody({{"goodbye!"}}), expected);
}

TEST(SimWireBody, EmptyListIsTheDocumentedFortySevenBytes) {
  const std::string expected =
      "<?xml version=\"1.0\"?>\n"
      "<kiv>\n"
      "\t<ct>0</ct>\n"
      "</kiv>\n";
  ASSERT_EQ(expected.size(), 47u);
  EXPECT_EQ(BuildBody({}), expected);
}

// An empty group is only its ct of 0. An empty item is an open and a close tag, not a self-closing
// one. The characters &, < and > are escaped.
TEST(SimWireBody, EmptyGroupAndEmptyItemAreWrittenAsDocumented) {
  const std::string expected =
      "<?xml version=\"1.0\"?>\n"
      "<kiv>\n"
      "\t<ct>2</ct>\n"
      "\t<p0>\n"
      "\t\t<ct>0</ct>\n"
      "\t</p0>\n"
      "\t<p1>\n"
      "\t\t<ct>2</ct>\n"
      "\t\t<i0></i0>\n"
      "\t\t<i1>a&amp;b&lt;c&gt;</i1>\n"
      "\t</p1>\n"
      "</kiv>\n";
  EXPECT_EQ(BuildBody({{}, {"", "a&b<c>"}}), expected);
}

// Empty groups, empty items, escaped characters, bytes above 0x7F and the largest 32-bit number
// must all survive BuildBody then ParseBody.
TEST(SimWireBody, BuiltBodiesParseBackUnchanged) {
  const ParamGroups groups = {{}, {"", "a&b<c>", "\xC4\xE3\xBA\xC3", "4294967295"}, {"x"}};
  ParamGroups back;
  ASSERT_TRUE(ParseBody(BuildBody(groups), back));
  EXPECT_EQ(back, groups);
}

// name labels the instantiated test and its printout. groups is compared only when ok is true.
struct ParseCase {
  const char* name;
  const char* body;
  bool ok;
  ParamGroups groups;
};

// Makes gtest print just the case name for a failing parameter instead of dumping the struct's
// bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class SimWireParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SimWireParse, ReadsGroupsByName) {
  const ParseCase& c = GetParam();
  // Pre-filled so that a passing case also proves ParseBody replaces the output rather than
  // appending to it.
  ParamGroups groups = {{"left over"}};
  EXPECT_EQ(ParseBody(c.body, groups), c.ok);
  if (c.ok) {
    EXPECT_EQ(groups, c.groups);
  }
}

// Traced from the cases: groups and items are looked up by name from 0 up to their count. Absent
// ones are skipped and later ones close up. Only the first element of a repeated name counts.
// Names with leading zeros match no position. A count that is not a number reads as 0. A root
// other than kiv, a root without ct, a broken document or an empty body returns false.
INSTANTIATE_TEST_SUITE_P(
    SimWire, SimWireParse,
    ::testing::Values(
        ParseCase{"MissingGroupMovesLaterOnesUp",
                  "<kiv><ct>3</ct><p0><ct>1</ct><i0>a</i0></p0>"
                  "<p2><ct>1</ct><i0>c</i0></p2></kiv>",
                  true, {{"a"}, {"c"}}},
        ParseCase{"MissingItemMovesLaterOnesUp",
                  "<kiv><ct>1</ct><p0><ct>4</ct><i0>a</i0><i1>b</i1><i3>d</i3></p0></kiv>", true,
                  {{"a", "b", "d"}}},
        ParseCase{"EmptyElementIsAnEmptyItem",
                  "<?xml version=\"1.0\"?><kiv><ct>1</ct><p0><ct>2</ct><i0/><i1>&lt;&amp;&gt;</i1>"
                  "</p0></kiv>",
                  true, {{"", "<&>"}}},
        ParseCase{"GroupWithoutCountIsSkipped",
                  "<kiv><ct>2</ct><p0><i0>a</i0></p0><p1><ct>1</ct><i0>b</i0></p1></kiv>", true,
                  {{"b"}}},
        ParseCase{"ElementsBeyondTheCountsAreNotRead",
                  "<kiv><ct>1</ct><p0><ct>1</ct><i0>a</i0><i1>b</i1></p0><p1><ct>0</ct></p1></kiv>",
                  true, {{"a"}}},
        // Counts are what the sender claims: only the elements present are
        // looked at, so a count of 4294967295 costs no more than a small one.
        ParseCase{"HugeCountsReadOnlyThePresentElements",
                  "<kiv><ct>4294967295</ct><p0><ct>4294967295</ct><i0>a</i0>"
                  "<i4294967294>z</i4294967294><i4294967295>beyond</i4294967295></p0>"
                  "<p4294967294><ct>1</ct><i0>b</i0></p4294967294></kiv>",
                  true, {{"a", "z"}, {"b"}}},
        ParseCase{"NamesWithLeadingZerosAreNoPositions",
                  "<kiv><ct>2</ct><p01><ct>1</ct><i0>x</i0></p01><p1><ct>2</ct><i00>y</i00>"
                  "<i1>b</i1><i1>second</i1></p1></kiv>",
                  true, {{"b"}}},
        ParseCase{"CountThatIsNotANumberIsZero", "<kiv><ct>x</ct><p0><ct>0</ct></p0></kiv>", true,
                  {}},
        ParseCase{"RootNotKivFails", "<kav><ct>0</ct></kav>", false, {}},
        ParseCase{"RootWithoutCountFails", "<kiv><p0><ct>0</ct></p0></kiv>", false, {}},
        ParseCase{"NotWellFormedFails", "<kiv><ct>1</ct>", false, {}},
        ParseCase{"EmptyBodyFails", "", false, {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// ReadNumber takes the leading digits only ("12abc" gives 12) and gives 0 when there are none.
// "-1" wraps to 0xFFFFFFFF.
TEST(SimWireNumbers, UnsignedTextAndLeadingDigits) {
  EXPECT_EQ(NumberText(0xFFFFFFFFu), "4294967295");
  EXPECT_EQ(NumberText(327683), "327683");
  EXPECT_EQ(SignedText(-1), "-1");
  EXPECT_EQ(ReadNumber("327683"), 327683u);
  EXPECT_EQ(ReadNumber("12abc"), 12u);
  EXPECT_EQ(ReadNumber("abc"), 0u);
  EXPECT_EQ(ReadNumber(""), 0u);
  EXPECT_EQ(ReadNumber("-1"), 0xFFFFFFFFu);
  EXPECT_EQ(ReadNumber("4294967295"), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace kivsim
