// The client's command line: nineteen options in a fixed order, built from
// the conference record, the login and the best media server. No value
// from the servers may add or replace an option.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include <ptlib.h>
#include <ptlib/args.h>

#include "ClientCommandLine.h"
#include "GoldenClientLine.h"

namespace {

// The client's option list.
const char kClientOptions[] =
    "-usrid:-usrname:-confname:-roomsz:-srvip:-sigport:-viport:-viport2:-auport:-chmpswd:"
    "-acodec:-aec:-ans:-agc:-vad:-clustermode:-clusterip:-clusterport:-clusterzone:";

// These names follow the same order as kClientOptions. The hostile-values test walks through them
// to check that each option appears exactly once.
const char* const kOptionNames[] = {
    "usrid", "usrname", "confname", "roomsz", "srvip", "sigport", "viport", "viport2", "auport",
    "chmpswd", "acodec", "aec", "ans", "agc", "vad", "clustermode", "clusterip", "clusterport",
    "clusterzone"};

ConferenceRecord GoldenConference()
{
  ConferenceRecord c = ridtest::ConferenceOnTestServer(6, "\xE5\x91\xA8\xE4\xBC\x9A");   // "周会" in UTF-8
  c.roomSize = 8;
  c.chairmanPassword = "chair6";
  c.audioCodec = 2;
  c.echoCancellation = 1;
  c.noiseSuppression = 1;
  c.gainControl = 0;
  c.voiceDetection = 1;
  c.clusterMode = 1;
  return c;
}

// A best server with a nonzero port counts as measured, so its address, port and zone fill the
// cluster options.
ClusterServer North()
{
  ClusterServer best;
  best.address = "10.0.0.7";
  best.port = 30003;
  best.zone = "North";
  return best;
}

// The conference name must come out as UTF-16 characters in the line. The second check fixes the
// format itself: a quoted program path, then each option as "--name value", in the fixed order.
TEST(RidureClientCommandLine, GoldenLine)
{
  PString options = CClientCommandLine::BuildOptions(GoldenConference(), 3, "Alice",
                                                     "10.0.0.1:20001", North());
  std::wstring line = CClientCommandLine::Build(L"C:\\kiv\\conference.exe", options);
  // 393219 = conference 6 << 16 | user 3.
  EXPECT_EQ(line, ridtest::GoldenClientLine(
                      L"C:\\kiv\\conference.exe",
                      {L"393219", L"Alice", L"\u5468\u4F1A", L"8", L"10.0.0.5", L"20002", L"20003", L"20013",
                       L"20004", L"chair6", L"2", L"1", L"1", L"0", L"1", L"1", L"10.0.0.7", L"30003", L"North"}));
  // The format itself, once, as the client reads it.
  EXPECT_EQ(ridtest::GoldenClientLine(L"p", {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"11",
                                             L"12", L"13", L"14", L"15", L"16", L"17", L"18", L"19"}),
            L"\"p\" --usrid 1 --usrname 2 --confname 3 --roomsz 4 --srvip 5 --sigport 6 --viport 7 --viport2 8"
            L" --auport 9 --chmpswd 10 --acodec 11 --aec 12 --ans 13 --agc 14 --vad 15 --clustermode 16"
            L" --clusterip 17 --clusterport 18 --clusterzone 19");
}

// Only a loopback conference address is replaced. The manager's host is taken without its ":port",
// or whole when the text has no port; any other address is kept.
TEST(RidureClientCommandLine, LoopbackConferenceServerIsTheManagersHost)
{
  ConferenceRecord c = GoldenConference();
  c.serverAddress = "127.0.0.1";
  EXPECT_EQ(std::string(CClientCommandLine::ConferenceServer(c, "192.168.3.4:20001")), "192.168.3.4");
  EXPECT_EQ(std::string(CClientCommandLine::ConferenceServer(c, "mgrhost")), "mgrhost");
  c.serverAddress = "10.9.9.9";
  EXPECT_EQ(std::string(CClientCommandLine::ConferenceServer(c, "192.168.3.4:20001")), "10.9.9.9");
}

// Without a known best server, the cluster IP falls back to the conference server (here the
// manager's host) and the cluster port to the video port, 20003. The zone stays empty. No option
// may go missing.
TEST(RidureClientCommandLine, WithoutAMeasuredServerTheClusterIsTheConferenceServer)
{
  ConferenceRecord c = GoldenConference();
  c.serverAddress = "127.0.0.1";
  ClusterServer unknown;
  unknown.address = "10.0.0.7";   // a port of 0: not known
  PString options = CClientCommandLine::BuildOptions(c, 3, "Alice", "172.16.0.2:20001", unknown);
  PArgList args(options);
  ASSERT_TRUE(args.Parse(kClientOptions)) << args.GetParseError();
  EXPECT_EQ(std::string(args.GetOptionString("srvip")), "172.16.0.2");
  EXPECT_EQ(std::string(args.GetOptionString("clusterip")), "172.16.0.2");
  EXPECT_EQ(std::string(args.GetOptionString("clusterport")), "20003");
  EXPECT_EQ(std::string(args.GetOptionString("clusterzone")), "");
  EXPECT_EQ(args.GetMissingOptions().GetSize(), 0);
}

// Worked through: 0x12 << 16 = 0x120000, and ORed with 0x345 that gives 0x120345, which is
// 1180485.
TEST(RidureClientCommandLine, MemberIdIsConferenceShiftedOrUser)
{
  ConferenceRecord c = GoldenConference();
  c.id = 0x12;
  PString options = CClientCommandLine::BuildOptions(c, 0x345, "Alice", "h:1", North());
  PArgList args(options);
  ASSERT_TRUE(args.Parse(kClientOptions));
  EXPECT_EQ(args.GetOptionString("usrid").AsInteger(), (0x12 << 16) | 0x345);
}

// Values from the servers that try to carry more than one word.
struct HostileCase
{
  const char* name;
  const char* userName;
  const char* conferenceName;
  const char* chairmanPassword;
  const char* signalPort;
  const char* zone;
  // What the client must read.
  const char* expectUser;
  const char* expectConference;
  const char* expectChairman;
  const char* expectSignal;
  const char* expectZone;
};

class RidureHostileValues : public ::testing::TestWithParam<HostileCase> {};

// Parse must succeed, and every option must be counted once. A count of zero from GetCount means
// no bare words were left over between the options.
TEST_P(RidureHostileValues, EveryOptionOnceAndNothingElse)
{
  const HostileCase& h = GetParam();
  ConferenceRecord c = GoldenConference();
  c.name = h.conferenceName;
  c.chairmanPassword = h.chairmanPassword;
  c.signalPort = h.signalPort;
  ClusterServer best = North();
  best.zone = h.zone;
  PString options = CClientCommandLine::BuildOptions(c, 3, h.userName, "10.0.0.1:20001", best);

  PArgList args(options);
  ASSERT_TRUE(args.Parse(kClientOptions)) << args.GetParseError() << " in " << options;
  for (const char* option : kOptionNames)
    EXPECT_EQ(args.GetOptionCount(option), 1) << option << " in " << options;
  EXPECT_EQ(args.GetCount(), 0) << "stray words in " << options;
  EXPECT_EQ(std::string(args.GetOptionString("usrname")), h.expectUser);
  EXPECT_EQ(std::string(args.GetOptionString("confname")), h.expectConference);
  EXPECT_EQ(std::string(args.GetOptionString("chmpswd")), h.expectChairman);
  EXPECT_EQ(std::string(args.GetOptionString("sigport")), h.expectSignal);
  EXPECT_EQ(std::string(args.GetOptionString("clusterzone")), h.expectZone);
  EXPECT_EQ(std::string(args.GetOptionString("srvip")), "10.0.0.5");
  EXPECT_EQ(std::string(args.GetOptionString("roomsz")), "8");
  EXPECT_EQ(std::string(args.GetOptionString("clusterip")), "10.0.0.7");
}

// Spaces, tabs and CR/LF all end a value, and the rest of it is dropped. Quote characters are
// removed rather than joining words. Empty values keep their place as an empty quoted word, as the
// golden join line shows with its zone. Text that starts with dashes stays a value.
INSTANTIATE_TEST_SUITE_P(
    RidureClientCommandLine, RidureHostileValues,
    ::testing::Values(
        HostileCase{"plain", "Alice", "Weekly", "chair", "20002", "North",
                    "Alice", "Weekly", "chair", "20002", "North"},
        HostileCase{"names_with_blanks_take_the_first_word", "Alice Smith", "Weekly meeting",
                    "chair", "20002", "North", "Alice", "Weekly", "chair", "20002", "North"},
        HostileCase{"option_after_a_blank", "Alice --roomsz 99", "x --srvip 6.6.6.6",
                    "p\t--clusterip\t6.6.6.6", "1 --viport 1", "z\r\n--usrid 1",
                    "Alice", "x", "p", "1", "z"},
        HostileCase{"quotes_cannot_join_words", "\"Alice", "a\"", "\"", "\"", "b\"",
                    "Alice", "a", "", "", "b"},
        HostileCase{"empty_values_stay_in_place", "", "", "", "", "",
                    "", "", "", "", ""},
        HostileCase{"value_that_looks_like_an_option", "--srvip", "--roomsz=1", "--usrid",
                    "-x", "--clusterport",
                    "--srvip", "--roomsz=1", "--usrid", "-x", "--clusterport"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST(RidureClientCommandLine, ProgramPathIsQuoted)
{
  // A path containing a space is quoted, and the options string is appended as given, including
  // its leading blank.
  std::wstring line = CClientCommandLine::Build(L"C:\\Program Files\\kiv\\conference.exe", " --usrid 1");
  EXPECT_EQ(line, L"\"C:\\Program Files\\kiv\\conference.exe\" --usrid 1");
}

}  // namespace
