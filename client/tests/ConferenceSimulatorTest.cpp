// conference.exe with kivprotocol.dll against the simulator, started with the
// launcher's command line: it joins and shows its window; chat crosses to a
// second terminal (the engine in this test process) with format and face, a
// private line reaches only its recipient, and the client leaves on close.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <chrono>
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

  HWND StartClient() { return simtest::StartClient(CommandLine("Alice"), &m_process, 30000); }

  PROCESS_INFORMATION m_process = {};
};

// The client's frame fills the screen and is in front, so this Wine confines
// the pointer to it, and the test reads the screen: it holds the client
// window lock as the window tests do.
TEST_F(ClientAgainstSimulator, JoinsChatsAndLeaves)
{
  const HWND frame = StartClient();
  ASSERT_NE(frame, nullptr) << "no client window";
  // Joined: the four channels of the member are open.
  ASSERT_TRUE(m_sim.WaitForEvent([](const kivsim::ConnectionEvent& e) {
    return e.kind == kivsim::EventKind::ChannelOpened && e.peerId == kAlice;
  }, 10s));
  const auto members = m_sim.Members(5);
  EXPECT_EQ(members, std::vector<uint32_t>{kAlice});

  // The second terminal: an engine in this process, as Bob.
  PConfig config(PString(clientpaths::WideToAnsi(clientpaths::ProgramFolder() + L"e2e_bob.ini").c_str()), "PARAMS");
  CKIVProtocol* bob = CreateKIVProtocol(&config);
  ASSERT_NE(bob, nullptr);
  ASSERT_EQ(bob->JoinConference("127.0.0.1", m_sim.SignalPort(), m_sim.VideoPort(), m_sim.VideoPort(),
                                m_sim.AudioPort(), static_cast<int>(kBob), "Bob", false, "127.0.0.1",
                                m_sim.VideoPort()), 0);
  ChatRecorder bobSink;
  bob->SetMCUCallback(&bobSink);
  m_sim.AddSimulatedMember(kCarol, "Carol");

  // The chat window lies in the lower pane of the frame's view.
  HWND chat = nullptr;
  ::EnumChildWindows(frame, [](HWND window, LPARAM found) {
    if (::GetDlgItem(window, IDC_CHAT_INPUT) == nullptr || ::GetDlgItem(window, IDC_CHAT_DISPLAY) == nullptr)
      return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&chat));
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
  PumpUntil(nullptr, 500);
  kivtest::SaveScreenshotPng(nullptr, L"e2e_chat.png");
  const Pixels pixels = Capture(display);
  EXPECT_GT(pixels.Count(0xFFCC00), 2 * 100);   // two faces drawn
  EXPECT_GT(pixels.Count(0xDC0000, 40), 10);    // Bob's red text

  // Closing the window leaves the conference and ends the process.
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(::WaitForSingleObject(m_process.hProcess, 20000), WAIT_OBJECT_0);
  EXPECT_TRUE(PumpUntil([&] { return m_sim.Members(5) == std::vector<uint32_t>{kBob}; }, 10000))
      << "members: " << ::testing::PrintToString(m_sim.Members(5));
  bob->LeaveConference();
}

}  // namespace
