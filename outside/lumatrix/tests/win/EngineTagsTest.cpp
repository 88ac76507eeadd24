// The engines of programs running at once draw different tags, whenever each
// program makes its engine: a test that reads a picture tells whose camera it
// shows by the tag alone. Children of this program make their engine at the
// same moment (on a signal, once all are waiting), stay until all have drawn
// and answer with their tag as exit code.
#include "VideoEngine.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "StartProgram.h"

namespace {

const wchar_t kChildVariable[] = L"KIV_LUMATRIX_TAG_SIGNAL";

int TagOf(CVideoEngine* engine)
{
  char text[256] = {};
  engine->QueryText(text, kVideoQueryInstanceTag, 0);
  return std::atoi(text);
}

// In a child: wait for the signal, make an engine, say so, and end with its
// tag once told to: a program that had ended would no longer be one running
// at once with the others.
struct ChildMode
{
  ChildMode()
  {
    wchar_t signal[128] = {};
    if (::GetEnvironmentVariableW(kChildVariable, signal, 128) == 0)
      return;
    HANDLE go = ::OpenEventW(SYNCHRONIZE, FALSE, signal);
    HANDLE ready = ::OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, (std::wstring(signal) + L"-ready").c_str());
    HANDLE drawn = ::OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, (std::wstring(signal) + L"-drawn").c_str());
    HANDLE end = ::OpenEventW(SYNCHRONIZE, FALSE, (std::wstring(signal) + L"-end").c_str());
    if (go == nullptr || ready == nullptr || drawn == nullptr || end == nullptr ||
        !::ReleaseSemaphore(ready, 1, nullptr) || ::WaitForSingleObject(go, 60000) != WAIT_OBJECT_0)
      ::ExitProcess(0);
    const int tag = TagOf(CreateNewVideoEngine());
    if (!::ReleaseSemaphore(drawn, 1, nullptr) || ::WaitForSingleObject(end, 60000) != WAIT_OBJECT_0)
      ::ExitProcess(0);
    ::ExitProcess(UINT(tag));
  }
} childMode;

TEST(EngineTags, EnginesOfProgramsStartedTogetherDrawDifferentTags)
{
  const std::wstring signal = L"Local\\lumatrix-tags-go-" + std::to_wstring(::GetCurrentProcessId());
  HANDLE go = ::CreateEventW(nullptr, TRUE, FALSE, signal.c_str());
  HANDLE ready = ::CreateSemaphoreW(nullptr, 0, 16, (signal + L"-ready").c_str());
  HANDLE drawn = ::CreateSemaphoreW(nullptr, 0, 16, (signal + L"-drawn").c_str());
  HANDLE end = ::CreateEventW(nullptr, TRUE, FALSE, (signal + L"-end").c_str());
  ASSERT_NE(nullptr, go);
  ASSERT_NE(nullptr, ready);
  ASSERT_NE(nullptr, drawn);
  ASSERT_NE(nullptr, end);
  ASSERT_TRUE(::SetEnvironmentVariableW(kChildVariable, signal.c_str()));
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);

  std::vector<PROCESS_INFORMATION> children;
  for (int i = 0; i < 4; ++i) {
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=none";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(kivproc::StartProgram(nullptr, &command[0], 0, &startup, &child));
    children.push_back(child);
  }
  ::SetEnvironmentVariableW(kChildVariable, nullptr);
  // All of them go at once, when each is waiting.
  for (size_t i = 0; i < children.size(); ++i)
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(ready, 60000)) << "a child never got ready";
  ::SetEvent(go);

  std::multiset<int> tags;
  tags.insert(TagOf(CreateNewVideoEngine()));
  tags.insert(TagOf(CreateNewVideoEngine()));
  for (size_t i = 0; i < children.size(); ++i)
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(drawn, 60000)) << "a child never made its engine";
  ::SetEvent(end);
  for (const PROCESS_INFORMATION& child : children) {
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(child.hProcess, 60000));
    DWORD code = 0;
    ::GetExitCodeProcess(child.hProcess, &code);
    tags.insert(int(code));
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
  }
  ::CloseHandle(end);
  ::CloseHandle(drawn);
  ::CloseHandle(ready);
  ::CloseHandle(go);

  EXPECT_EQ(0u, tags.count(0)) << "a child made no engine, or an engine drew no tag";
  std::string drawnTags;
  for (int tag : tags)
    drawnTags += " " + std::to_string(tag);
  EXPECT_EQ(tags.size(), std::set<int>(tags.begin(), tags.end()).size()) << "two engines draw one tag:" << drawnTags;
}

}  // namespace
