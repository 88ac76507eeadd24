/*
 * Tests CLanguageFiles. It reads Languages\Language.ini, switches to a language folder and its
 * .lng file, chooses font sizes by screen width, scans language folders and reloads the selection.
 * Each test gets a fresh scratch folder holding a UTF-16 Language.ini with valid and invalid
 * [Path] entries, English and Chinese folders, and an empty folder. Each test calls
 * LoadSelectionFile before Set or the other queries. Expected paths are the app folder followed by
 * backslash-separated parts.
 */
#include "LanguageFiles.h"
#include "FxTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A program folder with Languages\Language.ini and two languages.
class FlexoraLanguages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // UTF-16 with a byte-order mark and CRLF lines; the [Path] entries include an upward path,
        // a drive, a rooted path, an empty folder, a 250-character name and an empty value, all
        // refused in the third test.
        folder.Write("Languages/Language.ini",
                     FxUtf16File(L"[Main]\r\nLanguage=English\r\nTotal=1\r\n"
                                 L"[Path]\r\nEnglish=English\\\r\n\x4E2D\x6587=Chinese\\\r\nNoFolder=\r\n"
                                 L"Upward=..\\..\\Windows\\\r\nAbsolute=C:\\Windows\\\r\nRooted=\\share\\\r\n"
                                 L"Empty=Empty\\\r\n"
                                 L"Long=" + std::wstring(250, L'L') + L"\\\r\n"
                                 L"[Font]\r\nDefault=8|MS Shell Dlg\r\nListTreeMax=9\r\n"));
        folder.Write("Languages/English/English.ini", "[Main]\nLanguage=1033\nDisplay=English\n[Version]\nImages=1.0\nLng=2.0\n");
        folder.Write("Languages/English/English.lng",
                     "[Language]\nDisplay=English\nLanguage=1033\n[Font]\n1024=12|Arial\nDefault=10\n[SkinText]\nIsWithTip=Y\n");
        folder.Write("Languages/Chinese/Chinese.ini", "[Main]\nLanguage=2052\nDisplay=Chinese\n");
        // Starts with a UTF-8 byte-order mark; the test expects its Display to read back as the
        // same two characters used as its [Path] key.
        folder.Write("Languages/Chinese/Chinese.lng",
                     "\xEF\xBB\xBF[Language]\nDisplay=\xE4\xB8\xAD\xE6\x96\x87\nLayoutLToR=n\nLanguage=2052\n[SkinText]\nIsWithTip=y\n");
        folder.MakeFolder("Languages/Empty");
        // The trailing separator lets every expected path be written as app plus "Languages\\...".
        app = folder.Path("");
        if (app.back() != L'/' && app.back() != L'\\')
            app += L'/';
    }

    FxScratchFolder folder;
    std::wstring app;
    CCfgStore iniData, lngData;
    CLanguageFiles files{iniData, lngData};
};

TEST_F(FlexoraLanguages, SelectsTheNamedLanguage)
{
    EXPECT_EQ(L"English", files.LoadSelectionFile(app, L""));
    EXPECT_EQ(FxSwitch::Switched, files.Set(L"English"));
    EXPECT_EQ(L"English", files.GetLanguageDisplay());
    EXPECT_EQ(app + L"Languages\\English\\English.lng", files.m_fileName);
    EXPECT_EQ(app + L"Languages\\English\\", files.m_fileDir);
    // English.lng has no LayoutLToR key, so the value seen after this first switch is 1.
    EXPECT_EQ(1, files.m_layoutLToR);
    EXPECT_TRUE(files.IsWithTip());
    // Already selected: nothing to do.
    EXPECT_EQ(FxSwitch::AlreadySelected, files.Set(L"English"));
    // The Chinese file is UTF-8 with its mark; "n" selects right-to-left.
    EXPECT_EQ(FxSwitch::Switched, files.Set(L"\x4E2D\x6587"));
    EXPECT_EQ(L"\x4E2D\x6587", files.GetLanguageDisplay());
    EXPECT_EQ(0, files.m_layoutLToR);
    EXPECT_FALSE(files.IsWithTip()); // only exactly "Y"
    EXPECT_EQ(2052u, files.LanguageIdOf(L"\x4E2D\x6587"));
    EXPECT_EQ(1033u, files.LanguageIdOf(L"English"));
    EXPECT_EQ(0u, files.LanguageIdOf(L"Missing"));
    // A null name gives 0, the same as an unlisted one.
    EXPECT_EQ(0u, files.LanguageIdOf(nullptr));
}

TEST_F(FlexoraLanguages, DirectionIsKeptWithoutTheKey)
{
    files.LoadSelectionFile(app, L"");
    ASSERT_EQ(FxSwitch::Switched, files.Set(L"\x4E2D\x6587"));
    EXPECT_EQ(0, files.m_layoutLToR);
    // English.lng has no LayoutLToR, so the right-to-left 0 left by the Chinese switch stays.
    ASSERT_EQ(FxSwitch::Switched, files.Set(L"English")); // its file has no LayoutLToR
    EXPECT_EQ(0, files.m_layoutLToR);
}

TEST_F(FlexoraLanguages, UnsafeOrMissingFoldersFailTheSwitch)
{
    files.LoadSelectionFile(app, L"");
    // NoFolder, NotListed and the null name must fail, but their debug lines are not checked.
    struct { const wchar_t* name; const char* debug; } cases[] = {
        {L"Upward", "language folder contains \"..\""},
        {L"Absolute", "language folder names a drive"},
        {L"Rooted", "language folder is not relative"},
        {L"Empty", "no translation file (*.lng)"},
        {L"Long", "language folder too long"},
        {L"NoFolder", nullptr},
        {L"NotListed", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so Has sees only that case's lines.
        FxDebugCapture capture;
        EXPECT_EQ(FxSwitch::Failed, files.Set(c.name));
        if (c.debug) {
            EXPECT_TRUE(capture.Has(c.debug)) << c.debug;
            EXPECT_TRUE(capture.Has("Language.ini(")) << c.debug; // the file and line of the entry
        }
    }
    // A failed switch leaves no translation behind.
    EXPECT_EQ(L"", files.GetLanguageDisplay());
}

TEST_F(FlexoraLanguages, FontEntriesByScreenWidthAndPointSizeLimits)
{
    files.LoadSelectionFile(app, L"");
    files.Set(L"English");
    // ListTreeMax 9 comes from Language.ini at every width; 1024 has an exact key in English.lng,
    // and other widths fall to its Default of 10.
    struct { int screen; bool usable; int points, listTree; } cases[] = {
        {1024, true, 12, 9},   // exact key of the translation file; ListTreeMax 9
        {1280, true, 10, 9},   // the translation file's Default wins over Language.ini's
        {800, true, 10, 9},
    };
    for (const auto& c : cases) {
        FxFontChoice f = files.ChooseTranslationFont(c.screen);
        EXPECT_EQ(c.usable, f.usable) << c.screen;
        EXPECT_EQ(c.points, f.pointSize) << c.screen;
        EXPECT_EQ(c.listTree, f.listTreePointSize) << c.screen;
    }
    // The size from the 1024 key is returned for widths 1024 and 1279, but not for 1280.
    EXPECT_EQ(12u, files.GetLogFontSize(1024));
    EXPECT_EQ(12u, files.GetLogFontSize(1279));
    EXPECT_EQ(0u, files.GetLogFontSize(1280));
}

TEST(FlexoraLanguageFonts, HeightsAtTheDisplayResolution)
{
    // The height is the negated point size scaled by dpi/72 and rounded: 8 × 96 / 72 = 10.67 gives
    // -11, and 9 × 120 / 72 = 15 gives -15.
    struct { int points, dpi, height; } cases[] = {{8, 96, -11}, {9, 96, -12}, {12, 96, -16}, {9, 120, -15}, {72, 96, -96}};
    for (const auto& c : cases)
        EXPECT_EQ(c.height, FxFontHeightFor(c.points, c.dpi)) << c.points << " " << c.dpi;
}

TEST(FlexoraLanguageFonts, PreferenceAndRefusals)
{
    // Preference goes: exact width key in Language.ini, then the .lng Default, then the
    // Language.ini Default; key case is ignored. Without ListTreeMax, or when it is bad or larger,
    // the list and tree size equals the point size.
    struct Case {
        const char* name;
        std::string ini, lng;
        int screen;
        bool usable;
        int points, listTree;
        const char* debug;
    } cases[] = {
        {"ini_exact_beats_lng_default", "[Font]\n1280=11\n", "[Font]\nDefault=8\n", 1280, true, 11, 11, nullptr},
        {"lng_default_beats_ini_default", "[Font]\ndefault=14\n", "[Font]\nDEFAULT=8\n", 1280, true, 8, 8, nullptr},
        {"ini_default_last", "[Font]\nDefault=14 Arial\n", "[Language]\nDisplay=x\n", 1280, true, 14, 14, nullptr},
        {"none", "[Main]\n", "[Main]\n", 1280, false, 0, 0, nullptr},
        {"empty_size", "[Font]\nDefault=|Arial\n", "", 1280, false, 0, 0, nullptr},
        // A size of 0 asks for a font of height 0: the system's own size.
        {"size_zero", "[Font]\nDefault=0\n", "", 1280, true, 0, 0, nullptr},
        {"size_negative", "[Font]\nDefault=-3\n", "", 1280, false, 0, 0, "point size not within 0-72"},
        {"size_huge", "[Font]\nDefault=9999999999\n", "", 1280, false, 0, 0, "point size not within 0-72"},
        {"size_72", "[Font]\nDefault=72\n", "", 1280, true, 72, 72, nullptr},
        {"list_tree_bad", "[Font]\nDefault=12\nListTreeMax=-3\n", "", 1280, true, 12, 12, "ListTreeMax not within 0-72"},
        {"list_tree_larger", "[Font]\nDefault=12\nListTreeMax=20\n", "", 1280, true, 12, 12, nullptr},
    };
    for (const auto& c : cases) {
        // Fresh stores for each case, so no font entries carry over between cases.
        CCfgStore iniData, lngData;
        CLanguageFiles files{iniData, lngData};
        files.m_iniData.LoadCfgBytes(reinterpret_cast<const uint8_t*>(c.ini.data()), c.ini.size(), L"Language.ini");
        files.m_lngData.LoadCfgBytes(reinterpret_cast<const uint8_t*>(c.lng.data()), c.lng.size(), L"x.lng");
        // Capturing only after loading means a case with no debug text must produce no lines at
        // all from choosing the font.
        FxDebugCapture capture;
        FxFontChoice f = files.ChooseTranslationFont(c.screen);
        EXPECT_EQ(c.usable, f.usable) << c.name;
        EXPECT_EQ(c.points, f.pointSize) << c.name;
        EXPECT_EQ(c.listTree, f.listTreePointSize) << c.name;
        if (c.debug)
            EXPECT_TRUE(capture.Has(c.debug)) << c.name;
        else
            EXPECT_TRUE(capture.lines().empty()) << c.name;
    }
}

TEST_F(FlexoraLanguages, ScanSkipsBadFoldersAndSortsByIdentifier)
{
    // Broken lacks Language, Huge has an identifier above 65535, and NoLng has no .lng file; only
    // English and Chinese should be counted.
    folder.Write("Languages/Broken/Broken.ini", "[Main]\nDisplay=NoId\n");
    folder.Write("Languages/Broken/Broken.lng", "[Language]\n");
    folder.Write("Languages/Huge/Huge.ini", "[Main]\nLanguage=70000\nDisplay=Huge\n");
    folder.Write("Languages/Huge/Huge.lng", "[Language]\n");
    folder.Write("Languages/NoLng/NoLng.ini", "[Main]\nLanguage=1031\nDisplay=Deutsch\n");
    folder.Write("Languages/.hidden/x.ini", "[Main]\nLanguage=1\nDisplay=Hidden\n");
    files.LoadSelectionFile(app, L"");
    FxDebugCapture capture;
    // Returns the count of usable folders, sorted by ascending identifier, so 1033 comes before
    // 2052.
    ASSERT_EQ(2, files.SearchLanguages(L"Languages"));
    EXPECT_EQ(1033, files.m_languageArray[0].langId);
    EXPECT_EQ(L"English", files.m_languageArray[0].display);
    EXPECT_EQ(L"1.0", files.m_languageArray[0].imagesVersion);
    EXPECT_EQ(L"2.0", files.m_languageArray[0].lngVersion);
    EXPECT_EQ(2052, files.m_languageArray[1].langId);
    // Chinese.ini has no [Version] section, so its versions stay empty.
    EXPECT_EQ(L"", files.m_languageArray[1].lngVersion);
    EXPECT_TRUE(capture.Has("descriptor without [Main] Language or Display; folder skipped"));
    EXPECT_TRUE(capture.Has("Huge.ini(2): language identifier not within 1-65535"));
    EXPECT_TRUE(capture.Has("no translation file (*.lng); folder skipped"));
    LANGUAGE_PROPERTY p;
    // 1 for a listed identifier; 1031 belonged to the skipped NoLng folder, so it gives 0.
    EXPECT_EQ(1, files.GetLanguage(2052, p));
    EXPECT_EQ(L"Chinese", p.display);
    EXPECT_EQ(0, files.GetLanguage(1031, p));
}

TEST_F(FlexoraLanguages, ReloadSwitchesOnlyWhenAnotherProgramChangedTheSelection)
{
    files.LoadSelectionFile(app, L"");
    // An unchanged Language.ini gives an empty result; after it is rewritten the new selection is
    // returned once, then empty again.
    EXPECT_EQ(L"", files.Reload());
    folder.Write("Languages/Language.ini", "[Main]\nLanguage=Chinese name\n[Path]\nEnglish=English\\\n");
    EXPECT_EQ(L"Chinese name", files.Reload());
    EXPECT_EQ(L"", files.Reload());
    FxStringList names;
    // The rewritten file lists one [Path] entry, so the list holds only English.
    EXPECT_EQ(1, files.GetLanguageList(names));
    EXPECT_EQ(FxStringList{L"English"}, names);
}

TEST_F(FlexoraLanguages, PictureFolders)
{
    files.LoadSelectionFile(app, L"");
    EXPECT_EQ(app + L"Languages\\English\\", files.ImagesDirPath());
    EXPECT_EQ(app + L"Languages\\Default\\", files.DefaultImagesDir());
    // The second argument adds a subfolder between Languages and the language folder.
    files.LoadSelectionFile(app, L"Sub");
    EXPECT_EQ(app + L"Languages\\Sub\\English\\", files.ImagesDirPath());
    // A selected language containing ".." cannot name a folder, so the pictures path comes back
    // empty and a debug line is written.
    folder.Write("Languages/Language.ini", "[Main]\nLanguage=..\\..\\x\n");
    files.LoadSelectionFile(app, L"");
    FxDebugCapture capture;
    EXPECT_EQ(L"", files.ImagesDirPath());
    EXPECT_TRUE(capture.Has("language name cannot be a folder name"));
}

} // namespace
