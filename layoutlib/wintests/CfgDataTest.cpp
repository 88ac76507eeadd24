// The configuration store as a program built on the layer uses it: a
// CCfgData made in the program, its getters reached through Flexora.dll's
// exports, answering in the layer's CString and CArray.
#include "CfgData.h"
#include "VirtualSlot.h"
#include "FormDialog.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// Writes text as a UTF-16LE file of the temporary folder; returns its path.
std::wstring WriteTempFile(const wchar_t* name, const std::wstring& text)
{
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + name;
    EXPECT_TRUE(fxtest::WriteUnicodeFile(path, text)) << "cannot write the file";
    return path;
}

const wchar_t kSettings[] =
    L"[Setting]\r\nserver = 10.0.0.1\r\nempty=\r\n"
    L"[界面]\r\n0=会议\r\ntitle=会议 列表\r\n";

}  // namespace

TEST(CfgData, StringGettersAnswerInTheLayersStrings)
{
    CCfgData cfg;
    ASSERT_EQ(cfg.LoadCfgData(WriteTempFile(L"flexora_cfg_strings.ini", kSettings).c_str()), 1);
    struct Case {
        const wchar_t* section;  // null: the current section ("Setting")
        const wchar_t* key;
        int result;
        const wchar_t* value;    // what the caller's string holds afterwards
    };
    const Case cases[] = {
        {L"界面", L"title", 1, L"会议 列表"},
        {nullptr, L"server", 1, L"10.0.0.1"},
        {nullptr, L"empty", 1, L""},
        {L"界面", L"missing", 0, L"untouched"},
        {L"Missing", L"title", 0, L"untouched"},
        {nullptr, L"title", 0, L"untouched"},  // a key of another section
    };
    for (const Case& c : cases) {
        CString value = L"untouched";
        int result = c.section ? cfg.GetStrData(c.section, c.key, value) : cfg.GetStrData(c.key, value);
        EXPECT_EQ(result, c.result) << c.key;
        EXPECT_STREQ(value.GetString(), c.value) << c.key;
    }
}

TEST(CfgData, KeysComeInTheCallersArray)
{
    CCfgData cfg;
    ASSERT_EQ(cfg.LoadCfgData(WriteTempFile(L"flexora_cfg_keys.ini", kSettings).c_str()), 1);
    CArray<CString> keys;
    keys.Add(L"left over");
    EXPECT_EQ(cfg.GetKeys(L"Setting", keys), 1);
    ASSERT_EQ(keys.GetSize(), 1);  // "empty" has no value: left out
    EXPECT_STREQ(keys[0].GetString(), L"server");

    EXPECT_EQ(cfg.GetKeys(L"Missing", keys), 1);
    EXPECT_TRUE(keys.IsEmpty());
}

TEST(CfgData, TheFormerCaptionLeadsToTheNewOne)
{
    CCfgData cfg;
    const std::wstring second = WriteTempFile(L"flexora_cfg_second.lng", L"[界面]\r\n0=Conference\r\n");
    ASSERT_EQ(cfg.LoadCfgData(WriteTempFile(L"flexora_cfg_first.lng", kSettings).c_str()), 1);
    CString found = L"untouched";
    EXPECT_EQ(cfg.GetNewCaption(L"会议", found), 0);
    ASSERT_EQ(cfg.LoadCfgData(second.c_str()), 1);
    EXPECT_EQ(cfg.GetNewCaption(L"会议", found), 1);
    EXPECT_STREQ(found.GetString(), L"Conference");
    EXPECT_EQ(cfg.GetNewCaption(L"", found), 0);
}

namespace {

// A program's store that keeps its values elsewhere and answers only
// through the section-and-key getter.
class CRemoteCfg : public CCfgData
{
public:
    using CCfgData::GetStrData;
    int GetStrData(const wchar_t* section, const wchar_t* key, CString& value) override
    {
        lastSection = section;
        value = CString(L"remote ") + key;
        return 1;
    }
    int GetKeys(const wchar_t*, CArray<CString>& keys) override
    {
        keys.RemoveAll();
        keys.Add(L"remote key");
        return 1;
    }
    std::wstring lastSection;
};

}  // namespace

TEST(CfgData, AProgramsOverridesAreReachedThroughTheStore)
{
    CRemoteCfg remote;
    CCfgData& cfg = remote;
    cfg.SetSection(L"Main");
    CString value;
    // The current-section getter asks the section-and-key one, overridden.
    EXPECT_EQ(cfg.GetStrData(L"Language", value), 1);
    EXPECT_STREQ(value.GetString(), L"remote Language");
    EXPECT_EQ(remote.lastSection, L"Main");
    CArray<CString> keys;
    EXPECT_EQ(cfg.GetKeys(L"Path", keys), 1);
    ASSERT_EQ(keys.GetCount(), 1);
    EXPECT_STREQ(keys.GetAt(0).GetString(), L"remote key");
}


// A program built against the library's declaration calls the store's
// operations through their slots: they stand in the declared order.
TEST(CfgData, TheVirtualOperationsStandInTheirDeclaredSlots)
{
    typedef int (CCfgData::*StrBuffer)(const wchar_t*, const wchar_t*, const wchar_t*, wchar_t*, unsigned long);
    typedef int (CCfgData::*StrBufferHere)(const wchar_t*, const wchar_t*, wchar_t*, unsigned long);
    typedef int (CCfgData::*StrValue)(const wchar_t*, const wchar_t*, CString&);
    typedef int (CCfgData::*StrValueHere)(const wchar_t*, CString&);
    typedef int (CCfgData::*LongDefault)(const wchar_t*, const wchar_t*, long, long&);
    typedef int (CCfgData::*LongDefaultHere)(const wchar_t*, long, long&);
    typedef int (CCfgData::*Long)(const wchar_t*, const wchar_t*, long&);
    typedef int (CCfgData::*LongHere)(const wchar_t*, long&);
    typedef int (CCfgData::*Caption)(CString, CString&);
    typedef int (CCfgData::*Keys)(const wchar_t*, CArray<CString>&);
    const struct {
        const char* operation;
        long slot;
        long found;
    } slots[] = {
        {"GetStrData (section, key, default, buffer, size)", 1, SlotOf(static_cast<StrBuffer>(&CCfgData::GetStrData))},
        {"GetStrData (key, default, buffer, size)", 2, SlotOf(static_cast<StrBufferHere>(&CCfgData::GetStrData))},
        {"GetStrData (section, key, CString&)", 3, SlotOf(static_cast<StrValue>(&CCfgData::GetStrData))},
        {"GetStrData (key, CString&)", 4, SlotOf(static_cast<StrValueHere>(&CCfgData::GetStrData))},
        {"GetLongData (section, key, default, value)", 5, SlotOf(static_cast<LongDefault>(&CCfgData::GetLongData))},
        {"GetLongData (key, default, value)", 6, SlotOf(static_cast<LongDefaultHere>(&CCfgData::GetLongData))},
        {"GetLongData (section, key, value)", 7, SlotOf(static_cast<Long>(&CCfgData::GetLongData))},
        {"GetLongData (key, value)", 8, SlotOf(static_cast<LongHere>(&CCfgData::GetLongData))},
        {"GetNewCaption", 9, SlotOf(static_cast<Caption>(&CCfgData::GetNewCaption))},
        {"GetKeys", 10, SlotOf(static_cast<Keys>(&CCfgData::GetKeys))},
    };
    for (const auto& s : slots)
        EXPECT_EQ(s.found, s.slot) << s.operation;
}

// A file without the UTF-16 mark is read in the thread's ANSI code page:
// under a Russian locale the bytes C0 E1 are "Аб", not one Chinese
// character as under code page 936.
TEST(CfgData, AFileWithoutTheMarkIsReadInTheThreadsCodePage)
{
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"flexora_cfg_ansi.ini";
    const std::string bytes = "[S]\r\nname=\xC0\xE1 x\r\n";
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);

    const struct {
        LCID locale;
        const wchar_t* value;
    } cases[] = {
        {MAKELCID(MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), SORT_DEFAULT), L"\x0410\x0431 x"},
        {MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT), L"\x6CEA x"},
    };
    const LCID former = ::GetThreadLocale();
    for (const auto& c : cases) {
        ASSERT_TRUE(::SetThreadLocale(c.locale));
        CCfgData cfg;
        EXPECT_EQ(cfg.LoadCfgData(path.c_str()), 1);
        CString value;
        EXPECT_EQ(cfg.GetStrData(L"S", L"name", value), 1);
        EXPECT_STREQ(value.GetString(), c.value) << c.locale;
    }
    ::SetThreadLocale(former);
    ::DeleteFileW(path.c_str());
}
