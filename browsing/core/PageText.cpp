/*
 * Turns HTML into a PageDocument in one forward scan. Text between tags collects in a pending
 * buffer, and flush decodes it and places it as a run on the current line, joining it to the
 * previous run when both carry the same link. Block tags start a new line and an a tag switches
 * the link that later runs carry. Script, style and title bodies are skipped whole, with only
 * their title or window.open targets kept, and a meta refresh fills the refresh fields. The
 * helpers decode entities to UTF-8, read attributes and resolve links against the page address.
 */
#include "PageText.h"

#include <cctype>
#include <cstdlib>

namespace {

// Works byte by byte, and the cast to unsigned char keeps bytes above 0x7F from reaching tolower
// as negative values.
std::string Lower(std::string text)
{
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void AppendUtf8(unsigned long c, std::string* out)
{
  // NUL, values past U+10FFFF and surrogate halves become U+FFFD, so a numeric entity cannot put a
  // terminator or an invalid sequence into the text.
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    c = 0xFFFD;
  if (c < 0x80)
    out->push_back(static_cast<char>(c));
  else if (c < 0x800)
  {
    // For example, &#233; is 0xE9, which gives 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9.
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  else if (c < 0x10000)
  {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  else
  {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Strips spaces only, because its callers pass DecodeText output, where every other kind of white
// space has already become a space.
std::string Trim(const std::string& text)
{
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos)
    return std::string();
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Text with its entities decoded and each run of white space made one blank.
std::string DecodeText(const std::string& text)
{
  std::string out;
  bool space = false;
  for (size_t i = 0; i < text.size(); ++i)
  {
    char c = text[i];
    if (c == '&')
    {
      const size_t semi = text.find(';', i);
      // An entity counts only when its semicolon is at most 10 characters after the ampersand.
      // Otherwise the ampersand is kept as literal text.
      if (semi != std::string::npos && semi - i <= 10)
      {
        const std::string name = text.substr(i + 1, semi - i - 1);
        std::string value;
        if (name == "amp")
          value = "&";
        else if (name == "lt")
          value = "<";
        else if (name == "gt")
          value = ">";
        else if (name == "quot")
          value = "\"";
        else if (name == "apos")
          value = "'";
        else if (name == "nbsp")
          value = " ";
        else if (name.size() > 1 && name[0] == '#')
        {
          // Reads &#NNN; and &#xHH; forms. With at most 7 digits the value fits strtoul. Bad
          // digits or an unknown name leave value empty, so the entity stays in the text as
          // written.
          const bool hex = name[1] == 'x' || name[1] == 'X';
          const std::string digits = name.substr(hex ? 2 : 1);
          if (!digits.empty() && digits.size() <= 7 &&
              digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos)
            AppendUtf8(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10), &value);
        }
        if (!value.empty())
        {
          // &nbsp; counts as white space and merges into the surrounding blank.
          if (value == " ")
          {
            if (!space)
              out.push_back(' ');
            space = true;
          }
          else
          {
            out += value;
            space = false;
          }
          i = semi;
          continue;
        }
      }
    }
    // Tabs, line breaks and form feeds fold together with spaces into one blank, while other
    // control bytes pass through.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f')
    {
      if (!space)
        out.push_back(' ');
      space = true;
      continue;
    }
    out.push_back(c);
    space = false;
  }
  return out;
}

// The value of attribute name in a tag's text (lower-case names), decoded.
std::string Attribute(const std::string& tag, const std::string& name)
{
  // Matches on a lower-cased copy but reads the value from the original tag. Lowering keeps the
  // length, so the indexes carry over.
  const std::string lower = Lower(tag);
  size_t at = 0;
  while ((at = lower.find(name, at)) != std::string::npos)
  {
    // The name must follow white space and be followed by optional space and '=', so "href" inside
    // "data-href" is skipped.
    const bool startsWord = at > 0 && std::isspace(static_cast<unsigned char>(lower[at - 1]));
    size_t i = at + name.size();
    while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i])))
      ++i;
    if (!startsWord || i >= lower.size() || lower[i] != '=')
    {
      at += name.size();
      continue;
    }
    ++i;
    while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i])))
      ++i;
    if (i >= tag.size())
      return std::string();
    const char quote = tag[i];
    size_t end;
    // A quoted value runs to its matching quote, or to the end of the tag if the quote is never
    // closed. An unquoted value stops at white space or '>'.
    if (quote == '"' || quote == '\'')
    {
      end = tag.find(quote, i + 1);
      if (end == std::string::npos)
        end = tag.size();
      return Trim(DecodeText(tag.substr(i + 1, end - i - 1)));
    }
    end = i;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>')
      ++end;
    return DecodeText(tag.substr(i, end - i));
  }
  return std::string();
}

bool IsBlockTag(const std::string& name)
{
  static const char* const blocks[] = {"p", "div", "br", "h1", "h2", "h3", "h4", "h5", "h6", "li", "tr",
                                       "ul", "ol", "table", "hr", "pre", "blockquote", "body", "title"};
  for (const char* block : blocks)
    if (name == block)
      return true;
  return false;
}

void FindWindowOpens(const std::string& script, std::vector<std::string>* urls)
{
  size_t at = 0;
  // Only string literals passed straight to window.open count, matched case-sensitively. For
  // example, window.open('x.html') yields x.html, while a variable argument is skipped.
  while ((at = script.find("window.open(", at)) != std::string::npos)
  {
    at += 12;
    if (at >= script.size() || (script[at] != '"' && script[at] != '\''))
      continue;
    const size_t end = script.find(script[at], at + 1);
    if (end == std::string::npos)
      return;
    urls->push_back(script.substr(at + 1, end - at - 1));
    at = end;
  }
}

}  // namespace

PageDocument ParsePage(const std::string& html)
{
  PageDocument page;
  // Starts with one empty line, so flush always has a line to append to.
  page.lines.emplace_back();
  int link = -1;
  std::string pending;  // text not yet placed in a run
  auto flush = [&] {
    std::string text = DecodeText(pending);
    pending.clear();
    std::vector<PageRun>& line = page.lines.back();
    // Leading blanks are dropped only at the start of a line, so the text after a link keeps its
    // separating space.
    if (line.empty())
      text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    if (text.empty())
      return;
    if (!line.empty() && line.back().link == link)
      line.back().text += text;
    else
      line.push_back(PageRun{text, link});
  };
  auto newLine = [&] {
    flush();
    // A new line opens only when the current one has runs, so consecutive block tags leave no
    // empty lines.
    if (!page.lines.back().empty())
      page.lines.emplace_back();
  };

  size_t i = 0;
  while (i < html.size())
  {
    if (html[i] != '<')
    {
      const size_t next = html.find('<', i);
      pending += html.substr(i, next == std::string::npos ? std::string::npos : next - i);
      i = next == std::string::npos ? html.size() : next;
      continue;
    }
    if (html.compare(i, 4, "<!--") == 0)
    {
      const size_t end = html.find("-->", i + 4);
      i = end == std::string::npos ? html.size() : end + 3;
      continue;
    }
    const size_t close = html.find('>', i);
    // A '<' with no '>' after it ends the scan, and the text before it is still flushed below.
    if (close == std::string::npos)
      break;
    const std::string tag = html.substr(i + 1, close - i - 1);
    i = close + 1;
    const bool ending = !tag.empty() && tag[0] == '/';
    size_t nameEnd = ending ? 1 : 0;
    while (nameEnd < tag.size() && std::isalnum(static_cast<unsigned char>(tag[nameEnd])))
      ++nameEnd;
    const std::string name = Lower(tag.substr(ending ? 1 : 0, nameEnd - (ending ? 1 : 0)));

    // These bodies are not page text. The scan jumps to the closing tag, found without regard to
    // case, and then past its '>'.
    if (!ending && (name == "script" || name == "style" || name == "title"))
    {
      const std::string endTag = "</" + name;
      size_t end = Lower(html.substr(i)).find(endTag);
      end = end == std::string::npos ? html.size() : i + end;
      const std::string inner = html.substr(i, end - i);
      if (name == "title")
        page.title = Trim(DecodeText(inner));
      else if (name == "script")
        FindWindowOpens(inner, &page.scriptWindows);
      const size_t after = html.find('>', end);
      i = after == std::string::npos ? html.size() : after + 1;
      continue;
    }
    if (name == "a")
    {
      // Both opening and closing a tags end the current run. An a tag without an href leaves its
      // text plain.
      flush();
      link = -1;
      if (!ending)
      {
        const std::string href = Attribute(tag, "href");
        if (!href.empty())
        {
          page.links.push_back(PageLink{href, Attribute(tag, "target")});
          link = static_cast<int>(page.links.size()) - 1;
        }
      }
      continue;
    }
    if (!ending && name == "meta" && Lower(Attribute(tag, "http-equiv")) == "refresh")
    {
      const std::string content = Attribute(tag, "content");
      // For content "5; url=next.html" this gives 5 seconds and refreshUrl "next.html", taken from
      // the original text so the URL keeps its case.
      page.refreshSeconds = ParseRefreshSeconds(content);
      const std::string lower = Lower(content);
      const size_t url = lower.find("url=");
      if (url != std::string::npos)
        page.refreshUrl = content.substr(url + 4);
      continue;
    }
    if (IsBlockTag(name))
      newLine();
  }
  flush();
  // Drops the trailing empty line, so a page with no text has no lines at all.
  if (page.lines.back().empty())
    page.lines.pop_back();
  return page;
}

int ParseRefreshSeconds(const std::string& content)
{
  size_t i = 0;
  while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i])))
    ++i;
  if (i < content.size() && (content[i] == '+' || content[i] == '-'))
  {
    // A wait cannot be negative: a minus asks for none.
    if (content[i] == '-')
      return 0;
    ++i;
  }
  int seconds = 0;
  // Caps before multiplying, so the int never overflows, and once the value reaches the cap it
  // stays there. For example, "999999999" passes 99999, then 999999, and then saturates at
  // kMaxRefreshSeconds.
  for (; i < content.size() && content[i] >= '0' && content[i] <= '9'; ++i)
    seconds = seconds >= (kMaxRefreshSeconds - (content[i] - '0')) / 10 ? kMaxRefreshSeconds
                                                                          : seconds * 10 + (content[i] - '0');
  return seconds;
}

std::string ResolvePageUrl(const std::string& base, const std::string& href)
{
  const std::string lowerHref = Lower(href.substr(0, 8));
  if (lowerHref.compare(0, 7, "http://") == 0 || lowerHref.compare(0, 8, "https://") == 0)
    return href;
  // A colon before any slash marks some other scheme, such as mailto:. When href has a colon and
  // no slash, find('/') is npos, so this test also holds.
  if (href.find(':') != std::string::npos && href.find(':') < href.find('/'))
    return std::string();  // another scheme: not ours to resolve
  const std::string lowerBase = Lower(base.substr(0, 8));
  const size_t schemeEnd = lowerBase.compare(0, 7, "http://") == 0 ? 7 : lowerBase.compare(0, 8, "https://") == 0 ? 8 : 0;
  if (schemeEnd == 0 || href.empty() || href[0] == '#')
    return std::string();
  size_t hostEnd = base.find_first_of("/?#", schemeEnd);
  if (hostEnd == std::string::npos)
    hostEnd = base.size();
  if (href.compare(0, 2, "//") == 0)
    return base.substr(0, schemeEnd - 2) + href;
  if (href[0] == '/')
    return base.substr(0, hostEnd) + href;
  size_t pathEnd = base.find_first_of("?#", hostEnd);
  if (pathEnd == std::string::npos)
    pathEnd = base.size();
  const size_t slash = base.rfind('/', pathEnd == 0 ? 0 : pathEnd - 1);
  const std::string directory = slash != std::string::npos && slash >= hostEnd ? base.substr(0, slash + 1)
                                                                                : base.substr(0, hostEnd) + "/";
  return directory + href;
}
