// Text without a mark is read in the thread's ANSI code page, converted by
// the system: a file written on a Russian or a Western system reads as it
// was written there, not as code page 936.
#include <windows.h>

#include "ConfigText.h"

namespace {

// A byte up to 0x80 is one character; a byte from 0x81 up is converted
// together with the byte after it, which is one character in a double-byte
// code page and two in a single-byte one. A pair the code page does not
// know becomes U+FFFD for its first byte alone, and the byte after it is
// read again on its own, so that a line end, '=', ';', '[' or ']' there
// keeps its meaning.
std::wstring DecodeThreadAnsi(const uint8_t* p, size_t n, FxDecodeReport* report)
{
    std::wstring out;
    out.reserve(n);
    unsigned long line = 1;
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        if (b < 0x80) {
            if (b == '\n')
                ++line;
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        const int length = (b == 0x80 || i + 1 >= n) ? 1 : 2;
        wchar_t wide[4];
        const int got = ::MultiByteToWideChar(CP_THREAD_ACP, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(p + i),
                                              length, wide, 4);
        if (got > 0) {
            if (length == 2 && p[i + 1] == '\n')
                ++line;
            out.append(wide, static_cast<size_t>(got));
            i += static_cast<size_t>(length);
        } else {
            out += kFxReplacement;
            FxNoteInvalid(report, line);
            ++i;
        }
    }
    return out;
}

// Set when Flexora.dll is loaded, before any file is read.
struct AnsiDecoderSetter {
    AnsiDecoderSetter() { FxSetAnsiDecoder(DecodeThreadAnsi); }
} g_setter;

}  // namespace
