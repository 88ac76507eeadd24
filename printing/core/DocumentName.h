// What the printing takes from a document's path: its file name, its
// extension, the title the spooler's job will carry, and which back-end
// prints it. All of it comes from the file name, never from the folders
// above it (a dot in a folder name is not an extension).
#pragma once

#include <string>

namespace docname {

// The text after the last "\" or "/".
std::u16string FileName(const std::u16string& path);

// The file name's text from its last "." on (".docx"); empty without one.
std::u16string Extension(const std::u16string& path);

// The file name up to its last "."; with `replaceBrackets` every "(" and
// ")" becomes "_" (how older word processors name their jobs).
std::u16string Title(const std::u16string& path, bool replaceBrackets);

// ASCII letters in upper case, everything else as it is.
std::u16string Upper(const std::u16string& text);

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b);

// Types the shell would run rather than print.
bool IsExecutableType(const std::u16string& extension);

enum class Backend
{
  Workbook,
  Word,
  Presentation,
  Text,
  Pdf,
  Shell,
};

// The extension compared exactly, letter case included.
Backend BackendFor(const std::u16string& extension);

}  // namespace docname
