// Fuzz target of the configuration store's loader: any bytes as a
// configuration, language list, descriptor or translation file (code page
// 936, UTF-8 or UTF-16LE), then every reader over what was loaded and a
// save and reload of it.
#include "CfgStore.h"
#include "FxDebug.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
void Quiet(const std::string&) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FxSetDebugSink(&Quiet);
    CCfgStore cfg;
    cfg.LoadCfgBytes(data, size, L"fuzz.ini");

    FxString text;
    cfg.SaveToStr(&text);
    FxStringList sections{L"Main", L"Path", L"Font", L"Language", L"Text", L"String", L"Setting"};
    for (const auto& section : sections) {
        FxStringList keys;
        cfg.GetKeys(section.c_str(), keys);
        for (const auto& key : keys) {
            wchar_t buffer[8];
            cfg.GetStrData(section.c_str(), key.c_str(), L"default", buffer, 8);
            long value = 0;
            cfg.GetLongData(section.c_str(), key.c_str(), 0, value);
            FxString newCaption;
            cfg.GetNewCaption(key, newCaption);
        }
    }

    // What was saved reads back to the same store.
    std::string utf16("\xFF\xFE", 2);
    for (wchar_t c : text) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>((c >> 8) & 0xFF);
    }
    CCfgStore again;
    again.LoadCfgBytes(reinterpret_cast<const uint8_t*>(utf16.data()), utf16.size(), L"again.ini");
    FxString text2;
    again.SaveToStr(&text2);
    if (text2 != text)
        __builtin_trap();
    return 0;
}
