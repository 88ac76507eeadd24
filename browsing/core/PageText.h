// What our own page host shows of a fetched HTML page: its title, its text
// as lines of runs (a run may be a link), the page's own refresh, and the
// windows its scripts would open. A small reader of tags and entities, not a
// layout engine: lines end at block tags and line breaks.
#pragma once

#include <string>
#include <vector>

struct PageLink
{
  std::string href;    // as written in the page (UTF-8, entities decoded)
  std::string target;  // "_blank" opens a new window
};

struct PageRun
{
  std::string text;    // UTF-8
  int link = -1;       // index into PageDocument::links, or -1
};

struct PageDocument
{
  std::string title;
  std::vector<std::vector<PageRun>> lines;
  std::vector<PageLink> links;
  int refreshSeconds = -1;     // <meta http-equiv="refresh">; -1 when none, else 0 to kMaxRefreshSeconds
  std::string refreshUrl;
  std::vector<std::string> scriptWindows;  // window.open("...") in the page's scripts
};

// The longest wait a page's refresh may ask for: in milliseconds, plus the
// one the host adds, it still fits a window timer (at most 0x7FFFFFFF ms,
// some 24 days). A page that asks for longer waits this long.
constexpr int kMaxRefreshSeconds = 2147483;

PageDocument ParsePage(const std::string& html);

// The delay of a refresh's content ("5; url=next.html"): its leading whole
// seconds, 0 when it starts with none or with a minus, at most
// kMaxRefreshSeconds however many digits follow.
int ParseRefreshSeconds(const std::string& content);

// href resolved against the page's address (http: and https: bases only);
// empty when it cannot be resolved.
std::string ResolvePageUrl(const std::string& base, const std::string& href);
