// The engine with the module libraries it is linked against (Windows): the
// file-sharing modules of two terminals made by their engines, a real
// transfer driven through their windows as two people would, and the
// modules the build lacks (whiteboard, shared browsing) simply not made.
#ifdef _WIN32
#include <windows.h>

#include "EngineTestSupport.h"

#include "FileShare.h"
#include "WebShare.h"
#include "Whiteboard.h"
#include "Screenshot.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace enginetest;

// The file-sharing window's controls (parcello's fixed ids).
const int kFilesList = 1001;
const int kPathEdit = 1003;
const int kOfferButton = 1004;
const int kAcceptButton = 1005;

// Runs this thread's window messages until the condition holds (20 s at most).
bool PumpUntil(const std::function<bool()>& condition)
{
  // The module windows belong to this thread, so their messages run only while this loop
  // dispatches them; between checks it waits at most 20 ms for new input.
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (condition())
      return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  // A last check after the deadline, so a condition met during the final wait still counts.
  return condition();
}

bool ListHas(HWND window, const std::wstring& part)
{
  HWND list = GetDlgItem(window, kFilesList);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    // An entry of 512 characters or more is skipped and stays empty rather than overflowing the
    // buffer.
    if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < 512)
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    if (std::wstring(text).find(part) != std::wstring::npos)
      return true;
  }
  return false;
}

std::string Fresh(const std::string& name)
{
  // Removed and created again, so files from an earlier run cannot make the transfer look
  // complete.
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("kivmodwin_" + name);
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string();
}

std::string ReadFile(const std::string& path)
{
  // Read in binary mode, so the bytes compare exactly with what was written.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ModuleWindowsTest, AFileOfferedThroughOneWindowIsAcceptedInTheOtherAndArrivesWhole)
{
  kivsim::Simulator sim;
  std::string error;
  ASSERT_TRUE(sim.Start(SimSetup::Config(), &error)) << error;
  TempConfig aliceConfig("kivmodwin_alice"), bobConfig("kivmodwin_bob");
  const std::string files = Fresh("alice_files");
  const std::string download = Fresh("bob_download");
  // Set before Bob's file-sharing module is made, because the download folder is read at creation.
  bobConfig.Get()->SetString("download_folder", download.c_str());
  ::testing::NiceMock<MockMCUCallback> aliceSink, bobSink;
  std::unique_ptr<CKIVProtocolImpl> alice(new CKIVProtocolImpl(aliceConfig.Get()));
  std::unique_ptr<CKIVProtocolImpl> bob(new CKIVProtocolImpl(bobConfig.Get()));
  ASSERT_EQ(JoinSim(*alice, sim, SimSetup::kAliceMember, "Alice"), 0);
  ASSERT_EQ(JoinSim(*bob, sim, SimSetup::kBobMember, "Bob"), 0);
  alice->SetMCUCallback(&aliceSink);
  bob->SetMCUCallback(&bobSink);
  // Both engines must see both members before any module is made, so that the offer can name Alice
  // at Bob.
  ASSERT_TRUE(WaitUntil([&] { return alice->GetMemberCount() == 2 && bob->GetMemberCount() == 2; }));

  // The whiteboard and shared-browsing libraries are linked here, so both modules are made and
  // destroyed again before the transfer.
  CWhiteboard* aliceBoard = alice->CreateWhiteboard();
  ASSERT_NE(aliceBoard, nullptr) << "the whiteboard library is linked";
  alice->DestroyWhiteboard(aliceBoard);
  CWebShare* aliceBrowser = alice->CreateWebShare();
  ASSERT_NE(aliceBrowser, nullptr) << "the shared-browsing library is linked";
  EXPECT_TRUE(IsWindow(static_cast<HWND>(aliceBrowser->GetWindowHandle())));
  alice->DestroyWebShare(aliceBrowser);
  CFileShare* aliceShare = alice->CreateFileShare();
  CFileShare* bobShare = bob->CreateFileShare();
  ASSERT_NE(aliceShare, nullptr);
  ASSERT_NE(bobShare, nullptr);
  HWND a = static_cast<HWND>(aliceShare->GetWindowHandle());
  HWND b = static_cast<HWND>(bobShare->GetWindowHandle());
  ASSERT_TRUE(IsWindow(a));
  ASSERT_TRUE(IsWindow(b));

  std::string bytes(2000, '\0');
  // A repeating non-constant pattern, for example 5, 18, 31 for the first three bytes, so a
  // dropped or reordered byte shows up in the comparison.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((i * 13 + 5) & 0xFF);
  const std::string path = files + "\\minutes.bin";
  std::ofstream(path, std::ios::binary) << bytes;

  // Drives Alice's window as a user would: fill in the path, then press the offer button.
  SetWindowTextA(GetDlgItem(a, kPathEdit), path.c_str());
  SendMessageW(GetDlgItem(a, kOfferButton), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return ListHas(b, L"from Alice: minutes.bin  0/2000  offered"); }));
  // The offer is the first entry in Bob's list; it is selected before accepting.
  SendMessageW(GetDlgItem(b, kFilesList), LB_SETCURSEL, 0, 0);
  SendMessageW(GetDlgItem(b, kAcceptButton), BM_CLICK, 0, 0);
  // Both sides must report the whole 2000 bytes before the file is compared.
  ASSERT_TRUE(PumpUntil([&] {
    return ListHas(b, L"minutes.bin  2000/2000  received") && ListHas(a, L"minutes.bin  2000/2000  sent");
  }));
  EXPECT_TRUE(ReadFile(download + "\\minutes.bin") == bytes) << "identical at Bob";

  // Shows both windows side by side so the screenshots capture them drawn.
  SetWindowPos(a, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  SetWindowPos(b, HWND_TOP, 560, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(a) && IsWindowVisible(b); }));
  RedrawWindow(a, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RedrawWindow(b, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  CreateDirectoryW(L"screenshots", nullptr);
  EXPECT_TRUE(kivtest::SaveScreenshotPng(a, L"screenshots\\parcello_engine_sender.png"));
  EXPECT_TRUE(kivtest::SaveScreenshotPng(b, L"screenshots\\parcello_engine_receiver.png"));

  // Destroyed on the thread that made them, while the engines still run.
  alice->DestroyFileShare(aliceShare);
  bob->DestroyFileShare(bobShare);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(b));
}

}  // namespace
#endif
