// PArgList on the client's option list.
#include <ptlib.h>

#include <gtest/gtest.h>

namespace {

// Each "-name:" entry is a long-only option that takes a value. There are 19 of them, matching
// kClientOptions.
const char kClientSpec[] =
    "-usrid:-usrname:-confname:-roomsz:-srvip:-sigport:-viport:-viport2:-auport:-chmpswd:"
    "-acodec:-aec:-ans:-agc:-vad:-clustermode:-clusterip:-clusterport:-clusterzone:";

// Must list the same names as kClientSpec. FullCommandLine and the parameterised suite go through
// it in order.
const char* const kClientOptions[] = {
    "usrid", "usrname", "confname", "roomsz", "srvip", "sigport", "viport", "viport2", "auport",
    "chmpswd", "acodec", "aec", "ans", "agc", "vad", "clustermode", "clusterip", "clusterport",
    "clusterzone"};

// Builds the quoted program path followed by "--option vN" for each option, where N counts only
// the options included. With nothing left out that gives usrid v0 up to clusterzone v18. Leaving
// one out shifts the numbers after it.
PString FullCommandLine(const char* leaveOut = nullptr)
{
  PString line("\"C:\\Program Files\\KIV\\conference.exe\"");
  int n = 0;
  for (const char* option : kClientOptions) {
    if (leaveOut != nullptr && PString(option) == leaveOut)
      continue;
    line += psprintf(" --%s v%d", option, n++);
  }
  return line;
}

TEST(PArgListTest, ParsesTheClientCommandLine)
{
  PArgList args(PString(
      "conference.exe --usrid 65539 --usrname xxxx --confname xxxxxx --roomsz 16 --srvip 10.0.0.5 "
      "--sigport 20001 --viport 20002 --viport2 20003 --auport 20004 --chmpswd secret --acodec 3 "
      "--aec 1 --ans 0 --agc 1 --vad 0 --clustermode 1 --clusterip 10.0.0.9 --clusterport 20010 "
      "--clusterzone zone"));
  ASSERT_TRUE(args.Parse(kClientSpec)) << args.GetParseError();
  for (const char* option : kClientOptions)
    EXPECT_TRUE(args.HasOption(option)) << option;
  // Every option in the spec was given, so none is reported as missing.
  EXPECT_EQ(args.GetMissingOptions().GetSize(), 0);
  EXPECT_EQ(args.GetOptionString("usrid"), "65539");
  EXPECT_EQ(args.GetOptionString("usrid").AsInteger(), 65539);
  EXPECT_EQ(args.GetOptionString("srvip"), "10.0.0.5");
  EXPECT_EQ(args.GetOptionString("viport2"), "20003");
  EXPECT_EQ(args.GetOptionString("viport"), "20002");
  EXPECT_EQ(args.GetOptionString("chmpswd"), "secret");
  EXPECT_EQ(args.GetOptionString("clusterzone"), "zone");
  // Built from a single string, the program name is kept as the only positional parameter.
  ASSERT_EQ(args.GetCount(), 1);
  EXPECT_EQ(args[0], "conference.exe");
}

class MissingOptionTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MissingOptionTest, IsReported)
{
  const char* missing = GetParam();
  PArgList args(FullCommandLine(missing));
  // A missing option does not fail the parse. It is reported by GetMissingOptions instead.
  EXPECT_TRUE(args.Parse(kClientSpec)) << args.GetParseError();
  EXPECT_FALSE(args.HasOption(missing));
  // The given default comes back for an option that is absent.
  EXPECT_EQ(args.GetOptionString(missing, "dflt"), "dflt");
  const PStringArray absent = args.GetMissingOptions();
  ASSERT_EQ(absent.GetSize(), 1);
  EXPECT_EQ(absent[0], missing);
  for (const char* option : kClientOptions) {
    if (PString(option) != missing) {
      EXPECT_TRUE(args.HasOption(option)) << option;
    }
  }
}

// One instance for each of the 19 option names.
INSTANTIATE_TEST_SUITE_P(EachOption, MissingOptionTest, ::testing::ValuesIn(kClientOptions));

TEST(PArgListTest, QuotedProgramPathIsOneParameter)
{
  PArgList args(FullCommandLine());
  ASSERT_TRUE(args.Parse(kClientSpec));
  ASSERT_EQ(args.GetCount(), 1);
  // The quotes are removed and the embedded spaces kept, so the whole path is one parameter.
  EXPECT_EQ(args[0], "C:\\Program Files\\KIV\\conference.exe");
  EXPECT_EQ(args.GetOptionString("usrid"), "v0");
  EXPECT_EQ(args.GetOptionString("clusterzone"), "v18");
}

TEST(PArgListTest, OptionWithoutItsValueFailsTheParse)
{
  // A trailing option with no value fails the parse, yet options parsed before it stay recorded.
  PArgList args(PString("prog --usrid 5 --clusterzone"));
  EXPECT_FALSE(args.Parse(kClientSpec));
  EXPECT_FALSE(args.GetParseError().IsEmpty());
  EXPECT_TRUE(args.HasOption("usrid"));
  EXPECT_FALSE(args.HasOption("clusterzone"));
}

TEST(PArgListTest, UnknownOptionFailsTheParse)
{
  PArgList args(PString("prog --usrid 5 --bogus 1"));
  EXPECT_FALSE(args.Parse(kClientSpec));
  EXPECT_NE(args.GetParseError().Find("bogus"), P_MAX_INDEX);
}

TEST(PArgListTest, ValueMayFollowAnEqualsSign)
{
  // There is no program name in this string, so no parameters remain after the options.
  PArgList args(PString("--usrid=7 --srvip 1.2.3.4"));
  ASSERT_TRUE(args.Parse(kClientSpec));
  EXPECT_EQ(args.GetOptionString("usrid"), "7");
  EXPECT_EQ(args.GetOptionString("srvip"), "1.2.3.4");
  EXPECT_EQ(args.GetCount(), 0);
}

TEST(PArgListTest, LettersFlagsAndParameters)
{
  // Nine argv entries, with the first, the program name, not counted as a parameter. "-ofile.txt"
  // carries its value directly, letter and long name share one entry, and "--" ends the options,
  // so the later "--help" becomes a parameter.
  const char* argv[] = {"prog", "-v", "-ofile.txt", "input", "--help", "-p", "5", "--", "--help"};
  PArgList args(9, argv);
  // In this spec a letter is followed by "-longname", ':' marks an option that takes a value, and
  // '.' separates entries.
  ASSERT_TRUE(args.Parse("h-help.o-output:p:v"));
  EXPECT_TRUE(args.HasOption('v'));
  EXPECT_TRUE(args.HasOption("help"));
  EXPECT_TRUE(args.HasOption('h'));
  EXPECT_EQ(args.GetOptionString('o'), "file.txt");
  EXPECT_EQ(args.GetOptionString("output"), "file.txt");
  EXPECT_EQ(args.GetOptionString('p'), "5");
  ASSERT_EQ(args.GetCount(), 2);
  EXPECT_EQ(args[0], "input");
  EXPECT_EQ(args[1], "--help");
}

} // namespace
