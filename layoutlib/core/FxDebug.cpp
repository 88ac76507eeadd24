/*
 * Builds one diagnostic line from a file path, a line number and a reason, and hands it to an
 * installed sink or to the platform's default output. Paths arrive as UTF-16 units, so FxToUtf8
 * converts them for the line. The single sink pointer is process-wide state: FxSetDebugSink swaps
 * it and every FxDebugLine call reads it.
 */
#include "FxDebug.h"

#include <cstdio>

#ifdef _WIN32
// Declared here rather than through <windows.h>, which platform-neutral
// units never include; kernel32 is linked into every Windows program.
extern "C" __declspec(dllimport) void __stdcall OutputDebugStringA(const char* text);
#endif

namespace {
// Null means the default output: debugger output on Windows, standard error elsewhere.
FxDebugSink g_sink = nullptr;
}

std::string FxToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // wchar_t is 32 bits outside Windows, so each element is masked to one UTF-16 unit.
        unsigned long cp = static_cast<unsigned long>(text[i]) & 0xFFFFu;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            unsigned long low = static_cast<unsigned long>(text[i + 1]) & 0xFFFFu;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Example: units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the
                // low unit is consumed.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD; // a lone surrogate has no UTF-8 form
        // Example: U+00E9 takes the two-byte branch, 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

void FxDebugLine(const std::wstring& file, unsigned long line, const std::string& reason)
{
    std::string text = "Flexora: " + FxToUtf8(file) + "(" + std::to_string(line) + "): " + reason;
    // A sink gets the line without a trailing newline; only the default outputs append one.
    if (g_sink) {
        g_sink(text);
        return;
    }
    text += "\n";
#ifdef _WIN32
    OutputDebugStringA(text.c_str());
#else
    std::fputs(text.c_str(), stderr);
#endif
}

FxDebugSink FxSetDebugSink(FxDebugSink sink)
{
    FxDebugSink former = g_sink;
    g_sink = sink;
    return former;
}
