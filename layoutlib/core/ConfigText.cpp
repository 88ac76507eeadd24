/*
 * Decodes file bytes into UTF-16 text: FxDecodeText chooses UTF-16LE or UTF-8 by a leading mark,
 * and otherwise uses the replaceable ANSI decoder (code page 936 by default). The UTF-8 and code
 * page 936 decoders count invalid input through FxNoteInvalid into an optional report, replacing
 * each bad byte with U+FFFD. FxEncodeUtf16leWithMark writes text back in the form FxDecodeText
 * reads first.
 */
#include "ConfigText.h"

namespace {

#include "Cp936Pairs.inc"

FxAnsiDecoder g_ansiDecoder = FxDecodeCp936;

std::wstring DecodeUtf8(const uint8_t* p, size_t n, FxDecodeReport* report)
{
    std::wstring out;
    out.reserve(n);
    unsigned long line = 1;
    size_t i = 0;
    while (i < n) {
        uint8_t b = p[i];
        if (b == '\n')
            ++line;
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        size_t len = 0;
        unsigned long cp = 0, min = 0;
        // Lead bytes C0, C1 and F5 to FF are refused at once. min rejects overlong forms, such as
        // E0 80 80 for U+0000.
        if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; min = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; min = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; min = 0x10000; }
        bool ok = len != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            // The offending byte alone; what follows is read again.
            out += kFxReplacement;
            FxNoteInvalid(report, line);
            ++i;
            continue;
        }
        // Code points above the 16-bit range become a surrogate pair. For U+1F600, cp - 0x10000 =
        // 0xF600 gives the high unit 0xD83D and the low unit 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
        i += len;
    }
    return out;
}

std::wstring DecodeUtf16le(const uint8_t* p, size_t n)
{
    std::wstring out;
    out.reserve(n / 2 + 1);
    size_t i = 0;
    // Each pair of bytes forms one code unit, low byte first. No surrogate checks are made, so
    // unpaired surrogates pass through as they are.
    for (; i + 1 < n; i += 2)
        out += static_cast<wchar_t>(p[i] | (p[i + 1] << 8));
    if (i < n)
        out += static_cast<wchar_t>(p[i]);
    return out;
}

} // namespace

void FxNoteInvalid(FxDecodeReport* report, unsigned long line)
{
    if (!report)
        return;
    // Only the first invalid sequence sets the line, so later ones add to the count alone.
    if (report->invalidCount++ == 0)
        report->firstInvalidLine = line;
}

FxAnsiDecoder FxSetAnsiDecoder(FxAnsiDecoder decoder)
{
    FxAnsiDecoder former = g_ansiDecoder;
    // A null decoder restores the built-in code page 936 reading instead of leaving no decoder.
    g_ansiDecoder = decoder ? decoder : FxDecodeCp936;
    return former;
}

std::wstring FxDecodeCp936(const uint8_t* p, size_t n, FxDecodeReport* report)
{
    std::wstring out;
    out.reserve(n);
    unsigned long line = 1;
    size_t i = 0;
    while (i < n) {
        uint8_t b = p[i];
        if (b == '\n')
            ++line;
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
        } else if (b == 0x80) {
            out += static_cast<wchar_t>(0x20AC); // the code page's one single-byte sign above ASCII
            ++i;
        } else {
            unsigned short unit = 0;
            // A pair is looked up only for a lead byte 0x81 to 0xFE with a second byte 0x40 to
            // 0xFE. A table entry of 0 means no character, and lead byte 0xFF or a lead byte at
            // the end of the data is always invalid.
            if (b <= 0xFE && i + 1 < n && p[i + 1] >= 0x40 && p[i + 1] <= 0xFE)
                unit = kCp936Pairs[b - 0x81][p[i + 1] - 0x40];
            if (unit != 0) {
                out += static_cast<wchar_t>(unit);
                i += 2;
            } else {
                out += kFxReplacement;
                FxNoteInvalid(report, line);
                ++i; // the byte after it is read again on its own
            }
        }
    }
    return out;
}

std::wstring FxDecodeText(const uint8_t* data, size_t size, FxDecodeReport* report)
{
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        if (report)
            report->encoding = FxTextEncoding::Utf16le;
        return DecodeUtf16le(data + 2, size - 2);
    }
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        if (report)
            report->encoding = FxTextEncoding::Utf8;
        return DecodeUtf8(data + 3, size - 3, report);
    }
    // Cp936 is reported for all unmarked text, even when FxSetAnsiDecoder has put another decoder
    // in place.
    if (report)
        report->encoding = FxTextEncoding::Cp936;
    return g_ansiDecoder(data, size, report);
}

std::string FxEncodeUtf16leWithMark(const std::wstring& text)
{
    std::string out;
    out.reserve(2 + text.size() * 2);
    out += static_cast<char>(0xFF);
    out += static_cast<char>(0xFE);
    for (wchar_t c : text) {
        // Only the low 16 bits are written, so a platform with 32-bit wchar_t gets the same bytes
        // as one with 16-bit.
        unsigned long u = static_cast<unsigned long>(c) & 0xFFFFu;
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}
