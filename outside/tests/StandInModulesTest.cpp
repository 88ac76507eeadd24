// The stand-in modules of file sharing, voting and desktop sharing as two
// members see them in one process: each member's module is made through
// its library's export on this (window) thread, and a small relay in place
// of the engine and server carries their records from one to the other.
// The windows are driven through their controls as a person would, their
// contents asserted, and a screenshot of each is saved to be looked at.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AppShare.h"
#include "AppShareCallback.h"
#include "AppShareWnd.h"
#include "FileShare.h"
#include "FileShareCallback.h"
#include "FileShareWnd.h"
#include "Screenshot.h"
#include "Vote.h"
#include "VoteCallback.h"
#include "VoteWnd.h"

namespace {

// Member ids of the two sides; the modules' logs print them in decimal, so kAlice's 0x00060003
// shows as 393219 and kBob's 0x00060004 as 393220.
const int kAlice = 0x00060003;
const int kBob = 0x00060004;

// Runs the window thread's messages until the condition holds (20 s at most).
bool PumpUntil(const std::function<bool()>& condition)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // The condition is checked after each drain of the queue, so one that already holds returns
    // after a single pass; a lambda returning true is used that way to flush pending paints and
    // records.
    if (condition())
      return true;
    // Waits at most 20 ms, or less when input arrives for this thread, so the loop does not spin
    // while the relayed records are handled.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  // One last check after the deadline, so a condition met during the final wait still counts.
  return condition();
}

std::vector<std::wstring> ListLines(HWND list)
{
  std::vector<std::wstring> lines;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    // An item of 512 characters or more is not read into the fixed buffer and comes back as an
    // empty string, so it still keeps its place in the result.
    if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < 512)
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    lines.push_back(text);
  }
  return lines;
}

// Matches any item that contains part as a substring, which is why the checks can name only the
// end of a line, such as "27/27  received".
bool HasLine(HWND list, const std::wstring& part)
{
  for (const std::wstring& line : ListLines(list))
    if (line.find(part) != std::wstring::npos)
      return true;
  return false;
}

void Click(HWND window, int id)
{
  // BM_CLICK is sent, not posted, so the button's handler has run when Click returns; checks made
  // right after a click without pumping rely on this.
  SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0);
}

std::wstring ScreenshotPath(const wchar_t* name)
{
  // The directory is relative to the current directory; when it already exists the call fails and
  // the path is returned all the same.
  CreateDirectoryW(L"screenshots", nullptr);
  return std::wstring(L"screenshots\\") + name;
}

void ShowAt(HWND window, int x, int y)
{
  // SWP_NOSIZE keeps the size the module gave its window, SWP_SHOWWINDOW shows it, and
  // UpdateWindow paints it at once.
  SetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  UpdateWindow(window);
}

// --- Voting ------------------------------------------------------------------

class VoteRelay : public CVoteCallback
{
public:
  // Hands each record to the other member's module within the same call; the last argument is
  // ignored and every send reports success.
  bool SendAction(const void* data, int length, int) override
  {
    if (other != nullptr)
      other->ReceiveAction(data, length);
    return true;
  }
  CVote* other = nullptr;
};

TEST(StandInModules, AVoteStartedByOneMemberIsCountedAlikeAtBoth)
{
  CVote* alice = KIV_CreateVote();
  CVote* bob = KIV_CreateVote();
  ASSERT_NE(alice, nullptr);
  ASSERT_NE(bob, nullptr);
  VoteRelay toBob, toAlice;
  toBob.other = bob;
  toAlice.other = alice;
  alice->SetLocalUser(kAlice, "alice");
  bob->SetLocalUser(kBob, "bob");
  alice->SetCallback(&toBob);
  bob->SetCallback(&toAlice);
  alice->SetChairman(true);
  HWND a = static_cast<HWND>(alice->GetWindowHandle());
  HWND b = static_cast<HWND>(bob->GetWindowHandle());
  ShowAt(a, 20, 20);
  ShowAt(b, 560, 20);

  // The expected tally line shows that this text is read as a title followed by options separated
  // by '|'.
  SetWindowTextW(GetDlgItem(b, IDC_TALLYRA_NEW), L"Lunch|Noodles|Rice");
  Click(b, IDC_TALLYRA_CREATE);
  EXPECT_EQ(ListLines(GetDlgItem(b, IDC_TALLYRA_POLLS)).size(), 0u)
      << "without the chair, the right or the server's leave nobody starts a poll";

  SetWindowTextW(GetDlgItem(a, IDC_TALLYRA_NEW), L"Lunch|Noodles|Rice");
  Click(a, IDC_TALLYRA_CREATE);
  // Alice is the chair, so her poll is made and reaches Bob through toBob's SendAction into
  // bob->ReceiveAction.
  ASSERT_TRUE(PumpUntil([&] { return ListLines(GetDlgItem(b, IDC_TALLYRA_POLLS)).size() == 1; }));

  SendMessageW(GetDlgItem(b, IDC_TALLYRA_POLLS), LB_SETCURSEL, 0, 0);
  SetWindowTextW(GetDlgItem(b, IDC_TALLYRA_CHOICE), L"2");
  Click(b, IDC_TALLYRA_VOTE);
  SendMessageW(GetDlgItem(a, IDC_TALLYRA_POLLS), LB_SETCURSEL, 0, 0);
  SetWindowTextW(GetDlgItem(a, IDC_TALLYRA_CHOICE), L"2");
  Click(a, IDC_TALLYRA_VOTE);
  // Both members enter choice 2 in the first poll, so each side must count Rice twice and Noodles
  // never; the wait lasts until both windows agree.
  const std::wstring expected = L"Lunch:  Noodles 0 | Rice 2";
  ASSERT_TRUE(PumpUntil([&] {
    return HasLine(GetDlgItem(a, IDC_TALLYRA_POLLS), expected) &&
           HasLine(GetDlgItem(b, IDC_TALLYRA_POLLS), expected);
  }));
  EXPECT_TRUE(HasLine(GetDlgItem(b, IDC_TALLYRA_LOG), L"SetLocalUser(393220, bob)"));
  EXPECT_TRUE(HasLine(GetDlgItem(b, IDC_TALLYRA_LOG), L"ReceiveAction("));
  EXPECT_TRUE(HasLine(GetDlgItem(a, IDC_TALLYRA_LOG), L"SetChairman(true)"));
  EXPECT_TRUE(kivtest::SaveScreenshotPng(b, ScreenshotPath(L"tallyra_vote.png").c_str()));

  // toAlice still points at alice, which is destroyed first, so Bob's callback is cleared
  // beforehand; Alice's relay points at bob, who outlives her.
  bob->SetCallback(nullptr);
  KIV_DestoryVote(alice);
  KIV_DestoryVote(bob);
  // Destroying a module also destroys its window.
  EXPECT_FALSE(IsWindow(a));
}

// --- Desktop sharing -----------------------------------------------------------

class AppShareRelay : public CAppShareCallback
{
public:
  // Records each stream open and close so the test can check that Bob's module opens Alice's
  // stream once and closes none.
  int OpenSharedStream(int memberId) override
  {
    opened.push_back(memberId);
    return 0;
  }
  int CloseSharedStream(int memberId) override
  {
    closed.push_back(memberId);
    return 0;
  }
  bool SendAction(const void* data, int length, int) override
  {
    ++sends;
    if (other != nullptr)
      other->ReceiveAction(data, length);
    return true;
  }
  // Every id is given the name "alice" and the buffer size is ignored; Bob's "from" label is built
  // from this name.
  void GetMemberName(char* buffer, int) override { strcpy(buffer, "alice"); }
  CAppShare* other = nullptr;
  int sends = 0;
  std::vector<int> opened, closed;
};

TEST(StandInModules, ADesktopFrameSharedByOneMemberIsShownAtTheOther)
{
  // Something to capture: a red window over the whole screen.
  WNDCLASSW red = {};
  // DefWindowProcW erases with the class brush, so the marker paints the whole screen red for the
  // capture.
  red.lpfnWndProc = DefWindowProcW;
  red.hInstance = GetModuleHandleW(nullptr);
  red.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
  red.lpszClassName = L"StandInRedMarker";
  RegisterClassW(&red);
  HWND marker = CreateWindowExW(WS_EX_TOPMOST, L"StandInRedMarker", L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, red.hInstance, nullptr);
  ASSERT_NE(marker, nullptr);
  UpdateWindow(marker);
  // Flushes pending messages so the marker is painted before anything is captured.
  PumpUntil([] { return true; });

  CAppShare* alice = KIV_CreateAppSharer();
  CAppShare* bob = KIV_CreateAppSharer();
  ASSERT_NE(alice, nullptr);
  ASSERT_NE(bob, nullptr);
  AppShareRelay toBob, toAlice;
  toBob.other = bob;
  toAlice.other = alice;
  alice->SetLocalId(kAlice);
  bob->SetLocalId(kBob);
  alice->SetCallback(&toBob);
  bob->SetCallback(&toAlice);
  HWND a = static_cast<HWND>(alice->GetWindowHandle());
  HWND b = static_cast<HWND>(bob->GetWindowHandle());
  EXPECT_EQ(bob->GetViewedMemberId(), -1);

  // The capture and send run inside the click: toBob.sends is already 1 and Bob already views
  // Alice, both without any pumping.
  Click(a, IDC_DESKCAST_SHARE);  // captures the red screen
  // The topmost marker is removed before the module windows are shown so that it covers neither
  // them nor the screenshot.
  DestroyWindow(marker);
  ShowAt(a, 20, 400);
  ShowAt(b, 600, 400);
  EXPECT_EQ(toBob.sends, 1);
  EXPECT_EQ(bob->GetViewedMemberId(), kAlice);
  // 393219 is kAlice in decimal; the frame sent is 160 by 120 pixels.
  ASSERT_TRUE(PumpUntil([&] { return HasLine(GetDlgItem(b, IDC_DESKCAST_LOG), L"frame 160x120 of 393219"); }));
  PumpUntil([] { return true; });
  // Forces a synchronous repaint of Bob's window and its children so GetPixel reads the frame as
  // it is drawn.
  RedrawWindow(b, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

  // The frame area at Bob shows Alice's red screen.
  HWND area = GetDlgItem(b, IDC_DESKCAST_FRAME);
  HDC dc = GetDC(area);
  const COLORREF centre = GetPixel(dc, 160, 120);
  ReleaseDC(area, dc);
  // Bounds are used instead of an exact red to allow for colour changes in capture and drawing:
  // red at least 200, green and blue at most 40.
  EXPECT_GE(GetRValue(centre), 200);
  EXPECT_LE(GetGValue(centre), 40);
  EXPECT_LE(GetBValue(centre), 40);
  wchar_t from[64] = {};
  GetWindowTextW(GetDlgItem(b, IDC_DESKCAST_FROM), from, 64);
  EXPECT_EQ(std::wstring(from), L"画面来自 alice") << "the name the engine gives";
  // Viewing Alice's desktop, Bob's module has the engine open her second
  // stream.
  EXPECT_EQ(toAlice.opened, std::vector<int>({ kAlice }));
  EXPECT_TRUE(toAlice.closed.empty());
  EXPECT_TRUE(kivtest::SaveScreenshotPng(b, ScreenshotPath(L"deskcast_frame.png").c_str()));

  // When the viewed member leaves, Bob's module views nobody again (-1).
  bob->OnMemberLeft(kAlice);
  EXPECT_EQ(bob->GetViewedMemberId(), -1);
  KIV_DestoryAppSharer(alice);
  KIV_DestoryAppSharer(bob);
}

// --- File sharing ----------------------------------------------------------------

// The engine and server of two members in one: offers and requests go to
// the other module; a file to send is "sent" whole at once.
class FileShareRelay : public CFileShareCallback
{
public:
  // Lists both members, the local one included; the offer still goes to kBob alone, so the module
  // leaves out its own id.
  void GetMemberList(std::list<FileShareMember>& members) override
  {
    members.clear();
    for (int id : { kAlice, kBob }) {
      FileShareMember m = {};
      m.memberId = id;
      strcpy(m.name, id == kAlice ? "alice" : "bob");
      members.push_back(m);
    }
  }
  // Stands in for the whole transfer: sender and receiver each get one progress report of the full
  // size, then the sender hears of completion, all before SendFile returns.
  void SendFile(const char* path, int fileId) override
  {
    sentPath = path;
    self->OnSendProgress(fileId, static_cast<int>(offered.size));
    other->OnReceiveProgress(fileId, static_cast<int>(offered.size));
    self->OnTransferComplete(fileId, true);
  }
  void RequestFileTransfer(int first, int second) override
  {
    requested = { first, second };
    // Bob's request goes to Alice's module, whose AllowFileTransfer calls aliceRelay.SendFile in
    // turn, so Bob's accept click runs the whole transfer synchronously.
    otherRelay->self->AllowFileTransfer(first);
  }
  void SendFileInformation(std::list<int> recipients, FileTransferInfo info) override
  {
    offered = info;
    offeredTo = recipients;
    // The sender's name passed on is "alice" whichever module makes the offer.
    other->OnFileInformation(info, "alice");
  }
  bool CancelFileSend(int) override { return false; }
  void StopFileTransfer(int, int) override {}

  CFileShare* self = nullptr;
  CFileShare* other = nullptr;
  FileShareRelay* otherRelay = nullptr;
  // Zeroed until an offer is made; SendFile takes the progress size from it.
  FileTransferInfo offered = {};
  std::list<int> offeredTo;
  std::pair<int, int> requested;
  std::string sentPath;
};

TEST(StandInModules, AFileOfferedByOneMemberIsAcceptedAndFollowedToTheEnd)
{
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string path = std::string(temp) + "parcello_offer.txt";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  // Writes 27 bytes, the size that the offer and the "0/27" and "27/27" lines expect.
  WriteFile(file, "2000 bytes would do as well", 27, &written, nullptr);
  CloseHandle(file);

  CFileShare* alice = KIV_CreateFileShare();
  CFileShare* bob = KIV_CreateFileShare();
  ASSERT_NE(alice, nullptr);
  ASSERT_NE(bob, nullptr);
  FileShareRelay aliceRelay, bobRelay;
  aliceRelay.self = alice;
  aliceRelay.other = bob;
  aliceRelay.otherRelay = &bobRelay;
  bobRelay.self = bob;
  bobRelay.other = alice;
  bobRelay.otherRelay = &aliceRelay;
  alice->SetLocalId(kAlice);
  bob->SetLocalId(kBob);
  // The limit of 1000 is above the file's 27 bytes; only its log line is checked.
  alice->SetMaxTransferFileSize(1000);
  alice->SetCallback(&aliceRelay);
  bob->SetCallback(&bobRelay);
  HWND a = static_cast<HWND>(alice->GetWindowHandle());
  HWND b = static_cast<HWND>(bob->GetWindowHandle());

  SetWindowTextA(GetDlgItem(a, IDC_PARCELLO_PATH), path.c_str());
  Click(a, IDC_PARCELLO_OFFER);
  EXPECT_EQ(aliceRelay.offeredTo, std::list<int>({ kBob })) << "offered to the others only";
  EXPECT_STREQ(aliceRelay.offered.name, "parcello_offer.txt");
  EXPECT_EQ(aliceRelay.offered.size, 27u);
  EXPECT_EQ(aliceRelay.offered.kind, 1);
  EXPECT_EQ(aliceRelay.offered.senderId, static_cast<uint32_t>(kAlice));
  ASSERT_TRUE(PumpUntil([&] { return HasLine(GetDlgItem(b, IDC_PARCELLO_FILES), L"from alice: parcello_offer.txt  0/27  offered"); }));

  SendMessageW(GetDlgItem(b, IDC_PARCELLO_FILES), LB_SETCURSEL, 0, 0);
  Click(b, IDC_PARCELLO_ACCEPT);
  // Accepting requests the offer's transferId from its sender, kAlice.
  EXPECT_EQ(bobRelay.requested, std::make_pair(static_cast<int>(aliceRelay.offered.transferId), kAlice));
  EXPECT_EQ(aliceRelay.sentPath, path);
  ASSERT_TRUE(PumpUntil([&] {
    return HasLine(GetDlgItem(b, IDC_PARCELLO_FILES), L"27/27  received") &&
           HasLine(GetDlgItem(a, IDC_PARCELLO_FILES), L"to all: parcello_offer.txt  27/27  sent");
  }));
  EXPECT_TRUE(HasLine(GetDlgItem(a, IDC_PARCELLO_LOG), L"SetMaxTransferFileSize(1000)"));
  // The fileId the modules passed through the relay is 1 in this run.
  EXPECT_TRUE(HasLine(GetDlgItem(a, IDC_PARCELLO_LOG), L"OnTransferComplete(1, true)"));
  // The windows are shown only now, after the transfer, for the screenshot; the pump lets them
  // paint first.
  ShowAt(a, 20, 20);
  ShowAt(b, 560, 20);
  PumpUntil([] { return true; });
  EXPECT_TRUE(kivtest::SaveScreenshotPng(b, ScreenshotPath(L"parcello_received.png").c_str()));

  KIV_DestoryFileShare(alice);
  KIV_DestoryFileShare(bob);
  // The temp file is removed only after both modules are destroyed.
  DeleteFileA(path.c_str());
}

} // namespace
