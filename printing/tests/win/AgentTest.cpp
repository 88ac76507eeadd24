// KIVPrinterAgent started as the driver side starts it: the registered
// message reaches the window, or nothing does.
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
    ASSERT_TRUE(printtest::Started(run));
    EXPECT_EQ(0u, run.exitCode);
    const std::vector<Received> got = window.Drain();
    ASSERT_EQ(1u, got.size()) << "index " << index;
    EXPECT_EQ(RegisterWindowMessageW(kNames[index]), got[0].message);
    EXPECT_EQ(static_cast<WPARAM>(4000000000u), got[0].wParam);
    EXPECT_EQ(-7, got[0].lParam);
  }
}

// A line of another length, or for every window, is refused with 1; an
// index that names no message posts nothing and ends normally.
TEST(PrinterAgent, BadCommandLinesPostNothing)
{
  AgentWindow window;
  const std::wstring h = Handle(window.Get());
  const struct
  {
    std::wstring line;
    DWORD exitCode;
  } cases[] = {
      {h + L" 0 1", 1},                              // three words
      {L"KIVPrinterAgent.exe " + h + L" 0 1 2", 1},  // five: the program name in front
      {L"65535 0 1 2", 1},                           // the broadcast handle
      {h + L" -1 1 2", 0},
      {h + L" 8 1 2", 0},
  };
  for (const auto& c : cases)
  {
    const printtest::Run run = printtest::RunProgram(L"KIVPrinterAgent.exe", c.line);
    ASSERT_TRUE(printtest::Started(run));
    EXPECT_EQ(c.exitCode, run.exitCode) << std::string(c.line.begin(), c.line.end());
    EXPECT_TRUE(window.Drain().empty());
  }
}

// Words that are not numbers read as far as their digits go.
TEST(PrinterAgent, WordsReadAsFarAsTheirDigitsGo)
{
  AgentWindow window;
  const printtest::Run run = printtest::RunProgram(L"KIVPrinterAgent.exe", Handle(window.Get()) + L" 2x 12pages none");
  ASSERT_TRUE(printtest::Started(run));
  EXPECT_EQ(0u, run.exitCode);
  const std::vector<Received> got = window.Drain();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(RegisterWindowMessageW(kNames[2]), got[0].message);
  EXPECT_EQ(12u, got[0].wParam);
  EXPECT_EQ(0, got[0].lParam);
}

}  // namespace
