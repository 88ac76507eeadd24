// Filtrum's one operation against the system's message filter.
#include <windows.h>

#include <gtest/gtest.h>

#include "VistaWin7Utility.h"

namespace {

TEST(Filtrum, AllowsRegisteredMessagesAndRefusesANullArray)
{
  const unsigned int messages[] = {RegisterWindowMessageW(L"userjobid"), RegisterWindowMessageW(L"userpagenum"),
                                   RegisterWindowMessageW(L"userprintfinished")};
  EXPECT_EQ(0, VistaWin7Utility::AllowMessages(nullptr, 3));
  EXPECT_EQ(1, VistaWin7Utility::AllowMessages(messages, 0));
  EXPECT_EQ(1, VistaWin7Utility::AllowMessages(messages, 3));
}

// The class's assignment is one of the library's exports.
TEST(Filtrum, ExportsTheAssignmentOfItsClass)
{
  HMODULE filtrum = GetModuleHandleW(L"Filtrum.dll");
  ASSERT_NE(nullptr, filtrum);
  EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(filtrum, "_ZN16VistaWin7UtilityaSERKS_")));
  VistaWin7Utility a, b;
  EXPECT_EQ(&a, &(a = b));
}

}  // namespace
