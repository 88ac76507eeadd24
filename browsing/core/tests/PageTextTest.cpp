// What the page host reads of a page: title, lines and links, the page's
// own refresh and script windows, entities; and links resolved against the
// page's address.
#include <gtest/gtest.h>

#include <cstdint>

#include "PageText.h"

namespace {

// The four lines are the heading, the paragraph, the div and the last anchor. The style text and
// the commented-out paragraph add no line, and the title's surrounding spaces are trimmed.
TEST(PageText, TitleLinesAndLinks)
{
  const PageDocument page = ParsePage(
      "<html><head><TITLE> A &amp; B </TITLE><style>p{}</style></head><body>\n"
      "<h1>Head&nbsp;line</h1><p>one <a href=\"x.html\">two</a> three</p>"
      "<!-- <p>hidden</p> --><div>caf&#233; &#x4E2D;</div><a href='y.html' target=_blank>new</a></body></html>");
  EXPECT_EQ("A & B", page.title);
  ASSERT_EQ(4u, page.lines.size());
  EXPECT_EQ("Head line", page.lines[0][0].text);
  // A run ends wherever a link starts or ends: the text before the anchor, the anchor's text
  // carrying index 0 into page.links, then the text after. A run outside any link has link -1.
  ASSERT_EQ(3u, page.lines[1].size());
  EXPECT_EQ("one ", page.lines[1][0].text);
  EXPECT_EQ(-1, page.lines[1][0].link);
  EXPECT_EQ("two", page.lines[1][1].text);
  EXPECT_EQ(0, page.lines[1][1].link);
  EXPECT_EQ(" three", page.lines[1][2].text);
  EXPECT_EQ("caf\xC3\xA9 \xE4\xB8\xAD", page.lines[2][0].text);
  EXPECT_EQ("new", page.lines[3][0].text);
  ASSERT_EQ(2u, page.links.size());
  EXPECT_EQ("x.html", page.links[0].href);
  // A link without a target attribute gets an empty target. An unquoted value such as
  // target=_blank is read whole.
  EXPECT_EQ("", page.links[0].target);
  EXPECT_EQ("y.html", page.links[1].href);
  EXPECT_EQ("_blank", page.links[1].target);
  EXPECT_EQ(-1, page.refreshSeconds);
}

// The refresh content "2; URL=next.html" splits into seconds and address. Only window.open calls
// with a quoted string argument are collected, so window.open(x) adds nothing. A page holding only
// meta and script has no lines.
TEST(PageText, RefreshAndScriptWindows)
{
  const PageDocument page = ParsePage(
      "<meta http-equiv=\"Refresh\" content=\"2; URL=next.html\"><script>var w = window.open(\"pop.html\");"
      "window.open('b.html'); window.open(x);</script>");
  EXPECT_EQ(2, page.refreshSeconds);
  EXPECT_EQ("next.html", page.refreshUrl);
  EXPECT_EQ((std::vector<std::string>{"pop.html", "b.html"}), page.scriptWindows);
  EXPECT_TRUE(page.lines.empty());
}

// The host waits refreshSeconds x 1000 + 1 ms on a window timer: a delay
// past what that holds must wait the longest, never wrap to a short one.
TEST(PageText, RefreshDelaysAreReadWholeAndHeldToWhatATimerWaits)
{
  // 2147483 x 1000 + 1 = 2147483001, which is under 2147483647. One second more gives 2147484001,
  // which no longer fits.
  static_assert(kMaxRefreshSeconds == 2147483, "the longest wait");
  static_assert(int64_t(kMaxRefreshSeconds) * 1000 + 1 <= 0x7FFFFFFF, "fits a window timer");
  const struct
  {
    const char* content;
    int seconds;
  } cases[] = {
      {"2; url=next.html", 2},
      {" 7", 7},
      {"+3", 3},
      {"-5", 0},
      {"url=next.html", 0},
      {"", 0},
      {"2147483", 2147483},
      {"2147484", 2147483},
      {"4294968", 2147483},  // x 1000 wraps 32 bits to 704 ms
      {"4294967296", 2147483},
      {"99999999999999999999999999999", 2147483},
      {"00000000000000000000000000012", 12},
  };
  // Each content must read the same through ParseRefreshSeconds and through a meta tag, so the
  // page parser and the direct reader cannot drift apart.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(c.seconds, ParseRefreshSeconds(c.content));
    EXPECT_EQ(c.seconds, ParsePage(std::string("<meta http-equiv=refresh content=\"") + c.content + "\">").refreshSeconds);
  }
}

// Truncated or malformed input must still give link indices below links.size() and a refresh of at
// least -1 (none).
TEST(PageText, BrokenMarkupEndsCleanly)
{
  const char* const inputs[] = {"<", "<a href=", "<title>never closed", "&#99999999;", "&#xD800;x", "<script>",
                                "text <b", "<!-- open", "<meta http-equiv=refresh content=-5>"};
  for (const char* input : inputs)
  {
    SCOPED_TRACE(input);
    const PageDocument page = ParsePage(input);
    for (const auto& line : page.lines)
      for (const PageRun& run : line)
        EXPECT_TRUE(run.link < static_cast<int>(page.links.size()));
    EXPECT_GE(page.refreshSeconds, -1);
  }
  // A code point in the surrogate range is not copied as it stands, and the text after it is kept.
  EXPECT_EQ("\xEF\xBF\xBD" "x", ParsePage("&#xD800;x").lines[0][0].text);
}

// resolved is empty where the link is not to be followed.
struct ResolveCase
{
  const char* base;
  const char* href;
  const char* resolved;
};

TEST(PageText, LinksResolveAgainstThePage)
{
  // Relative links take the base path's folder and drop its query; a leading slash keeps only host
  // and port; a scheme-relative link takes the base's scheme; an absolute link is kept as written.
  // Script, file and fragment links, and any base that is not a web address, give empty.
  const ResolveCase cases[] = {
      {"http://h:8/d/p.html", "q.html", "http://h:8/d/q.html"},
      {"http://h:8/d/p.html?x=/y", "q.html", "http://h:8/d/q.html"},
      {"http://h:8/d/p.html", "/r.html", "http://h:8/r.html"},
      {"http://h:8", "q.html", "http://h:8/q.html"},
      {"https://h/d/", "//o/x", "https://o/x"},
      {"http://h/d/p", "HTTPS://other/", "HTTPS://other/"},
      {"http://h/d/p", "javascript:alert(1)", ""},
      {"http://h/d/p", "file:///c:/x", ""},
      {"http://h/d/p", "#top", ""},
      {"about:blank", "q.html", ""},
  };
  for (const ResolveCase& c : cases)
  {
    SCOPED_TRACE(std::string(c.base) + " + " + c.href);
    EXPECT_EQ(c.resolved, ResolvePageUrl(c.base, c.href));
  }
}

}  // namespace
