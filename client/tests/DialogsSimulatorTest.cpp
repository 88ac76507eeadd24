// The chairman's dialogs over a real engine against the simulator, acting
// on a second terminal (another engine in this process): applying for the
// chairman role, granting the speaking and data-operation rights from the
// tips, setting the other terminal's encoder and camera, and removing it.
#include <afxcmn.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include <ptlib.h>
#include <ptlib/config.h>

#include "ApplyChairmanDlg.h"
#include "ClientPaths.h"
#include "ClientTestSupport.h"
#include "DialogTestSupport.h"
#include "InviteKickDlg.h"
#include "KIVProtocol.h"
#include "KivSim.h"
#include "MCUCallback.h"
#include "SimulatorTestSupport.h"
#include "RemoteVideoConfigDlg.h"
#include "TipDialog.h"

namespace {

using namespace clienttest;
using namespace dialogtest;
using namespace std::chrono_literals;

using simtest::kAlice;
using simtest::kBob;

// A terminal's sink: what the dialogs' actions bring about there.
class Sink : public simtest::QuietSink
{
public:
  // Atomic because the test polls these while the engine invokes the callbacks.
  std::atomic<int> speakingRequests{0};
  std::atomic<int> dataRequests{0};
  // The member id of the most recent speaking or data-operation request.
  std::atomic<int> requester{0};
  std::atomic<bool> kicked{false};

  void OnApplyForSpeaking(const PString&, int memberId) override { requester = memberId; ++speakingRequests; }
  void OnApplyDataOperationRight(const PString&, int memberId) override { requester = memberId; ++dataRequests; }
  void OnKickedByChairman() override { kicked = true; }
};

// config must outlive engine, since the engine is created with a pointer to it; TearDown destroys
// the engine first.
struct Terminal
{
  std::unique_ptr<PConfig> config;
  CKIVProtocol* engine = nullptr;
  Sink sink;
};

class DialogsAgainstSimulator : public simtest::SimulatorTest
{
protected:
  // Both terminals join, and the test waits up to 20 s until Alice's member list shows both, so
  // every test starts with Bob visible to Alice.
  void SetUp() override
  {
    simtest::SimulatorTest::SetUp();
    // A failed simulator start leaves nothing to join.
    if (HasFatalFailure())
      return;
    Join(m_alice, kAlice, "Alice", L"dlgsim_alice.ini");
    Join(m_bob, kBob, "Bob", L"dlgsim_bob.ini");
    ASSERT_TRUE(PumpUntil([&] {
      std::list<MemberRecord> members;
      m_alice.engine->GetMemberList(members);
      return members.size() == 2;
    }, 20000));
  }
  void TearDown() override
  {
    // Engines are destroyed before the simulator stops; the null check covers a Join that failed
    // partway.
    for (Terminal* t : {&m_alice, &m_bob}) {
      if (t->engine != nullptr)
        DestoryKIVProtocol(t->engine);
      t->engine = nullptr;
    }
    m_sim.Stop();
  }
  // The config file beside the program is deleted first, so every run starts from empty settings.
  void Join(Terminal& t, uint32_t memberId, const char* name, const wchar_t* file)
  {
    const std::wstring path = clientpaths::ProgramFolder() + file;
    ::DeleteFileW(path.c_str());
    t.config = std::make_unique<PConfig>(PString(clientpaths::WideToAnsi(path).c_str()), "PARAMS");
    t.engine = CreateKIVProtocol(t.config.get());
    ASSERT_NE(nullptr, t.engine);
    ASSERT_EQ(0, t.engine->JoinConference("127.0.0.1", m_sim.SignalPort(), m_sim.VideoPort(), m_sim.VideoPort(),
                                          m_sim.AudioPort(), static_cast<int>(memberId), name, false, "127.0.0.1",
                                          m_sim.VideoPort()));
    // As the client does with the chairman password of its command line.
    t.engine->SetChairmanPassword("chair5");
    // The sink is attached after joining; from then on it records this terminal's requests and
    // kicks.
    t.engine->SetMCUCallback(&t.sink);
  }
  // Uses the password Join set; exactly one success box must appear, and then the test waits until
  // the engine reports chairman status.
  void BecomeChairman()
  {
    MessageBoxRecorder boxes;
    CApplyChairmanDlg dialog(&m_host, m_alice.engine);
    RunModal(dialog, [&] {
      dialog.SetDlgItemText(IDC_APPLY_PASSWORD, L"chair5");
      Click(dialog, IDC_DLG_ACTION);
    });
    ASSERT_EQ(std::vector<std::wstring>{L"恭喜您,申请主席成功!"}, boxes.texts);
    ASSERT_TRUE(PumpUntil([&] { return m_alice.engine->IsChairman(); }, 10000));
  }

  Terminal m_alice;
  Terminal m_bob;
  Host m_host;
};

TEST_F(DialogsAgainstSimulator, ChairmanGrantsRightsFromTheTips)
{
  // A wrong password first: the dialog says so and nothing changes.
  {
    // The recorder collects the text of each message box shown while it is in scope.
    MessageBoxRecorder boxes;
    CApplyChairmanDlg dialog(&m_host, m_alice.engine);
    RunModal(dialog, [&] {
      dialog.SetDlgItemText(IDC_APPLY_PASSWORD, L"wrong");
      Click(dialog, IDC_DLG_ACTION);
    });
    EXPECT_EQ(std::vector<std::wstring>{L"很抱歉,主席密码不正确!"}, boxes.texts);
    EXPECT_FALSE(m_alice.engine->IsChairman());
  }
  BecomeChairman();

  // Bob asks to speak; the chairman agrees in the tip.
  ASSERT_EQ(0, m_bob.engine->ApplyForSpeaking(static_cast<int>(kBob)));
  // Waits until Bob's request reaches Alice's sink before the tip is opened for it.
  ASSERT_TRUE(PumpUntil([&] { return m_alice.sink.speakingRequests > 0; }, 10000));
  EXPECT_EQ(static_cast<int>(kBob), m_alice.sink.requester.load());
  // The second argument picks the request kind: 0 for speaking, here, and 1 for the data-operation
  // right further down.
  CTipDialog* tip = CTipDialog::Show(&m_host, 0, L"Bob申请发言", static_cast<int>(kBob), 10000, m_alice.engine);
  ASSERT_NE(nullptr, tip);
  // Agreeing closes the tip, so none remain afterwards.
  Click(*tip, IDC_TIP_AGREE);
  EXPECT_EQ(0, CTipDialog::LiveCount());
  EXPECT_TRUE(PumpUntil([&] { return m_bob.engine->IsSpeaking(); }, 10000));

  // Bob asks for the data-operation right; agreed too.
  ASSERT_EQ(0, m_bob.engine->ApplyDataOperationRight(static_cast<int>(kBob)));
  ASSERT_TRUE(PumpUntil([&] { return m_alice.sink.dataRequests > 0; }, 10000));
  tip = CTipDialog::Show(&m_host, 1, L"Bob申请数据操作权", static_cast<int>(kBob), 10000, m_alice.engine);
  ASSERT_NE(nullptr, tip);
  Click(*tip, IDC_TIP_AGREE);
  EXPECT_TRUE(PumpUntil([&] { return m_bob.engine->HasDataOperationRight(); }, 10000));

  // Then both are taken back from the tips' refusal.
  tip = CTipDialog::Show(&m_host, 0, L"Bob申请发言", static_cast<int>(kBob), 10000, m_alice.engine);
  // Refusing from a fresh tip revokes the right that was granted earlier.
  Click(*tip, IDC_TIP_REFUSE);
  EXPECT_TRUE(PumpUntil([&] { return !m_bob.engine->IsSpeaking(); }, 10000));
  tip = CTipDialog::Show(&m_host, 1, L"Bob申请数据操作权", static_cast<int>(kBob), 10000, m_alice.engine);
  Click(*tip, IDC_TIP_REFUSE);
  EXPECT_TRUE(PumpUntil([&] { return !m_bob.engine->HasDataOperationRight(); }, 10000));
  // The simulator saw no malformed or unexpected messages during the whole exchange.
  EXPECT_TRUE(m_sim.ProtocolErrors().empty()) << ::testing::PrintToString(m_sim.ProtocolErrors());
}

TEST_F(DialogsAgainstSimulator, ChairmanSetsTheOtherTerminalsVideoAndCamera)
{
  BecomeChairman();
  // The dialog gets its own throwaway config, so the test can check which keys it writes.
  TempConfig config;
  CRemoteVideoConfigDlg dialog(&m_host, L"Bob", static_cast<int>(kBob), 0, m_alice.engine, config.config.get());
  // Created modeless rather than through RunModal, so the test can drive its controls step by
  // step.
  ASSERT_TRUE(dialog.Create(CRemoteVideoConfigDlg::IDD, nullptr));
  dialog.ShowWindow(SW_SHOW);
  SelectCombo(dialog, IDC_REMOTE_RESOLUTION, 2);  // 720 x 576
  SelectCombo(dialog, IDC_REMOTE_FRAME_RATE, 9);  // 10 fps
  SelectCombo(dialog, IDC_REMOTE_BIT_RATE, 4);    // 512 kbps
  SelectCombo(dialog, IDC_REMOTE_ADAPTIVE, 1);    // off

  // A camera button held and released: move left, then stop, at Bob's terminal.
  const uint64_t before = m_sim.LastSeq();
  HWND left = ::GetDlgItem(dialog.m_hWnd, IDC_PTZ_LEFT);
  ::SendMessageW(left, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  ::SendMessageW(left, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  // The press and the release each send one command.
  ASSERT_TRUE(m_sim.WaitForCount(kivsim::e_msg_ptz_control_command, 2, 10s, before));
  std::vector<std::string> commands;
  for (const kivsim::ReceivedMessage& m : m_sim.Messages(kivsim::e_msg_ptz_control_command)) {
    EXPECT_EQ(kAlice, m.header.senderId);
    EXPECT_EQ(kBob, m.header.extraParam);
    ASSERT_TRUE(m.hasGroups && !m.groups.empty() && !m.groups[0].empty());
    commands.push_back(m.groups[0][0]);
  }
  EXPECT_EQ((std::vector<std::string>{"0", "11"}), commands);

  // The action button sends the encoder choices to Bob's terminal.
  Click(dialog, IDC_DLG_ACTION);
  const auto reconfig = m_sim.WaitForMessage(kivsim::e_msg_reconfig_encoder, 10s, before);
  ASSERT_TRUE(reconfig.has_value());
  EXPECT_EQ(kAlice, reconfig->header.senderId);
  EXPECT_EQ(kBob, reconfig->header.extraParam);
  ASSERT_TRUE(reconfig->hasGroups);
  // The second group holds "0" for the adaptive setting, which was turned off above.
  EXPECT_EQ((kivsim::ParamGroups{{"0", "720", "576", "10", "512"}, {"0"}}), reconfig->groups);
  // The chairman's engine keeps what Bob was told.
  int width = 0, height = 0, fps = 0, kbps = 0;
  bool adaptive = true;
  ASSERT_EQ(0, m_alice.engine->GetEncoderParameters(static_cast<int>(kBob), 0, &width, &height, &fps, &kbps, &adaptive));
  EXPECT_EQ(720, width);
  EXPECT_EQ(576, height);
  EXPECT_EQ(10, fps);
  EXPECT_EQ(512, kbps);
  // Not the own member: the adaptive key is not written.
  EXPECT_FALSE(config.config->HasKey("video_network_adaptive"));
  dialog.DestroyWindow();
}

TEST_F(DialogsAgainstSimulator, ChairmanRemovesTheOtherTerminal)
{
  BecomeChairman();
  // kKick puts the dialog in removal mode.
  CInviteKickDlg dialog(&m_host, CInviteKickDlg::kKick, m_alice.engine);
  ASSERT_TRUE(dialog.Create(CInviteKickDlg::IDD, &m_host));
  // A temporary CWnd wraps the list control's handle, so its rows can be read and selected.
  CListCtrl& rows = *static_cast<CListCtrl*>(CWnd::FromHandle(::GetDlgItem(dialog.m_hWnd, IDC_INVITE_LIST)));
  // The 500 ms timer fills the list with Bob alone (not the chairman herself).
  ASSERT_TRUE(PumpUntil([&] { return rows.GetItemCount() == 1; }, 10000));
  EXPECT_EQ(L"Bob", std::wstring(rows.GetItemText(0, 1).GetString()));
  // The row must be selected before the action, because the action uses the selection.
  rows.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  MessageBoxRecorder boxes;
  Click(dialog, IDC_INVITE_ACTION);
  EXPECT_EQ(std::vector<std::wstring>{L"踢出会议消息已经发送!"}, boxes.texts);
  // Bob's own sink confirms that the removal reached his terminal.
  EXPECT_TRUE(PumpUntil([&] { return m_bob.sink.kicked.load(); }, 10000));
  dialog.DestroyWindow();
}

}  // namespace
