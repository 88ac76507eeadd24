// The client's sink of the engine's conference events: every event is posted
// to the window that handles it (messages 2024 to 2046), so that all work
// happens on the window thread. An event's items are copied into the
// window's inbox (RecordInbox.h) and the message carries only their ticket.
//
// The sink never reads a window object from the engine's thread: the windows
// hand it their handles on the window thread (SetTargets) and take them back
// before they go (Detach). A post goes only to a live window; a copy whose
// post failed is freed at once. The engine's thread never waits without
// limit: the full-screen wait ends when the views are closed, when the
// windows are detached, or after kFullScreenWaitMs.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>

#include "MCUCallback.h"

class CProtocolCallback : public CMCUCallback
{
public:
  // The windows that take engine events; null: that target is absent.
  struct Targets
  {
    HWND controlPanel = nullptr;
    HWND mainView = nullptr;
    HWND statusBand = nullptr;
    HWND chatWindow = nullptr;
  };

  static constexpr DWORD kFullScreenWaitMs = 5000;

  // Window thread.
  void SetTargets(const Targets& targets);
  void Detach();
  // Full-screen views, opened and closed on the window thread: the video
  // panel's whole layout and the video windows' own (Video), the data tabs'
  // (Data). The chairman's column layout and a change of the conference
  // mode wait until no video is full screen, the other layouts until the
  // data tabs are not.
  enum class FullScreenKind { Video, Data };
  void FullScreenOpened(FullScreenKind kind) { ++m_fullScreenViews[static_cast<int>(kind)]; }
  void FullScreenClosed(FullScreenKind kind) { --m_fullScreenViews[static_cast<int>(kind)]; }

  // CMCUCallback, on the engine's message-processor thread.
  void OnMemberJoined(int memberId, const PString& name, int memberListValue) override;
  void OnMemberLeft(int memberId, const PString& name) override;
  void OnSpeakingRightChanged(int memberId, bool granted) override;
  void OnConferenceStatus(const PString& mode, const PString& codec, const PString& video,
                          const PString& audio, const PString& data) override;
  void OnVideoLayoutSync(VideoLayoutRecord layout) override;
  void OnChatMessage(int senderId, const PString& text, ChatFormat format) override;
  void OnRollingText(int senderId, const PString& text) override;
  void OnConferenceComingToEnd(const PString& notice) override;
  void OnDataConferenceLayout(int dataTab) override;
  void OnConferenceModeChanged(bool freeMode) override;
  void OnDataOperationRightChanged(int memberId, bool granted) override;
  void OnApplyForSpeaking(const PString& name, int memberId) override;
  void OnApplyDataOperationRight(const PString& name, int memberId) override;
  void OnMCUDisconnected() override;
  void OnMeetingOver() override;
  void OnKickedByChairman() override;
  void OnChairmanChanged(int chairmanId) override;

private:
  Targets Current() const;
  // Posts to a live window; false (and nothing posted) otherwise.
  static bool Post(HWND target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queues a heap copy in the target's inbox and posts its ticket; the copy
  // is freed here when it could not be posted.
  template <typename T>
  static void PostCopy(HWND target, UINT message, T* copy, LPARAM lParam = 0);
  void WaitForFullScreenClosed(FullScreenKind kind);

  mutable std::mutex m_lock;  // guards m_targets and m_attached
  Targets m_targets;
  bool m_attached = false;
  std::atomic<int> m_fullScreenViews[2] = {{0}, {0}};  // by FullScreenKind
};

// The one sink of the process (the application's); null until it exists.
CProtocolCallback* ClientEventSink();
void SetClientEventSink(CProtocolCallback* sink);
