#include "AgentCommand.h"

bool ParseDecimal32(const std::u16string& text, uint32_t* value)
{
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
    negative = text[at++] == u'-';
  if (at == text.size())
    return false;
  uint64_t magnitude = 0;
  for (; at < text.size(); ++at)
  {
    if (text[at] < u'0' || text[at] > u'9')
      return false;
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[at] - u'0');
    if (magnitude > 0xFFFFFFFFull)
      return false;
  }
  if (negative && magnitude > 0x80000000ull)
    return false;
  *value = static_cast<uint32_t>(negative ? (0 - magnitude) : magnitude);
  return true;
}

bool AgentCommand::Parse(const std::vector<std::u16string>& words, AgentCommand* command)
{
  if (words.size() != kWords)
    return false;
  uint32_t values[kWords];
  for (size_t i = 0; i < kWords; ++i)
    if (!ParseDecimal32(words[i], &values[i]))
      return false;
  AgentCommand parsed;
  parsed.window = static_cast<int32_t>(values[0]);
  parsed.index = static_cast<int32_t>(values[1]);
  parsed.wParam = values[2];
  parsed.lParam = static_cast<int32_t>(values[3]);
  if (parsed.window == 0 || !MessageName(parsed.index))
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
