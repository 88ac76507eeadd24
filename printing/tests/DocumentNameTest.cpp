// Names, titles and back-ends come from the file name alone.
#include "DocumentName.h"

#include <gtest/gtest.h>

namespace {

using docname::Backend;

// The last backslash ends the folders, so the dot in my.docs is ignored, and the last dot starts
// the extension; with true, Title turns the parentheses into underscores, so report(2) gives
// report_2_.
TEST(DocumentName, PartsComeFromTheFileNameNotTheFolders)
{
  const std::u16string path = u"C:\\my.docs\\report(2).final.docx";
  EXPECT_EQ(u"report(2).final.docx", docname::FileName(path));
  EXPECT_EQ(u".docx", docname::Extension(path));
  EXPECT_EQ(u"report(2).final", docname::Title(path, false));
  EXPECT_EQ(u"report_2_.final", docname::Title(path, true));

  // A name without a dot has an empty extension and its whole name as title.
  EXPECT_EQ(u"", docname::Extension(u"C:\\my.docs\\README"));
  EXPECT_EQ(u"README", docname::Title(u"C:\\my.docs\\README", false));
  EXPECT_EQ(u"plain.txt", docname::FileName(u"plain.txt"));
  EXPECT_EQ(u".txt", docname::Extension(u"C:/a/b.txt"));
}

// Only these eight exact lower-case extensions pick a dedicated back-end; .rtf, .xlsm, the empty
// one and any other letter case fall to Shell.
TEST(DocumentName, BackEndsAreChosenByTheExtensionAsWritten)
{
  const struct
  {
    const char16_t* extension;
    Backend backend;
  } cases[] = {
      {u".xls", Backend::Workbook},     {u".xlsx", Backend::Workbook}, {u".doc", Backend::Word},
      {u".docx", Backend::Word},        {u".ppt", Backend::Presentation}, {u".pptx", Backend::Presentation},
      {u".txt", Backend::Text},         {u".pdf", Backend::Pdf},       {u".rtf", Backend::Shell},
      {u"", Backend::Shell},            {u".xlsm", Backend::Shell},
      // Another letter case is another type: the shell prints it.
      {u".XLSX", Backend::Shell},       {u".Xls", Backend::Shell},     {u".DocX", Backend::Shell},
      {u".PPT", Backend::Shell},        {u".TXT", Backend::Shell},     {u".PDF", Backend::Shell},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.backend, docname::BackendFor(c.extension)) << std::string(c.extension, c.extension + std::char_traits<char16_t>::length(c.extension));
}

// Unlike BackendFor, this ignores letter case, but it still matches the whole extension: .exe1 and
// the empty one are not programs.
TEST(DocumentName, ProgramsAreNotDocuments)
{
  EXPECT_TRUE(docname::IsExecutableType(u".exe"));
  EXPECT_TRUE(docname::IsExecutableType(u".Bat"));
  EXPECT_TRUE(docname::IsExecutableType(u".LNK"));
  EXPECT_FALSE(docname::IsExecutableType(u".pdf"));
  EXPECT_FALSE(docname::IsExecutableType(u".exe1"));
  EXPECT_FALSE(docname::IsExecutableType(u""));
}

}  // namespace
