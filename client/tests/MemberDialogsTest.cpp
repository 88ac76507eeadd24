// The chairman and member dialogs over a recording engine: applying for
// the chairman role, inviting from the launcher's block and kicking,
// tips, the exit countdown, network figures, the recorder, the remote
// video dialog with its camera buttons, the layout picker and the about box.
#include <afxcmn.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <utility>

#include "AboutDlg.h"
#include "ApplyChairmanDlg.h"
#include "ClientMessages.h"
#include "ClientTestSupport.h"
#include "ConfLayoutSettingDlg.h"
#include "DialogTestSupport.h"
#include "ExitConferenceDlg.h"
#include "InviteKickDlg.h"
#include "MainFrame.h"
#include "RecorderDlg.h"
#include "RemoteVideoConfigDlg.h"
#include "StatusDialog.h"
#include "Screenshot.h"
#include "TerminalsNetworkStatusDlg.h"
#include "TipDialog.h"

namespace {

using namespace clienttest;
using namespace dialogtest;

// Member ids pack the conference into the high 16 bits and the user into the low ones, so kOwn is
// (5 << 16) | 3 = 0x50003 and kBob is 0x50004; the invite tests rely on the low part matching the
// ids written to the launcher's block.
const int kConference = 5;
const int kOwn = (kConference << 16) | 3;
const int kBob = (kConference << 16) | 4;
const int kCarol = (kConference << 16) | 6;

// Builds a name unique to the running test and process, e.g. "Foo_1234", so each test's block and
// mutex names never collide with another test or a parallel run. The byte-by-byte widening holds
// only for ASCII test names.
std::wstring TestName()
{
  const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  return std::wstring(name, name + strlen(name)) + L"_" + std::to_wstring(::GetCurrentProcessId());
}

// Every result code, success or refusal, ends the dialog with IDOK after one ApplyForChairman call
// carrying the typed password and exactly one box; only the box's text depends on the code.
TEST(ApplyChairmanDlg, ShowsTheOutcomeAndCloses)
{
  const struct { int result; const wchar_t* text; } cases[] = {
    {0, L"恭喜您,申请主席成功!"},
    {17, L"会议主席已经存在,申请失败!"},
    {21, L"很抱歉,主席密码不正确!"},
    {18, L"很抱歉,申请主席失败!"},
  };
  Host host;
  // Each case gets its own engine and box recorder, so the log and the box list start empty.
  for (const auto& c : cases) {
    DialogEngine engine;
    engine.chairmanResult = c.result;
    MessageBoxRecorder boxes;
    CApplyChairmanDlg dialog(&host, &engine);
    const INT_PTR result = RunModal(dialog, [&] {
      dialog.SetDlgItemText(IDC_APPLY_PASSWORD, L"secret");
      Click(dialog, IDC_DLG_ACTION);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(std::vector<std::string>{"ApplyForChairman(secret)"}, engine.log);
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(c.text, boxes.texts[0]);
    EXPECT_EQ(L"提示", boxes.captions[0]);
  }
}

// "MYSHARE" of this test alone, written as the launcher writes it.
class UserBlock
{
public:
  // Creates a 0x20000-byte pagefile-backed mapping and a mutex under the test's own names and
  // points CInviteKickDlg at them, so the dialog reads this block instead of the default one.
  UserBlock()
  {
    const std::wstring name = TestName();
    m_blockName = L"KIVDLG_BLOCK_" + name;
    m_mutexName = L"KIVDLG_MTX_" + name;
    m_mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x20000, m_blockName.c_str());
    m_view = static_cast<uint8_t*>(::MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0x20000));
    m_mutex = ::CreateMutexW(nullptr, FALSE, m_mutexName.c_str());
    CInviteKickDlg::SetSharedBlockNames(m_blockName.c_str(), m_mutexName.c_str());
  }
  // The default names are put back before the handles close, so a later dialog never looks for
  // this test's block once it is gone.
  ~UserBlock()
  {
    CInviteKickDlg::SetSharedBlockNames(L"MYSHARE", L"KIV_MTX0");
    ::UnmapViewOfFile(m_view);
    ::CloseHandle(m_mapping);
    ::CloseHandle(m_mutex);
  }
  // Layout: bytes 0 to 3 hold the launcher's window, 4 to 7 the count, then 260-byte records from
  // offset 8, each a 4-byte id followed by up to 256 name bytes. Clearing the whole view first
  // zero-pads every name and wipes records from an earlier Write. The count is written as given
  // and need not match users.size().
  void Write(HWND launcher, uint32_t count, const std::vector<std::pair<int, std::string>>& users)
  {
    std::memset(m_view, 0, 0x20000);
    // The block has four bytes for the window, so only the handle's low 32 bits are stored.
    const uint32_t window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(launcher));
    std::memcpy(m_view, &window, 4);
    std::memcpy(m_view + 4, &count, 4);
    for (size_t i = 0; i < users.size(); ++i) {
      const int32_t id = users[i].first;
      std::memcpy(m_view + 8 + i * 260, &id, 4);
      std::memcpy(m_view + 8 + i * 260 + 4, users[i].second.c_str(), users[i].second.size());
    }
  }
  HANDLE Mutex() const { return m_mutex; }

private:
  std::wstring m_blockName, m_mutexName;
  HANDLE m_mapping = nullptr;
  uint8_t* m_view = nullptr;
  HANDLE m_mutex = nullptr;
};

// Reads one column's texts from the top row down, one entry per row.
std::vector<std::wstring> Column(CListCtrl& list, int column)
{
  std::vector<std::wstring> texts;
  for (int i = 0; i < list.GetItemCount(); ++i)
    texts.push_back(list.GetItemText(i, column).GetString());
  return texts;
}

// Adds each listed row to the selection without clearing rows already selected.
void SelectRows(CListCtrl& list, std::initializer_list<int> rows)
{
  for (int row : rows)
    list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

TEST(InviteKickDlg, InviteListFollowsTheLaunchersBlock)
{
  UserBlock block;
  Host launcher;
  // Id 3 is the low part of kOwn, so that record is the one dropped; the other three fill rows
  // numbered from 1.
  block.Write(launcher.m_hWnd, 4, {{3, "own"}, {4, "bob"}, {6, "\xE5\xB0\x8F\xE7\xBA\xA2"}, {7, "dave"}});
  DialogEngine engine;
  engine.localMemberId = kOwn;
  Host host;
  CInviteKickDlg dialog(&host, CInviteKickDlg::kInvite, &engine);
  ASSERT_TRUE(dialog.Create(CInviteKickDlg::IDD, &host));
  EXPECT_EQ(L"邀请入会", WindowText(dialog.m_hWnd));
  EXPECT_EQ(L"邀请", ItemText(dialog.m_hWnd, IDC_INVITE_ACTION));
  CListCtrl* list = static_cast<CListCtrl*>(dialog.GetDlgItem(IDC_INVITE_LIST));
  // The first tick of the timer fills the list; the own user is left out.
  ASSERT_TRUE(PumpUntil([&] { return ::SendMessageW(list->m_hWnd, LVM_GETITEMCOUNT, 0, 0) == 3; }));
  CListCtrl& rows = *static_cast<CListCtrl*>(CWnd::FromHandle(::GetDlgItem(dialog.m_hWnd, IDC_INVITE_LIST)));
  EXPECT_EQ((std::vector<std::wstring>{L"1", L"2", L"3"}), Column(rows, 0));
  EXPECT_EQ((std::vector<std::wstring>{L"bob", L"小红", L"dave"}), Column(rows, 1));

  // Bob leaves the launcher's list: the rest are numbered again from 1.
  block.Write(launcher.m_hWnd, 3, {{3, "own"}, {6, "\xE5\xB0\x8F\xE7\xBA\xA2"}, {7, "dave"}});
  // The next timer tick rereads the block; PumpUntil waits for that tick instead of calling
  // RefreshList.
  ASSERT_TRUE(PumpUntil([&] { return rows.GetItemCount() == 2; }));
  EXPECT_EQ((std::vector<std::wstring>{L"1", L"2"}), Column(rows, 0));
  EXPECT_EQ((std::vector<std::wstring>{L"小红", L"dave"}), Column(rows, 1));

  // Nothing selected: nothing sent, no message.
  {
    MessageBoxRecorder boxes;
    Click(dialog, IDC_INVITE_ACTION);
    EXPECT_TRUE(engine.log.empty());
    EXPECT_TRUE(boxes.texts.empty());
  }
  dialog.DestroyWindow();
}

TEST(InviteKickDlg, ThreeSelectedRowsGiveThreeInvitations)
{
  UserBlock block;
  Host launcher;
  block.Write(launcher.m_hWnd, 4, {{4, "bob"}, {6, "carol"}, {7, "dave"}, {9, "erin"}});
  DialogEngine engine;
  engine.localMemberId = kOwn;
  engine.conference.id = kConference;
  Host host;
  CInviteKickDlg dialog(&host, CInviteKickDlg::kInvite, &engine);
  ASSERT_TRUE(dialog.Create(CInviteKickDlg::IDD, &host));
  dialog.ShowWindow(SW_SHOW);
  // Stopping timer 0 leaves RefreshList as the only thing that fills the list, so rows stay put
  // while they are selected.
  dialog.KillTimer(0);
  dialog.RefreshList();
  CListCtrl& rows = *static_cast<CListCtrl*>(CWnd::FromHandle(::GetDlgItem(dialog.m_hWnd, IDC_INVITE_LIST)));
  ASSERT_EQ(4, rows.GetItemCount());
  SelectRows(rows, {0, 2, 3});
  MessageBoxRecorder boxes;
  Click(dialog, IDC_INVITE_ACTION);
  // Rows 0, 2 and 3 are bob, dave and erin; each gets one InviteMember(user, conference) call,
  // carol's row none.
  EXPECT_EQ((std::vector<std::string>{"InviteMember(4,5)", "InviteMember(7,5)", "InviteMember(9,5)"}), engine.log);
  // The launcher window stored at offset 0 receives one message per invitation carrying
  // (conference << 16) | user, e.g. (5 << 16) | 4 = 0x50004, with a zero-length payload.
  EXPECT_EQ((std::vector<ULONG_PTR>{0x50004, 0x50007, 0x50009}), launcher.copyData);
  EXPECT_EQ((std::vector<DWORD>{0, 0, 0}), launcher.copySizes);
  EXPECT_EQ(std::vector<std::wstring>{L"邀请入会消息已经发送!"}, boxes.texts);
  EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));  // stays open
  dialog.DestroyWindow();
}

TEST(InviteKickDlg, CountBeyondTheBlockIsCappedAndALockedBlockIsLeftForLater)
{
  UserBlock block;
  std::vector<std::pair<int, std::string>> users;
  // 504 records are all that fit: 8 + 504 * 260 = 131048 bytes lies within 0x20000 = 131072, while
  // a 505th would end at 131308. The count of 600 is therefore cut to 504.
  for (int i = 0; i < 504; ++i)
    users.push_back({100 + i, "u" + std::to_string(i)});
  // No launcher window is needed here, since this test sends no invitation.
  block.Write(nullptr, 600, users);
  DialogEngine engine;
  Host host;
  CInviteKickDlg dialog(&host, CInviteKickDlg::kInvite, &engine);
  ASSERT_TRUE(dialog.Create(CInviteKickDlg::IDD, &host));
  dialog.KillTimer(0);
  dialog.RefreshList();
  CListCtrl& rows = *static_cast<CListCtrl*>(CWnd::FromHandle(::GetDlgItem(dialog.m_hWnd, IDC_INVITE_LIST)));
  ASSERT_EQ(504, rows.GetItemCount());
  EXPECT_EQ(L"u503", std::wstring(rows.GetItemText(503, 1).GetString()));

  // The launcher holds the mutex (from another thread): the tick does not
  // wait for it and leaves the list as it was; the next one follows.
  block.Write(nullptr, 1, {{100, "u0"}});
  // A mutex belongs to the thread that waits on it, so it must be held from a second thread; taken
  // on the test thread, the dialog's own wait would just succeed. The held event signals that the
  // lock is taken, the release event lets it go.
  HANDLE held = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  struct Holder { HANDLE mutex, held, release; } holder{block.Mutex(), held, release};
  HANDLE thread = ::CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    auto* h = static_cast<Holder*>(p);
    ::WaitForSingleObject(h->mutex, INFINITE);
    ::SetEvent(h->held);
    ::WaitForSingleObject(h->release, INFINITE);
    ::ReleaseMutex(h->mutex);
    return 0;
  }, &holder, 0, nullptr);
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(held, 30000));
  // With the mutex held the refresh gives up without waiting, so the 504 rows remain although the
  // block now lists one user.
  dialog.RefreshList();
  EXPECT_EQ(504, rows.GetItemCount());
  ::SetEvent(release);
  ::WaitForSingleObject(thread, 30000);
  ::CloseHandle(thread);
  ::CloseHandle(held);
  ::CloseHandle(release);
  // With the mutex free again the refresh reads the single record.
  dialog.RefreshList();
  EXPECT_EQ(1, rows.GetItemCount());
  dialog.DestroyWindow();
}

TEST(InviteKickDlg, KickFollowsTheMembersAndKicksTheSelected)
{
  DialogEngine engine;
  engine.localMemberId = kOwn;
  // Kick lists come from the engine's member list, not from the block, and leave out the local
  // member.
  engine.members = {Member(kOwn, "own"), Member(kBob, "bob"), Member(kCarol, "carol")};
  Host host;
  CInviteKickDlg dialog(&host, CInviteKickDlg::kKick, &engine);
  ASSERT_TRUE(dialog.Create(CInviteKickDlg::IDD, &host));
  dialog.KillTimer(0);
  EXPECT_EQ(L"踢出会议", WindowText(dialog.m_hWnd));
  EXPECT_EQ(L"踢出", ItemText(dialog.m_hWnd, IDC_INVITE_ACTION));
  dialog.RefreshList();
  CListCtrl& rows = *static_cast<CListCtrl*>(CWnd::FromHandle(::GetDlgItem(dialog.m_hWnd, IDC_INVITE_LIST)));
  EXPECT_EQ((std::vector<std::wstring>{L"bob", L"carol"}), Column(rows, 1));
  SelectRows(rows, {0, 1});
  MessageBoxRecorder boxes;
  Click(dialog, IDC_INVITE_ACTION);
  // Kick calls carry the full packed member ids, where invitations send user and conference apart.
  EXPECT_EQ((std::vector<std::string>{"KickMember(" + std::to_string(kBob) + ")",
                                      "KickMember(" + std::to_string(kCarol) + ")"}),
            engine.log);
  EXPECT_EQ(std::vector<std::wstring>{L"踢出会议消息已经发送!"}, boxes.texts);
  // After bob leaves, carol moves to row 0 and is numbered 1 again.
  engine.members = {Member(kOwn, "own"), Member(kCarol, "carol")};
  dialog.RefreshList();
  EXPECT_EQ((std::vector<std::wstring>{L"1"}), Column(rows, 0));
  EXPECT_EQ((std::vector<std::wstring>{L"carol"}), Column(rows, 1));
  dialog.DestroyWindow();
}

TEST(TipDialog, ButtonsByKindAndTheTipIsGone)
{
  // Kind 0 answers a request to speak and kind 1 a request for the data operation right; agree
  // applies the right, refuse cancels it, and every button, cancel included, ends by removing the
  // request of member 9.
  const struct { int kind, button; std::vector<std::string> calls; } cases[] = {
    {0, IDC_TIP_AGREE, {"ApplyForSpeaking(9)", "RemoveSpeakingRequest(9)"}},
    {0, IDC_TIP_REFUSE, {"CancelSpeaking(9)", "RemoveSpeakingRequest(9)"}},
    {0, IDC_TIP_CANCEL, {"RemoveSpeakingRequest(9)"}},
    {1, IDC_TIP_AGREE, {"ApplyDataOperationRight(9)", "RemoveDataOperationRightRequest(9)"}},
    {1, IDC_TIP_REFUSE, {"CancelDataOperationRight(9)", "RemoveDataOperationRightRequest(9)"}},
    {1, IDC_TIP_CANCEL, {"RemoveDataOperationRightRequest(9)"}},
  };
  Host host;
  for (const auto& c : cases) {
    DialogEngine engine;
    engine.promptSound = "";
    // With 10000 the tip is still up when clicked; with the 300 of the next test it ends
    // unanswered.
    CTipDialog* tip = CTipDialog::Show(&host, c.kind, L"bob申请发言", 9, 10000, &engine);
    ASSERT_NE(nullptr, tip);
    const HWND window = tip->m_hWnd;
    EXPECT_EQ(1, CTipDialog::LiveCount());
    Click(*tip, c.button);
    EXPECT_EQ(c.calls, engine.log) << c.kind << "/" << c.button;
    // Any button destroys the window and takes it off the live count.
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(0, CTipDialog::LiveCount());
  }
}

TEST(TipDialog, SlidesInOnTheWorkAreasBottomAndOutUnanswered)
{
  Host host;
  DialogEngine engine;
  engine.promptSound = "";
  CTipDialog* tip = CTipDialog::Show(&host, 0, L"bob申请发言", 9, 300, &engine);
  ASSERT_NE(nullptr, tip);
  const HWND window = tip->m_hWnd;
  // The tip grows until its current height reaches its full height; only then are the position and
  // size checked.
  ASSERT_TRUE(PumpUntil([&] { return tip->CurrentHeight() == tip->FullHeight(); }));
  RECT work, rect;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ::GetWindowRect(window, &rect);
  EXPECT_EQ(work.bottom, rect.bottom);
  // It sits flush with the work area's bottom and 2 pixels in from its right edge.
  EXPECT_EQ(work.right - 2, rect.right);
  EXPECT_EQ(tip->FullHeight(), rect.bottom - rect.top);
  EXPECT_EQ(L"bob申请发言", ItemText(window, IDC_TIP_TEXT));
  EXPECT_TRUE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Waits until more than 100 captured pixels have the given colour, so the screenshot is taken
  // after the tip has painted.
  ASSERT_TRUE(PumpUntil([&] { return Capture(window).Count(0xBAD3FC) > 100; }));
  kivtest::SaveScreenshotPng(window, L"dialog_tip.png");
  // Unanswered: it slides out, drops the request and is destroyed.
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(window); }, 30000));
  // Expiry only drops the request; neither applying nor cancelling is called.
  EXPECT_EQ(std::vector<std::string>{"RemoveSpeakingRequest(9)"}, engine.log);
  EXPECT_EQ(0, CTipDialog::LiveCount());
}

TEST(ExitConferenceDlg, CountsDownFromFiveAndQuits)
{
  Host host;
  CExitConferenceDlg dialog(&host);
  ASSERT_TRUE(dialog.Create(CExitConferenceDlg::IDD, &host));
  dialog.ShowWindow(SW_SHOW);
  std::vector<std::wstring> seen;
  // Records a text only when it differs from the last one, so five entries mean one change per
  // remaining second from 5 down to 1.
  auto note = [&] {
    const std::wstring text = ItemText(dialog.m_hWnd, IDC_EXIT_TEXT);
    if (seen.empty() || seen.back() != text)
      seen.push_back(text);
  };
  note();
  bool quit = false;
  const DWORD start = ::GetTickCount();
  // The loop is pumped by hand because the countdown ends with WM_QUIT, which must be noticed and
  // not dispatched; 60000 ms bounds the wait.
  while (!quit && ::GetTickCount() - start < 60000) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        break;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
      // The dialog may be gone by the time later messages arrive, so its text is read only while
      // the window exists.
      if (::IsWindow(dialog.m_hWnd))
        note();
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  EXPECT_TRUE(quit);
  EXPECT_EQ((std::vector<std::wstring>{L"您已经被主席请出会议, 剩余5秒", L"您已经被主席请出会议, 剩余4秒",
                                       L"您已经被主席请出会议, 剩余3秒", L"您已经被主席请出会议, 剩余2秒",
                                       L"您已经被主席请出会议, 剩余1秒"}),
            seen);
  dialog.DestroyWindow();
}

TEST(TerminalsNetworkStatusDlg, ShowsTheFiguresOfEveryTerminal)
{
  DialogEngine engine;
  MemberRecord own = Member(kOwn, "own");
  // Rates show divided by 128 with one decimal: 12800 gives "100.0 kbps" in the send column and 64
  // gives "0.5 kbps" in the receive column.
  own.sendRate = 12800;
  own.receiveRate = 64;
  own.delay = 40;
  own.quality = 0;
  MemberRecord bob = Member(kBob, "bob");
  // A zero delay shows as "unknown", and bob's quality column reads "unknown" as well.
  bob.delay = 0;
  bob.quality = 2;
  MemberRecord carol = Member(kCarol, "\xE5\xB0\x8F\xE7\xBA\xA2");
  carol.delay = 300;
  carol.quality = 7;  // beyond the table
  engine.members = {own, bob, carol};
  Host host;
  CTerminalsNetworkStatusDlg dialog(&host, &engine);
  // Created without a parent window.
  ASSERT_TRUE(dialog.Create(CTerminalsNetworkStatusDlg::IDD, nullptr));
  // The timer is stopped so only the explicit Refresh calls change the rows.
  dialog.KillTimer(0);
  dialog.Refresh();
  dialog.ShowWindow(SW_SHOW);
  CListCtrl& rows = *static_cast<CListCtrl*>(CWnd::FromHandle(::GetDlgItem(dialog.m_hWnd, IDC_NETWORK_LIST)));
  ASSERT_EQ(3, rows.GetItemCount());
  EXPECT_EQ((std::vector<std::wstring>{L"own", L"bob", L"小红"}), Column(rows, 0));
  EXPECT_EQ((std::vector<std::wstring>{L"100.0 kbps", L"0.0 kbps", L"0.0 kbps"}), Column(rows, 1));
  EXPECT_EQ((std::vector<std::wstring>{L"0.5 kbps", L"0.0 kbps", L"0.0 kbps"}), Column(rows, 2));
  EXPECT_EQ((std::vector<std::wstring>{L"40ms", L"unknown", L"300ms"}), Column(rows, 3));
  EXPECT_EQ((std::vector<std::wstring>{L"良好", L"unknown", L"unknown"}), Column(rows, 4));
  ::RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpUntil(nullptr, 200);
  kivtest::SaveScreenshotPng(dialog.m_hWnd, L"dialog_network_status.png");

  // Bob leaves, Carol's figures change.
  carol.quality = 1;
  // Refresh rebuilds the rows from the current member list, dropping bob and reading carol's new
  // quality.
  engine.members = {own, carol};
  dialog.Refresh();
  EXPECT_EQ((std::vector<std::wstring>{L"own", L"小红"}), Column(rows, 0));
  EXPECT_EQ((std::vector<std::wstring>{L"良好", L"一般"}), Column(rows, 4));
  dialog.DestroyWindow();
}

TEST(RecorderDlg, StartsWithTheChosenRateAndTellsThePanel)
{
  for (int refused = 0; refused < 2; ++refused) {
    DialogEngine engine;
    // A nonzero record result makes the call fail: StartRecording is still called but the panel
    // gets no WM_RECORDING_STARTED.
    engine.recordResult = refused ? 1 : 0;
    Host panel;
    CRecorderDlg dialog(&panel, &engine, panel.m_hWnd);
    ASSERT_TRUE(dialog.Create(CRecorderDlg::IDD, &panel));
    EXPECT_EQ(L"5 fps", ComboSelection(dialog.m_hWnd, IDC_RECORDER_FRAME_RATE));
    EXPECT_EQ(L"中等画质 (文件体积适中)", ComboSelection(dialog.m_hWnd, IDC_RECORDER_QUALITY));
    if (refused)
      SelectCombo(dialog, IDC_RECORDER_QUALITY, 0);
    Click(dialog, IDC_DLG_ACTION);
    // The arguments are the frame rate and the quality index: 1 for the preselected middle entry,
    // 0 after choosing the first.
    EXPECT_EQ(std::vector<std::string>{refused ? "StartRecording(5,0)" : "StartRecording(5,1)"}, engine.log);
    EXPECT_EQ(refused ? 0 : 1, std::count(panel.messages.begin(), panel.messages.end(), WM_RECORDING_STARTED));
    dialog.DestroyWindow();
  }
}

// Open builds the dialog for one member over the engine and a temporary config; TearDown destroys
// whatever window is still open.
class RemoteVideo : public ::testing::Test
{
protected:
  void Open(int memberId)
  {
    // Calling Open again replaces the dialog object, so callers destroy the old window first.
    m_dialog = std::make_unique<CRemoteVideoConfigDlg>(&m_host, L"bob", memberId, 0, &m_engine, m_config.config.get());
    ASSERT_TRUE(m_dialog->Create(CRemoteVideoConfigDlg::IDD, nullptr));
    m_dialog->ShowWindow(SW_SHOW);
  }
  void TearDown() override
  {
    if (m_dialog)
      m_dialog->DestroyWindow();
  }
  DialogEngine m_engine;
  TempConfig m_config;
  Host m_host;
  std::unique_ptr<CRemoteVideoConfigDlg> m_dialog;
};

TEST_F(RemoteVideo, PreselectsFromTheEncoder)
{
  // The encoder's values are matched to list entries: a width of 1024 selects 1280 x 720 and 4000
  // the largest, 1920 x 1080; 60 fps becomes 30; 300 kbps becomes 256; a zero frame rate leaves
  // that box with no selection.
  const struct { int width, fps, kbps; bool adaptive; const wchar_t *size, *rate, *bits, *adapt; } cases[] = {
    {1024, 15, 300, true, L"1280 x 720", L"15 fps", L"256 kbps", L"启用"},
    {176, 60, 1024, false, L"176 x 144", L"30 fps", L"1024 kbps", L"禁用"},
    {4000, 0, 8192, true, L"1920 x 1080", L"<none>", L"8192 kbps", L"启用"},
  };
  for (const auto& c : cases) {
    m_engine.width = c.width;
    // Heights keep 16:9, e.g. 1024 * 9 / 16 = 576.
    m_engine.height = c.width * 9 / 16;
    m_engine.frameRate = c.fps;
    m_engine.bitRate = c.kbps;
    m_engine.adaptive = c.adaptive;
    Open(kBob);
    EXPECT_EQ(L"远程视频设置 -- bob", WindowText(m_dialog->m_hWnd));
    EXPECT_EQ(c.size, ComboSelection(m_dialog->m_hWnd, IDC_REMOTE_RESOLUTION));
    EXPECT_EQ(c.rate, ComboSelection(m_dialog->m_hWnd, IDC_REMOTE_FRAME_RATE));
    EXPECT_EQ(c.bits, ComboSelection(m_dialog->m_hWnd, IDC_REMOTE_BIT_RATE));
    EXPECT_EQ(c.adapt, ComboSelection(m_dialog->m_hWnd, IDC_REMOTE_ADAPTIVE));
    if (c.width == 1024) {
      ::RedrawWindow(m_dialog->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      PumpUntil(nullptr, 200);
      kivtest::SaveScreenshotPng(m_dialog->m_hWnd, L"dialog_remote_video.png");
    }
    m_dialog->DestroyWindow();
    // The window is destroyed before the reset, so TearDown finds nothing left to close.
    m_dialog.reset();
  }
}

TEST_F(RemoteVideo, SetSendsTheChoiceAndKeepsWhatWasReadWithoutSelection)
{
  m_engine.width = 1024;
  m_engine.height = 576;
  m_engine.frameRate = 0;  // nothing selected in the frame-rate box
  m_engine.bitRate = 300;
  Open(kBob);
  // Untouched boxes send what was preselected: 1280 x 720, 256 kbps and adaptive off, while the
  // unselected frame rate goes out as the 0 read from the encoder.
  Click(*m_dialog, IDC_DLG_ACTION);
  EXPECT_EQ(std::vector<std::string>{"SetEncoderParameters(" + std::to_string(kBob) + ",0,1280,720,0,256,0)"},
            m_engine.log);
  // For a member other than the local one the adaptive choice is not stored in the config.
  EXPECT_FALSE(m_config.config->HasKey("video_network_adaptive"));
  m_dialog->DestroyWindow();

  // The own member: the adaptive choice is kept for the next start.
  m_engine.log.clear();
  m_engine.frameRate = 25;
  Open(m_engine.localMemberId);
  // Resolution entry 1 is 352 x 288, bit rate entry 6 is 1024 kbps, and adaptive entry 0 sends 1
  // and stores 1.
  SelectCombo(*m_dialog, IDC_REMOTE_RESOLUTION, 1);
  SelectCombo(*m_dialog, IDC_REMOTE_BIT_RATE, 6);
  SelectCombo(*m_dialog, IDC_REMOTE_ADAPTIVE, 0);
  Click(*m_dialog, IDC_DLG_ACTION);
  EXPECT_EQ(std::vector<std::string>{"SetEncoderParameters(" + std::to_string(m_engine.localMemberId) +
                                     ",0,352,288,25,1024,1)"},
            m_engine.log);
  EXPECT_EQ(1, m_config.config->GetInteger("video_network_adaptive", 0));
}

TEST_F(RemoteVideo, CameraButtonsMoveWhileHeldAndStopWhenTheMouseIsLost)
{
  Open(kBob);
  const struct { int control, command; } buttons[] = {
    {IDC_PTZ_LEFT, 0}, {IDC_PTZ_UP, 1}, {IDC_PTZ_RIGHT, 2}, {IDC_PTZ_DOWN, 3}, {IDC_PTZ_HOME, 4},
    {IDC_PTZ_FOCUS_NEAR, 5}, {IDC_PTZ_FOCUS_FAR, 6}, {IDC_PTZ_ZOOM_OUT, 7}, {IDC_PTZ_ZOOM_IN, 8},
    {IDC_PTZ_IRIS_CLOSE, 9}, {IDC_PTZ_IRIS_OPEN, 10},
  };
  const std::string bob = std::to_string(kBob);
  // Each button sends its own command on press and 11, the stop shared by all buttons, on release.
  for (const auto& b : buttons) {
    m_engine.log.clear();
    HWND button = ::GetDlgItem(m_dialog->m_hWnd, b.control);
    ::SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ((std::vector<std::string>{"ControlPTZ(" + bob + "," + std::to_string(b.command) + ")",
                                        "ControlPTZ(" + bob + ",11)"}),
              m_engine.log)
      << b.control;
  }
  // Pressed, then the capture goes elsewhere before the button is released.
  m_engine.log.clear();
  HWND up = ::GetDlgItem(m_dialog->m_hWnd, IDC_PTZ_UP);
  ::SendMessageW(up, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  ::SetCapture(m_host.m_hWnd);
  EXPECT_EQ((std::vector<std::string>{"ControlPTZ(" + bob + ",1)", "ControlPTZ(" + bob + ",11)"}), m_engine.log);
  ::ReleaseCapture();
  ::SendMessageW(up, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  // The later release finds the move already stopped and sends nothing more.
  EXPECT_EQ(2u, m_engine.log.size());  // no second stop
}

TEST(ConfLayoutSettingDlg, PicturesChooseTheirLayouts)
{
  Host host;
  std::vector<int> modes;
  CConfLayoutSettingDlg picker(&host, [&](int mode) { modes.push_back(mode); });
  ASSERT_TRUE(picker.Create(CConfLayoutSettingDlg::IDD, &host));
  // The picker hides after each choice, so it is shown again every round.
  for (int picture : {0, 1, 8}) {
    picker.ShowWindow(SW_SHOW);
    RECT rect;
    ::GetWindowRect(::GetDlgItem(picker.m_hWnd, IDC_LAYOUT_FIRST + picture), &rect);
    POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::ScreenToClient(picker.m_hWnd, &centre);
    // Hovering the centre highlights the picture before it is clicked.
    picker.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
    EXPECT_TRUE(picker.IsHighlighted(picture));
    picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    EXPECT_FALSE(::IsWindowVisible(picker.m_hWnd));
  }
  // Pictures and modes differ: pictures 0, 1 and 8 give modes 8, 0 and 7.
  EXPECT_EQ((std::vector<int>{8, 0, 7}), modes);
  picker.DestroyWindow();
}

TEST(AboutDlg, ShowsUserAndVersion)
{
  DialogEngine engine;
  Host host;
  CAboutDlg dialog(&host, &engine, L"张三");
  ASSERT_TRUE(dialog.Create(CAboutDlg::IDD, &host));
  const std::wstring text = ItemText(dialog.m_hWnd, IDC_ABOUT_TEXT);
  // The text must start with the user and version lines; anything after them is not checked.
  EXPECT_EQ(0u, text.find(L"当前用户: 张三\r\n\r\n软件版本: 2.0.1\r\n\r\n"));
  dialog.DestroyWindow();
}

}  // namespace

namespace {

// The frame's opener of the network figures switches the server's reports
// on only while the dialog is up.
class ReportEngine : public dialogtest::DialogEngine
{
public:
  // Both overrides log their calls so the order of report switches and list reads can be checked;
  // GetMemberList still returns the members set on the engine.
  int SetNetworkStatusReport(bool on) override
  {
    Note("SetNetworkStatusReport", on);
    return 0;
  }
  int GetMemberList(std::list<MemberRecord>& out) override
  {
    Note("GetMemberList");
    return DialogEngine::GetMemberList(out);
  }
};

TEST(MainFrameDialogs, NetworkFiguresAreReportedOnlyWhileShown)
{
  ReportEngine engine;
  engine.members = {dialogtest::Member(kBob, "bob")};
  ::OleInitialize(nullptr);
  AfxInitRichEdit2();  // the frame's chat
  CMainFrame frame(&engine, nullptr);
  frame.SetQuitOnDestroy(false);
  ASSERT_TRUE(frame.Create(CRect(0, 0, 1200, 800)));
  // Closes the dialog once its first tick listed Bob.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = ::FindWindowW(nullptr, L"网络状态报告");
    if (dialog != nullptr && ::SendDlgItemMessageW(dialog, IDC_NETWORK_LIST, LVM_GETITEMCOUNT, 0, 0) == 1)
      ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_DLG_ACTION, BN_CLICKED), 0);
  });
  // The ways to it: the frame's command, a double click on the status band
  // and the band's network button. Each runs the dialog to its end.
  HWND band = frame.StatusBand()->m_hWnd;
  const std::pair<const char*, std::function<void()>> ways[] = {
    {"command", [&] { frame.OpenNetworkStatus(); }},
    {"double click", [&] { ::SendMessageW(band, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 10)); }},
    {"button", [&] {
       ::SendMessageW(band, WM_COMMAND, MAKEWPARAM(IDC_STATUS_NETWORK, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(band, IDC_STATUS_NETWORK)));
     }},
  };
  // Each way's log must open with reports switched on, then the first member read, and close with
  // reports switched off.
  for (const auto& way : ways) {
    engine.log.clear();
    way.second();
    ASSERT_GE(engine.log.size(), 3u) << way.first;
    EXPECT_EQ("SetNetworkStatusReport(1)", engine.log.front()) << way.first;
    EXPECT_EQ("GetMemberList", engine.log[1]) << way.first;
    EXPECT_EQ("SetNetworkStatusReport(0)", engine.log.back()) << way.first;
  }
  ::KillTimer(nullptr, timer);
  frame.DestroyWindow();
}

}  // namespace
