// KIVPrinterAgent's command line (AgentCommand::Parse): the input is split
// at NUL bytes into words, each byte one UTF-16 unit. Properties: a line
// is taken only with four words, an index 0..7 and a window other than 0;
// each number taken, printed in decimal, reads back to the same value.
#include "AgentCommand.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::u16string Decimal(int64_t value)
{
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<std::u16string> words(1);
  for (size_t i = 0; i < size; ++i)
  {
    if (data[i] == 0)
      words.emplace_back();
    else
      words.back().push_back(static_cast<char16_t>(data[i]));
  }
  AgentCommand command;
  if (!AgentCommand::Parse(words, &command))
    return 0;
  if (words.size() != 4 || command.window == 0 || !AgentCommand::MessageName(command.index))
    std::abort();
  uint32_t value = 0;
  if (!ParseDecimal32(Decimal(command.window), &value) || static_cast<int32_t>(value) != command.window)
    std::abort();
  if (!ParseDecimal32(Decimal(command.wParam), &value) || value != command.wParam)
    std::abort();
  if (!ParseDecimal32(Decimal(command.lParam), &value) || static_cast<int32_t>(value) != command.lParam)
    std::abort();
  return 0;
}
