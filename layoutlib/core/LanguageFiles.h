// CLanguageFiles: the language files of the program folder and the rules
// that select a language, window-free. The library's CLanguage keeps one
// of these in its static state and adds what needs Windows: writing the
// selection back with the profile functions, creating the fonts,
// announcing the change to the windows, creating folders.
//
// Files, all below "Languages" of the program folder:
//   "Languages\Language.ini"  [Main] Language (selected display name),
//                             [Path] display name = folder (relative, ends
//                             in a backslash), [Font], [Version],
//                             [FloatmodForTools];
//   <folder>\*.ini            descriptor: [Main] Language (LANGID), Display;
//                             [Version] Images, Lng;
//   <folder>\*.lng            translation file: [Language] Display,
//                             LayoutLToR, Language; [Font]; [SkinText];
//                             the translation sections.
//
// What users edit is checked before use: a folder value must be relative,
// without "..", and fit the 260-character paths; a point size must be 0 to
// 72; a language folder with a bad descriptor is skipped. Each refusal
// gives a debug line with the file, the line and the reason.
#pragma once

#include "CfgStore.h"

#include <string>
#include <vector>

// Paths and texts are held in buffers of this many characters (with the
// terminator) by the library's interface.
constexpr size_t kFxPathChars = 260;

struct LANGUAGE_PROPERTY {
    unsigned short langId = 0;
    std::wstring display;
    std::wstring imagesVersion;
    std::wstring lngVersion;
    std::wstring descriptorPath;
};

enum class FxSwitch { Failed, AlreadySelected, Switched };

// The translation font the selection asks for: a point size (0 to 72) for
// every window and one for list and tree views; usable is false when no
// font entry applies (the system's default GUI font is used then).
struct FxFontChoice {
    bool usable = false;
    int pointSize = 0;
    int listTreePointSize = 0;
};

class CLanguageFiles
{
public:
    // The two stores are the owner's (Flexora.dll's exported ones).
    CLanguageFiles(CCfgStore& iniData, CCfgStore& lngData) : m_iniData(iniData), m_lngData(lngData) {}
    CLanguageFiles(const CLanguageFiles&) = delete;
    CLanguageFiles& operator=(const CLanguageFiles&) = delete;

    CCfgStore& m_iniData;  // Languages\Language.ini
    CCfgStore& m_lngData;  // the selected translation file
    std::wstring m_appPath;     // program folder, with a trailing backslash
    std::wstring m_dirName;     // the application's sub-folder under Languages, may be empty
    std::wstring m_fileDir;     // folder of the selected language, with a trailing backslash
    std::wstring m_fileName;    // full path of the loaded translation file; empty while none
    std::wstring m_iniFilePath; // full path of Language.ini
    int m_layoutLToR = 1;       // 1 left-to-right, 0 right-to-left
    std::vector<LANGUAGE_PROPERTY> m_languageArray;

    // Loads Language.ini of appPath (which ends in a backslash); returns
    // [Main] Language, empty when none is named. With a sub-folder name,
    // the file folder starts as Languages\<dirName>\.
    std::wstring LoadSelectionFile(const std::wstring& appPath, const std::wstring& dirName);

    // The window-free part of switching: finds the language's folder and
    // translation file, loads it and takes its reading direction. On
    // Failed, m_fileDir and m_fileName name what was tried.
    FxSwitch Set(const wchar_t* name);

    // Re-reads Language.ini when another program changed the selection;
    // returns the display name to switch to, empty when nothing changed.
    std::wstring Reload();

    std::wstring GetLanguageDisplay();
    std::wstring GetLanguageInIniFile() const;
    int GetLanguageList(FxStringList& names);
    int GetLanguage(unsigned short langId, LANGUAGE_PROPERTY& out) const;
    bool IsWithTip();
    // [Font] of the translation file under "1024", "1280" or "1920" by the
    // screen width; 0 when missing or not a point size.
    unsigned GetLogFontSize(int screenWidth);
    FxFontChoice ChooseTranslationFont(int screenWidth);
    // LANGID of [Language] Language of the named language's translation
    // file, 0 when the language, the file or the identifier is missing.
    unsigned long LanguageIdOf(const wchar_t* name);

    // Scans Languages[\subFolder]\*\ for installed languages; returns the
    // number of records added.
    int SearchLanguages(const std::wstring& subFolder);

    // Folder of the selected language's pictures (without creating it),
    // with a trailing backslash; empty when no language is named.
    std::wstring ImagesDirPath();
    std::wstring DefaultImagesDir() const { return m_appPath + L"Languages\\Default\\"; }

    // Checks a [Path] value: relative, without "..", with a trailing
    // backslash added when it lacks one. Empty (and a debug line) when
    // refused.
    std::wstring CheckedFolderValue(const wchar_t* name);

private:
    bool PointSizeOf(CCfgStore& cfg, const wchar_t* key, int& size, bool report);
    std::wstring LanguagesFolder() const;
};

// The font height (a negative number of pixels) for a point size at a
// display resolution: -(P * D / 72) rounded as Windows' MulDiv rounds.
int FxFontHeightFor(int pointSize, int logPixelsY);

// The point size a font entry starts with ("9|MS Shell Dlg", "12 Arial"):
// the number before the first '|' or blank; false when that part is empty.
bool FxFontEntrySize(const std::wstring& value, long& size);
