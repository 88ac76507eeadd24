/*
 * Drives CTranslator over a CLanguageFiles that wraps two CCfgStore objects, with language files
 * fed as bytes through Load. Lookups try the loaded file's sections first. A section named with a
 * module suffix is used only for a registered module. String lookups fall back to the caller's
 * table callback. Further tests cover length caps, dialog and menu key building, which controls
 * the System section applies to, and tab captions kept across a language switch.
 */
#include "Translator.h"
#include "FxTestSupport.h"

#include <gtest/gtest.h>

namespace {

class FlexoraTranslation : public ::testing::Test
{
protected:
    // Each call loads new bytes into the language store. The sheet-tab test relies on a second
    // call's content being the one looked up afterwards.
    void Load(const std::string& text)
    {
        files.m_lngData.LoadCfgBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), L"t.lng");
        files.m_fileName = L"t.lng";
    }
    // The application's string table: 101 and 13016 exist.
    static bool Table(void* module, unsigned id, std::wstring& text)
    {
        if (module == reinterpret_cast<void*>(0x1234) && id == 13016) { text = L"\x786E\x5B9A"; return true; }
        if (!module && id == 101) { text = L"from table"; return true; }
        return false;
    }

    CCfgStore iniData, lngData;

    // Members are built in declaration order, and files and tr take references, so the two stores
    // must be declared above files and files above tr.
    CLanguageFiles files{iniData, lngData};
    CTranslator tr{files};
};

TEST_F(FlexoraTranslation, TextsAndStrings)
{
    std::wstring out = L"unchanged";
    // No file loaded: every lookup falls back; strings come from the table.
    EXPECT_FALSE(tr.TranslateText(L"hello", nullptr, out));
    EXPECT_TRUE(tr.TranslateString(101, nullptr, Table, out));
    EXPECT_EQ(L"from table", out);
    EXPECT_FALSE(tr.TranslateString(102, nullptr, Table, out));

    Load("[Text]\nhello=Hallo\ntwo=one~two\ncut=shown`hidden\n[Text|Flexora]\nhello=module text\n"
         "[String]\n101=translated\n[String|Flexora]\n13008=Ja\n");
    tr.RegisterModule(L"Flexora", reinterpret_cast<void*>(0x1234));
    // A module that was never registered gives no result rather than falling back to the plain
    // Text section. A null key also finds nothing. Only the Ex variant turns the tilde into a
    // newline and drops the text from the backtick onwards.
    struct { const wchar_t* key; const wchar_t* module; bool ex; bool found; std::wstring value; } cases[] = {
        {L"hello", nullptr, false, true, L"Hallo"},
        {L"hello", L"Flexora", false, true, L"module text"},
        {L"hello", L"Unregistered", false, false, L""},
        {L"missing", nullptr, false, false, L""},
        {L"two", nullptr, true, true, L"one\ntwo"},
        {L"two", nullptr, false, true, L"one~two"},
        {L"cut", nullptr, true, true, L"shown"},
        {nullptr, nullptr, false, false, L""},
    };
    for (const auto& c : cases) {
        std::wstring v;
        bool found = c.ex ? tr.TranslateTextEx(c.key, c.module, v) : tr.TranslateText(c.key, c.module, v);
        EXPECT_EQ(c.found, found);
        if (c.found) {
            EXPECT_EQ(c.value, v);
        }
    }
    EXPECT_TRUE(tr.TranslateString(101, nullptr, Table, out));
    EXPECT_EQ(L"translated", out);
    EXPECT_TRUE(tr.TranslateString(13008, L"Flexora", Table, out));
    EXPECT_EQ(L"Ja", out);
    // 13016 has no entry in the Flexora String section, so the lookup goes to the table with
    // Flexora's registered handle. The unregistered "Other" fails.
    EXPECT_TRUE(tr.TranslateString(13016, L"Flexora", Table, out)); // the module's own table
    EXPECT_EQ(L"\x786E\x5B9A", out);
    EXPECT_FALSE(tr.TranslateString(13016, L"Other", Table, out));
}

TEST_F(FlexoraTranslation, LongValuesAreCutToTheSharedBuffer)
{
    Load("[Text]\nlong=" + std::string(400, 'x') + "\n[Dlg]\n0=" + std::string(2000, 'y') + "\n");
    std::wstring out;
    ASSERT_TRUE(tr.TranslateText(L"long", nullptr, out));
    // Text values are capped at 259 characters and dialog captions at 1024.
    EXPECT_EQ(259u, out.size());
    ASSERT_TRUE(tr.CaptionFor(L"Dlg", L"0", out));
    EXPECT_EQ(1024u, out.size());
}

TEST_F(FlexoraTranslation, DialogKeysAndTheSystemSection)
{
    EXPECT_EQ(L"0", CTranslator::DialogKey(false, 0));
    EXPECT_EQ(L"1001", CTranslator::DialogKey(true, 1001));
    // Any non-System section takes part. The System section takes part only for a control with a
    // parent and an accepted id: 9 and 12323 pass, while 10 and 12326 do not.
    struct { const wchar_t* section; bool hasParent; unsigned id; bool takes; } cases[] = {
        {L"IDD_ABOUT", true, 10, true}, {L"IDD_ABOUT", false, 0, true},
        {L"System", true, 9, true}, {L"System", true, 10, false},
        {L"System", true, 12323, true}, {L"System", true, 12326, false}, {L"System", false, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.takes, CTranslator::TakesPart(c.section, c.hasParent, c.id)) << c.id;
    std::wstring section;
    EXPECT_TRUE(tr.SectionFor(FxName::Of(13000u).Section(), nullptr, section));
    EXPECT_EQ(L"13000", section);
    // A module registered with a null handle still gets its suffixed section.
    tr.RegisterModule(L"Mod", nullptr);
    EXPECT_TRUE(tr.SectionFor(L"IDD_X", L"Mod", section));
    EXPECT_EQ(L"IDD_X|Mod", section);
    EXPECT_FALSE(tr.SectionFor(L"IDD_X", L"Nope", section));
}

TEST_F(FlexoraTranslation, MenuKeys)
{
    EXPECT_EQ(L"|0", CTranslator::MenuPopupKey(L"", 0));
    // Nested popup keys are built by feeding the outer key back in, and each level appends "|" and
    // its position.
    EXPECT_EQ(L"|1|3", CTranslator::MenuPopupKey(CTranslator::MenuPopupKey(L"", 1), 3));
    EXPECT_EQ(L"32771", CTranslator::MenuCommandKey(32771));
}

TEST_F(FlexoraTranslation, SheetTabsFollowTheLanguageSwitch)
{
    // Language A, then B: the tab shown under A leads to B's caption.
    Load("[IDD_PAGE1]\n0=General\n");
    tr.RecordCaption(L"Allgemein", L"IDD_PAGE1"); // the page's first caption, from its resource
    // Only the first caption recorded for a text is kept, which is why one entry remains at the
    // end.
    tr.RecordCaption(L"Allgemein", L"IDD_OTHER"); // a later record does not replace it
    Load("[IDD_PAGE1]\n0=\x47\x65\x6E\x65\x72\x61\x6C\x20\x32\n");
    std::wstring out;
    ASSERT_TRUE(tr.NewTabText(L"General", out));
    EXPECT_EQ(L"General 2", out);
    ASSERT_TRUE(tr.NewTabText(L"Allgemein", out)); // through the recorded caption
    EXPECT_EQ(L"General 2", out);
    EXPECT_FALSE(tr.NewTabText(L"Unknown", out));
    EXPECT_EQ(1u, tr.ResourceCaptions().size());
}

} // namespace
