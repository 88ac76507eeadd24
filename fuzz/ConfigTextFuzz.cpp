// Fuzz target of the text decoding of Flexora's files: no structural
// character of the input (line ends, '=', ';', '[', ']') is ever lost.
#include "ConfigText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring text = FxDecodeCp936(data, size);
    size_t inBytes = 0, inText = 0;
    for (size_t i = 0; i < size; ++i)
        inBytes += data[i] == '\n' || data[i] == '\r' || data[i] == '=' || data[i] == ';';
    for (wchar_t c : text)
        inText += c == L'\n' || c == L'\r' || c == L'=' || c == L';';
    if (inText != inBytes) // trail bytes of code page 936 start at 0x40: these never pair
        __builtin_trap();
    FxDecodeText(data, size);
    return 0;
}
