// KIVPrinterAgent's command line (AgentCommand::Parse): the input is split
// at NUL bytes into words, each byte one UTF-16 unit. Properties: a line
// is taken only with four words and a window other than the broadcast
// handle; each number taken, printed in decimal, reads back to the same
// value.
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
  if (words.size() != 4 || command.window == AgentCommand::kBroadcastWindow)
    std::abort();
  if (static_cast<int32_t>(ReadDecimal32(Decimal(command.window))) != command.window ||
      static_cast<int32_t>(ReadDecimal32(Decimal(command.index))) != command.index ||
      ReadDecimal32(Decimal(command.wParam)) != command.wParam ||
      static_cast<int32_t>(ReadDecimal32(Decimal(command.lParam))) != command.lParam)
    std::abort();
  return 0;
}
