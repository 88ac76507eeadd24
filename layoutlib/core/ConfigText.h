// Decoding of the text files Flexora reads (configuration, language list,
// descriptors, translation files) into UTF-16 text, one code unit per
// wchar_t on every platform.
//
// A file is read as
//   - UTF-16LE when it starts with FF FE (the mark is skipped; a lone last
//     byte forms a code unit by itself);
//   - UTF-8 when it starts with EF BB BF (the mark is skipped): editors on
//     the users' machines save so, and reading such a file in code page 936
//     would turn every Chinese text into nonsense;
//   - in the thread's ANSI code page otherwise, from its first byte. The
//     core reads code page 936 itself (the users' code page, and the one
//     the native tree knows); Flexora.dll puts the system's conversion of
//     the thread's code page in its place (FxSetAnsiDecoder).
//
// Invalid input never swallows a structural character: a lead byte whose
// pair is not a character (in code page 936) or a byte that does not start
// a well-formed sequence (in UTF-8) becomes U+FFFD alone, and the next byte
// is read again from scratch, so a line end, '=', ';', '[' or ']' after it
// keeps its meaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class FxTextEncoding { Cp936, Utf8, Utf16le };

struct FxDecodeReport {
    FxTextEncoding encoding = FxTextEncoding::Cp936;
    size_t invalidCount = 0;        // sequences replaced by U+FFFD
    unsigned long firstInvalidLine = 0; // 1-based line of the first one, 0 when none
};

// Decodes a whole file's bytes.
std::wstring FxDecodeText(const uint8_t* data, size_t size, FxDecodeReport* report = nullptr);

// Decodes code page 936 bytes (no mark handling).
std::wstring FxDecodeCp936(const uint8_t* data, size_t size, FxDecodeReport* report = nullptr);

// The reading of text without a mark (FxDecodeCp936 until another is set).
// Returns the former one.
typedef std::wstring (*FxAnsiDecoder)(const uint8_t* data, size_t size, FxDecodeReport* report);
FxAnsiDecoder FxSetAnsiDecoder(FxAnsiDecoder decoder);

// Counts a sequence replaced by U+FFFD on the given line.
void FxNoteInvalid(FxDecodeReport* report, unsigned long line);

// Encodes UTF-16 text as UTF-16LE bytes after the mark FF FE: the form in
// which the library writes its files, lossless for every text it holds.
std::string FxEncodeUtf16leWithMark(const std::wstring& text);

constexpr wchar_t kFxReplacement = 0xFFFD;
