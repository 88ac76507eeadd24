/*
 * Table-driven tests of pagecount::TextPages and pagecount::PdfPages. Each case holds a name, the
 * input text and the expected page count, and is passed in as raw bytes with its length. The text
 * cases show that a page holds sixty CRLF lines, that a form feed starts a new page, and that
 * empty input still counts as one page. The PDF cases count /Type /Page entries but not /Pages or
 * longer names, and expect one page when none is found.
 */
#include "PageCount.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const uint8_t* Bytes(const std::string& text)
{
  // The pointer borrows the string's storage, so the string must outlive the call; each loop
  // passes c.text, which lives for the whole iteration.
  return reinterpret_cast<const uint8_t*>(text.data());
}

std::string Lines(int count)
{
  std::string text;
  // Every line ends in CRLF, so Lines(60) is 360 bytes and fills exactly one page.
  for (int i = 0; i < count; ++i)
    text += "line\r\n";
  return text;
}

struct PagesCase
{
  const char* name;
  std::string text;
  uint32_t pages;
};

TEST(PageCount, TextPagesHoldSixtyLinesAndBreakAtFormFeeds)
{
  // Two cases mark the page boundary. Sixty ended lines stay one page. A form feed right after
  // them does not add an empty page before "x", so that case expects 2, not 3.
  const PagesCase cases[] = {
      {"empty", "", 1},
      {"one line without its end", "hello", 1},
      {"sixty lines", Lines(60), 1},
      {"sixty-one lines", Lines(61), 2},
      {"sixty lines and an unended one", Lines(60) + "x", 2},
      {"a form feed", "a\fb", 2},
      {"a form feed after a full page", Lines(60) + "\f" + "x", 2},
      {"a hundred and twenty-one lines", Lines(121), 3},
  };
  for (const PagesCase& c : cases)
    EXPECT_EQ(c.pages, pagecount::TextPages(Bytes(c.text), c.text.size())) << c.name;
}

TEST(PageCount, PdfPagesArePageObjectsNotPageTrees)
{
  const PagesCase cases[] = {
      {"no objects", "%PDF-1.4\n", 1},
      {"a tree and two pages", "1 0 obj <</Type /Pages /Kids [2 0 R 3 0 R]>> 2 0 obj <</Type /Page>> "
                               "3 0 obj <</Type/Page/Parent 1 0 R>>", 2},
      {"a page at the very end", "<</Type /Page", 1},
      {"three pages, spaces varied", "/Type\r\n/Page>>/Type /Page /Type  /Page\n", 3},
      {"a longer name is not a page", "/Type /PageLabel /Type /Catalog", 1},
      {"a cut keyword", "/Typ", 1},
  };
  for (const PagesCase& c : cases)
    EXPECT_EQ(c.pages, pagecount::PdfPages(Bytes(c.text), c.text.size())) << c.name;
}

}  // namespace
