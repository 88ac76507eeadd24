// The conference list window over a stand-in engine, called as the engine
// calls it (CMGRCallback on another thread): the rows, the online counts,
// invitations, joining with and without a password, the client's command
// line as the stand-in client received it, the copy-data requests, exit.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClientProcess.h"
#include "ConfListDlg.h"
#include "FakeKIVProtocol.h"
#include "GoldenClientLine.h"
#include "GuiTestSupport.h"
#include "Screenshot.h"
#include "StartProgram.h"

namespace {

using namespace ridtest;

::testing::Environment* const gdiplus = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

ConferenceRecord Conference(int id, const char* utf8Name, const char* password = "")
{
  ConferenceRecord c = ConferenceOnTestServer(id, utf8Name);
  c.startTime = "2024-05-06 09:00:00";
  c.endTime = "2024-05-06 11:30:00";
  c.creator = "admin";
  c.conferencePassword = password;
  c.chairmanPassword = "chair";
  c.onlineCount = 2;
  c.roomSize = 16;
  c.audioCodec = 1;
  c.echoCancellation = 1;
  c.noiseSuppression = 0;
  c.gainControl = 1;
  c.voiceDetection = 0;
  c.bandwidth = 384;
  return c;
}

// The owner stands in for the invisible login window.
class RidureConferenceList : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
    m_environment = m_folder.Environment(&m_engine);
    m_environment.tickCount = m_clock;
    m_dialog.reset(new CConfListDlg(&m_engine, m_environment, &m_owner));
    m_dialog->SetManagerAddress("192.168.7.1:20001");
    ASSERT_TRUE(m_dialog->Create(IDD_CONF_LIST, &m_owner));
    m_dialog->ShowWindow(SW_SHOW);
    PumpPosted();
    QuitSeen() = false;
  }
  void TearDown() override
  {
    m_dialog.reset();
    m_owner.DestroyWindow();
    PumpPosted();
    QuitSeen() = false;
  }

  // Calls the callback on another thread, as the engine's message processor does.
  void FromEngine(const std::function<void(CMGRCallback*)>& call)
  {
    CMGRCallback* callback = m_engine.mgrCallback.load();
    ASSERT_NE(callback, nullptr);
    std::thread engine([&] { call(callback); });
    engine.join();
    // The window has handled what the engine thread posted.
    ASSERT_TRUE(PumpPosted());
  }
  // The crashed client's copy-data request; its restart comes 3000 ms or
  // more later, which makes it the marker after which anything a 1000 ms
  // timer would have started has started.
  void ClientCrashed(int conferenceId)
  {
    COPYDATASTRUCT request = {static_cast<ULONG_PTR>(conferenceId), 1, nullptr};
    m_dialog->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request));
  }
  void ListConferences(std::list<ConferenceRecord> conferences)
  {
    FromEngine([&](CMGRCallback* cb) { cb->OnConferenceListUpdated(conferences); });
  }
  CListCtrlEx& Rows() { return m_dialog->GetConferenceList(); }
  std::wstring Cell(int row, int column) { return Rows().GetItemText(row, column).GetString(); }
  void Select(int row) { Rows().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); }
  void Click(int id) { m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  uint32_t (*m_clock)() = nullptr;   // the window's clock; null: the tick count
  TestProgramFolder m_folder;
  FakeKIVProtocol m_engine;
  LauncherEnvironment m_environment;
  CWnd m_owner;
  std::unique_ptr<CConfListDlg> m_dialog;
};

TEST_F(RidureConferenceList, InitialisationRegistersTheCallbackAndBuildsTheColumns)
{
  EXPECT_EQ(m_engine.mgrCallback.load(), static_cast<CMGRCallback*>(m_dialog.get()));
  CString title;
  m_dialog->GetWindowText(title);
  EXPECT_EQ(std::wstring(title.GetString()), L"KIV会议向导");

  const wchar_t* titles[] = {L"会议ID", L"会议名称", L"创建者", L"会议带宽", L"开始时间", L"结束时间", L"在线人数", L"会议容量"};
  const int widths[] = {50, 140, 100, 100, 150, 150, 64, 64};
  CHeaderCtrlCl& header = Rows().m_Header;
  ASSERT_EQ(header.GetItemCount(), 8);
  ASSERT_EQ(header.m_titles.size(), 8u);
  EXPECT_EQ(std::wstring(header.m_format.GetString()), L"00000000");
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(std::wstring(header.m_titles[i].GetString()), titles[i]);
    EXPECT_EQ(Rows().GetColumnWidth(i), widths[i]) << i;
    HDITEM item = {};
    wchar_t text[64] = {0};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = text;
    item.cchTextMax = 64;
    header.GetItem(i, &item);
    EXPECT_EQ(std::wstring(text), titles[i]);
    EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, HDF_LEFT);
  }
  EXPECT_EQ(header.m_R, 150);
  EXPECT_EQ(header.m_G, 230);
  EXPECT_EQ(header.m_B, 255);
  EXPECT_EQ(header.m_Gradient, 0);
  EXPECT_FLOAT_EQ(header.m_Height, 1.2f);
  EXPECT_EQ(header.m_fontHeight, 13);
  EXPECT_EQ(Rows().GetRowHeight(), 20);
  EXPECT_EQ(Rows().GetBkColor(), RGB(255, 255, 255));
  const DWORD extended = Rows().GetExtendedStyle();
  EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
  EXPECT_TRUE(extended & LVS_EX_GRIDLINES);
  EXPECT_TRUE(Rows().GetStyle() & LVS_OWNERDRAWFIXED);
  EXPECT_FALSE(m_dialog->GetDlgItem(IDC_BTN_CLOSE)->IsWindowVisible());
}

TEST_F(RidureConferenceList, RowsShowTheConferencesInListOrder)
{
  ConferenceRecord weekly = Conference(5, "\xE5\x91\xA8\xE4\xBC\x9A");   // "周会", UTF-8
  weekly.creator = "\xD5\xC5\xC8\xFD";                                    // "张三" in code page 936
  weekly.onlineCount = 3;
  ConferenceRecord review = Conference(12, "Review", "pw");
  review.bandwidth = 768;
  review.roomSize = 8;
  review.onlineCount = 0;
  ListConferences({weekly, review});

  ASSERT_EQ(Rows().GetItemCount(), 2);
  EXPECT_EQ(Cell(0, 0), L"5");
  EXPECT_EQ(Cell(0, 1), L"周会");
  EXPECT_EQ(Cell(0, 2), L"张三");
  EXPECT_EQ(Cell(0, 3), L"384 kbps");
  EXPECT_EQ(Cell(0, 4), L"2024-05-06 09:00:00");
  EXPECT_EQ(Cell(0, 5), L"2024-05-06 11:30:00");
  EXPECT_EQ(Cell(0, 6), L"3");
  EXPECT_EQ(Cell(0, 7), L"16");
  EXPECT_EQ(Rows().GetItemData(0), 5u);
  EXPECT_EQ(Cell(1, 0), L"12");
  EXPECT_EQ(Cell(1, 3), L"768 kbps");
  EXPECT_EQ(Cell(1, 6), L"0");
  EXPECT_EQ(Cell(1, 7), L"8");
  EXPECT_EQ(Rows().GetItemData(1), 12u);

  // A new list replaces the rows and the kept conferences.
  ListConferences({Conference(7, "Only")});
  ASSERT_EQ(Rows().GetItemCount(), 1);
  EXPECT_EQ(Cell(0, 0), L"7");
  ASSERT_EQ(m_dialog->GetKeptConferences().size(), 1u);
  EXPECT_EQ(m_dialog->GetKeptConferences().front().id, 7);

  // Rows are 20 pixels high, below the header.
  CRect item;
  Rows().GetItemRect(0, &item, LVIR_BOUNDS);
  EXPECT_EQ(item.Height(), 20);
  CRect header;
  Rows().m_Header.GetWindowRect(&header);
  Rows().ScreenToClient(&header);
  EXPECT_GE(item.top, header.bottom);
}

TEST_F(RidureConferenceList, OnlineCountChangesOnlyItsRow)
{
  ListConferences({Conference(5, "A"), Conference(6, "B")});
  FromEngine([](CMGRCallback* cb) { cb->OnConferenceOnlineNumsUpdated(6, 9); });
  EXPECT_EQ(Cell(0, 6), L"2");
  EXPECT_EQ(Cell(1, 6), L"9");
  // Not the kept record.
  EXPECT_EQ(m_dialog->GetKeptConferences().back().onlineCount, 2);
  FromEngine([](CMGRCallback* cb) { cb->OnConferenceOnlineNumsUpdated(99, 4); });
  EXPECT_EQ(Cell(0, 6), L"2");
  EXPECT_EQ(Cell(1, 6), L"9");
}

TEST_F(RidureConferenceList, OnlineUsersGoIntoMyshareWithTheWindowHandle)
{
  OnlineUserRecord bob = {};
  bob.userId = 4;
  KIVCopyText(bob.name, "Bob");
  OnlineUserRecord carol = {};
  carol.userId = 5;
  KIVCopyText(carol.name, "\xE5\xBC\xA0\xE4\xB8\x89");
  FromEngine([&](CMGRCallback* cb) { cb->OnMGROnlineMemberListUpdated({bob, carol}); });

  uint32_t window = 0;
  std::vector<OnlineUserRecord> users;
  ASSERT_TRUE(CSharedBlocks::ReadUsers(m_environment.blocks, &window, &users));
  EXPECT_EQ(window, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_dialog->m_hWnd)));
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].userId, 4);
  EXPECT_STREQ(users[0].name, "Bob");
  EXPECT_EQ(users[1].userId, 5);
}

TEST_F(RidureConferenceList, JoiningWithoutPasswordStartsTheClientWithTheGoldenLine)
{
  ConferenceRecord weekly = Conference(5, "\xE5\x91\xA8\xE4\xBC\x9A");
  weekly.serverAddress = "127.0.0.1";
  ListConferences({weekly});
  Select(0);
  Click(IDC_BTN_JOIN);
  ASSERT_TRUE(m_folder.WaitForCommandLines(1, 10000));
  // No media server measured: the cluster is the conference server with
  // the video port; the loopback address becomes the manager's host.
  EXPECT_EQ(m_folder.CommandLines()[0],
            GoldenClientLine(m_folder.Path() + L"conference.exe",
                             {L"327683", L"Alice", L"周会", L"16", L"192.168.7.1", L"20002", L"20003", L"20013",
                              L"20004", L"chair", L"1", L"1", L"0", L"1", L"0", L"0", L"192.168.7.1", L"20003",
                              L"\"\""}));
}

TEST_F(RidureConferenceList, NothingHappensWithoutASelection)
{
  ListConferences({Conference(5, "A"), Conference(6, "B")});
  Click(IDC_BTN_JOIN);
  // Then a join that must start the client.
  Select(1);
  Click(IDC_BTN_JOIN);
  ASSERT_TRUE(m_folder.WaitForCommandLines(1, 10000));
  ASSERT_EQ(m_folder.CommandLines().size(), 1u);
  EXPECT_NE(m_folder.CommandLines()[0].find(L" --confname B "), std::wstring::npos);
}

// The password dialog is modal: a stepper answers it from inside its loop.
struct PasswordCase
{
  const char* name;
  const char* stored;     // the manager's bytes (code page 936)
  const wchar_t* typed;   // null: cancel
  bool started;
  bool wrongPasswordBox;
};

BOOL CALLBACK FindPasswordDialog(HWND window, LPARAM found)
{
  if (::IsWindowVisible(window) && ::GetDlgItem(window, IDC_EDIT_CONF_PASSWORD) != nullptr) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

class RidureConferencePassword : public RidureConferenceList, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(RidureConferencePassword, OnlyTheRightPasswordStartsTheClient)
{
  const PasswordCase& p = GetParam();
  ListConferences({Conference(6, "Locked", p.stored), Conference(7, "Open")});
  Select(0);
  MessageBoxRecorder boxes;
  bool dialogSeen = false;
  ThreadStepper stepper([&]() {
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindPasswordDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr)
      return false;
    dialogSeen = true;
    wchar_t prompt[64] = {1};
    ::GetDlgItemTextW(dialog, IDC_STATIC_PROMPT, prompt, 64);
    EXPECT_STREQ(prompt, L"");   // cleared: the prompt is painted
    if (p.typed == nullptr) {
      ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BTN_CANCEL, BN_CLICKED), 0);
    } else {
      ::SetDlgItemTextW(dialog, IDC_EDIT_CONF_PASSWORD, p.typed);
      ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BTN_OK, BN_CLICKED), 0);
    }
    return true;
  });
  Click(IDC_BTN_JOIN);   // returns when the password dialog has ended
  EXPECT_TRUE(dialogSeen);
  if (p.started) {
    ASSERT_TRUE(m_folder.WaitForCommandLines(1, 10000));
    EXPECT_NE(m_folder.CommandLines()[0].find(L" --confname Locked "), std::wstring::npos);
  } else {
    // Then a join that must start the client: the only start.
    Select(1);
    Click(IDC_BTN_JOIN);
    ASSERT_TRUE(m_folder.WaitForCommandLines(1, 10000));
    ASSERT_EQ(m_folder.CommandLines().size(), 1u);
    EXPECT_NE(m_folder.CommandLines()[0].find(L" --confname Open "), std::wstring::npos);
  }
  auto shown = boxes.Boxes();
  if (p.wrongPasswordBox) {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"会议密码错误");
    EXPECT_EQ(shown[0].caption, L"提示");
  } else {
    EXPECT_TRUE(shown.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    RidureConferenceList, RidureConferencePassword,
    ::testing::Values(PasswordCase{"right", "review6", L"review6", true, false},
                      PasswordCase{"wrong", "review6", L"review7", false, true},
                      PasswordCase{"case_differs", "review6", L"Review6", false, true},
                      PasswordCase{"chinese", "\xbb\xe1\xd2\xe9", L"会议", true, false},
                      PasswordCase{"chinese_wrong", "\xbb\xe1\xd2\xe9", L"会谈", false, true},
                      PasswordCase{"cancelled", "review6", nullptr, false, false}),
    [](const ::testing::TestParamInfo<PasswordCase>& info) { return info.param.name; });

TEST_F(RidureConferenceList, InvitationWithTheRightPasswordStartsTheClient)
{
  ListConferences({Conference(5, "A"), Conference(6, "B", "pw6")});
  FromEngine([](CMGRCallback* cb) { cb->OnJoinConference(6, "wrong"); });
  FromEngine([](CMGRCallback* cb) { cb->OnJoinConference(77, ""); });
  ClientCrashed(5);
  ASSERT_TRUE(m_folder.WaitForCommandLines(1, 15000));
  ASSERT_EQ(m_folder.CommandLines().size(), 1u);   // the restart alone
  EXPECT_NE(m_folder.CommandLines()[0].find(L" --usrid 327683 "), std::wstring::npos);

  const DWORD start = ::GetTickCount();
  FromEngine([](CMGRCallback* cb) { cb->OnJoinConference(6, "pw6"); });
  ASSERT_TRUE(m_folder.WaitForCommandLines(2, 10000));
  EXPECT_GE(::GetTickCount() - start, 900u);   // a second after the invitation
  EXPECT_NE(m_folder.CommandLines()[1].find(L" --usrid 393219 "), std::wstring::npos);

  // Both empty counts as equal.
  FromEngine([](CMGRCallback* cb) { cb->OnJoinConference(5, ""); });
  ASSERT_TRUE(m_folder.WaitForCommandLines(3, 10000));
}

// A Chinese conference password: the invitation carries the manager's bytes
// and is compared as they stand, as the typed password is (see above).
TEST_F(RidureConferenceList, InvitationWithAChinesePasswordStartsTheClient)
{
  ListConferences({Conference(6, "B", "\xbb\xe1\xd2\xe9")});
  FromEngine([](CMGRCallback* cb) { cb->OnJoinConference(6, "\xbb\xe1\xd2\xe9"); });
  ASSERT_TRUE(m_folder.WaitForCommandLines(1, 10000));
  EXPECT_NE(m_folder.CommandLines()[0].find(L" --usrid 393219 "), std::wstring::npos);
}

// End to end: a program under the client's crash handler crashes, writes its
// dump beside itself and sends its request to the window named in the shared
// block; the list window then starts the client again for that conference.
TEST_F(RidureConferenceList, ACrashedClientIsStartedAgain)
{
  ListConferences({Conference(5, "A")});
  const std::wstring child = m_folder.Path() + L"crashchild.exe";
  ASSERT_TRUE(::CopyFileW((BinFolder() + L"client_crashchild.exe").c_str(), child.c_str(), FALSE));
  const wchar_t* const runtime[] = {L"libgcc_s_seh-1.dll", L"libstdc++-6.dll", L"libwinpthread-1.dll"};
  for (const wchar_t* dll : runtime)
    ::CopyFileW((BinFolder() + dll).c_str(), (m_folder.Path() + dll).c_str(), FALSE);
  const std::wstring block = L"KIV_TEST_CRASH_" + std::to_wstring(::GetCurrentProcessId());
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x20000, block.c_str());
  ASSERT_NE(mapping, nullptr);
  auto* words = static_cast<uint32_t*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(words, nullptr);
  words[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_dialog->m_hWnd));

  std::wstring line = L"\"" + child + L"\" " + block + L" fault";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(kivproc::StartProgram(nullptr, &line[0], 0, &startup, &process, FALSE, m_folder.Path().c_str()));
  // The child waits on its request while this thread answers it; writing a
  // dump on a loaded machine takes its time.
  const bool restarted = m_folder.WaitForCommandLines(1, 120000);
  EXPECT_TRUE(PumpUntil([&] { return ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 120000));
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  ASSERT_TRUE(restarted) << "the client was not started again";
  ASSERT_EQ(m_folder.CommandLines().size(), 1u);
  EXPECT_NE(m_folder.CommandLines()[0].find(L" --usrid 327683 "), std::wstring::npos);

  // The dump: "crashchild.exe." + the time in seconds + ".dmp", a minidump.
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW((m_folder.Path() + L"crashchild.exe.*.dmp").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE) << "no dump";
  ::FindClose(find);
  const std::wstring dump = m_folder.Path() + found.cFileName;
  HANDLE file = ::CreateFileW(dump.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  char magic[4] = {};
  DWORD read = 0;
  ::ReadFile(file, magic, 4, &read, nullptr);
  ::CloseHandle(file);
  EXPECT_EQ(std::string(magic, 4), "MDMP");
  ::DeleteFileW(dump.c_str());
  ::DeleteFileW(child.c_str());
  for (const wchar_t* dll : runtime)
    ::DeleteFileW((m_folder.Path() + dll).c_str());
  ::UnmapViewOfFile(words);
  ::CloseHandle(mapping);
}

TEST_F(RidureConferenceList, InviteRequestOfTheClientGoesToTheEngine)
{
  ListConferences({Conference(6, "B", "pw6")});
  COPYDATASTRUCT request = {(6u << 16) | 42u, 0, nullptr};
  m_dialog->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request));
  COPYDATASTRUCT unknown = {(9u << 16) | 43u, 0, nullptr};
  m_dialog->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&unknown));
  ASSERT_EQ(m_engine.invites.size(), 2u);
  EXPECT_EQ(m_engine.invites[0].userId, 42);
  EXPECT_EQ(m_engine.invites[0].conferenceId, 6);
  EXPECT_EQ(m_engine.invites[0].password, "pw6");
  EXPECT_EQ(m_engine.invites[1].userId, 43);
  EXPECT_EQ(m_engine.invites[1].conferenceId, 9);
  EXPECT_EQ(m_engine.invites[1].password, "");
}

TEST_F(RidureConferenceList, RestartComesNoSoonerThan3000Ms)
{
  ListConferences({Conference(6, "B")});
  const DWORD sent = ::GetTickCount();
  ClientCrashed(6);
  EXPECT_LT(::GetTickCount() - sent, 2000u);   // answered at once, not after the 3000 ms
  ASSERT_TRUE(m_folder.WaitForCommandLines(1, 15000));
  EXPECT_GE(::GetTickCount() - sent, 3000u);
  EXPECT_NE(m_folder.CommandLines()[0].find(L" --usrid 393219 "), std::wstring::npos);
}

TEST_F(RidureConferenceList, RestartWaitsUntilTheCrashedClientIsGone)
{
  ListConferences({Conference(5, "A"), Conference(6, "B")});
  // The crashed client's single-instance mutex is still there.
  HANDLE crashed = ::CreateMutexW(nullptr, FALSE, m_environment.clientMutexName.c_str());
  ASSERT_NE(crashed, nullptr);
  const DWORD sent = ::GetTickCount();
  ClientCrashed(6);

  // Past the 3000 ms, an invitation's start (1000 ms later) is the marker:
  // the restart polls (every 250 ms) have seen the mutex by then.
  ASSERT_TRUE(PumpUntil([&] { return ::GetTickCount() - sent >= CConfListDlg::kRestartDelayMs; }, 10000));
  FromEngine([](CMGRCallback* cb) { cb->OnJoinConference(5, ""); });
  ASSERT_TRUE(m_folder.WaitForCommandLines(1, 10000));
  ASSERT_EQ(m_folder.CommandLines().size(), 1u);
  EXPECT_NE(m_folder.CommandLines()[0].find(L" --usrid 327683 "), std::wstring::npos);

  ::CloseHandle(crashed);
  ASSERT_TRUE(m_folder.WaitForCommandLines(2, 5000));
  EXPECT_NE(m_folder.CommandLines()[1].find(L" --usrid 393219 "), std::wstring::npos);

  // A conference that is not listed: nothing; the next restart is the only start.
  ClientCrashed(8);
  ClientCrashed(5);
  ASSERT_TRUE(m_folder.WaitForCommandLines(3, 15000));
  ASSERT_EQ(m_folder.CommandLines().size(), 3u);
  EXPECT_NE(m_folder.CommandLines()[2].find(L" --usrid 327683 "), std::wstring::npos);
}

// The list window on a clock the test steps: the restart's give-up time is
// reached at once instead of after half a minute of waiting.
class RidureRestartClock : public RidureConferenceList
{
protected:
  RidureRestartClock()
  {
    Now() = 1000000;
    m_clock = [] { return Now().load(); };
  }
  static std::atomic<uint32_t>& Now()
  {
    static std::atomic<uint32_t> now(0);
    return now;
  }
  // An invitation into conference 5, started 1000 ms later by the real
  // timer; the restart's polls (every 250 ms, due earlier) run before it.
  // Waits for that start, the count-th of the test.
  void InvitationStarted(size_t count)
  {
    FromEngine([](CMGRCallback* cb) { cb->OnJoinConference(5, ""); });
    ASSERT_TRUE(m_folder.WaitForCommandLines(count, 20000));
  }
};

TEST_F(RidureRestartClock, RestartIsGivenUpAfter30Seconds)
{
  ListConferences({Conference(5, "A"), Conference(6, "B")});
  HANDLE crashed = ::CreateMutexW(nullptr, FALSE, m_environment.clientMutexName.c_str());
  ASSERT_NE(crashed, nullptr);
  ClientCrashed(6);

  // Within the give-up time, the crashed client still there: polls wait.
  Now() += CConfListDlg::kRestartDelayMs + 1000;
  InvitationStarted(1);
  // Past it, still there: the next poll gives up.
  Now() += CConfListDlg::kRestartGiveUpMs;
  InvitationStarted(2);

  // Once it is gone, a restart still polling would start before the next
  // invitation does; only invitations start.
  ::CloseHandle(crashed);
  InvitationStarted(3);
  const std::vector<std::wstring> lines = m_folder.CommandLines();
  ASSERT_EQ(lines.size(), 3u);
  for (const std::wstring& line : lines)
    EXPECT_NE(line.find(L" --usrid 327683 "), std::wstring::npos) << line;
}

// The same clock without the give-up: a client that goes late (but within
// the time) is still started again, on the first poll after it went.
TEST_F(RidureRestartClock, RestartWithinTheGiveUpTimeStillStarts)
{
  ListConferences({Conference(5, "A"), Conference(6, "B")});
  HANDLE crashed = ::CreateMutexW(nullptr, FALSE, m_environment.clientMutexName.c_str());
  ASSERT_NE(crashed, nullptr);
  ClientCrashed(6);
  Now() += CConfListDlg::kRestartGiveUpMs - 1000;
  InvitationStarted(1);
  ::CloseHandle(crashed);
  ASSERT_TRUE(m_folder.WaitForCommandLines(2, 20000));
  const std::vector<std::wstring> lines = m_folder.CommandLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(L" --usrid 327683 "), std::wstring::npos) << lines[0];
  EXPECT_NE(lines[1].find(L" --usrid 393219 "), std::wstring::npos) << lines[1];
}

// The engine may report before the list window exists (the login's answer
// and the list come together): the report waits for the window.
TEST_F(RidureConferenceList, ManagerEventsBeforeTheWindowExistsWaitForIt)
{
  CConfListDlg early(&m_engine, m_environment, &m_owner);
  std::atomic<bool> returned(false);
  std::thread engine([&] {
    early.OnConferenceListUpdated({Conference(9, "Early")});
    returned = true;
  });
  ASSERT_TRUE(early.Create(IDD_CONF_LIST, &m_owner));
  ASSERT_TRUE(PumpUntil([&] { return early.GetConferenceList().GetItemCount() == 1; }, 10000));
  EXPECT_EQ(std::wstring(early.GetConferenceList().GetItemText(0, 0).GetString()), L"9");
  engine.join();
  EXPECT_TRUE(returned);

  // Once the window is gone, a report returns at once and changes nothing.
  early.DestroyWindow();
  std::thread late([&] { early.OnConferenceListUpdated({Conference(10, "Late")}); });
  late.join();
  EXPECT_EQ(early.GetKeptConferences().size(), 1u);
}

TEST_F(RidureConferenceList, ExitAsksAndRefusesWhileTheClientRuns)
{
  MessageBoxRecorder boxes(IDNO);
  Click(IDC_BTN_EXIT);
  PumpPosted();
  auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"您确定退出系统吗?");
  EXPECT_EQ(shown[0].caption, L"提示");
  EXPECT_EQ(shown[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(shown[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
  EXPECT_FALSE(QuitSeen());

  // A process named "conference.exe" runs: the stand-in, held.
  boxes.Clear();
  boxes.SetAnswer(IDYES);
  m_folder.Hold(true);
  ASSERT_TRUE(StartClientProcess(L"\"" + m_folder.Path() + L"conference.exe\""));
  ASSERT_TRUE(m_folder.WaitForCommandLines(1, 10000));
  LauncherEnvironment real = m_environment;
  real.clientProcessName = L"conference.exe";
  CConfListDlg realNames(&m_engine, real, &m_owner);
  ASSERT_TRUE(realNames.Create(IDD_CONF_LIST, &m_owner));
  realNames.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_EXIT, BN_CLICKED), 0);
  PumpPosted();
  shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, L"请您先关闭会议系统!");
  EXPECT_EQ(shown[1].caption, L"提示");
  EXPECT_EQ(shown[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_FALSE(QuitSeen());
  m_folder.Hold(false);
  realNames.DestroyWindow();

  // No such process: the launcher ends.
  boxes.Clear();
  m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_CLOSE, BN_CLICKED), 0);
  EXPECT_TRUE(PumpUntil([] { return QuitSeen(); }, 10000));
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(RidureConferenceList, CloseAreaMinimiseAreaAndHotKey)
{
  MessageBoxRecorder boxes(IDNO);
  CRect client;
  m_dialog->GetClientRect(&client);
  m_dialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 10, 8));
  EXPECT_EQ(boxes.Boxes().size(), 1u);   // the exit question

  m_dialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 30, 8));
  EXPECT_TRUE(PumpUntil([&] { return m_owner.IsIconic() != FALSE; }, 10000));
  EXPECT_EQ(boxes.Boxes().size(), 1u);

  m_dialog->SendMessage(WM_HOTKEY, CConfListDlg::kHotKeyId, MAKELPARAM(MOD_ALT, VK_F4));
  EXPECT_TRUE(PumpUntil([] { return QuitSeen(); }, 10000));
  EXPECT_EQ(boxes.Boxes().size(), 1u);   // no question
}

TEST_F(RidureConferenceList, EnterJoinsAndEscapeIsSwallowed)
{
  ListConferences({Conference(5, "A")});
  Select(0);
  MSG escape = {Rows().m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(m_dialog->m_hWnd, &escape));
  EXPECT_TRUE(m_dialog->IsWindowVisible());
  MSG enter = {Rows().m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(m_dialog->m_hWnd, &enter));
  EXPECT_TRUE(m_folder.WaitForCommandLines(1, 10000));
}

TEST_F(RidureConferenceList, DestroyingTheWindowUnregistersTheCallback)
{
  m_dialog->DestroyWindow();
  EXPECT_EQ(m_engine.mgrCallback.load(), nullptr);
}

TEST_F(RidureConferenceList, Screenshot)
{
  ConferenceRecord a = Conference(5, "\xE5\x91\xA8\xE4\xBC\x9A");          // 周会
  a.creator = "\xD5\xC5\xC8\xFD";                                          // 张三 (936)
  ConferenceRecord b = Conference(6, "\xE9\xA1\xB9\xE7\x9B\xAE\xE8\xAF\x84\xE5\xAE\xA1", "pw");  // 项目评审
  b.bandwidth = 768;
  ConferenceRecord c = Conference(7, "Board meeting");
  m_engine.userName = "\xE7\x8E\x8B\xE4\xBA\x94";                          // 王五
  ListConferences({a, b, c});
  Select(1);
  m_dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  PumpPosted();
  const std::wstring path = BinFolder() + L"ridure_conference_list.png";
  EXPECT_TRUE(kivtest::SaveScreenshotPng(m_dialog->m_hWnd, path.c_str()));

  // What it shows: the rows' texts, the chosen row highlighted, the others
  // and the header in their colours.
  EXPECT_EQ(Cell(1, 1), L"项目评审");
  EXPECT_EQ(Cell(0, 2), L"张三");
  CRect selected, other, header;
  Rows().GetItemRect(1, &selected, LVIR_BOUNDS);
  Rows().GetItemRect(2, &other, LVIR_BOUNDS);
  EXPECT_EQ(PrintedPixel(Rows().m_hWnd, selected.right - 3, selected.top + 2), ::GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(PrintedPixel(Rows().m_hWnd, other.right - 3, other.top + 2), RGB(255, 255, 255));
  Rows().m_Header.GetClientRect(&header);
  EXPECT_EQ(PrintedPixel(Rows().m_Header.m_hWnd, header.right - 3, header.Height() / 2), RGB(150, 230, 255));
}

}  // namespace
