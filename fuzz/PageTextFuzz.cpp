// A page the page host fetched: reading it always ends; every link a run
// points at exists; no line starts with a blank; its refresh waits no longer
// than a window timer holds; a resolved link is empty or an http: or https:
// address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PageText.h"

namespace {

bool StartsWeb(const std::string& url)
{
  std::string head = url.substr(0, 8);
  for (char& c : head)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return head.compare(0, 7, "http://") == 0 || head.compare(0, 8, "https://") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string html(reinterpret_cast<const char*>(data), size);
  const PageDocument page = ParsePage(html);
  for (const auto& line : page.lines)
  {
    if (line.empty() || line[0].text.empty() || line[0].text[0] == ' ')
      std::abort();
    for (const PageRun& run : line)
      if (run.text.empty() || run.link < -1 || run.link >= static_cast<int>(page.links.size()))
        std::abort();
  }
  if (page.refreshSeconds < -1 || page.refreshSeconds > kMaxRefreshSeconds)
    std::abort();
  const std::string bases[] = {"http://127.0.0.1:8080/dir/page.html", "https://h", "about:blank"};
  for (const std::string& base : bases)
    for (const PageLink& link : page.links)
    {
      const std::string resolved = ResolvePageUrl(base, link.href);
      if (!resolved.empty() && !StartsWeb(resolved))
        std::abort();
    }
  return 0;
}
