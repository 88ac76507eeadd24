// The command line of KIVPrinterAgent, which the printer's driver side
// starts for each progress event: exactly four words and no program name,
// "window index wParam lParam", each a decimal number. A word that is not
// a number reads as far as its digits go (none: 0). A line of another
// length is refused, and so is the broadcast handle as the window: a
// progress message is for the one window that printed, never for every
// window on the desktop. An index outside 0..7 names no message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AgentCommand
{
  static const size_t kWords = 4;
  static const int kMessageCount = 8;
  static const int32_t kBroadcastWindow = 0xFFFF;

  int32_t window = 0;
  int32_t index = 0;
  uint32_t wParam = 0;   // the print id, an unsigned number
  int32_t lParam = 0;

  // Refuses a count other than kWords and the broadcast window.
  static bool Parse(const std::vector<std::u16string>& words, AgentCommand* command);

  // The registered message name of an index 0..7, else null.
  static const char16_t* MessageName(int32_t index);
};

// A decimal number read as the C library's atoi reads one: white space,
// an optional sign, then digits up to the first other character (none
// reads as 0). The value's 32-bit pattern, signed or unsigned; a number
// beyond 32 bits stops at 4294967295, or at -2147483648 below.
uint32_t ReadDecimal32(const std::u16string& text);
