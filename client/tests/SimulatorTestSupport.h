// What the client's tests against the conference-server simulator share: the
// conference both terminals meet in, and an event sink that ignores every
// event, for the tests to take only those they look at.
#pragma once

#include <windows.h>

#include <KivSim.h>

#include <cstdint>
#include <functional>
#include <string>

#include "MCUCallback.h"

namespace simtest {

// Alice (member 3) and Bob (member 4) of conference 5, "Weekly", whose
// chairman password is "chair5".
const uint32_t kAlice = (5u << 16) | 3u;
const uint32_t kBob = (5u << 16) | 4u;

inline kivsim::SimConfig WeeklyConference()
{
  kivsim::SimConfig config;
  config.AddAccount("alice", "alice123", "Alice", 3);
  config.AddAccount("bob", "bob456", "Bob", 4);
  kivsim::Conference weekly;
  weekly.id = 5;
  weekly.name = "Weekly";
  weekly.chairmanPassword = "chair5";
  config.AddConference(weekly);
  return config;
}

class QuietSink : public CMCUCallback
{
public:
  void OnChatMessage(int, const PString&, ChatFormat) override {}
  void OnMemberJoined(int, const PString&, int) override {}
  void OnMemberLeft(int, const PString&) override {}
  void OnSpeakingRightChanged(int, bool) override {}
  void OnConferenceStatus(const PString&, const PString&, const PString&, const PString&, const PString&) override {}
  void OnVideoLayoutSync(VideoLayoutRecord) override {}
  void OnRollingText(int, const PString&) override {}
  void OnConferenceComingToEnd(const PString&) override {}
  void OnDataConferenceLayout(int) override {}
  void OnConferenceModeChanged(bool) override {}
  void OnDataOperationRightChanged(int, bool) override {}
  void OnApplyForSpeaking(const PString&, int) override {}
  void OnApplyDataOperationRight(const PString&, int) override {}
  void OnMCUDisconnected() override {}
  void OnMeetingOver() override {}
  void OnKickedByChairman() override {}
  void OnChairmanChanged(int) override {}
};

// The client's main frame (its window text; the title bar draws the
// conference's name beside it).
inline bool IsClientFrame(HWND window)
{
  wchar_t text[64] = {};
  ::GetWindowTextW(window, text, 64);
  return std::wstring(text) == L"KIV视频会议系统";
}

struct WindowSearch
{
  DWORD processId;
  const std::function<bool(HWND)>* accept;
  HWND found;
};

inline BOOL CALLBACK AcceptWindowProc(HWND window, LPARAM param)
{
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (pid != search->processId || !::IsWindowVisible(window) || !(*search->accept)(window))
    return TRUE;
  search->found = window;
  return FALSE;
}

// The first visible top-level window of the process that `accept` takes,
// or nothing.
inline HWND FindProcessWindow(DWORD processId, const std::function<bool(HWND)>& accept)
{
  WindowSearch search{processId, &accept, nullptr};
  ::EnumWindows(&AcceptWindowProc, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace simtest
