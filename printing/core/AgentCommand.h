// The command line of KIVPrinterAgent, which the printer's driver side
// starts for each progress event: exactly four words and no program name,
// "window index wParam lParam", each a decimal number. Anything else is
// refused: the agent posts nothing and exits with 1, so that a stray
// start never sends a message to some window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AgentCommand
{
  static const size_t kWords = 4;
  static const int kMessageCount = 8;

  int32_t window = 0;
  int32_t index = 0;
  uint32_t wParam = 0;   // the print id, an unsigned number
  int32_t lParam = 0;

  // Refuses a count other than kWords, a word that is not a whole decimal
  // number within 32 bits, a window of 0 and an index outside 0..7.
  static bool Parse(const std::vector<std::u16string>& words, AgentCommand* command);

  // The registered message name of an index 0..7, else null.
  static const char16_t* MessageName(int32_t index);
};

// A decimal number with an optional sign that fits in 32 bits, signed or
// unsigned: the value's 32-bit pattern. False for anything else.
bool ParseDecimal32(const std::u16string& text, uint32_t* value);
