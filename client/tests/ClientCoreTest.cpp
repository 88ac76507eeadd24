// The client's window-free rules: the command line, face codes, chat lines
// from peers, join texts and which scratch folder may be deleted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ChatLine.h"
#include "ClientOptions.h"
#include "ClientRules.h"
#include "FaceCode.h"

namespace {

// The launcher's form: quoted program path, each option as " --name value",
// an empty value as "".
std::string FullLine(const std::string& userName = "Alice", const std::string& zone = "\"\"")
{
  return "\"C:\\Program Files\\KIV\\conference.exe\" --usrid 327683 --usrname " + userName +
         " --confname \xE5\x91\xA8\xE4\xBC\x9A --roomsz 16 --srvip 10.0.0.2 --sigport 20002 --viport 20003"
         " --viport2 20005 --auport 20004 --chmpswd chair5 --acodec 3 --aec 1 --ans 0 --agc 1 --vad 0"
         " --clustermode 1 --clusterip 10.0.0.9 --clusterport 31001 --clusterzone " + zone;
}

// Parses the launcher's full line and checks every field. The test expects ConferenceId() 5 and
// UserId() 3 from 327683, which is 0x00050003: these match its upper and lower 16 bits.
TEST(ClientOptions, CompleteLineGivesEveryValue)
{
  ClientOptions o;
  PString error;
  ASSERT_TRUE(CClientOptions::Parse(PString(FullLine().c_str()), o, &error)) << error;
  EXPECT_EQ(o.memberId, 327683);
  EXPECT_EQ(o.ConferenceId(), 5);
  EXPECT_EQ(o.UserId(), 3);
  EXPECT_EQ(std::string(o.userName), "Alice");
  EXPECT_EQ(std::string(o.conferenceName), "\xE5\x91\xA8\xE4\xBC\x9A");
  EXPECT_EQ(o.roomSize, 16);
  EXPECT_EQ(std::string(o.serverAddress), "10.0.0.2");
  EXPECT_EQ(o.signalPort, 20002);
  EXPECT_EQ(o.videoPort, 20003);
  EXPECT_EQ(o.videoPort2, 20005);
  EXPECT_EQ(o.audioPort, 20004);
  EXPECT_EQ(std::string(o.chairmanPassword), "chair5");
  EXPECT_EQ(o.audioCodec, 3);
  EXPECT_TRUE(o.echoCancellation);
  EXPECT_FALSE(o.noiseSuppression);
  EXPECT_TRUE(o.gainControl);
  EXPECT_FALSE(o.voiceDetection);
  EXPECT_TRUE(o.clusterMode);
  EXPECT_EQ(std::string(o.clusterAddress), "10.0.0.9");
  EXPECT_EQ(o.clusterPort, 31001);
  EXPECT_EQ(std::string(o.clusterZone), "");  // written as ""
}

// For each of the 19 options in turn, cuts that option and its value out of an otherwise full line
// and expects Parse to refuse the line.
TEST(ClientOptions, EveryMissingOptionIsRefused)
{
  const char* names[] = {"usrid", "usrname", "confname", "roomsz", "srvip", "sigport", "viport", "viport2",
                         "auport", "chmpswd", "acodec", "aec", "ans", "agc", "vad", "clustermode",
                         "clusterip", "clusterport", "clusterzone"};
  for (const char* name : names) {
    std::string line = FullLine();
    // The blank on both sides makes " --viport " miss " --viport2 ", so only the named option is
    // cut.
    const std::string option = std::string(" --") + name + " ";
    const size_t at = line.find(option);
    ASSERT_NE(at, std::string::npos) << name;
    // Cut the option and its value.
    size_t end = line.find(" --", at + option.size());
    line.erase(at, end == std::string::npos ? std::string::npos : end - at);
    ClientOptions o;
    EXPECT_FALSE(CClientOptions::Parse(PString(line.c_str()), o)) << "without --" << name;
  }
}

TEST(ClientOptions, NamesAreOneWordAndNeverOptions)
{
  struct Case { std::string userName; std::string expected; int roomSize; };
  // With "--roomsz" as the name, the line reads "--usrname --roomsz --confname ...". Parse must
  // take "--roomsz" as the name's value, and the real --roomsz later still gives 16.
  const Case cases[] = {
      {"Alice Smith", "Alice", 16},          // a blank in a name: its first word only
      {"--roomsz", "--roomsz", 16},          // a name that looks like an option stays a name
      {"\"\"", "", 16},                      // the launcher's empty name
  };
  for (const Case& c : cases) {
    ClientOptions o;
    PString error;
    const bool ok = CClientOptions::Parse(PString(FullLine(c.userName).c_str()), o, &error);
    if (c.userName == "Alice Smith") {
      // "Smith" is left over as a parameter, which the parser ignores.
      ASSERT_TRUE(ok) << error;
    } else {
      ASSERT_TRUE(ok) << c.userName << ": " << error;
    }
    EXPECT_EQ(std::string(o.userName), c.expected);
    EXPECT_EQ(o.roomSize, c.roomSize);
  }
}

TEST(ClientOptions, EmptyZoneAtTheEndReadsEmpty)
{
  // The zone is empty, so the line ends in "--clusterzone " with a trailing blank and no value.
  std::string line = FullLine("Alice", "");
  ClientOptions o;
  PString error;
  ASSERT_TRUE(CClientOptions::Parse(PString(line.c_str()), o, &error)) << error;
  EXPECT_EQ(std::string(o.clusterZone), "");
  EXPECT_EQ(o.clusterPort, 31001);
}

TEST(ClientOptions, ProgramPathIsNotSearchedForOptions)
{
  std::string line = FullLine();
  // Replaces the text from the opening quote up to the closing quote of the program path, and
  // keeps that closing quote. The new path embeds " --usrname Mallory", which must be skipped
  // because it sits inside the quoted path.
  line.replace(0, line.find("\" --usrid"), "\"C:\\x --usrname Mallory\\conference.exe");
  ClientOptions o;
  ASSERT_TRUE(CClientOptions::Parse(PString(line.c_str()), o));
  EXPECT_EQ(std::string(o.userName), "Alice");
}

TEST(ClientOptions, NumbersReadAsTheWireWritesThem)
{
  // Numbers read as 32 bits. 4294967295 wraps to -1, trailing non-digits stop the read (12abc
  // gives 12), no digits give 0, and a value too large for int saturates at 2147483647.
  EXPECT_EQ(CClientOptions::ToInt("4294967295"), -1);
  EXPECT_EQ(CClientOptions::ToInt("-7"), -7);
  EXPECT_EQ(CClientOptions::ToInt("12abc"), 12);
  EXPECT_EQ(CClientOptions::ToInt("abc"), 0);
  EXPECT_EQ(CClientOptions::ToInt("99999999999999999999"), 2147483647);
}

TEST(FaceCode, EncodesObjectsAtTheirPositions)
{
  // "abc", face 5, "d": the object stands as one character in the shown text.
  const std::wstring shown = L"abc\xFFFC" L"d";
  // Position 3 is the U+FFFC object character, and it becomes \a followed by the face as two
  // digits: 5 becomes "05".
  EXPECT_EQ(facecode::Encode(shown, {{3, 5}}), std::wstring(L"abc\a05d"));
  // The pairs come out of order, {1,39} before {0,7}, yet the output follows the positions in the
  // text.
  EXPECT_EQ(facecode::Encode(L"\xFFFC\xFFFC", {{1, 39}, {0, 7}}), std::wstring(L"\a07\a39"));
  EXPECT_EQ(facecode::Encode(L"ab", {{9, 1}}), std::wstring(L"ab"));  // out of range: ignored
}

TEST(FaceCode, DecodesTextAndFaces)
{
  struct Case { std::wstring text; std::vector<std::pair<std::wstring, int>> pieces; };
  const Case cases[] = {
      {L"abc\a05d", {{L"abc", -1}, {L"", 5}, {L"d", -1}}},
      {L"\axyz", {{L"", 0}, {L"z", -1}}},      // non-digits read as face 0 and are dropped
      {L"hi\a3", {{L"hi", -1}, {L"", 3}}},      // a mark near the end takes what is there
      {L"\a", {{L"", 0}}},
      {L"\a-1x", {{L"", 0}, {L"x", -1}}},       // no sign: never a negative face
      {L"plain", {{L"plain", -1}}},
  };
  for (const Case& c : cases) {
    const auto pieces = facecode::Decode(c.text);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].text, c.pieces[i].first);
      EXPECT_EQ(pieces[i].face, c.pieces[i].second);
    }
  }
  // The face number is zero-padded to two digits inside the picture name.
  EXPECT_EQ(facecode::PictureName(7), std::wstring(L"faces\\07.gif"));
}

TEST(FaceCode, PickerMapsOnlyItsCells)
{
  // The picker is 250 by 100 pixels with 10 cells to a row, which is consistent with 25-pixel
  // cells. (26,26) is row 1, column 1, which gives 11. (249,99) is row 3, column 9, which gives
  // 39. Points outside the picker give -1.
  EXPECT_EQ(facecode::CellAt(0, 0), 0);
  EXPECT_EQ(facecode::CellAt(249, 0), 9);
  EXPECT_EQ(facecode::CellAt(26, 26), 11);
  EXPECT_EQ(facecode::CellAt(249, 99), 39);
  EXPECT_EQ(facecode::CellAt(250, 10), -1);
  EXPECT_EQ(facecode::CellAt(10, 100), -1);
  EXPECT_EQ(facecode::CellAt(-1, 5), -1);
}

// Builds a PStringArray so that Read can be fed arbitrary item lists.
PStringArray Items(std::vector<std::string> values)
{
  PStringArray items;
  for (const std::string& v : values)
    items.AppendString(PString(v.c_str()));
  return items;
}

TEST(ChatLine, ItemsOfAChatLineAndOfANotice)
{
  ChatFormat format;
  std::memset(&format, 0, sizeof format);
  // 0x40000000 is expected back as decimal "1073741824", and crTextColor 0x0000FF as "255".
  format.cbSize = 92;
  format.dwMask = 0x40000000;
  format.yHeight = 240;
  format.crTextColor = 0x0000FF;
  format.bCharSet = 134;
  // Seven bytes copy "SimSun" together with its terminating NUL.
  std::memcpy(format.szFaceName, "SimSun", 7);
  const PStringArray chat = chatline::ChatItems(327684, "hello", format);
  const std::vector<std::string> expected = {"327684", "hello", "0", "92", "1073741824", "0", "240",
                                             "0", "255", "134", "0", "SimSun"};
  ASSERT_EQ(chat.GetSize(), 12);
  for (PINDEX i = 0; i < 12; ++i)
    EXPECT_EQ(std::string(chat[i]), expected[static_cast<size_t>(i)]) << i;
  // A notice differs from a chat line in item 2, "1" instead of "0". All nine format items after
  // it read "0", including the face-name slot.
  const PStringArray notice = chatline::RollingItems(0, "notice");
  ASSERT_EQ(notice.GetSize(), 12);
  EXPECT_EQ(std::string(notice[2]), "1");
  for (PINDEX i = 3; i < 12; ++i)
    EXPECT_EQ(std::string(notice[i]), "0");
}

TEST(ChatLine, HostileFormatsAreTamed)
{
  chatline::Line line;
  // A list of three items is refused outright.
  EXPECT_FALSE(chatline::Read(Items({"1", "x", "0"}), line));
  const std::string longFace(200, 'F');
  // Item 3 is not checked. Items 4 and 5 are reduced to the known bits. The height is capped at
  // kMaxHeight and the offset at -kMaxOffset. The colour is masked to its low 24 bits, and the
  // character set keeps its low byte: 1234 & 0xFF is 210. The text and face name are cut to their
  // limits.
  ASSERT_TRUE(chatline::Read(Items({"327684", std::string(5000, 'a'), "0", "4000000000", "4294967295",
                                    "4294967295", "99999999", "-99999", "4294967295", "1234", "-5", longFace}),
                             line));
  EXPECT_EQ(line.senderId, 327684);
  EXPECT_EQ(static_cast<size_t>(line.text.GetLength()), chatline::kMaxLineChars);
  EXPECT_EQ(line.format.mask, chatline::kKnownMask);
  EXPECT_EQ(line.format.effects, chatline::kKnownEffects);
  EXPECT_EQ(line.format.height, chatline::kMaxHeight);
  EXPECT_EQ(line.format.offset, -chatline::kMaxOffset);
  EXPECT_EQ(line.format.colour, 0x00FFFFFFu);
  EXPECT_EQ(line.format.charSet, 1234 & 0xFF);
  EXPECT_EQ(line.format.faceName.size(), chatline::kFaceNameChars);
  // A negative height is raised to kMinHeight. An empty face name is still accepted.
  ASSERT_TRUE(chatline::Read(Items({"5", "t", "0", "92", "0", "0", "-3", "0", "0", "0", "0", ""}), line));
  EXPECT_EQ(line.format.height, chatline::kMinHeight);
}

TEST(ChatLine, DisplayBounds)
{
  // With a second argument of 1000, the answer turns from false to true between 500 and 501. A
  // second argument above kMaxChars gives true even with a first argument of 3.
  EXPECT_FALSE(chatline::MustClear(500, 1000));
  EXPECT_TRUE(chatline::MustClear(501, 1000));
  EXPECT_TRUE(chatline::MustClear(3, chatline::kMaxChars + 1));
}

TEST(ClientRules, JoinTexts)
{
  // 0 gives an empty text. Both 2 and -1 give the same text, so codes without their own entry
  // share it.
  const std::pair<int, const char*> cases[] = {
      {0, ""},
      {11, "\xE7\x99\xBB\xE5\xBD\x95MCU\xE8\xB6\x85\xE6\x97\xB6"},
      {12, "MCU\xE6\x8B\x92\xE7\xBB\x9D\xE7\x99\xBB\xE5\xBD\x95"},
      {14, "\xE4\xBC\x9A\xE8\xAE\xAE\xE5\xAF\x86\xE7\xA0\x81\xE4\xB8\x8D\xE6\xAD\xA3\xE7\xA1\xAE"},
      {15, "\xE4\xBC\x9A\xE8\xAE\xAE\xE4\xB8\x8D\xE5\xAD\x98\xE5\x9C\xA8"},
      {55, "\xE4\xBC\x9A\xE8\xAE\xAE\xE5\xB7\xB2\xE7\xBB\x8F\xE8\xA2\xAB\xE4\xB8\xBB\xE5\xB8\xAD\xE9\x94\x81\xE5\xAE\x9A!"},
      {2, "\xE7\x99\xBB\xE5\xBD\x95MCU\xE5\xA4\xB1\xE8\xB4\xA5!"},
      {-1, "\xE7\x99\xBB\xE5\xBD\x95MCU\xE5\xA4\xB1\xE8\xB4\xA5!"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(clientrules::JoinResultText(c.first), c.second) << c.first;
}

TEST(ClientRules, OnlyTheClientsOwnScratchFolderMayBeDeleted)
{
  const std::wstring kiv = L"C:\\Users\\u\\AppData\\Roaming\\kiv";
  // Case and the kind of slash do not matter, and a trailing separator is accepted. Any "." or
  // ".." component is refused, even when it would resolve inside the folder.
  const std::pair<std::wstring, bool> cases[] = {
      {kiv + L"\\vprint", true},
      {L"c:/users/U/appdata/roaming/KIV/vprint/", true},
      {kiv + L"\\vprint\\old", true},
      {kiv, false},                                   // the client's folder itself
      {kiv + L"\\..\\Documents", false},
      {kiv + L"\\.\\vprint", false},
      {L"C:\\Users\\u\\Documents", false},
      {L"C:\\", false},
      {L"", false},
      {kiv + L"other\\vprint", false},                // "kivother" is not "kiv"
      {L"\\\\server\\share\\Users\\u\\AppData\\Roaming\\kiv\\vprint", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clientrules::IsDeletableScratchFolder(kiv, c.first), c.second);
  EXPECT_EQ(clientrules::DefaultVirtualPrintFolder(kiv), kiv + L"\\vprint");
  EXPECT_EQ(clientrules::DefaultPromptSound(L"C:\\KIV\\"), std::wstring(L"C:\\KIV\\sound\\msg.wav"));
  EXPECT_EQ(clientrules::DefaultRecordingFolder(L"C:\\KIV\\"), std::wstring(L"C:\\KIV\\recorder"));
  EXPECT_EQ(clientrules::DefaultDownloadFolder(L"C:\\KIV\\"), std::wstring(L"C:\\KIV\\download"));
  // The user folder is named 3 for 327683, the same value the test expects of UserId() for that
  // id.
  EXPECT_EQ(clientrules::UserFolder(kiv + L"\\vprint", 327683), kiv + L"\\vprint\\3");
}

}  // namespace
