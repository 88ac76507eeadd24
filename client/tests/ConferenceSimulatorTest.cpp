// conference.exe with kivprotocol.dll against the simulator, started with the
// launcher's command line: it joins and shows its window; chat crosses to a
// second terminal (the engine in this test process) with format and face, a
// private line reaches only its recipient, and the client leaves on close;
// missing devices are told in the chat; messages posted to its windows from
// another process with made-up records do nothing.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <ptlib.h>
#include <ptlib/config.h>

#include "ClientPaths.h"
#include "ClientTestSupport.h"
#include "KIVProtocol.h"
#include "KivSim.h"
#include "MCUCallback.h"
#include "SimulatorTestSupport.h"
#include "Screenshot.h"
#include "resource.h"

namespace {

using namespace clienttest;
using namespace std::chrono_literals;

using simtest::kAlice;
using simtest::kBob;
const uint32_t kCarol = (5u << 16) | 6u;

// The second terminal's sink: keeps the chat lines it gets.
class ChatRecorder : public simtest::QuietSink
{
public:
  struct Line { int sender; std::string text; ChatFormat format; };
  std::mutex lock;
  std::vector<Line> lines;
  std::vector<Line> Lines() { std::lock_guard<std::mutex> g(lock); return lines; }

  void OnChatMessage(int senderId, const PString& text, ChatFormat format) override
  {
    std::lock_guard<std::mutex> g(lock);
    lines.push_back({senderId, text.GetPointer(), format});
  }
};

// The face picker: the only window of the client with a client area 251
// pixels wide.
bool IsPicker(HWND window)
{
  RECT client;
  ::GetClientRect(window, &client);
  return client.right == 251;
}

// The chat window lies in the lower pane of the frame's view.
HWND ChatWindowOf(HWND frame)
{
  HWND chat = nullptr;
  ::EnumChildWindows(frame, [](HWND window, LPARAM found) {
    if (::GetDlgItem(window, IDC_CHAT_INPUT) == nullptr || ::GetDlgItem(window, IDC_CHAT_DISPLAY) == nullptr)
      return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&chat));
  return chat;
}

class ClientAgainstSimulator : public simtest::SimulatorTest
{
protected:
  void TearDown() override
  {
    simtest::EndClient(m_process);
    m_sim.Stop();
  }

  std::wstring CommandLine(const std::string& name) const
  {
    return simtest::ClientCommandLine(m_sim, kAlice, name, "chair5");
  }

  HWND StartClient() { return simtest::StartClient(CommandLine("Alice"), &m_process, 60000); }

  // Joined: the four channels of the member are open.
  bool AliceJoined()
  {
    return m_sim.WaitForEvent([](const kivsim::ConnectionEvent& e) {
      return e.kind == kivsim::EventKind::ChannelOpened && e.peerId == kAlice;
    }, 10s).has_value();
  }

  // The second terminal: an engine in this process, as Bob; null when it
  // did not join.
  CKIVProtocol* JoinBob()
  {
    m_bobConfig = std::make_unique<PConfig>(
      PString(clientpaths::WideToAnsi(clientpaths::ProgramFolder() + L"e2e_bob.ini").c_str()), "PARAMS");
    CKIVProtocol* bob = CreateKIVProtocol(m_bobConfig.get());
    if (bob == nullptr || bob->JoinConference("127.0.0.1", m_sim.SignalPort(), m_sim.VideoPort(), m_sim.VideoPort(),
                                              m_sim.AudioPort(), static_cast<int>(kBob), "Bob", false, "127.0.0.1",
                                              m_sim.VideoPort()) != 0)
      return nullptr;
    return bob;
  }

  PROCESS_INFORMATION m_process = {};
  std::unique_ptr<PConfig> m_bobConfig;
};

// The client's frame fills the screen and is in front, so this Wine confines
// the pointer to it, and the test reads the screen: it holds the client
// window lock as the window tests do.
TEST_F(ClientAgainstSimulator, JoinsChatsAndLeaves)
{
  const HWND frame = StartClient();
  ASSERT_NE(frame, nullptr) << "no client window";
  ASSERT_TRUE(AliceJoined());
  const auto members = m_sim.Members(5);
  EXPECT_EQ(members, std::vector<uint32_t>{kAlice});

  // The second terminal: an engine in this process, as Bob.
  CKIVProtocol* bob = JoinBob();
  ASSERT_NE(bob, nullptr) << "Bob did not join";
  ChatRecorder bobSink;
  bob->SetMCUCallback(&bobSink);
  m_sim.AddSimulatedMember(kCarol, "Carol");

  const HWND chat = ChatWindowOf(frame);
  ASSERT_NE(chat, nullptr);
  const HWND input = ::GetDlgItem(chat, IDC_CHAT_INPUT);
  const HWND display = ::GetDlgItem(chat, IDC_CHAT_DISPLAY);
  ASSERT_NE(input, nullptr);
  // Bob shows up among the recipients once the member list has come.
  const HWND recipients = ::GetDlgItem(chat, IDC_CHAT_RECIPIENT);
  ASSERT_TRUE(PumpUntil([&] { return ::SendMessageW(recipients, CB_GETCOUNT, 0, 0) >= 2; }, 10000));

  // Alice types a line and picks face 5 in the picker, then presses Enter.
  ::SendMessageW(input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"hello "));
  ::SendMessageW(input, EM_SETSEL, 6, 6);
  ::SendMessageW(chat, WM_COMMAND, MAKEWPARAM(IDC_CHAT_FACE, BN_CLICKED), 0);
  HWND picker = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    picker = simtest::FindProcessWindow(m_process.dwProcessId, IsPicker);
    return picker != nullptr;
  }, 5000));
  ::SendMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5 * 25 + 10, 10));
  ::PostMessageW(input, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(PumpUntil([&] { return !bobSink.Lines().empty(); }, 10000));
  ChatRecorder::Line line = bobSink.Lines()[0];
  EXPECT_EQ(line.sender, static_cast<int>(kAlice));
  EXPECT_EQ(line.text, std::string("hello \x07" "05"));
  EXPECT_EQ(line.format.cbSize, 92u);
  EXPECT_EQ(line.format.yHeight, 200);
  EXPECT_EQ(line.format.crTextColor, 0u);
  EXPECT_NE(line.format.szFaceName[0], '\0');

  // Bob answers Alice privately with a red line and a face; a line to Carol
  // alone never reaches Alice.
  ChatFormat red = line.format;
  red.crTextColor = RGB(220, 0, 0);
  red.yHeight = 280;
  ASSERT_EQ(bob->SendChatMessage(static_cast<int>(kCarol), "secret for carol", red), 0);
  ASSERT_EQ(bob->SendChatMessage(static_cast<int>(kAlice), "hi alice \x07" "12", red), 0);
  EXPECT_TRUE(PumpUntil([&] { return WindowText(display).find(L"hi alice") != std::wstring::npos; }, 10000));
  EXPECT_EQ(WindowText(display).find(L"secret"), std::wstring::npos);
  EXPECT_NE(WindowText(display).find(L"我自己: hello"), std::wstring::npos);
  EXPECT_NE(WindowText(display).find(L"Bob: hi alice"), std::wstring::npos);
  // The stand-in engines have a camera, a microphone and a speaker.
  EXPECT_EQ(WindowText(display).find(L"找不到"), std::wstring::npos);
  // The client draws the lines when it paints, in its own time: the test
  // waits until the screen shows both faces and Bob's red text.
  Pixels pixels;
  PumpUntil([&] {
    pixels = Capture(display);
    return pixels.Count(0xFFCC00) > 375 && pixels.Count(0xDC0000, 40) > 10;
  }, 30000);
  kivtest::SaveScreenshotPng(nullptr, L"e2e_chat.png");
  EXPECT_GT(pixels.Count(0xFFCC00), 375);   // two faces drawn, some 250 pixels each
  EXPECT_GT(pixels.Count(0xDC0000, 40), 10);    // Bob's red text

  // Closing the window leaves the conference and ends the process.
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(::WaitForSingleObject(m_process.hProcess, 20000), WAIT_OBJECT_0);
  EXPECT_TRUE(PumpUntil([&] { return m_sim.Members(5) == std::vector<uint32_t>{kBob}; }, 10000))
      << "members: " << ::testing::PrintToString(m_sim.Members(5));
  bob->LeaveConference();
}

// On a machine without a camera, microphone or speaker the client still
// joins, and its chat window tells which devices are missing.
TEST_F(ClientAgainstSimulator, MissingDevicesAreToldInTheChat)
{
  const simtest::ScopedEnvironment noCamera(L"LUMATRIX_NO_CAMERA", L"1");
  const simtest::ScopedEnvironment noAudio(L"SONAREL_NO_DEVICES", L"1");
  const HWND frame = StartClient();
  ASSERT_NE(frame, nullptr) << "no client window";
  const HWND chat = ChatWindowOf(frame);
  ASSERT_NE(chat, nullptr);
  const HWND display = ::GetDlgItem(chat, IDC_CHAT_DISPLAY);
  const wchar_t* const lines[] = {L"系统消息: 找不到可用视频设备!", L"系统消息: 找不到可用的音频录制设备!",
                                  L"系统消息: 找不到可用的音频播放设备!"};
  ASSERT_TRUE(PumpUntil([&] { return WindowText(display).find(lines[2]) != std::wstring::npos; }, 20000))
      << std::string(CW2A(WindowText(display).c_str(), CP_UTF8));
  const std::wstring text = WindowText(display);
  size_t at = 0;
  for (const wchar_t* line : lines) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::wstring::npos) << std::string(CW2A(line, CP_UTF8)) << " not in that order";
    at = found + 1;
  }
  // Joined all the same.
  EXPECT_TRUE(AliceJoined());
}

// Any process on the desktop can post the client's message numbers to its
// windows. Those that bring a record (a member's items, a chat line, a
// layout, a request to open or close a video) carry only a ticket the
// client made itself: made-up values, such as a wild pointer, name no record
// and do nothing. The records that follow, a member joining and his chat
// line, still arrive.
TEST_F(ClientAgainstSimulator, RecordMessagesFromAnotherProcessDoNothing)
{
  const HWND frame = StartClient();
  ASSERT_NE(frame, nullptr) << "no client window";
  ASSERT_TRUE(AliceJoined());
  const HWND chat = ChatWindowOf(frame);
  const HWND panel = simtest::ParentOfControl(frame, IDC_PANEL_MEMBERS);
  const HWND status = simtest::ParentOfControl(frame, IDC_STATUS_NETWORK);
  ASSERT_NE(chat, nullptr);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(status, nullptr);
  const HWND display = ::GetDlgItem(chat, IDC_CHAT_DISPLAY);
  const HWND recipients = ::GetDlgItem(chat, IDC_CHAT_RECIPIENT);
  const HWND members = ::GetDlgItem(panel, IDC_PANEL_MEMBERS);
  // Alice is in her own member list.
  ASSERT_TRUE(PumpUntil([&] { return ::SendMessageW(members, LVM_GETITEMCOUNT, 0, 0) >= 1; }, 10000));
  const LRESULT rowsBefore = ::SendMessageW(members, LVM_GETITEMCOUNT, 0, 0);

  const UINT kRecordMessages[] = {WM_USER + 1000, WM_USER + 1001, WM_USER + 1002, WM_USER + 1003, WM_USER + 1004,
                                  WM_USER + 1009, WM_USER + 1010, WM_USER + 1011, WM_USER + 1015, WM_USER + 1022};
  const WPARAM kWild[] = {0x10, 0xDEADBEEF, ~WPARAM(0)};
  const std::wstring displayBefore = WindowText(display);
  for (HWND window : {panel, chat, status})
    for (UINT message : kRecordMessages)
      for (WPARAM value : kWild)
        ASSERT_TRUE(::PostMessageW(window, message, value, static_cast<LPARAM>(value)));

  // The marker: Bob joins and says something.
  CKIVProtocol* bob = JoinBob();
  ASSERT_NE(bob, nullptr) << "Bob did not join";
  // The engine is never deleted: its sink stays too, also when a check fails.
  bob->SetMCUCallback(new simtest::QuietSink);
  ASSERT_TRUE(PumpUntil([&] { return ::SendMessageW(recipients, CB_GETCOUNT, 0, 0) >= 2; }, 10000));
  ChatFormat format = {};
  format.cbSize = 92;
  format.yHeight = 200;
  ASSERT_EQ(bob->SendChatMessage(0, "marker", format), 0);
  EXPECT_TRUE(PumpUntil([&] { return WindowText(display).find(L"Bob: marker") != std::wstring::npos; }, 10000));

  EXPECT_EQ(::WaitForSingleObject(m_process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the client ended";
  EXPECT_EQ(::SendMessageW(recipients, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(::SendMessageW(members, LVM_GETITEMCOUNT, 0, 0), rowsBefore + 1);
  // What the display gained is about Bob (his welcome, if any, and his
  // line) or Alice (her own welcome may still have been on its way).
  const std::wstring shown = WindowText(display);
  ASSERT_EQ(shown.compare(0, displayBefore.size(), displayBefore), 0);
  const std::wstring added = shown.substr(displayBefore.size());
  size_t start = 0;
  while (start < added.size()) {
    size_t end = added.find(L'\r', start);
    if (end == std::wstring::npos)
      end = added.size();
    const std::wstring line = added.substr(start, end - start);
    EXPECT_TRUE(line.empty() || line.find(L"Bob") != std::wstring::npos || line.find(L"Alice") != std::wstring::npos)
        << std::string(CW2A(line.c_str(), CP_UTF8));
    start = end + 1;
  }
  bob->LeaveConference();
}

}  // namespace
