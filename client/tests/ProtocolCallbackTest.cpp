// The event sink called from a worker thread, as the engine's message
// processor calls it: which message reaches which window with which items,
// and nothing reaches a window once the sink is detached or the window is gone.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClientMessages.h"
#include "ClientTestSupport.h"
#include "ProtocolCallback.h"
#include "RecordInbox.h"

namespace {

using namespace clienttest;

// A window that records the engine messages it gets, taking their records
// from its inbox as the real windows do.
struct Received
{
  UINT message;
  std::vector<std::string> items;
  WPARAM wParam;
  LPARAM lParam;
};

// A hidden window that records each engine message it gets, decoding the record the inbox holds
// for it; the test reads got afterwards in arrival order.
class Recorder
{
public:
  Recorder()
  {
    static const wchar_t* const kClass = L"ClientSinkRecorder";
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &Recorder::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    ::RegisterClassW(&wc);
    hwnd = ::CreateWindowW(kClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    inbox.Open(hwnd);
  }
  ~Recorder()
  {
    // A test may already have destroyed the window, as NothingIsPostedAfterTheWindowsAreGone does
    // with the chat window.
    if (::IsWindow(hwnd))
      ::DestroyWindow(hwnd);
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
  {
    auto* self = reinterpret_cast<Recorder*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Only engine messages in this numeric range are recorded; anything else, including messages
    // before the pointer is set, takes the default path.
    if (self != nullptr && message >= WM_MEMBER_JOINED && message <= WM_DATA_RIGHT_REQUEST) {
      Received r{message, {}, wParam, lParam};
      const bool array = message == WM_MEMBER_JOINED || message == WM_MEMBER_LEFT || message == WM_CHAT_MESSAGE ||
                         message == WM_CONFERENCE_STATUS || message == WM_SPEAKING_REQUEST ||
                         message == WM_DATA_RIGHT_REQUEST;
      if (array) {
        // These messages carry a ticket in wParam; the record is taken by message and ticket, and
        // a message whose record is gone is dropped, not recorded.
        std::unique_ptr<PStringArray> items = self->inbox.Take<PStringArray>(message, wParam);
        if (!items)
          return 0;
        for (PINDEX i = 0; i < items->GetSize(); ++i)
          r.items.push_back((*items)[i].GetPointer());
      } else if (message == WM_SYSTEM_TEXT) {
        std::unique_ptr<CString> text = self->inbox.Take<CString>(message, wParam);
        if (!text)
          return 0;
        // The text is stored as UTF-8, so the expectation for the code page 936 ending notice is
        // written as UTF-8 bytes.
        r.items.push_back(std::string(CW2A(text->GetString(), CP_UTF8)));
      } else if (message == WM_SYNC_LAYOUT) {
        std::unique_ptr<VideoLayoutRecord> layout = self->inbox.Take<VideoLayoutRecord>(message, wParam);
        if (!layout)
          return 0;
        // Flattened as the mode followed by three "member/stream/caption" strings, one per place,
        // e.g. "4", "327684/1/Bob".
        r.items.push_back(std::to_string(layout->layoutMode));
        for (int i = 0; i < 3; ++i)
          r.items.push_back(std::to_string(layout->memberIds[i]) + "/" + std::to_string(layout->streams[i]) + "/" +
                            layout->captions[i].GetPointer());
      }
      self->got.push_back(r);
      return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  HWND hwnd = nullptr;
  CRecordInbox inbox;
  std::vector<Received> got;
};

// Runs the calls on another thread and waits for it, so the sink posts across threads as it would
// from the engine; the posts are handled only when this thread pumps.
void OnWorker(const std::function<void()>& work)
{
  std::thread worker(work);
  worker.join();
}

class EventSink : public ::testing::Test
{
protected:
  // Each recorder stands for one target window; the sink is pointed at all four before every case.
  void SetUp() override
  {
    CProtocolCallback::Targets targets;
    targets.controlPanel = m_panel.hwnd;
    targets.mainView = m_view.hwnd;
    targets.statusBand = m_status.hwnd;
    targets.chatWindow = m_chat.hwnd;
    m_sink.SetTargets(targets);
  }
  // Everything posted so far has been handled once a marker posted last came back.
  void Drain()
  {
    PumpUntil(nullptr, 50);
  }
  Recorder m_panel, m_view, m_status, m_chat;
  CProtocolCallback m_sink;
};

TEST_F(EventSink, EachCallbackReachesItsWindows)
{
  ChatFormat format = {};
  format.cbSize = 92;
  format.crTextColor = 255;
  strcpy(format.szFaceName, "Arial");
  VideoLayoutRecord layout;
  layout.layoutMode = 4;
  layout.memberIds[0] = 327684;
  layout.captions[0] = "Bob";
  layout.streams[0] = 1;
  layout.memberIds[1] = 327685;
  layout.captions[1] = "Eve";
  layout.streams[1] = 7;   // no such stream: dropped
  layout.memberIds[2] = -1;  // an empty place stays empty
  layout.streams[2] = -1;
  OnWorker([&] {
    m_sink.OnMemberJoined(327684, "Bob", 1);
    m_sink.OnMemberLeft(327684, "Bob");
    m_sink.OnSpeakingRightChanged(327684, true);
    m_sink.OnConferenceStatus("a", "b", "c", "d", "e");
    m_sink.OnVideoLayoutSync(layout);
    m_sink.OnChatMessage(327684, "hi", format);
    m_sink.OnRollingText(0, "roll");
    m_sink.OnConferenceComingToEnd("\xBD\xE1\xCA\xF8");  // "结束" in code page 936
    m_sink.OnDataConferenceLayout(3);
    m_sink.OnDataConferenceLayout(9);   // no such tab
    m_sink.OnConferenceModeChanged(true);
    m_sink.OnConferenceModeChanged(false);
    m_sink.OnDataOperationRightChanged(327684, false);
    m_sink.OnApplyForSpeaking("Bob", 327684);
    m_sink.OnApplyDataOperationRight("Bob", 327684);
    m_sink.OnMCUDisconnected();
    m_sink.OnMeetingOver();
    m_sink.OnKickedByChairman();
    m_sink.OnChairmanChanged(327684);
    m_sink.OnChairmanChanged(-1);
  });
  Drain();

  // An expectation with items compares the decoded record and ignores wParam, which holds a
  // ticket; one without items compares wParam and lParam directly.
  struct Expect { UINT message; std::vector<std::string> items; WPARAM wParam; LPARAM lParam; };
  auto check = [](const Recorder& r, const std::vector<Expect>& expected, const char* who) {
    ASSERT_EQ(r.got.size(), expected.size()) << who;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(r.got[i].message, expected[i].message) << who << " #" << i;
      if (!expected[i].items.empty())
        EXPECT_EQ(r.got[i].items, expected[i].items) << who << " #" << i;
      else {
        EXPECT_EQ(r.got[i].wParam, expected[i].wParam) << who << " #" << i;
        EXPECT_EQ(r.got[i].lParam, expected[i].lParam) << who << " #" << i;
      }
    }
  };
  // Place 1 asked for stream 7 and comes out as "-1/-1/", like the empty place 2; of the two mode
  // changes only one posts WM_PREPARE_SYNC_LAYOUT, to both the panel and the main view.
  check(m_panel, {
      {WM_MEMBER_JOINED, {"327684", "Bob", "1"}, 0, 0},
      {WM_MEMBER_LEFT, {"327684", "Bob"}, 0, 0},
      {WM_SPEAKING_RIGHT_CHANGED, {}, 327684, 1},
      {WM_SYNC_LAYOUT, {"4", "327684/1/Bob", "-1/-1/", "-1/-1/"}, 0, 0},
      {WM_PREPARE_SYNC_LAYOUT, {}, 0, 0},
      {WM_DATA_RIGHT_CHANGED, {}, 327684, 0},
      {WM_SPEAKING_REQUEST, {"Bob", "327684"}, 0, 0},
      {WM_DATA_RIGHT_REQUEST, {"Bob", "327684"}, 0, 0},
      {WM_MCU_DISCONNECTED, {}, 0, 0},
      {WM_MEETING_OVER, {}, 0, 0},
      {WM_KICKED, {}, 0, 0},
      {WM_CHAIRMAN_CHANGED, {}, 327684, 0},
      {WM_CHAIRMAN_CHANGED, {}, static_cast<WPARAM>(-1), 0},
  }, "control panel");
  // The chat window gets only the id on a member leaving; a rolling text becomes a chat message
  // from member 0 with flag "1" and an all-zero format.
  check(m_chat, {
      {WM_MEMBER_JOINED, {"327684", "Bob", "1"}, 0, 0},
      {WM_MEMBER_LEFT, {"327684"}, 0, 0},
      {WM_CHAT_MESSAGE, {"327684", "hi", "0", "92", "0", "0", "0", "0", "255", "0", "0", "Arial"}, 0, 0},
      {WM_CHAT_MESSAGE, {"0", "roll", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, 0, 0},
      {WM_SYSTEM_TEXT, {"\xE7\xBB\x93\xE6\x9D\x9F"}, 0, 0},
  }, "chat window");
  check(m_status, {{WM_CONFERENCE_STATUS, {"a", "b", "c", "d", "e"}, 0, 0}}, "status band");
  // Data layout 3 arrives as wParam 3, lParam 1; tab 9 posts nothing, so the view holds just two
  // messages.
  check(m_view, {{WM_PREPARE_SYNC_LAYOUT, {}, 0, 0}, {WM_DATA_LAYOUT, {}, 3, 1}}, "main view");
}

TEST_F(EventSink, NothingIsPostedAfterTheWindowsAreGone)
{
  // After Detach the first batch of calls must reach no window, and the chat window is destroyed
  // before any of them.
  m_sink.Detach();
  ::DestroyWindow(m_chat.hwnd);
  OnWorker([&] {
    m_sink.OnMemberJoined(327684, "Bob", 1);
    m_sink.OnChatMessage(327684, "hi", ChatFormat());
    m_sink.OnVideoLayoutSync(VideoLayoutRecord());
    m_sink.OnConferenceModeChanged(false);
    m_sink.OnMeetingOver();
  });
  // A window destroyed while still named as a target gets nothing either.
  CProtocolCallback::Targets targets;
  targets.chatWindow = m_chat.hwnd;
  targets.controlPanel = m_panel.hwnd;
  // The sink is given targets again, now naming a destroyed chat window beside a live panel.
  m_sink.SetTargets(targets);
  OnWorker([&] {
    m_sink.OnChatMessage(327684, "late", ChatFormat());
    m_sink.OnMeetingOver();   // the marker: the panel is still alive
  });
  // The meeting-over marker reaching the panel shows the second batch was handled; the panel
  // holding exactly one message shows the first batch, which also called OnMeetingOver, posted
  // nothing.
  ASSERT_TRUE(PumpUntil([&] { return !m_panel.got.empty(); }));
  ASSERT_EQ(m_panel.got.size(), 1u);
  EXPECT_EQ(m_panel.got[0].message, static_cast<UINT>(WM_MEETING_OVER));
  EXPECT_TRUE(m_chat.got.empty());
  EXPECT_TRUE(m_view.got.empty());
}

}  // namespace
