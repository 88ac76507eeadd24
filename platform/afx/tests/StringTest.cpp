// CString: the operations the system's code uses, formatting with the
// Microsoft rules, and the code-page conversions (UTF-8 and the ANSI code
// page 936 of the users' machines).
#include <afxwin.h>

#include <gtest/gtest.h>

#include "TestResource.h"

#include <ostream>
#include <string>

namespace {

// Tests of CString and CStringA. Each EditCase names one operation as a captureless lambda that
// takes the string by value, and StringEdit applies it to input and compares the result with
// expected. The other tests cover searching, tokenizing, comparison, Format with the %s and %S
// rules, resource strings, buffer access and conversions through the ANSI code page and UTF-8. The
// ANSI conversions rely on code page 936, which TheAnsiCodePageIs936 checks on its own.
struct EditCase {
    const char* name;
    CString (*apply)(CString);
    const wchar_t* input;
    const wchar_t* expected;
};

// Out-of-range arguments are clamped: Mid(-2, 2) starts at 0, Mid(9, 2) is empty, Insert(99)
// appends and Delete(2, 10) removes to the end. Replace works on the original text, so the
// inserted a is not matched again: aba becomes aabaa.
const EditCase kEditCases[] = {
    {"MidFromIndex", [](CString s) { return s.Mid(3); }, L"abcdef", L"def"},
    {"MidCountClamped", [](CString s) { return s.Mid(4, 10); }, L"abcdef", L"ef"},
    {"MidPastEnd", [](CString s) { return s.Mid(9, 2); }, L"abcdef", L""},
    {"MidNegativeStart", [](CString s) { return s.Mid(-2, 2); }, L"abcdef", L"ab"},
    {"LeftMoreThanLength", [](CString s) { return s.Left(10); }, L"abc", L"abc"},
    {"Right", [](CString s) { return s.Right(2); }, L"abcdef", L"ef"},
    {"TrimBlanks", [](CString s) { return s.Trim(); }, L"  会议 名称 \t", L"会议 名称"},
    {"TrimLeftChar", [](CString s) { return s.TrimLeft(L'x'); }, L"xxabx", L"abx"},
    {"TrimRightSet", [](CString s) { return s.TrimRight(L"\\/"); }, L"C:\\kiv\\/", L"C:\\kiv"},
    {"ReplaceText", [](CString s) { s.Replace(L"ab", L"xyz"); return s; }, L"abcabd", L"xyzcxyzd"},
    {"ReplaceLongerKeepsGoing", [](CString s) { s.Replace(L"a", L"aa"); return s; }, L"aba", L"aabaa"},
    {"ReplaceChar", [](CString s) { s.Replace(L'/', L'\\'); return s; }, L"a/b/c", L"a\\b\\c"},
    {"RemoveChar", [](CString s) { s.Remove(L' '); return s; }, L"登   录", L"登录"},
    {"InsertAtEnd", [](CString s) { s.Insert(99, L"!"); return s; }, L"ab", L"ab!"},
    {"DeleteMiddle", [](CString s) { s.Delete(1, 2); return s; }, L"abcd", L"ad"},
    {"DeletePastEnd", [](CString s) { s.Delete(2, 10); return s; }, L"abcd", L"ab"},
    {"MakeUpper", [](CString s) { return s.MakeUpper(); }, L"Conference.exe", L"CONFERENCE.EXE"},
    {"MakeLower", [](CString s) { return s.MakeLower(); }, L"KIV_MTX0", L"kiv_mtx0"},
    {"Reverse", [](CString s) { return s.MakeReverse(); }, L"abc", L"cba"},
    {"SpanExcluding", [](CString s) { return s.SpanExcluding(L":"); }, L"10.0.0.1:20001", L"10.0.0.1"},
    {"SpanIncluding", [](CString s) { return s.SpanIncluding(L"0123456789"); }, L"124;Data", L"124"},
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class StringEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(StringEdit, GivesTheExpectedText)
{
    const EditCase& c = GetParam();
    EXPECT_STREQ(c.apply(CString(c.input)).GetString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StringEdit, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(String, FindReturnsIndexOrMinusOne)
{
    CString s(L"server_1:20001");
    // In server_1:20001 the underscore is at 6 and the colon at 8. FindOneOf returns the earlier
    // of the two, and a start past the end gives -1.
    EXPECT_EQ(s.Find(L':'), 8);
    EXPECT_EQ(s.Find(L"200"), 9);
    EXPECT_EQ(s.Find(L':', 9), -1);
    EXPECT_EQ(s.Find(L"x"), -1);
    EXPECT_EQ(s.Find(L"1", 100), -1);
    EXPECT_EQ(s.ReverseFind(L'_'), 6);
    EXPECT_EQ(s.FindOneOf(L":_"), 6);
}

TEST(String, TokenizeWalksTheFields)
{
    // The form of a column list "Name,124;Data,20;".
    CString columns(L"Name,124;Data,20;");
    // Tokenize moves pos past each token and its delimiter. After the last token it returns an
    // empty string and sets pos to -1.
    int pos = 0;
    EXPECT_STREQ(columns.Tokenize(L",;", pos).GetString(), L"Name");
    EXPECT_STREQ(columns.Tokenize(L",;", pos).GetString(), L"124");
    EXPECT_STREQ(columns.Tokenize(L",;", pos).GetString(), L"Data");
    EXPECT_STREQ(columns.Tokenize(L",;", pos).GetString(), L"20");
    EXPECT_TRUE(columns.Tokenize(L",;", pos).IsEmpty());
    EXPECT_EQ(pos, -1);
}

TEST(String, ComparisonsAndConcatenation)
{
    CString a(L"abc");
    EXPECT_TRUE(a == L"abc");
    EXPECT_TRUE(L"abc" == a);
    EXPECT_TRUE(a != L"abd");
    EXPECT_LT(a.Compare(L"abd"), 0);
    EXPECT_EQ(a.CompareNoCase(L"ABC"), 0);
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
    CString joined = L"x" + a + L'y' + CString(L"z");
    EXPECT_STREQ(joined.GetString(), L"xabcyz");
    joined += L"!";
    EXPECT_EQ(joined.GetLength(), 7);
}

TEST(String, FormatFollowsTheMicrosoftRules)
{
    // %s is wide in a wide format, %S narrow; CString arguments pass as they are.
    CString name(L"张三");
    CString s;
    // %I64d and %lld both take 64-bit values; 1 << 40 is 1099511627776. %05.1f pads 3.1 with zeros
    // to a width of five, giving 003.1.
    s.Format(L"%s|%S|%d|%u|%I64d|%lld|%05.1f|%x|%c", name, "narrow", -5, 4294967295u, 1LL << 40, 7LL, 3.14159,
             255, L'会');
    EXPECT_STREQ(s.GetString(), L"张三|narrow|-5|4294967295|1099511627776|7|003.1|ff|会");
    s.AppendFormat(L"%02d:%02d:%02d %s: ", 9, 5, 7, L"我自己");
    // The appended text is 14 characters: 8 for the time, a space, 3 for the name, a colon and a
    // space.
    EXPECT_STREQ(s.Right(14).GetString(), L"09:05:07 我自己: ");
}

TEST(String, FormatOfALongTextIsNotCut)
{
    // The constructor repeats x 5000 times, so the result is 5000 plus two brackets, with no cut
    // at any fixed buffer size.
    CString longText(L'x', 5000);
    CString s;
    s.Format(L"[%s]", longText);
    EXPECT_EQ(s.GetLength(), 5002);
}

TEST(String, NarrowFormatTakesWideWithCapitalS)
{
    CStringA s;
    s.Format("%s-%S-%d", "a", L"b", 3);
    EXPECT_STREQ(s.GetString(), "a-b-3");
}

TEST(String, LoadsResourceStringsAndFormatsFromThem)
{
    CString about;
    ASSERT_TRUE(about.LoadString(IDS_ABOUT));
    EXPECT_STREQ(about.GetString(), L"&About launch...");
    CString confirm(MAKEINTRESOURCE(IDS_CONFIRM));
    EXPECT_STREQ(confirm.GetString(), L"您确定退出系统吗?");
    CString greeting;
    // Format with a resource id loads the format string first.
    greeting.Format(IDS_FORMAT, L"李四");
    EXPECT_STREQ(greeting.GetString(), L"欢迎李四加入会议");
    CString missing;
    // An id with no string returns FALSE.
    EXPECT_FALSE(missing.LoadString(9999));
}

TEST(String, BufferAccessTakesTheWrittenLength)
{
    CString s;
    // GetBuffer(260) gives room for the path. ReleaseBuffer with no length counts up to the first
    // terminator, so the length then equals wcslen.
    wchar_t* buffer = s.GetBuffer(260);
    ::GetModuleFileNameW(nullptr, buffer, 260);
    s.ReleaseBuffer();
    EXPECT_GT(s.GetLength(), 4);
    EXPECT_EQ(s.Right(4).CompareNoCase(L".exe"), 0);
    EXPECT_EQ(static_cast<size_t>(s.GetLength()), wcslen(s));
}

TEST(String, TheAnsiCodePageIs936)
{
    EXPECT_EQ(::GetACP(), 936u);
}

TEST(String, ConvertsFromAndToTheAnsiCodePage)
{
    // "会议" in code page 936 (GBK): BB E1 D2 E9.
    const char gbk[] = "\xBB\xE1\xD2\xE9";
    // A narrow char pointer given to the wide CString converts through the ANSI code page.
    CString wide(gbk);
    EXPECT_STREQ(wide.GetString(), L"会议");
    EXPECT_STREQ(static_cast<LPCWSTR>(CA2W(gbk)), L"会议");
    CStringA narrow(L"会议");
    EXPECT_STREQ(narrow.GetString(), gbk);
    EXPECT_STREQ(static_cast<LPCSTR>(CW2A(L"会议")), gbk);
}

TEST(String, ConvertsFromAndToUtf8)
{
    // "会议" in UTF-8: E4 BC 9A E8 AE AE.
    const char utf8[] = "\xE4\xBC\x9A\xE8\xAE\xAE";
    EXPECT_STREQ(static_cast<LPCWSTR>(CA2W(utf8, CP_UTF8)), L"会议");
    EXPECT_STREQ(static_cast<LPCSTR>(CW2A(L"会议", CP_UTF8)), utf8);
    CString fromConversion = CA2W(utf8, CP_UTF8);
    // The two characters take two UTF-16 units, so the length is 2.
    EXPECT_EQ(fromConversion.GetLength(), 2);
    EXPECT_STREQ(static_cast<LPCWSTR>(CA2W("")), L"");
    // A null input converts to an empty string, as this test expects.
    EXPECT_STREQ(static_cast<LPCWSTR>(CA2W(nullptr)), L"");
}

}  // namespace
