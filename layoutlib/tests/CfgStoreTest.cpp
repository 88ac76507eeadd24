/*
 * Tests for CCfgStore's reading, writing and diagnostics of INI-style text. The tests parse bytes
 * with LoadCfgBytes or files with LoadCfgData, then read values back through GetStrData,
 * GetLongData and GetKeys. SaveCfgData writes the store to disk, and a second store reloads it to
 * check the round trip. FxDebugCapture collects the "file(line): message" diagnostics that the
 * store reports while loading. Each load replaces what the store held before.
 */
#include "CfgStore.h"
#include "ConfigText.h"
#include "FxFiles.h"
#include "FxTestSupport.h"

#include <gtest/gtest.h>

namespace {

// One parse case: the raw file bytes, the section and key to look up, whether the key should be
// found, and its expected value. `name` becomes the test's suffix.
struct ParseCase {
    const char* name;
    std::string file;     // bytes of the file
    const wchar_t* section;
    const wchar_t* key;
    bool found;
    std::wstring value;
};

class CfgParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CfgParse, ReadsThePair)
{
    const ParseCase& c = GetParam();
    // Collects the diagnostics that the malformed cases report, without checking them here.
    FxDebugCapture quiet;
    CCfgStore cfg;
    cfg.LoadCfgBytes(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), L"case.ini");
    // The sentinel shows that a lookup that fails leaves the output string as it was.
    std::wstring value = L"untouched";
    // GetStrData returns 1 when the pair exists and 0 otherwise.
    EXPECT_EQ(c.found ? 1 : 0, cfg.GetStrData(c.section, c.key, value));
    EXPECT_EQ(c.found ? c.value : L"untouched", value);
}

// Blanks around names and values are trimmed, while inner blanks stay. A semicolon starts a
// remark. `\n` and `\r` are unescaped. A later duplicate key wins. A section header seen again
// keeps only its newer pairs. Pairs before any header or after a header without a closing `]` are
// dropped. Names are case-sensitive. Files with a UTF-8 or UTF-16 mark are decoded as such, and
// others use code page 936. Each invalid sequence becomes U+FFFD without swallowing the line end.
INSTANTIATE_TEST_SUITE_P(Flexora, CfgParse, ::testing::Values(
    ParseCase{"blanks", "[  Main  ]\r\n   Key   =   some  value   \r\n", L"Main", L"Key", true, L"some  value"},
    ParseCase{"remark_after_value", "[S]\nkey=value ; remark\n", L"S", L"key", true, L"value"},
    ParseCase{"remark_line", "[S]\n;key=value\n", L"S", L"key", false, L""},
    ParseCase{"escaped_line_feed", "[S]\nk=one\\ntwo\\rthree\n", L"S", L"k", true, L"one\ntwo\rthree"},
    ParseCase{"last_line_without_end", "[S]\nk=v", L"S", L"k", true, L"v"},
    ParseCase{"second_header_wins", "[S]\na=1\n[T]\nx=0\n[S]\nb=2\n", L"S", L"a", false, L""},
    ParseCase{"second_header_keeps_own", "[S]\na=1\n[S]\nb=2\n", L"S", L"b", true, L"2"},
    ParseCase{"same_key_twice", "[S]\nk=1\nk=2\n", L"S", L"k", true, L"2"},
    ParseCase{"a_eq_b_eq_c", "[S]\na=b=c\n", L"S", L"a", true, L"c"},
    ParseCase{"line_without_eq", "[S]\nlonely\n", L"S", L"lonely", true, L""},
    ParseCase{"before_first_header", "k=v\n[S]\n", L"S", L"k", false, L""},
    ParseCase{"after_broken_header", "[S]\na=1\n[T\nk=v\n", L"T", L"k", false, L""},
    ParseCase{"text_after_header", "[S] rest=1\n", L"S", L"rest", true, L"1"},
    ParseCase{"bracket_in_value", "[S]\nk=[x]\n", L"S", L"k", true, L"[x]"},
    ParseCase{"case_sensitive", "[S]\nKey=1\n", L"S", L"key", false, L""},
    ParseCase{"cp936_text", "[S]\nk=\xC8\xB7\xB6\xA8\n", L"S", L"k", true, L"\x786E\x5B9A"},
    // An invalid pair converts its lead byte alone: the line end after it
    // still ends the line, and the next line is read.
    ParseCase{"cp936_lead_before_line_end", "[S]\na=\x81\nb=2\n", L"S", L"b", true, L"2"},
    ParseCase{"cp936_lead_alone_value", "[S]\na=\x81\nb=2\n", L"S", L"a", true, L"\xFFFD"},
    ParseCase{"cp936_lead_before_eq", "[S]\na\xFE=v\n", L"S", L"a\xFFFD", true, L"v"},
    ParseCase{"cp936_lead_before_semicolon", "[S]\na=x\x90;b=y\n", L"S", L"a", true, L"x\xFFFD"},
    ParseCase{"cp936_lead_at_end", "[S]\na=\xD6", L"S", L"a", true, L"\xFFFD"},
    ParseCase{"cp936_euro", "[S]\na=\x80\n", L"S", L"a", true, L"\x20AC"},
    ParseCase{"utf8_with_mark", "\xEF\xBB\xBF[S]\nk=\xE7\xA1\xAE\xE5\xAE\x9A\n", L"S", L"k", true, L"\x786E\x5B9A"},
    ParseCase{"utf8_bad_byte_keeps_line_end", "\xEF\xBB\xBF[S]\na=\xE7\xA1\nb=2\n", L"S", L"b", true, L"2"},
    ParseCase{"utf16_with_mark", FxUtf16File(L"[S]\r\nk=\x786E\x5B9A\r\n"), L"S", L"k", true, L"\x786E\x5B9A"},
    ParseCase{"utf16_without_mark_is_ansi", std::string("[\0S\0]\0\n\0k\0=\0v\0\n\0", 16), L"S", L"k", false, L""}
), [](const auto& info) { return std::string(info.param.name); });

// GetLongData reads the value like atoi. Leading blanks and a sign are accepted, reading stops at
// the first non-digit, and text without digits gives 0. The result is clamped to the 32-bit range,
// and each clamp is reported at the pair's line.
TEST(FlexoraCfgStore, NumbersReadAsAtoiAndClamped)
{
    struct { const char* value; long expected; int result; } cases[] = {
        {"12abc", 12, 1}, {"abc", 0, 1}, {"  -7", -7, 1}, {"+3x", 3, 1},
        {"99999999999999999999", 2147483647L, 1}, {"-99999999999", -2147483647L - 1, 1},
    };
    for (const auto& c : cases) {
        std::string file = std::string("[S]\nk=") + c.value + "\n";
        CCfgStore cfg;
        FxDebugCapture capture;
        cfg.LoadCfgBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size(), L"n.ini");
        long v = 5;
        EXPECT_EQ(c.result, cfg.GetLongData(L"S", L"k", 42, v)) << c.value;
        EXPECT_EQ(c.expected, v) << c.value;
        // Only the two long inputs overflow, so only they should produce the out-of-range line.
        // For example, "12abc" is 5 characters and gives no report.
        bool big = std::string(c.value).size() > 10;
        EXPECT_EQ(big, capture.Has("n.ini(2): number out of range")) << c.value;
    }
    CCfgStore cfg;
    long v = 5;
    // A missing key returns 0 and stores the default, 42. The overload without a default leaves
    // `v` unchanged.
    EXPECT_EQ(0, cfg.GetLongData(L"S", L"missing", 42, v));
    EXPECT_EQ(42, v);
    v = 5;
    EXPECT_EQ(0, cfg.GetLongData(L"S", L"missing", v));
    EXPECT_EQ(5, v);
}

// The buffer forms copy at most size minus 1 characters plus a terminator. For example, "abcdef"
// with size 4 gives "abc", and a default is cut the same way. A null default writes an empty
// string, and a size of 0 writes nothing but still reports the key as found.
TEST(FlexoraCfgStore, BufferValuesAreCutAndTerminated)
{
    CCfgStore cfg;
    cfg.SetData(L"S", L"k", L"abcdef");
    wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(1, cfg.GetStrData(L"S", L"k", L"dflt", buffer, 4));
    EXPECT_EQ(std::wstring(L"abc"), buffer);
    EXPECT_EQ(0, cfg.GetStrData(L"S", L"none", L"defaultlong", buffer, 4));
    EXPECT_EQ(std::wstring(L"def"), buffer);
    EXPECT_EQ(0, cfg.GetStrData(L"S", L"none", nullptr, buffer, 4));
    EXPECT_EQ(std::wstring(), buffer);
    buffer[0] = L'q';
    EXPECT_EQ(1, cfg.GetStrData(L"S", L"k", L"d", buffer, 0)); // no room: nothing written
    EXPECT_EQ(L'q', buffer[0]);
    // After SetSection, the two-name overload looks in that section. Here a size of 3 leaves "ab".
    cfg.SetSection(L"S");
    EXPECT_EQ(1, cfg.GetStrData(L"k", L"d", buffer, 3));
    EXPECT_EQ(std::wstring(L"ab"), buffer);
}

// GetKeys replaces the list's old contents with the section's keys in sorted order. Keys with
// empty values are left out, although GetStrData still finds them. An unknown section returns 1
// with an empty list.
TEST(FlexoraCfgStore, KeysLeaveOutEmptyValues)
{
    std::string file = "[S]\nb=2\nempty=\na=1\n";
    CCfgStore cfg;
    cfg.LoadCfgBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size(), L"k.ini");
    FxStringList keys{L"stale"};
    EXPECT_EQ(1, cfg.GetKeys(L"S", keys));
    EXPECT_EQ((FxStringList{L"a", L"b"}), keys);
    std::wstring v = L"x";
    EXPECT_EQ(1, cfg.GetStrData(L"S", L"empty", v));
    EXPECT_EQ(L"", v);
    EXPECT_EQ(1, cfg.GetKeys(L"Missing", keys));
    EXPECT_TRUE(keys.empty());
}

TEST(FlexoraCfgStore, ValuesWithLineBreaksSurviveSaveAndReload)
{
    FxScratchFolder folder;
    CCfgStore cfg;
    cfg.SetData(L"Text", L"two", L"first line\r\nsecond line");
    cfg.SetData(L"Text", L"lf", L"a\nb");
    cfg.SetData(L"Text", L"chinese", L"\x786E\x5B9A");
    // The saved file lists keys in sorted order, and CR and LF inside values are written as `\r`
    // and `\n`. This keeps every pair on one line, so a reload restores the original breaks.
    ASSERT_EQ(1, cfg.SaveCfgData(folder.Path("saved.ini").c_str()));
    // The file on disk: UTF-16LE with its mark, line breaks written as \r \n.
    std::string bytes = folder.Read("saved.ini");
    EXPECT_EQ(FxUtf16File(L"[Text]\r\nchinese=\x786E\x5B9A\r\nlf=a\\nb\r\ntwo=first line\\r\\nsecond line\r\n"), bytes);

    CCfgStore again;
    ASSERT_EQ(1, again.LoadCfgData(folder.Path("saved.ini").c_str()));
    std::wstring v;
    EXPECT_EQ(1, again.GetStrData(L"Text", L"two", v));
    EXPECT_EQ(L"first line\r\nsecond line", v);
    EXPECT_EQ(1, again.GetStrData(L"Text", L"lf", v));
    EXPECT_EQ(L"a\nb", v);
    EXPECT_EQ(1, again.GetStrData(L"Text", L"chinese", v));
    EXPECT_EQ(L"\x786E\x5B9A", v);
    // SaveToStr with a null target returns 0.
    EXPECT_EQ(0, again.SaveToStr(nullptr));
}

// GetNewCaption fails while only one file has been loaded. After a second load, a caption stored
// under key 0 of a section in the earlier file returns key 0 of the same section in the new file.
// An empty caption returns 0.
TEST(FlexoraCfgStore, CaptionOfTheFormerFileLeadsToTheNewOne)
{
    FxScratchFolder folder;
    folder.Write("a.lng", "[IDD_ABOUT]\n0=About\n1=OK\n");
    folder.Write("b.lng", "[IDD_ABOUT]\n0=Info\n");
    CCfgStore cfg;
    ASSERT_EQ(1, cfg.LoadCfgData(folder.Path("a.lng").c_str()));
    std::wstring caption = L"none";
    EXPECT_EQ(0, cfg.GetNewCaption(L"About", caption));
    ASSERT_EQ(1, cfg.LoadCfgData(folder.Path("b.lng").c_str()));
    EXPECT_EQ(1, cfg.GetNewCaption(L"About", caption));
    EXPECT_EQ(L"Info", caption);
    EXPECT_EQ(0, cfg.GetNewCaption(L"", caption));
    // The store holds only the second file now, and Reload reads it again.
    EXPECT_EQ(0, cfg.GetStrData(L"IDD_ABOUT", L"1", caption));
    // Reload reads the most recently loaded file again and returns 1 on success.
    EXPECT_EQ(1, cfg.Reload());
    EXPECT_EQ(1, cfg.GetNewCaption(L"About", caption));
}

TEST(FlexoraCfgStore, UnreadableAndOversizedFilesGiveAnEmptyStore)
{
    FxScratchFolder folder;
    CCfgStore cfg;
    cfg.SetData(L"S", L"k", L"v");
    EXPECT_EQ(0, cfg.LoadCfgData(folder.Path("missing.ini").c_str()));
    std::wstring v;
    EXPECT_EQ(0, cfg.GetStrData(L"S", L"k", v));
    folder.MakeFolder("a_folder.ini");
    EXPECT_EQ(0, cfg.LoadCfgData(folder.Path("a_folder.ini").c_str()));

    std::string big = "[S]\nk=v\n";
    big.resize(kFxMaxFileBytes + 1, ' ');
    folder.Write("big.ini", big);
    FxDebugCapture capture;
    EXPECT_EQ(0, cfg.LoadCfgData(folder.Path("big.ini").c_str()));
    EXPECT_EQ(0, cfg.GetStrData(L"S", L"k", v));
    ASSERT_EQ(1u, capture.lines().size());
    EXPECT_NE(std::string::npos, capture.lines()[0].find("big.ini(0): file larger than"));
}

// Diagnostics carry the "Flexora: " prefix and a 1-based line number. A broken header leaves the
// pairs after it outside any section, so they are reported as well.
TEST(FlexoraCfgStore, BadInputIsReportedWithFileAndLine)
{
    std::string file = "orphan=1\n[S]\nk=\x81\n[Broken\nx=1\n";
    FxDebugCapture capture;
    CCfgStore cfg;
    cfg.LoadCfgBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size(), L"bad.ini");
    EXPECT_TRUE(capture.Has("Flexora: bad.ini(1): pair outside a section")) ;
    EXPECT_TRUE(capture.Has("bad.ini(3): 1 invalid character sequence"));
    EXPECT_TRUE(capture.Has("bad.ini(4): section header without ']'"));
    EXPECT_TRUE(capture.Has("bad.ini(5): pair outside a section"));
}

// The two-argument SetData and GetStrData use the store's current section. SetData with an
// explicit section writes there without changing the current section.
TEST(FlexoraCfgStore, SetDataKeepsTheCurrentSection)
{
    CCfgStore cfg;
    EXPECT_EQ(1, cfg.SetData(L"k", L"in setting"));
    EXPECT_EQ(1, cfg.SetData(L"Other", L"k", L"in other"));
    std::wstring v;
    EXPECT_EQ(1, cfg.GetStrData(L"k", v));
    EXPECT_EQ(L"in setting", v);
    EXPECT_EQ(1, cfg.GetStrData(L"Other", L"k", v));
    EXPECT_EQ(L"in other", v);
}

} // namespace
