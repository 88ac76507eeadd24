// The launcher with the real engine (kivprotocol.dll) against the
// simulator's manager and media servers: login results and their texts,
// the remembered servers, the conference list, invitations both ways, the
// users block, probing and the client's command line.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include <ptlib.h>
#include <ptlib/config.h>

#include "ConfListDlg.h"
#include "GoldenClientLine.h"
#include "GuiTestSupport.h"
#include "KivSim.h"
#include "launchDlg.h"

namespace {

using namespace ridtest;
using namespace std::chrono_literals;

::testing::Environment* const gdiplus = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

kivsim::SimConfig SampleConfig(bool withMediaServers)
{
  // Sets up two accounts with user numbers 3 and 4, and four conferences. Only 5 and 6 are listed
  // for the first account: 7's access list admits only user 4, and 9 is hidden. That is why the
  // list tests wait for exactly two rows. With media servers, one replies at once, one a second
  // late and one never.
  kivsim::SimConfig config;
  config.AddAccount("alice", "alice123", "Alice", 3);
  config.AddAccount("bob", "bob456", "Bob", 4);
  kivsim::Conference weekly;
  weekly.id = 5;
  weekly.name = "\xE5\x91\xA8\xE4\xBC\x9A";   // "周会"
  weekly.chairmanPassword = "chair5";
  // This is the count that the first row's column 6 shows once the counts arrive.
  weekly.onlineCount = 2;
  config.AddConference(weekly);
  kivsim::Conference review;
  review.id = 6;
  review.name = "Project review";
  review.password = "review6";
  review.chairmanPassword = "chair6";
  review.roomSize = 8;
  // roomSize and bandwidth reappear in the list as "8" and "768 kbps".
  review.bandwidth = 768;
  config.AddConference(review);
  kivsim::Conference bobOnly;
  bobOnly.id = 7;
  bobOnly.name = "Bob only";
  bobOnly.accessList = {4};
  config.AddConference(bobOnly);
  kivsim::Conference hidden;
  hidden.id = 9;
  hidden.name = "Not listed";
  hidden.hidden = true;
  config.AddConference(hidden);
  if (withMediaServers) {
    kivsim::MediaServer fast;
    fast.id = 1; fast.zone = "Fast"; fast.load = 3; fast.mediaPort = 31001;
    kivsim::MediaServer slow;
    // Slow by a second: a loopback round trip on a busy machine has been
    // seen to take 764 ms, and a reply later than the next tick (2 s) counts
    // as lost.
    slow.id = 2; slow.zone = "Slow"; slow.load = 3; slow.mediaPort = 31002; slow.replyDelayMs = 1000;
    kivsim::MediaServer silent;
    // This server never replies, so the probing test expects its delay to stand at 2000, the value
    // given to a lost reply.
    silent.id = 3; silent.zone = "Silent"; silent.load = 0; silent.mediaPort = 31003; silent.silent = true;
    config.AddMediaServer(fast).AddMediaServer(slow).AddMediaServer(silent);
  }
  return config;
}

class RidureLauncherAgainstSimulator : public ::testing::Test
{
protected:
  // An ASSERT inside a helper only leaves the helper. The test itself goes on and fails at its
  // next check.
  void Start(bool withMediaServers = false)
  {
    std::string error;
    ASSERT_TRUE(m_sim.Start(SampleConfig(withMediaServers), &error)) << error;
  }
  void TearDown() override
  {
    // The dialog goes first so its logout reaches the simulator before the protocol errors are
    // read. PumpPosted delivers what the teardown posted, and Stop comes last.
    m_dialog.reset();
    PumpPosted();
    // What a real server would have refused: nothing.
    for (const std::string& error : m_sim.ProtocolErrors())
      ADD_FAILURE() << error;
    m_sim.Stop();
  }
  // A new login window with the real engine.
  void Open()
  {
    // The old window is destroyed before a new environment is made, so a test may call Open
    // repeatedly, as the recent-servers test does.
    m_dialog.reset();
    // No engine is passed in, so the dialog must supply its own, and GetEngine checks that one
    // exists.
    m_environment = m_folder.Environment(nullptr);
    m_dialog.reset(new ClaunchDlg(m_environment));
    ASSERT_NE(m_dialog->GetEngine(), nullptr);
    ASSERT_TRUE(m_dialog->Create(IDD_LAUNCH_DIALOG));
    m_dialog->ShowWindow(SW_SHOW);
    PumpPosted();
  }
  void LogIn(const std::wstring& server, const wchar_t* account, const wchar_t* password)
  {
    m_dialog->SetDlgItemText(IDC_COMBO_SERVER, server.c_str());
    m_dialog->SetDlgItemText(IDC_EDIT_ACCOUNT, account);
    m_dialog->SetDlgItemText(IDC_EDIT_PASSWORD, password);
    m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_LOGIN, BN_CLICKED), 0);
  }
  // The simulator's listening address, widened for the dialog's text fields.
  std::wstring Address() const { return std::wstring(CA2W(m_sim.ManagerAddress().c_str())); }
  CListCtrlEx& Rows() { return m_dialog->GetConfListDlg()->GetConferenceList(); }
  // Pumps messages for up to 10 s until the list window exists and shows exactly count rows. The
  // rows arrive after LogIn has returned.
  bool WaitForRows(int count)
  {
    return PumpUntil([&] { return m_dialog->GetConfListDlg() != nullptr && Rows().GetItemCount() == count; },
                     10000);
  }

  kivsim::Simulator m_sim;
  TestProgramFolder m_folder;
  LauncherEnvironment m_environment;
  std::unique_ptr<ClaunchDlg> m_dialog;
};

TEST_F(RidureLauncherAgainstSimulator, RefusedLoginsShowTheManagersReason)
{
  Start();
  Open();
  MessageBoxRecorder boxes;
  // The manager's refusal codes 1-8 and what the engine makes of them.
  struct Row { int code; const wchar_t* text; };
  const Row rows[] = {
      {1, L"软件版本过低，服务器拒绝登录"},
      {2, L"账号或者密码不正确"},
      {3, L"服务器链接过载"},
      {4, L"账号已登录"},
      {5, L"服务器内部错误"},
      {6, L"账号已经被冻结"},
      {7, L"服务器在线人数过载"},
      {8, L"PC终端连接数量超出限制"},
      {9, L"传输参数错误"},   // outside 1-8
  };
  // Each round scripts the next login to be refused with one code. It then expects a single box
  // with that code's text and no list window, so the same dialog serves the next row.
  for (const Row& row : rows) {
    boxes.Clear();
    kivsim::OpeningScript script;
    script.fault = kivsim::Fault::Refuse;
    script.code = row.code;
    m_sim.ScriptLogins(script);
    LogIn(Address(), L"alice", L"alice123");
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u) << row.code;
    EXPECT_EQ(shown[0].text, row.text) << row.code;
    EXPECT_EQ(shown[0].caption, L"提示");
    EXPECT_EQ(m_dialog->GetConfListDlg(), nullptr);
  }

  // A wrong password (the simulator refuses it with code 2).
  boxes.Clear();
  LogIn(Address(), L"alice", L"wrong");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"账号或者密码不正确");
}

TEST_F(RidureLauncherAgainstSimulator, NoManagerShowsTheNetworkText)
{
  Start();
  // The port is read before Stop, so the address points at a port where nothing listens any more.
  const std::wstring closed = L"127.0.0.1:" + std::to_wstring(m_sim.ManagerPort());
  m_sim.Stop();
  Open();
  MessageBoxRecorder boxes;
  LogIn(closed, L"alice", L"alice123");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"无法连接到目标服务器,请您检查网络!");
}

TEST_F(RidureLauncherAgainstSimulator, LoginListsTheVisibleConferencesAndRemembersTheServer)
{
  Start();
  Open();
  MessageBoxRecorder boxes;
  LogIn(Address(), L"alice", L"alice123");
  EXPECT_TRUE(boxes.Boxes().empty());
  ASSERT_NE(m_dialog->GetConfListDlg(), nullptr);
  // Only conferences 5 and 6 are visible to this account. Column 3 holds the bandwidth, column 6
  // the online count and column 7 the room size.
  ASSERT_TRUE(WaitForRows(2));
  EXPECT_EQ(Rows().GetItemText(0, 0), CString(L"5"));
  EXPECT_EQ(Rows().GetItemText(0, 1), CString(L"周会"));
  EXPECT_EQ(Rows().GetItemText(1, 0), CString(L"6"));
  EXPECT_EQ(Rows().GetItemText(1, 1), CString(L"Project review"));
  EXPECT_EQ(Rows().GetItemText(1, 3), CString(L"768 kbps"));
  EXPECT_EQ(Rows().GetItemText(1, 7), CString(L"8"));
  // The counts come after the list.
  EXPECT_TRUE(PumpUntil([&] { return Rows().GetItemText(0, 6) == CString(L"2"); }, 5000));

  // A count change on the manager reaches the row.
  m_sim.SetOnlineCount(6, 4);
  EXPECT_TRUE(PumpUntil([&] { return Rows().GetItemText(1, 6) == CString(L"4"); }, 5000));

  // The remember box was not ticked, yet the account is still saved. The defaults true and "x"
  // make the last two checks fail unless those keys were written as 0 and empty.
  PConfig config(m_folder.IniPath().c_str(), "PARAMS");
  EXPECT_EQ(std::string(config.GetString("server_1", "")), m_sim.ManagerAddress());
  EXPECT_EQ(std::string(config.GetString("account", "")), "alice");
  EXPECT_FALSE(config.GetBoolean("remember_password", true));
  EXPECT_TRUE(config.GetString("password", "x").IsEmpty());
}

TEST_F(RidureLauncherAgainstSimulator, RecentServersAfterSeveralLogins)
{
  Start();
  const std::wstring port = std::to_wstring(m_sim.ManagerPort());
  const std::wstring a = L"127.0.0.1:" + port;
  const std::wstring b = L"localhost:" + port;
  // Both addresses reach the same manager but differ as text, so the settings keep both. The
  // sequence a, b, a leaves a first, b second and no third entry.
  for (const std::wstring& server : {a, b, a}) {
    Open();
    LogIn(server, L"alice", L"alice123");
    ASSERT_NE(m_dialog->GetConfListDlg(), nullptr) << std::string(CW2A(server.c_str()));
    m_dialog.reset();   // logs out
    PumpPosted();
  }
  PConfig config(m_folder.IniPath().c_str(), "PARAMS");
  EXPECT_EQ(std::string(config.GetString("server_1", "")), std::string(CW2A(a.c_str())));
  EXPECT_EQ(std::string(config.GetString("server_2", "")), std::string(CW2A(b.c_str())));
  EXPECT_EQ(std::string(config.GetString("server_3", "x")), "");

  // The next login window offers them in that order.
  Open();
  // The combo box is loaded from the file written above and lists the two servers with the most
  // recent first.
  CComboBox* box = static_cast<CComboBox*>(m_dialog->GetDlgItem(IDC_COMBO_SERVER));
  ASSERT_EQ(box->GetCount(), 2);
  CString first;
  box->GetLBText(0, first);
  EXPECT_EQ(std::wstring(first.GetString()), a);
}

TEST_F(RidureLauncherAgainstSimulator, InvitationStartsTheClientWithTheGoldenLine)
{
  Start();
  Open();
  LogIn(Address(), L"alice", L"alice123");
  ASSERT_TRUE(WaitForRows(2));
  // The manager invites user 3 to conference 6 with that conference's correct password. The
  // launcher answers by starting the client, and the folder records its command line.
  ASSERT_TRUE(m_sim.InviteUser(3, 6, "review6"));
  ASSERT_TRUE(m_folder.WaitForCommandLines(1, 10000));

  // The simulator assigns the ports, so they are read back from its effective configuration
  // instead of being fixed in the expected line.
  const kivsim::SimConfig effective = m_sim.EffectiveConfig();
  const kivsim::Conference* review = nullptr;
  for (const kivsim::Conference& c : effective.conferences)
    if (c.id == 6)
      review = &c;
  ASSERT_NE(review, nullptr);
  const std::wstring video = std::to_wstring(review->videoPort);
  // The expected line carries only "Project" from the conference name, conference 6's room size 8
  // and chairman password, and the loopback address as both signal and media host.
  const std::wstring expected = GoldenClientLine(
      m_folder.Path() + L"conference.exe",
      {L"393219", L"Alice", L"Project", L"8", L"127.0.0.1", std::to_wstring(review->signalPort), video,
       std::to_wstring(review->videoPort2), std::to_wstring(review->audioPort), L"chair6", L"0", L"1", L"1", L"1",
       L"0", L"0", L"127.0.0.1", video, L"\"\""});
  EXPECT_EQ(m_folder.CommandLines()[0], expected);

  // A wrong password is ignored. The count change behind it shows the
  // invitation was handled; a crash restart (3000 ms or more later) is the
  // marker after which a wrongly accepted invitation (1000 ms) would have
  // started.
  ASSERT_TRUE(m_sim.InviteUser(3, 6, "nope"));
  m_sim.SetOnlineCount(6, 7);
  ASSERT_TRUE(PumpUntil([&] { return Rows().GetItemText(1, 6) == CString(L"7"); }, 10000));
  // dwData 5 with cbData 1 is the message the list window takes as a client crash. The second
  // command line must be the restart it triggers, and that line's --usrid value is checked.
  COPYDATASTRUCT crash = {5, 1, nullptr};
  m_dialog->GetConfListDlg()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&crash));
  // The 15 s wait covers the restart delay of 3000 ms or more, described above.
  ASSERT_TRUE(m_folder.WaitForCommandLines(2, 15000));
  ASSERT_EQ(m_folder.CommandLines().size(), 2u);
  EXPECT_NE(m_folder.CommandLines()[1].find(L" --usrid 327683 "), std::wstring::npos);
}

TEST_F(RidureLauncherAgainstSimulator, ClientsInviteRequestReachesTheManager)
{
  Start();
  Open();
  LogIn(Address(), L"alice", L"alice123");
  ASSERT_TRUE(WaitForRows(2));
  // Only messages after this sequence number count, so traffic from the login itself cannot match.
  const uint64_t after = m_sim.LastSeq();
  // Puts 6 in the upper 16 bits and 4 in the lower. The manager's invite message must then carry
  // user 3 (the logged-in account), 4, 6 and conference 6's password.
  COPYDATASTRUCT request = {(6u << 16) | 4u, 0, nullptr};
  m_dialog->GetConfListDlg()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request));
  auto invite = m_sim.WaitForMessage(kivsim::e_msg_mgr_invite_member, 5000ms, after);
  ASSERT_TRUE(invite.has_value());
  EXPECT_EQ(invite->Item(0, 0), "3");
  EXPECT_EQ(invite->Item(0, 1), "4");
  EXPECT_EQ(invite->Item(0, 2), "6");
  EXPECT_EQ(invite->Item(0, 3), "review6");
}

TEST_F(RidureLauncherAgainstSimulator, LoggedInUsersGoIntoMyshare)
{
  Start();
  Open();
  LogIn(Address(), L"alice", L"alice123");
  ASSERT_TRUE(WaitForRows(2));

  // Bob logs in with an engine of his own.
  PConfig bobConfig((m_folder.IniPath() + ".bob").c_str(), "PARAMS");
  CKIVProtocol* bob = CreateKIVProtocol(&bobConfig);
  ASSERT_NE(bob, nullptr);
  // The second account logs in directly on the manager, with no window of its own.
  ASSERT_EQ(bob->LoginToManager("bob", "bob456", m_sim.ManagerAddress().c_str()), 0);

  uint32_t window = 0;
  std::vector<OnlineUserRecord> users;
  // ReadUsers fills the owning window and the user records from the environment's blocks. The
  // logged-in account is not among them, so one record means the second account arrived.
  EXPECT_TRUE(PumpUntil([&] {
    return CSharedBlocks::ReadUsers(m_environment.blocks, &window, &users) && users.size() == 1;
  }, 10000));
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].userId, 4);
  EXPECT_STREQ(users[0].name, "Bob");
  // The block records the list window's handle as a 32-bit number.
  EXPECT_EQ(window, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_dialog->GetConfListDlg()->m_hWnd)));
  bob->LogoutFromManager();
  DeleteFileA((m_folder.IniPath() + ".bob").c_str());
}

TEST_F(RidureLauncherAgainstSimulator, ProbingPicksTheFastServerForTheClient)
{
  Start(true);
  Open();
  LogIn(Address(), L"alice", L"alice123");
  ASSERT_TRUE(WaitForRows(2));
  CConfListDlg* list = m_dialog->GetConfListDlg();
  // Two ticks (2000 ms apart) give every server a sample.
  ASSERT_TRUE(PumpUntil([&] { return list->GetProber().GetSequence() >= 2; }, 8000));
  std::vector<ServerRecord> published;
  ASSERT_TRUE(CSharedBlocks::ReadServers(m_environment.blocks, &published));
  ASSERT_EQ(published.size(), 3u);
  // The fast server measured less than the slow one. The slow one measured at least its 1000 ms
  // delay plus one, and the silent one got the 2000 used for a lost reply.
  EXPECT_LT(published[0].delay[0], published[1].delay[0]);
  EXPECT_GE(published[1].delay[0], 1001);
  EXPECT_EQ(published[2].delay[0], 2000);
  EXPECT_EQ(std::string(list->GetProber().GetBestServer().zone), "Fast");

  // Joining conference 5 (no password) hands the fast server to the client.
  list->GetConferenceList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_JOIN, BN_CLICKED), 0);
  ASSERT_TRUE(m_folder.WaitForCommandLines(1, 10000));
  const std::wstring line = m_folder.CommandLines()[0];
  // The best-probed server's address, media port 31001 and zone must be passed to the client.
  EXPECT_NE(line.find(L" --clusterip 127.0.0.1 --clusterport 31001 --clusterzone Fast"), std::wstring::npos)
      << std::string(CW2A(line.c_str()));
}

}  // namespace
