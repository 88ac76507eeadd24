// File access of the window-free core: whole files in and out, and the few
// folder listings the language scan needs. Paths are UTF-16 text with
// Windows separators; natively they are mapped to UTF-8 with '/' so that the
// same code and tests run in the sanitizer tree.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Files above this size are refused by every loader of the library: no
// language or configuration file comes near it, and a loader must not be
// made to hold an arbitrary file in memory twice (bytes and text).
constexpr size_t kFxMaxFileBytes = 4u * 1024u * 1024u;

enum class FxReadResult { Ok, CannotOpen, TooLarge };

FxReadResult FxReadFile(const std::wstring& path, std::string& bytes, size_t limit = kFxMaxFileBytes);
bool FxWriteFile(const std::wstring& path, const std::string& bytes);
bool FxFileExists(const std::wstring& path);

// Names of the sub-folders of folder (not starting with '.'), in name order.
std::vector<std::wstring> FxListFolders(const std::wstring& folder);

// Name of the first file of folder whose name ends in extension (such as
// L".lng", compared without regard to ASCII case), in name order; empty
// when there is none.
std::wstring FxFirstFileWithExtension(const std::wstring& folder, const std::wstring& extension);
