// KIVPrinterAgent started as the driver side starts it: the registered
// message reaches the window, or nothing does and the agent ends with 1.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PostedMessages.h"
#include "TestProcess.h"

namespace {

const wchar_t* const kNames[] = {L"userjobid",     L"usertotalpages", L"userpagenum",
                                 L"userdiskspace", L"userjobcancel",  L"userjobpause",
                                 L"userprintfailed", L"userprintfinished"};

using printtest::Received;

class AgentWindow
{
public:
  AgentWindow()
  {
    m_window = CreateWindowExW(0, L"STATIC", L"agent target", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  ~AgentWindow() { DestroyWindow(m_window); }
  HWND Get() const { return m_window; }

  // What reached the window up to now (the agent has ended).
  std::vector<Received> Drain() { return printtest::DrainPostedMessages(m_window); }

private:
  HWND m_window = nullptr;
};

std::wstring Handle(HWND window)
{
  return std::to_wstring(static_cast<long long>(reinterpret_cast<INT_PTR>(window)));
}

TEST(PrinterAgent, EachIndexPostsItsRegisteredMessageWithTheNumbers)
{
  AgentWindow window;
  for (int index = 0; index < 8; ++index)
  {
    const std::wstring line = Handle(window.Get()) + L" " + std::to_wstring(index) + L" 4000000000 -7";
    const printtest::Run run = printtest::RunProgram(L"KIVPrinterAgent.exe", line);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(0u, run.exitCode);
    const std::vector<Received> got = window.Drain();
    ASSERT_EQ(1u, got.size()) << "index " << index;
    EXPECT_EQ(RegisterWindowMessageW(kNames[index]), got[0].message);
    EXPECT_EQ(static_cast<WPARAM>(4000000000u), got[0].wParam);
    EXPECT_EQ(-7, got[0].lParam);
  }
}

TEST(PrinterAgent, BadCommandLinesPostNothingAndEndWithOne)
{
  AgentWindow window;
  const std::wstring h = Handle(window.Get());
  const std::wstring lines[] = {
      h + L" 0 1",                              // three words
      L"KIVPrinterAgent.exe " + h + L" 0 1 2",  // five: the program name in front
      h + L" -1 1 2",
      h + L" 8 1 2",
      h + L" 1x 1 2",
  };
  for (const std::wstring& line : lines)
  {
    const printtest::Run run = printtest::RunProgram(L"KIVPrinterAgent.exe", line);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_TRUE(window.Drain().empty());
  }
}

}  // namespace
