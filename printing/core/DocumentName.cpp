/*
 * String helpers on UTF-16 paths. Extension and Title both start from FileName, so folder names
 * never contribute. Upper underlies the case-blind checks of SameIgnoringCase and
 * IsExecutableType, while BackendFor compares letter case exactly.
 */
#include "DocumentName.h"

namespace docname {

std::u16string FileName(const std::u16string& path)
{
  // Both separators count, so "a/b\c.txt" gives "c.txt", and a path ending in a separator gives an
  // empty name.
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string Extension(const std::u16string& path)
{
  const std::u16string name = FileName(path);
  // Only the last dot counts, so "a.tar.gz" gives ".gz", and ".profile" is all extension.
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot);
}

std::u16string Title(const std::u16string& path, bool replaceBrackets)
{
  std::u16string title = FileName(path);
  const size_t dot = title.rfind(u'.');
  // Cutting at the last dot turns "report(1).v2.doc" into "report(1).v2". With replaceBrackets it
  // then becomes "report_1_.v2".
  if (dot != std::u16string::npos)
    title.resize(dot);
  if (replaceBrackets)
    for (char16_t& c : title)
      if (c == u'(' || c == u')')
        c = u'_';
  return title;
}

std::u16string Upper(const std::u16string& text)
{
  std::u16string upper = text;
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z')
      c = static_cast<char16_t>(c - u'a' + u'A');
  return upper;
}

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
  return Upper(a) == Upper(b);
}

bool IsExecutableType(const std::u16string& extension)
{
  static const char16_t* const kRun[] = {
      u".EXE", u".COM", u".BAT", u".CMD", u".PIF", u".SCR", u".LNK", u".JS",  u".JSE",
      u".VBS", u".VBE", u".WSF", u".WSH", u".MSI", u".MSC", u".HTA", u".CPL", u".PS1",
      u".REG", u".URL", u".JAR", u".DLL", u".SYS", u".INF",
  };
  // Upper case lets ".exe" and ".Exe" match the same entry.
  const std::u16string upper = Upper(extension);
  for (const char16_t* run : kRun)
    if (upper == run)
      return true;
  return false;
}

// Compared as written: "report.XLSX" is not taken for a workbook but
// printed through the shell, as the program registered for it does.
Backend BackendFor(const std::u16string& extension)
{
  if (extension == u".xls" || extension == u".xlsx")
    return Backend::Workbook;
  if (extension == u".doc" || extension == u".docx")
    return Backend::Word;
  if (extension == u".ppt" || extension == u".pptx")
    return Backend::Presentation;
  if (extension == u".txt")
    return Backend::Text;
  if (extension == u".pdf")
    return Backend::Pdf;
  return Backend::Shell;
}

}  // namespace docname
