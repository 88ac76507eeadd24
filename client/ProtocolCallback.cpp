/*
 * Turns engine events into window messages. Each callback takes a snapshot of the target handles
 * under the lock, then posts either a plain message or a heap copy of its items, queued in the
 * target's record inbox. SetTargets replaces the handles and Detach clears them. Layout callbacks
 * first ask a window to drop its full-screen views, then poll counters that the window thread
 * keeps, until the views close, the sink detaches, or the time limit passes.
 */
#include "ProtocolCallback.h"

#include <afxwin.h>

#include <memory>
#include <string>

#include "ChatLine.h"
#include "ClientMessages.h"
#include "ClientPaths.h"
#include "RecordInbox.h"

namespace {

// Atomic, so the engine thread can read the sink while the window thread sets it.
std::atomic<CProtocolCallback*> g_sink{nullptr};

// Decimal text of an int; for example, 42 becomes "42".
PString Dec(int value)
{
  return PString(std::to_string(value).c_str());
}

// Returns a heap array owned by the caller; PostCopy takes it over.
PStringArray* Items(std::initializer_list<PString> items)
{
  auto* array = new PStringArray;
  for (const PString& item : items)
    array->AppendString(item);
  return array;
}

}  // namespace

CProtocolCallback* ClientEventSink() { return g_sink.load(); }
void SetClientEventSink(CProtocolCallback* sink) { g_sink = sink; }

// Replaces all four handles together and marks the sink attached, which lets full-screen waits
// keep polling.
void CProtocolCallback::SetTargets(const Targets& targets)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_targets = targets;
  m_attached = true;
}

// Later events find null targets and post nothing, and a wait in progress ends at its next check
// of m_attached.
void CProtocolCallback::Detach()
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_targets = Targets();
  m_attached = false;
}

// Returns a copy, so callers use one consistent set of handles without holding the lock across
// posts or waits.
CProtocolCallback::Targets CProtocolCallback::Current() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_targets;
}

bool CProtocolCallback::Post(HWND target, UINT message, WPARAM wParam, LPARAM lParam)
{
  // IsWindow turns away stale handles; the result is true only when PostMessageW itself succeeded.
  return target != nullptr && ::IsWindow(target) && ::PostMessageW(target, message, wParam, lParam);
}

template <typename T>
void CProtocolCallback::PostCopy(HWND target, UINT message, T* copy, LPARAM lParam)
{
  // The copy waits in the target's inbox; the message carries its ticket.
  std::unique_ptr<T> record(copy);
  // For a null or dead target the unique_ptr frees the copy on return; otherwise PostRecord takes
  // ownership and frees it when there is no inbox or the post fails.
  if (target != nullptr && ::IsWindow(target))
    PostRecord(target, message, std::move(record), lParam);
}

void CProtocolCallback::WaitForFullScreenClosed(FullScreenKind kind)
{
  // Unsigned subtraction of tick counts stays correct across the GetTickCount wraparound.
  const DWORD start = ::GetTickCount();
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (!m_attached)
        return;
    }
    // A count at or below zero means no view of that kind is open.
    if (m_fullScreenViews[static_cast<int>(kind)].load() <= 0)
      return;
    if (::GetTickCount() - start >= kFullScreenWaitMs) {
      PTRACE(2, "Full-screen views still open after " << kFullScreenWaitMs << " ms; layout goes on");
      return;
    }
    ::Sleep(10);
  }
}

void CProtocolCallback::OnMemberJoined(int memberId, const PString& name, int memberListValue)
{
  // The control panel and the chat window each get their own copy, because each inbox frees what
  // it takes.
  const Targets t = Current();
  if (t.controlPanel != nullptr)
    PostCopy(t.controlPanel, WM_MEMBER_JOINED, Items({Dec(memberId), name, Dec(memberListValue)}));
  if (t.chatWindow != nullptr)
    PostCopy(t.chatWindow, WM_MEMBER_JOINED, Items({Dec(memberId), name, Dec(memberListValue)}));
}

void CProtocolCallback::OnMemberLeft(int memberId, const PString& name)
{
  const Targets t = Current();
  if (t.controlPanel != nullptr)
    PostCopy(t.controlPanel, WM_MEMBER_LEFT, Items({Dec(memberId), name}));
  // The chat window gets only the member id, not the name.
  if (t.chatWindow != nullptr)
    PostCopy(t.chatWindow, WM_MEMBER_LEFT, Items({Dec(memberId)}));
}

void CProtocolCallback::OnSpeakingRightChanged(int memberId, bool granted)
{
  Post(Current().controlPanel, WM_SPEAKING_RIGHT_CHANGED, static_cast<WPARAM>(memberId), granted ? 1 : 0);
}

void CProtocolCallback::OnConferenceStatus(const PString& mode, const PString& codec, const PString& video,
                                           const PString& audio, const PString& data)
{
  const HWND target = Current().statusBand;
  if (target != nullptr)
    PostCopy(target, WM_CONFERENCE_STATUS, Items({mode, codec, video, audio, data}));
}

void CProtocolCallback::OnVideoLayoutSync(VideoLayoutRecord layout)
{
  const Targets t = Current();
  if (t.controlPanel == nullptr)
    return;
  // Mode 8 goes through the control panel and waits on video full screen. Other modes go through
  // the main view and wait on the data tabs, and without a main view they skip the wait but are
  // still posted.
  if (layout.layoutMode == 8) {
    Post(t.controlPanel, WM_PREPARE_SYNC_LAYOUT);
    WaitForFullScreenClosed(FullScreenKind::Video);
  } else if (t.mainView != nullptr) {
    Post(t.mainView, WM_PREPARE_SYNC_LAYOUT);
    WaitForFullScreenClosed(FullScreenKind::Data);
  }
  // Entries name camera (0) or second (1) streams only; anything else from
  // the server, an empty entry among them, arrives as an empty entry (-1, -1).
  auto* copy = new VideoLayoutRecord;
  copy->layoutMode = layout.layoutMode;
  copy->reserved = layout.reserved;
  // Example: with streams {0, 1, 2}, entries 0 and 1 are copied as they are, and entry 2 becomes
  // an empty caption, member -1, stream -1.
  for (int i = 0; i < VideoLayoutRecord::kEntryCount; ++i) {
    const bool valid = layout.streams[i] == 0 || layout.streams[i] == 1;
    copy->captions[i] = valid ? layout.captions[i] : PString();
    copy->memberIds[i] = valid ? layout.memberIds[i] : -1;
    copy->streams[i] = valid ? layout.streams[i] : -1;
  }
  // Current() is read again after the wait, so a Detach during the wait leaves a null panel and
  // the copy is freed unposted.
  PostCopy(Current().controlPanel, WM_SYNC_LAYOUT, copy);
}

void CProtocolCallback::OnChatMessage(int senderId, const PString& text, ChatFormat format)
{
  const HWND target = Current().chatWindow;
  if (target != nullptr)
    PostCopy(target, WM_CHAT_MESSAGE, new PStringArray(chatline::ChatItems(senderId, text, format)));
}

void CProtocolCallback::OnRollingText(int senderId, const PString& text)
{
  const HWND target = Current().chatWindow;
  if (target != nullptr)
    PostCopy(target, WM_CHAT_MESSAGE, new PStringArray(chatline::RollingItems(senderId, text)));
}

void CProtocolCallback::OnConferenceComingToEnd(const PString& notice)
{
  const HWND target = Current().chatWindow;
  if (target != nullptr)
    PostCopy(target, WM_SYSTEM_TEXT, new CString(clientpaths::AnsiToWide(notice.GetPointer()).c_str()));
}

void CProtocolCallback::OnDataConferenceLayout(int dataTab)
{
  // Only tabs 0 to 5 are posted, each with lParam 1.
  if (dataTab >= 0 && dataTab <= 5)
    Post(Current().mainView, WM_DATA_LAYOUT, static_cast<WPARAM>(dataTab), 1);
}

void CProtocolCallback::OnConferenceModeChanged(bool freeMode)
{
  // Only a switch out of free mode prepares the layout, and the wait runs only if the post reached
  // the control panel.
  if (freeMode)
    return;
  if (Post(Current().controlPanel, WM_PREPARE_SYNC_LAYOUT))
    WaitForFullScreenClosed(FullScreenKind::Video);
}

void CProtocolCallback::OnDataOperationRightChanged(int memberId, bool granted)
{
  Post(Current().controlPanel, WM_DATA_RIGHT_CHANGED, static_cast<WPARAM>(memberId), granted ? 1 : 0);
}

void CProtocolCallback::OnApplyForSpeaking(const PString& name, int memberId)
{
  const HWND target = Current().controlPanel;
  if (target != nullptr)
    PostCopy(target, WM_SPEAKING_REQUEST, Items({name, Dec(memberId)}));
}

void CProtocolCallback::OnApplyDataOperationRight(const PString& name, int memberId)
{
  const HWND target = Current().controlPanel;
  if (target != nullptr)
    PostCopy(target, WM_DATA_RIGHT_REQUEST, Items({name, Dec(memberId)}));
}

// Plain notifications carry no items, so they need no inbox copy.
void CProtocolCallback::OnMCUDisconnected() { Post(Current().controlPanel, WM_MCU_DISCONNECTED); }
void CProtocolCallback::OnMeetingOver() { Post(Current().controlPanel, WM_MEETING_OVER); }
void CProtocolCallback::OnKickedByChairman() { Post(Current().controlPanel, WM_KICKED); }

void CProtocolCallback::OnChairmanChanged(int chairmanId)
{
  Post(Current().controlPanel, WM_CHAIRMAN_CHANGED, static_cast<WPARAM>(chairmanId));
}
