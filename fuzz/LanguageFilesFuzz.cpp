// Fuzz target of the language selection rules over a hostile
// "Languages\Language.ini" and translation file: folder checks, font
// entries, picture folder, translation lookups.
#include "FxDebug.h"
#include "LanguageFiles.h"
#include "Translator.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
void Quiet(const std::string&) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FxSetDebugSink(&Quiet);
    // The first half is the selection file, the rest the translation file.
    size_t half = size / 2;
    CCfgStore iniData, lngData;
    CLanguageFiles files{iniData, lngData};
    files.m_appPath = L"/nonexistent-flexora-fuzz/";
    files.m_iniData.LoadCfgBytes(data, half, L"Language.ini");
    files.m_lngData.LoadCfgBytes(data + half, size - half, L"x.lng");
    files.m_fileName = L"x.lng";

    FxStringList names;
    files.GetLanguageList(names);
    for (const auto& name : names)
        files.CheckedFolderValue(name.c_str());
    for (int width : {800, 1024, 1280, 1920, 2560}) {
        files.ChooseTranslationFont(width);
        files.GetLogFontSize(width);
    }
    files.ImagesDirPath();
    files.IsWithTip();
    files.GetLanguageDisplay();

    CTranslator translator(files);
    translator.RegisterModule(L"Flexora", nullptr);
    std::wstring out;
    FxStringList keys;
    files.m_lngData.GetKeys(L"Text", keys);
    for (const auto& key : keys) {
        translator.TranslateText(key.c_str(), nullptr, out);
        translator.TranslateTextEx(key.c_str(), L"Flexora", out);
    }
    for (unsigned id : {0u, 1u, 101u, 13016u})
        translator.TranslateString(id, nullptr, nullptr, out);
    translator.NewTabText(L"0", out);
    return 0;
}
