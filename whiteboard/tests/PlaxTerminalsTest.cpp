// Two terminals of one conference through the conference-server simulator,
// each an engine made through kivprotocol.dll with the whiteboard it
// creates from plax.dll: what Alice draws with the mouse shows on Bob's
// board. Bob's engine takes Alice's drawing only while the server lists
// her among the holders of the data-operation right.
#include <windows.h>

#include <gtest/gtest.h>

#include <KivSim.h>
#include <ptlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "KIVProtocol.h"
#include "MCUCallback.h"
#include "Screenshot.h"
#include "TraceCapture.h"
#include "Whiteboard.h"

namespace {

const uint32_t kConferenceId = 9;
const uint32_t kAlice = (kConferenceId << 16) | 3;
const uint32_t kBob = (kConferenceId << 16) | 4;

// Dispatches this thread's messages until pred() holds or the time is up.
bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs = 20000)
{
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (pred())
      return true;
    if (::GetTickCount() - start >= timeoutMs)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
}

// The colour a window paints at client point (x, y), into a bitmap of its own.
COLORREF PrintedPixel(HWND window, int x, int y)
{
  RECT client;
  ::GetClientRect(window, &client);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  const COLORREF colour = ::GetPixel(memory, x, y);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return colour;
}

// The members whose data right this terminal was told of.
class RightsSink : public CMCUCallback
{
public:
  void OnMemberJoined(int, const PString&, int) override {}
  void OnMemberLeft(int, const PString&) override {}
  void OnSpeakingRightChanged(int, bool) override {}
  void OnConferenceStatus(const PString&, const PString&, const PString&, const PString&, const PString&) override {}
  void OnVideoLayoutSync(VideoLayoutRecord) override {}
  void OnChatMessage(int, const PString&, ChatFormat) override {}
  void OnRollingText(int, const PString&) override {}
  void OnConferenceComingToEnd(const PString&) override {}
  void OnDataConferenceLayout(int) override {}
  void OnConferenceModeChanged(bool) override {}
  void OnDataOperationRightChanged(int member, bool has) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (has)
      m_holders.insert(member);
    else
      m_holders.erase(member);
  }
  void OnApplyForSpeaking(const PString&, int) override {}
  void OnApplyDataOperationRight(const PString&, int) override {}
  void OnMCUDisconnected() override {}
  void OnMeetingOver() override {}
  void OnKickedByChairman() override {}
  void OnChairmanChanged(int) override {}

  bool Holds(int member)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_holders.count(member) != 0;
  }

private:
  std::mutex m_mutex;
  std::set<int> m_holders;
};

// One terminal: its configuration file, engine, sink and whiteboard.
struct Terminal {
  std::string configPath;
  std::unique_ptr<PConfig> config;
  CKIVProtocol* engine = nullptr;
  RightsSink sink;
  CWhiteboard* whiteboard = nullptr;
  HWND frame = nullptr;

  Terminal(const char* name, uint32_t member, const kivsim::Simulator& sim, int x)
  {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    configPath = std::string(temp) + "plax_terminal_" + name + "_" + std::to_string(::GetCurrentProcessId()) + ".ini";
    std::remove(configPath.c_str());
    config.reset(new PConfig(configPath.c_str(), "PARAMS"));
    engine = CreateKIVProtocol(config.get());
    if (!engine)
      return;
    if (engine->JoinConference(sim.ListenAddress().c_str(), sim.SignalPort(), sim.VideoPort(), 0, sim.AudioPort(),
                               int(member), name, false, "", 0) != 0)
      return;
    engine->SetMCUCallback(&sink);
    whiteboard = engine->CreateWhiteboard();
    if (!whiteboard)
      return;
    frame = static_cast<HWND>(whiteboard->GetWindowHandle());
    ::SetWindowPos(frame, HWND_TOP, x, 0, 760, 700, SWP_SHOWWINDOW);
  }
  ~Terminal()
  {
    if (frame)
      ::DestroyWindow(frame);
    if (engine) {
      if (whiteboard)
        engine->DestroyWhiteboard(whiteboard);
      engine->LeaveConference();
      DestoryKIVProtocol(engine);
    }
    config.reset();
    std::remove(configPath.c_str());
  }

  // The drawing view: the frame's pane holds the tab strip, which holds it.
  HWND View() const
  {
    HWND tabs = ::GetDlgItem(frame, 0xE900);
    HWND strip = tabs ? ::GetDlgItem(tabs, 1) : nullptr;
    return strip ? ::GetDlgItem(strip, 0xE900) : nullptr;
  }
  void Drag(POINT a, POINT b)
  {
    HWND view = View();
    ::SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
    ::SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((a.x + b.x) / 2, (a.y + b.y) / 2));
    ::SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
    ::SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
  }
  bool IsBlackAt(POINT p) { return PrintedPixel(View(), p.x, p.y) == RGB(0, 0, 0); }
};

std::wstring BinFolder()
{
  wchar_t path[MAX_PATH];
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

} // namespace

TEST(PlaxTerminals, AliceDrawsAndBobsBoardShowsItOnceSheHoldsTheDataRight)
{
  kivsim::SimConfig config;
  config.AddAccount("alice", "secret", "Alice", 3);
  config.AddAccount("bob", "hidden", "Bob", 4);
  kivsim::Conference conference;
  conference.id = kConferenceId;
  conference.name = "Board";
  config.AddConference(conference);
  kivsim::Simulator sim;
  std::string error;
  ASSERT_TRUE(sim.Start(config, &error)) << error;

  Terminal alice("Alice", kAlice, sim, 0);
  Terminal bob("Bob", kBob, sim, 780);
  ASSERT_NE(alice.frame, nullptr);
  ASSERT_NE(bob.frame, nullptr);
  ASSERT_NE(alice.View(), nullptr);
  ASSERT_NE(bob.View(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return sim.Members(kConferenceId).size() == 2; }));

  // Both frames are the same size, so a page point is the same client
  // point on both views.
  const POINT first[2] = {{60, 60}, {160, 140}}, firstInside = {110, 100};
  const POINT second[2] = {{260, 260}, {400, 360}}, secondInside = {330, 310};
  ::SendMessageW(alice.frame, WM_COMMAND, 32774, 0);  // filled rectangle, black at first

  // Without the right, Alice's rectangle shows at her own board only: Bob's
  // engine drops it. The right travels on another channel than the record,
  // so it is given only once the record has been dropped.
  kivtest::TraceCapture trace(2);
  alice.Drag(first[0], first[1]);
  EXPECT_TRUE(PumpUntil([&] { return alice.IsBlackAt(firstInside); }));
  const std::string dropped = "HandleWhiteboardActionMessage() -> record of member " + std::to_string(kAlice) +
                              ", who holds no data-operation right, dropped";
  ASSERT_TRUE(PumpUntil([&] { return trace.Has(dropped); }));

  ASSERT_TRUE(sim.SetDataRight(kAlice, true));
  ASSERT_TRUE(PumpUntil([&] { return bob.sink.Holds(int(kAlice)); }));
  alice.Drag(second[0], second[1]);
  // The second rectangle arrives; the first, sent before it, was dropped.
  ASSERT_TRUE(PumpUntil([&] { return bob.IsBlackAt(secondInside); }));
  EXPECT_FALSE(bob.IsBlackAt(firstInside));
  EXPECT_TRUE(alice.IsBlackAt(firstInside));
  EXPECT_TRUE(alice.IsBlackAt(secondInside));

  ::RedrawWindow(bob.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpUntil([] { return true; });
  EXPECT_TRUE(kivtest::SaveScreenshotPng(bob.frame, (BinFolder() + L"plax_terminals_bob.png").c_str()));
  EXPECT_TRUE(sim.ProtocolErrors().empty());
}
