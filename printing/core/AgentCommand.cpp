/*
 * Turns the agent's four command-line words into numbers and maps a message index to its
 * registered name. Parse reads each word with ReadDecimal32 and refuses a wrong word count or the
 * broadcast window; MessageName is then looked up on the parsed index.
 */
#include "AgentCommand.h"

uint32_t ReadDecimal32(const std::u16string& text)
{
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r')))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
    negative = text[at++] == u'-';
  // A negative number clamps at 2^31 and a positive one at 4294967295, so "-9999999999" reads as
  // -2147483648.
  const uint64_t limit = negative ? 0x80000000ull : 0xFFFFFFFFull;
  uint64_t magnitude = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
  {
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[at] - u'0');
    // Clamping at each digit keeps magnitude within 64 bits however many digits follow.
    if (magnitude > limit)
      magnitude = limit;
  }
  // 0 - magnitude wraps modulo 2^64 and the cast keeps its low 32 bits, so "-1" gives 0xFFFFFFFF.
  return static_cast<uint32_t>(negative ? (0 - magnitude) : magnitude);
}

bool AgentCommand::Parse(const std::vector<std::u16string>& words, AgentCommand* command)
{
  if (words.size() != kWords)
    return false;
  AgentCommand parsed;
  parsed.window = static_cast<int32_t>(ReadDecimal32(words[0]));
  parsed.index = static_cast<int32_t>(ReadDecimal32(words[1]));
  parsed.wParam = ReadDecimal32(words[2]);
  parsed.lParam = static_cast<int32_t>(ReadDecimal32(words[3]));
  // Checked on the parsed value, so "65535" is refused as the window.
  if (parsed.window == kBroadcastWindow)
    return false;
  *command = parsed;
  return true;
}

const char16_t* AgentCommand::MessageName(int32_t index)
{
  static const char16_t* const kNames[kMessageCount] = {
      u"userjobid",     u"usertotalpages", u"userpagenum",     u"userdiskspace",
      u"userjobcancel", u"userjobpause",   u"userprintfailed", u"userprintfinished",
  };
  if (index < 0 || index >= kMessageCount)
    return nullptr;
  return kNames[index];
}
