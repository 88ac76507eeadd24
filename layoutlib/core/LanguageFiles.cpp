/*
 * Finds and loads the translation files. Language.ini, under the application's Languages folder,
 * names the selected language and, in its [Path] section, the folder of each language; Set loads
 * the first *.lng file from that folder into the translation store. LoadSelectionFile must load
 * the ini store before Set, LanguageIdOf, ImagesDirPath and the font choices can use it. Font
 * sizes come from [Font] entries of the translation file or of Language.ini, chosen by screen
 * width. SearchLanguages builds a separate list of language folders from their descriptor files,
 * and rejected values are reported with their file and line.
 */
#include "LanguageFiles.h"

#include "FxDebug.h"
#include "FxFiles.h"
#include "MessageBoxRules.h"

#include <algorithm>

namespace {

bool EqualsNoCase(const std::wstring& a, const wchar_t* b)
{
    // Only ASCII A to Z are folded, and both strings must end together, so "N" matches "n" but
    // "no" does not.
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y)
            return false;
    }
    return i == a.size() && !b[i];
}

std::string Utf8(const std::wstring& s)
{
    return FxToUtf8(s);
}

} // namespace

int FxFontHeightFor(int pointSize, int logPixelsY)
{
    // The result is negative, which asks for a character height: 9 points at 96 dots per inch
    // gives -12.
    return -FxMulDiv(pointSize, logPixelsY, 72);
}

bool FxFontEntrySize(const std::wstring& value, long& size)
{
    // The size is the text before the first bar or space, so "10" is read from "10|Arial". A value
    // that starts with a bar or a space has no size.
    size_t cut = value.find_first_of(L"| ");
    std::wstring first = value.substr(0, cut);
    if (first.empty())
        return false;
    size = CCfgStore::ReadNumber(first);
    return true;
}

std::wstring CLanguageFiles::LanguagesFolder() const
{
    std::wstring folder = m_appPath + L"Languages\\";
    if (!m_dirName.empty())
        folder += m_dirName + L"\\";
    return folder;
}

std::wstring CLanguageFiles::LoadSelectionFile(const std::wstring& appPath, const std::wstring& dirName)
{
    m_appPath = appPath;
    m_dirName = dirName;
    // m_fileDir is set only for a named subfolder; Language.ini always lies directly under
    // Languages.
    if (!dirName.empty())
        m_fileDir = appPath + L"Languages\\" + dirName + L"\\";
    m_iniFilePath = appPath + L"Languages\\Language.ini";
    m_iniData.LoadCfgData(m_iniFilePath.c_str());
    std::wstring selected;
    // An absent entry leaves the returned selection empty.
    m_iniData.GetStrData(L"Main", L"Language", selected);
    return selected;
}

std::wstring CLanguageFiles::CheckedFolderValue(const wchar_t* name)
{
    std::wstring folder;
    if (!name || !m_iniData.GetStrData(L"Path", name, folder) || folder.empty())
        return std::wstring();
    const unsigned long line = m_iniData.GetLineOf(L"Path", name);
    const char* reason = nullptr;
    // A leading separator (absolute path), any colon (drive or stream) and any ".." are rejected,
    // which keeps the folder under the languages folder.
    if (folder[0] == L'\\' || folder[0] == L'/')
        reason = "language folder is not relative";
    else if (folder.find(L':') != std::wstring::npos)
        reason = "language folder names a drive or stream";
    else if (folder.find(L"..") != std::wstring::npos)
        reason = "language folder contains \"..\"";
    if (reason) {
        FxDebugLine(m_iniData.GetFileName(), line, std::string(reason) + ": " + Utf8(folder));
        return std::wstring();
    }
    // The folder is returned with a trailing separator, so "German" becomes "German\". An empty
    // result means the entry was missing or rejected.
    if (folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    return folder;
}

FxSwitch CLanguageFiles::Set(const wchar_t* name)
{
    if (!name)
        return FxSwitch::Failed;
    // The display name comes from the loaded file's [Language] Display and is compared with the
    // [Path] key that was asked for. A match with a file already set means there is nothing to
    // switch.
    if (GetLanguageDisplay() == name && !m_fileName.empty())
        return FxSwitch::AlreadySelected;
    std::wstring folder = CheckedFolderValue(name);
    if (folder.empty())
        return FxSwitch::Failed;
    std::wstring dir = LanguagesFolder() + folder;
    m_fileDir = dir;
    // The folder and the shortest file name ("x.lng") must fit the
    // library's 260-character paths.
    if (dir.size() + 5 >= kFxPathChars) {
        // On this failure and on the two below, the file name is still set and the store is
        // emptied with a null path.
        m_fileName = dir;
        m_lngData.LoadCfgData(nullptr);
        FxDebugLine(m_iniData.GetFileName(), m_iniData.GetLineOf(L"Path", name),
                    "language folder too long for a 260-character path");
        return FxSwitch::Failed;
    }
    // Only the first *.lng file found is used.
    std::wstring lng = FxFirstFileWithExtension(dir, L".lng");
    std::wstring path = dir + lng;
    m_fileName = path;
    if (lng.empty()) {
        m_lngData.LoadCfgData(nullptr); // leaves the store empty
        FxDebugLine(m_iniData.GetFileName(), m_iniData.GetLineOf(L"Path", name),
                    "no translation file (*.lng) in " + Utf8(dir));
        return FxSwitch::Failed;
    }
    if (path.size() >= kFxPathChars) {
        m_lngData.LoadCfgData(nullptr);
        FxDebugLine(m_iniData.GetFileName(), m_iniData.GetLineOf(L"Path", name),
                    "path of the translation file longer than 259 characters");
        return FxSwitch::Failed;
    }
    if (!m_lngData.LoadCfgData(path.c_str()))
        return FxSwitch::Failed;
    std::wstring direction;
    if (m_lngData.GetStrData(L"Language", L"LayoutLToR", direction))
        m_layoutLToR = EqualsNoCase(direction, L"n") ? 0 : 1;
    return FxSwitch::Switched;
}

std::wstring CLanguageFiles::GetLanguageInIniFile() const
{
    CCfgStore file;
    // Reads the file from disk again, not the cached store, so that a change made while running is
    // seen.
    file.LoadCfgData(m_iniFilePath.c_str());
    std::wstring value;
    file.GetStrData(L"Main", L"Language", value);
    return value;
}

std::wstring CLanguageFiles::Reload()
{
    std::wstring cached;
    if (!m_iniData.GetStrData(L"Main", L"Language", cached))
        return std::wstring();
    // The result is empty when the cached store has no selection or the file on disk still names
    // the same one. Otherwise the store is reloaded and the new selection returned.
    if (GetLanguageInIniFile() == cached)
        return std::wstring();
    m_iniData.LoadCfgData(m_iniFilePath.c_str());
    std::wstring selected;
    m_iniData.GetStrData(L"Main", L"Language", selected);
    return selected;
}

std::wstring CLanguageFiles::GetLanguageDisplay()
{
    std::wstring display;
    m_lngData.GetStrData(L"Language", L"Display", display);
    return display;
}

int CLanguageFiles::GetLanguageList(FxStringList& names)
{
    // The keys of [Path] are the names that Set and LanguageIdOf accept.
    return m_iniData.GetKeys(L"Path", names);
}

int CLanguageFiles::GetLanguage(unsigned short langId, LANGUAGE_PROPERTY& out) const
{
    // The first match wins; after SearchLanguages the list is ordered by identifier.
    for (const auto& language : m_languageArray) {
        if (language.langId == langId) {
            out = language;
            return 1;
        }
    }
    return 0;
}

bool CLanguageFiles::IsWithTip()
{
    std::wstring value;
    // Only an exact upper-case "Y" turns tips on.
    return m_lngData.GetStrData(L"SkinText", L"IsWithTip", value) && value == L"Y";
}

bool CLanguageFiles::PointSizeOf(CCfgStore& cfg, const wchar_t* key, int& size, bool report)
{
    std::wstring value;
    long points = 0;
    if (!cfg.GetStrData(L"Font", key, value) || !FxFontEntrySize(value, points))
        return false;
    // 0 asks for a font of height 0, which the system gives its own size.
    if (points < 0 || points > 72) {
        if (report)
            FxDebugLine(cfg.GetFileName(), cfg.GetLineOf(L"Font", key), "point size not within 0-72: " + Utf8(value));
        return false;
    }
    size = static_cast<int>(points);
    return true;
}

unsigned CLanguageFiles::GetLogFontSize(int screenWidth)
{
    // Widths below 1280 read key "1024", widths below 1920 read "1280", and all others read
    // "1920". So 1366 reads "1280" and 800 reads "1024".
    const wchar_t* key = screenWidth < 1280 ? L"1024" : screenWidth < 1920 ? L"1280" : L"1920";
    int size = 0;
    // 0 is returned for a missing or invalid entry and also for a configured 0.
    return PointSizeOf(m_lngData, key, size, true) ? static_cast<unsigned>(size) : 0u;
}

FxFontChoice CLanguageFiles::ChooseTranslationFont(int screenWidth)
{
    struct Found {
        CCfgStore* file = nullptr;
        std::wstring key;
    };
    auto search = [screenWidth](CCfgStore& cfg, Found& exact, Found& fallback) {
        FxStringList keys;
        cfg.GetKeys(L"Font", keys);
        for (const auto& key : keys) {
            long n = CCfgStore::ReadNumber(key);
            // An exact width ends the search of that file. Otherwise the last key that reads as a
            // non-positive number and is spelled "default" is kept.
            if (n > 0 && n == screenWidth) {
                exact = Found{&cfg, key};
                return;
            }
            if (n <= 0 && EqualsNoCase(key, L"default"))
                fallback = Found{&cfg, key};
        }
    };
    Found lngExact, lngDefault, iniExact, iniDefault;
    search(m_lngData, lngExact, lngDefault);
    search(m_iniData, iniExact, iniDefault);
    // Priority runs: exact width in the translation file, exact width in Language.ini, then the
    // default of each in that order. On a 1920 screen, a "1920" key in Language.ini beats a
    // "default" in the translation file.
    const Found* chosen = lngExact.file ? &lngExact : iniExact.file ? &iniExact : lngDefault.file ? &lngDefault
                                                                      : iniDefault.file ? &iniDefault : nullptr;
    FxFontChoice choice;
    // If the chosen entry is invalid, the whole result is unusable; the lower candidates are not
    // tried.
    if (!chosen || !PointSizeOf(*chosen->file, chosen->key.c_str(), choice.pointSize, true))
        return FxFontChoice{};
    choice.usable = true;
    choice.listTreePointSize = choice.pointSize;
    std::wstring limit;
    // ListTreeMax is read only from Language.ini and can only lower the list and tree size: point
    // size 12 with limit 10 gives 10. A value outside 0 to 72 is reported and ignored.
    if (m_iniData.GetStrData(L"Font", L"ListTreeMax", limit) && !limit.empty()) {
        long m = CCfgStore::ReadNumber(limit);
        if (m >= 0 && m <= 72)
            choice.listTreePointSize = std::min<int>(choice.pointSize, static_cast<int>(m));
        else
            FxDebugLine(m_iniData.GetFileName(), m_iniData.GetLineOf(L"Font", L"ListTreeMax"),
                        "ListTreeMax not within 0-72: " + Utf8(limit));
    }
    return choice;
}

unsigned long CLanguageFiles::LanguageIdOf(const wchar_t* name)
{
    std::wstring folder = CheckedFolderValue(name);
    if (folder.empty())
        return 0;
    std::wstring dir = LanguagesFolder() + folder;
    std::wstring lng = FxFirstFileWithExtension(dir, L".lng");
    if (lng.empty())
        return 0;
    CCfgStore file;
    if (!file.LoadCfgData((dir + lng).c_str()))
        return 0;
    long id = 0;
    // 0 is returned for every failure; a usable identifier lies in 1 to 65535.
    if (!file.GetLongData(L"Language", L"Language", 0, id) || id <= 0 || id > 0xFFFF)
        return 0;
    return static_cast<unsigned long>(id);
}

int CLanguageFiles::SearchLanguages(const std::wstring& subFolder)
{
    m_languageArray.clear();
    std::wstring base = m_appPath + subFolder;
    // A trailing separator is added so that folder names can be appended directly.
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/')
        base += L'\\';
    for (const auto& name : FxListFolders(base)) {
        std::wstring folder = base + name + L"\\";
        std::wstring ini = FxFirstFileWithExtension(folder, L".ini");
        if (ini.empty())
            continue; // not a language folder
        CCfgStore descriptor;
        if (!descriptor.LoadCfgData((folder + ini).c_str()))
            continue;
        LANGUAGE_PROPERTY language;
        long id = 0;
        // A folder is kept only with a descriptor that has [Main] Language and a non-empty
        // Display, an identifier in 1 to 65535, and a *.lng file. Any failure skips the folder
        // with a debug line.
        bool hasId = descriptor.GetLongData(L"Main", L"Language", 0, id) == 1;
        bool hasDisplay = descriptor.GetStrData(L"Main", L"Display", language.display) == 1 &&
                          !language.display.empty();
        if (!hasId || !hasDisplay) {
            FxDebugLine(folder + ini, 0, "descriptor without [Main] Language or Display; folder skipped");
            continue;
        }
        if (id <= 0 || id > 0xFFFF) {
            FxDebugLine(folder + ini, descriptor.GetLineOf(L"Main", L"Language"),
                        "language identifier not within 1-65535; folder skipped");
            continue;
        }
        if (FxFirstFileWithExtension(folder, L".lng").empty()) {
            FxDebugLine(folder, 0, "no translation file (*.lng); folder skipped");
            continue;
        }
        language.langId = static_cast<unsigned short>(id);
        descriptor.GetStrData(L"Version", L"Images", language.imagesVersion);
        descriptor.GetStrData(L"Version", L"Lng", language.lngVersion);
        language.descriptorPath = folder + ini;
        m_languageArray.push_back(language);
    }
    // The sort is stable, so folders with the same identifier keep their listing order and
    // GetLanguage returns the first of them.
    std::stable_sort(m_languageArray.begin(), m_languageArray.end(),
                     [](const LANGUAGE_PROPERTY& a, const LANGUAGE_PROPERTY& b) { return a.langId < b.langId; });
    return static_cast<int>(m_languageArray.size());
}

std::wstring CLanguageFiles::ImagesDirPath()
{
    std::wstring display;
    // The [Main] Language selection, the language's name, is used as the folder name.
    if (!m_iniData.GetStrData(L"Main", L"Language", display) || display.empty())
        return std::wstring();
    // The display name becomes a folder name: it must stay one.
    if (display.find_first_of(L"\\/:") != std::wstring::npos || display.find(L"..") != std::wstring::npos) {
        FxDebugLine(m_iniData.GetFileName(), m_iniData.GetLineOf(L"Main", L"Language"),
                    "language name cannot be a folder name: " + Utf8(display));
        return std::wstring();
    }
    std::wstring dir = LanguagesFolder() + display + L"\\";
    // A path not shorter than kFxPathChars gives an empty result, as a missing or rejected name
    // does.
    return dir.size() < kFxPathChars ? dir : std::wstring();
}
