// The road's report when a step fails: the steps after it are not worked,
// and each says so and names the step that ended the road, instead of
// standing there with no text.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "SuiteRoad.h"

namespace {

std::wstring EmptyFolder()
{
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"suite_road_" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

TEST(SuiteRoad, TheStepsAfterAFailedOneSayThatItEndedTheRoad)
{
  // A program folder without the launcher: the first step cannot start it.
  const std::wstring folder = EmptyFolder();
  SuiteOptions options;
  options.programFolder = folder;
  options.workFolder = folder;
  options.managerAddress = L"127.0.0.1:1";
  options.stepTimeoutMs = 2000;
  std::vector<std::string> reported;
  options.onStep = [&](const StepReport& step) { reported.push_back(step.name); };
  CSuiteRoad road(options);
  const std::vector<StepReport> steps = road.Run();
  ::RemoveDirectoryW(folder.c_str());

  ASSERT_EQ(steps.size(), 18u);
  EXPECT_EQ(steps[0].name, "login");
  EXPECT_EQ(steps[0].status, StepStatus::Failed);
  EXPECT_NE(steps[0].shows.find("ridure.exe"), std::string::npos) << steps[0].shows;
  for (size_t i = 1; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].status, StepStatus::NotReached) << steps[i].name;
    EXPECT_EQ(steps[i].shows, "not reached: the step \"login\" failed before it") << steps[i].name;
  }
  EXPECT_EQ(steps.back().name, "done");
  // Only the step worked came to the caller's screenshot moment.
  EXPECT_EQ(reported, std::vector<std::string>{"login"});
}

// The road watches the client's windows at every step: here the watched
// program is this test's own, whose window on a thread of its own is held
// away from its message loop while the first step runs. The step is told
// that the client stopped answering in it.
TEST(SuiteRoad, AStepInWhichTheClientDoesNotAnswerSaysSo)
{
  EXPECT_EQ(SuiteOptions().answeringProgram, L"conference.exe");

  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring self(path);
  const HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE made = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND held = nullptr;
  std::thread holder([&] {
    // Visible but off the screen: it covers no other test's window.
    held = ::CreateWindowW(L"Static", L"held client", WS_POPUP | WS_VISIBLE, -3000, -3000, 120, 80, nullptr,
                           nullptr, nullptr, nullptr);
    ::SetEvent(made);
    ::WaitForSingleObject(release, INFINITE);  // no message is taken meanwhile
    ::DestroyWindow(held);
  });
  ::WaitForSingleObject(made, INFINITE);
  ASSERT_NE(held, nullptr);

  const std::wstring folder = EmptyFolder();
  SuiteOptions options;
  options.programFolder = folder;
  options.workFolder = folder;
  options.managerAddress = L"127.0.0.1:1";
  options.stepTimeoutMs = 2000;
  options.answeringProgram = self.substr(self.find_last_of(L'\\') + 1);
  CSuiteRoad road(options);
  const std::vector<StepReport> steps = road.Run();
  ::SetEvent(release);
  holder.join();
  ::CloseHandle(release);
  ::CloseHandle(made);
  ::RemoveDirectoryW(folder.c_str());

  ASSERT_EQ(steps.size(), 18u);
  EXPECT_EQ(steps[0].status, StepStatus::Failed);
  EXPECT_EQ(steps[0].shows.find("the client stopped answering in the step \"login\": "), 0u) << steps[0].shows;
  EXPECT_NE(steps[0].shows.find("\"held client\") did not answer"), std::string::npos) << steps[0].shows;
  // What the step itself found still follows.
  EXPECT_NE(steps[0].shows.find("ridure.exe"), std::string::npos) << steps[0].shows;
}

}  // namespace
