// PString and PStringArray: numbers from text, searching, substrings,
// formatting.
#include <ptlib.h>

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace {

struct NumberCase {
  const char* text;
  // Expected AsInteger result, which stays within signed 32 bits: text above 2147483647, such as
  // "4294967295", gives 2147483647.
  long asInteger;
  // Expected AsUnsigned result: negative text wraps modulo 2^32, so "-5" gives 4294967291
  // (0xFFFFFFFB), and text past 4294967295 gives 4294967295.
  unsigned long asUnsigned;
};

// The leading decimal number counts; a text that does not begin with one
// reads as 0. Ids travel as unsigned 32-bit text.
const NumberCase kNumberCases[] = {
  {"0", 0, 0},
  {"42", 42, 42},
  {"42abc", 42, 42},
  {"  17", 17, 17},
  {"\t-5", -5, 0xFFFFFFFBUL},
  {"-1", -1, 0xFFFFFFFFUL},
  {"+8", 8, 8},
  {"abc", 0, 0},
  {"", 0, 0},
  {"-", 0, 0},
  {"x12", 0, 0},
  {"1.5", 1, 1},
  {"12 34", 12, 12},
  {"2147483647", 2147483647L, 2147483647UL},
  {"2147483648", 2147483647L, 2147483648UL},
  {"-2147483648", -2147483647L - 1, 2147483648UL},
  {"4294967295", 2147483647L, 4294967295UL},
  {"4294967296", 2147483647L, 4294967295UL},
  {"99999999999999999999999", 2147483647L, 4294967295UL},
  {"65536", 65536, 65536},
};

// gtest finds this overload by argument-dependent lookup and names a failing row by its quoted
// text instead of dumping the struct's bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

// The fixture only carries the NumberCase parameter; each table row becomes its own test instance.
class NumberFromText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFromText, FollowsTheLeadingDigitsRule)
{
  const NumberCase& c = GetParam();
  // Each conversion gets a fresh PString. The streamed text labels a failure with the row's input.
  EXPECT_EQ(PString(c.text).AsInteger(), c.asInteger) << '"' << c.text << '"';
  EXPECT_EQ(PString(c.text).AsUnsigned(), c.asUnsigned) << '"' << c.text << '"';
}

// ValuesIn expands every row of kNumberCases into one test under the Table prefix.
INSTANTIATE_TEST_SUITE_P(Table, NumberFromText, ::testing::ValuesIn(kNumberCases));

TEST(PStringTest, IdMinusOneWrittenUnsignedReadsBackAsMinusOne)
{
  // static_cast<unsigned>(-1) is 4294967295, so the unsigned constructor must write all ten digits
  // rather than "-1".
  const PString written(static_cast<unsigned>(-1));
  EXPECT_EQ(written, "4294967295");
  // Read back as unsigned and cast to a 32-bit int, 4294967295 is -1 in two's complement and
  // 4294967294 is -2, so negative ids survive the round trip.
  EXPECT_EQ(static_cast<int>(written.AsUnsigned()), -1);
  EXPECT_EQ(static_cast<int32_t>(PString("4294967294").AsUnsigned()), -2);
}

TEST(PStringTest, IntegersBecomeDecimalText)
{
  // Each integer width has its own constructor. INT_MIN and the 64-bit extremes check that no
  // digit is lost at the range limits, and a char gives that one character, not its code.
  EXPECT_EQ(PString(0), "0");
  EXPECT_EQ(PString(-123), "-123");
  EXPECT_EQ(PString(4000000000U), "4000000000");
  EXPECT_EQ(PString(-7L), "-7");
  EXPECT_EQ(PString(123456UL), "123456");
  EXPECT_EQ(PString(-9000000000LL), "-9000000000");
  EXPECT_EQ(PString(18446744073709551615ULL), "18446744073709551615");
  EXPECT_EQ(PString('x'), "x");
  EXPECT_EQ(PString(INT_MIN), "-2147483648");
}

TEST(PStringTest, ConstructionAndLength)
{
  EXPECT_TRUE(PString().IsEmpty());
  // A null pointer builds an empty string.
  EXPECT_TRUE(PString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_EQ(PString("abcdef", 3), "abc");
  EXPECT_EQ(PString("abc").GetLength(), 3);
  const char bytes[] = {'a', '\0', 'b'};
  // With an explicit length the embedded '\0' is kept, so the length is 3, not the 1 a C string
  // would give.
  EXPECT_EQ(PString(bytes, 3).GetLength(), 3);
  EXPECT_STREQ(static_cast<const char*>(PString("xyz")), "xyz");
  EXPECT_STREQ(PString(std::string("std")).GetPointer(), "std");
}

TEST(PStringTest, ConcatenationAndComparison)
{
  PString s("ab");
  s += "cd";
  s += PString("ef");
  s += 'g';
  EXPECT_EQ(s, "abcdefg");
  // Each + returns a new PString, left to right, and a char operand appends one character.
  EXPECT_EQ(PString("a") + "b" + PString("c") + 'd', "abcd");
  EXPECT_EQ("x" + PString("y"), "xy");
  EXPECT_TRUE(PString("abc") == "abc");
  EXPECT_TRUE("abc" == PString("abc"));
  EXPECT_TRUE(PString("abc") != "abd");
  EXPECT_TRUE(PString("abc") < PString("abd"));
  // Comparison is by characters, and a prefix sorts first, so "ab" < "abc".
  EXPECT_TRUE(PString("ab") < "abc");
  EXPECT_FALSE(PString("b") < "a");
  // *= is a case-insensitive equality test, not arithmetic. The lengths must still match, so
  // "hell" does not equal "hello".
  EXPECT_TRUE(PString("HeLLo") *= PString("hello"));
  EXPECT_FALSE(PString("hello") *= PString("hell"));
}

// One search row: where Find starts, and the expected Find and FindLast results, with P_MAX_INDEX
// meaning not found.
struct FindCase {
  const char* text;
  const char* what;
  PINDEX offset;
  PINDEX first;
  PINDEX last;  // FindLast from the end
};

const FindCase kFindCases[] = {
  {"ip$10.1.2.3:20001", ":", 0, 11, 11},
  {"ip$[::1]:5", ":", 0, 4, 8},
  {"ip$[::1]:5", "]", 0, 7, 7},
  {"abcabc", "bc", 0, 1, 4},
  {"abcabc", "bc", 2, 4, 4},
  {"abcabc", "x", 0, P_MAX_INDEX, P_MAX_INDEX},
  {"", "a", 0, P_MAX_INDEX, P_MAX_INDEX},
  {"abc", "c", 5, P_MAX_INDEX, 2},
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << '"' << c.what << "\" in \"" << c.text << '"'; }

class FindTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTest, FindsFirstAndLast)
{
  const FindCase& c = GetParam();
  const PString text(c.text);
  // Find starts at the offset, so "bc" from 2 in "abcabc" skips index 1 and gives 4. An offset
  // past the end, such as 5 in "abc", finds nothing, while FindLast ignores the offset and still
  // gives 2.
  EXPECT_EQ(text.Find(c.what, c.offset), c.first);
  EXPECT_EQ(text.FindLast(c.what), c.last);
  // Single-character targets also go through the char overloads, which must agree with the string
  // ones.
  if (c.what[1] == '\0') {
    EXPECT_EQ(text.Find(c.what[0], c.offset), c.first);
    EXPECT_EQ(text.FindLast(c.what[0]), c.last);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FindTest, ::testing::ValuesIn(kFindCases));

TEST(PStringTest, SubstringsAreClipped)
{
  const PString s("abcdef");
  EXPECT_EQ(s.Left(2), "ab");
  EXPECT_EQ(s.Left(0), "");
  // Counts past the end are clipped to the string, never an error.
  EXPECT_EQ(s.Left(99), "abcdef");
  EXPECT_EQ(s.Mid(2), "cdef");
  EXPECT_EQ(s.Mid(2, 3), "cde");
  EXPECT_EQ(s.Mid(4, 99), "ef");
  EXPECT_EQ(s.Mid(9), "");
  EXPECT_EQ(s.Mid(2, 0), "");
  EXPECT_EQ(s.Right(2), "ef");
  EXPECT_EQ(s.Right(99), "abcdef");
  EXPECT_EQ(s.Right(0), "");
  // The call operator takes an inclusive index range, so (1, 3) gives three characters "bcd".
  EXPECT_EQ(s(1, 3), "bcd");
  // Trim strips spaces, tabs, CR and LF at both ends only. An all-blank string trims to empty.
  EXPECT_EQ(PString("  \t a b \r\n").Trim(), "a b");
  EXPECT_EQ(PString("   ").Trim(), "");
  EXPECT_EQ(PString("MiXed").ToLower(), "mixed");
  EXPECT_EQ(PString("MiXed").ToUpper(), "MIXED");
}

TEST(PStringTest, ReplaceAndTokenise)
{
  PString s("a-b-c");
  // Without the all flag only the first "-" is replaced. The copy keeps s unchanged for the next
  // line.
  EXPECT_EQ(PString(s).Replace("-", "+"), "a+b-c");
  // With the all flag every "-" becomes "--", and inserted text is not scanned again, giving
  // "a--b--c".
  EXPECT_EQ(s.Replace("-", "--", true), "a--b--c");

  // true keeps the empty token between adjacent commas: "a", "", "b". false merges the run, giving
  // "a", "b".
  const PStringArray kept = PString("a,,b").Tokenise(",", true);
  ASSERT_EQ(kept.GetSize(), 3);
  EXPECT_EQ(kept[1], "");
  const PStringArray merged = PString("a,,b").Tokenise(",", false);
  ASSERT_EQ(merged.GetSize(), 2);
  EXPECT_EQ(merged[1], "b");
}

TEST(PStringTest, PrintfFormattingAppends)
{
  PString s("x=");
  // sprintf appends to the existing "x=". %05.1f pads 2.25 to width 5; 2.25 is exact in binary, so
  // "002.2" relies on the tie rounding to the even digit.
  s.sprintf("%d,%s,%05.1f", 42, "t", 2.25);
  EXPECT_EQ(s, "x=42,t,002.2");
  EXPECT_EQ(psprintf("%u-%lld", 7U, -8LL), "7--8");
  const std::string longText(1000, 'z');
  // Output far longer than a short buffer must come out whole: 1000 characters plus two brackets
  // is 1002.
  EXPECT_EQ(psprintf("<%s>", longText.c_str()).GetLength(), 1002);
}

TEST(PStringTest, StreamsAsText)
{
  std::ostringstream out;
  out << PString("abc") << 1;
  EXPECT_EQ(out.str(), "abc1");
}

TEST(PStringArrayTest, GrowsAndSearches)
{
  PStringArray a;
  EXPECT_EQ(a.GetSize(), 0);
  // AppendString returns the index of the new element.
  EXPECT_EQ(a.AppendString("one"), 0);
  EXPECT_EQ(a.AppendString("two"), 1);
  // Assigning past the end grows the array to 4 and fills index 2 with an empty string.
  a[3] = "four";
  ASSERT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[2], "");
  EXPECT_EQ(a.GetStringsIndex("four"), 3);
  EXPECT_EQ(a.GetStringsIndex("five"), P_MAX_INDEX);
  const PStringArray& ca = a;
  // A const index out of range yields an empty string without growing the array, as the unchanged
  // size 4 shows.
  EXPECT_EQ(ca[10], "");
  EXPECT_EQ(ca.GetSize(), 4);
  // SetSize truncates and keeps the leading elements.
  a.SetSize(1);
  ASSERT_EQ(a.GetSize(), 1);
  EXPECT_EQ(a[0], "one");
  EXPECT_TRUE(a.RemoveAt(0));
  EXPECT_TRUE(a.IsEmpty());
}

} // namespace
