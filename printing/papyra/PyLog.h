// Papyra's debug output: every step writes a line with the debug-output
// call, and nothing else (no log file).
#pragma once

void PyLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PyLogW(const wchar_t* format, ...);
