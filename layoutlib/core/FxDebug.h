// The library's debug line: what Flexora says when a file a user edits
// (language list, descriptor, translation file, configuration) holds
// something it cannot use. The call that met the input goes on with its
// default; the line tells the person fixing the file where and why.
//
// Line format: "Flexora: <file>(<line>): <reason>"; the line number is 0
// when the complaint is about the file as a whole. On Windows the line goes
// to the debugger output, natively to standard error. Tests and the windowed
// part may install their own sink.
#pragma once

#include <string>

using FxDebugSink = void (*)(const std::string& line);

// Writes one debug line. file is UTF-16 text (as every path in the library).
void FxDebugLine(const std::wstring& file, unsigned long line, const std::string& reason);

// Installs a sink in place of the default output; null restores it. Returns
// the former sink.
FxDebugSink FxSetDebugSink(FxDebugSink sink);

// UTF-16 text (one unit per wchar_t, on every platform) as UTF-8.
std::string FxToUtf8(const std::wstring& text);
