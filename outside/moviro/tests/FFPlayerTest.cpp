// moviro.dll as the engine's module host and reelo.exe use it: created and
// destroyed through its exports on this (window) thread, called from other
// threads as the engine does.
#include "FFCallback.h"
#include "moviro.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AviTestFile.h"
#include "ScopedEnvironment.h"

namespace {

// Captions longer than 255 characters come back cut short.
std::wstring WindowText(HWND hwnd)
{
  wchar_t text[256] = {0};
  ::GetWindowTextW(hwnd, text, 256);
  return text;
}

// The temp path ends in a backslash, so the tests append bare file names to it.
std::wstring TempFolder()
{
  wchar_t path[MAX_PATH] = {0};
  ::GetTempPathW(MAX_PATH, path);
  return path;
}

// Counts SendAction calls so a test can check that the player sent none.
class CountingCallback : public CFFCallback
{
public:
  bool SendAction(const void*, int, bool) override { ++sends; return true; }
  void GetMemberName(char* buffer, int) override { buffer[0] = '\0'; }
  std::atomic<int> sends{0};
};

TEST(MoviroPlayer, CreatesAHiddenTopLevelWindowAndDestroysIt)
{
  CFFplay* player = KIV_CreateFFPlayer();
  ASSERT_NE(player, nullptr);
  HWND hwnd = static_cast<HWND>(player->GetWindowHandle());
  ASSERT_TRUE(::IsWindow(hwnd));
  EXPECT_FALSE(::IsWindowVisible(hwnd));
  EXPECT_EQ(::GetParent(hwnd), nullptr);
  EXPECT_EQ(WindowText(hwnd), L"媒体播放器");
  DWORD pid = 0;
  // GetWindowThreadProcessId returns the thread that created the window, which must be this one.
  EXPECT_EQ(::GetWindowThreadProcessId(hwnd, &pid), ::GetCurrentThreadId());
  KIV_DestoryFFPlayer(player);
  EXPECT_FALSE(::IsWindow(hwnd));
}

TEST(MoviroPlayer, TakesTheHostsCallsFromOtherThreadsAndANullCallback)
{
  CFFplay* player = KIV_CreateFFPlayer();
  ASSERT_NE(player, nullptr);
  CountingCallback callback;
  player->SetLocalId(0x00050003);
  player->SetCallback(&callback);
  // The callback is replaced by null before any action arrives, so the count must still be 0 at
  // the end.
  player->SetCallback(nullptr);

  // The receive threads and the message processor call while the window
  // thread (this one) goes on.
  const char body[] = "action";
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread flips the operate right on alternate turns, out of step with its neighbour, so
    // the value changes from several threads at once.
    threads.emplace_back([player, &body, t] {
      for (int i = 0; i < 500; ++i) {
        player->ReceiveAction(body, sizeof(body));
        // A null body with zero length is part of every round.
        player->ReceiveAction(nullptr, 0);
        player->SetOperateRight(((i + t) & 1) != 0);
      }
      player->OnLeaveConference();
    });
  }
  for (std::thread& thread : threads)
    thread.join();

  // The leave notices reach the window thread as posted messages; a marker
  // posted after them proves they were handled without harm.
  HWND hwnd = static_cast<HWND>(player->GetWindowHandle());
  ::PostMessageW(hwnd, WM_NULL, 0, 0);
  MSG msg;
  // Draining the queue runs the posted leave notices and the WM_NULL marker on this thread before
  // the window is checked.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    ::DispatchMessageW(&msg);
  EXPECT_TRUE(::IsWindow(hwnd));
  EXPECT_EQ(callback.sends.load(), 0);
  KIV_DestoryFFPlayer(player);
}

TEST(MoviroPlayer, ClosingTheWindowHidesItAndKeepsTheObject)
{
  CFFplay* player = KIV_CreateFFPlayer();
  ASSERT_NE(player, nullptr);
  HWND hwnd = static_cast<HWND>(player->GetWindowHandle());
  ::ShowWindow(hwnd, SW_SHOW);
  EXPECT_TRUE(::IsWindowVisible(hwnd));
  ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
  // WM_CLOSE was sent, so it was handled before SendMessageW returned. The window must still
  // exist, hidden, with the same handle.
  EXPECT_TRUE(::IsWindow(hwnd));
  EXPECT_FALSE(::IsWindowVisible(hwnd));
  EXPECT_EQ(player->GetWindowHandle(), hwnd);
  KIV_DestoryFFPlayer(player);
}

TEST(MoviroPlayer, DestroyingNullDoesNothing)
{
  // Null comes first, so the null call must leave a later creation working.
  KIV_DestoryFFPlayer(nullptr);
  CFFplay* player = KIV_CreateFFPlayer();
  EXPECT_NE(player, nullptr);
  KIV_DestoryFFPlayer(player);
}

TEST(MoviroPlayer, FailSwitchMakesCreationFail)
{
  struct Case { const wchar_t* value; bool created; };
  // Only the exact value "1" makes creation fail; every other value listed still yields a player.
  const Case cases[] = {{L"1", false}, {L"0", true}, {L"", true}, {L"yes", true}};
  for (const Case& c : cases) {
    ScopedEnvironment fail(L"MOVIRO_FAIL_CREATE", c.value);
    CFFplay* player = KIV_CreateFFPlayer();
    // The value's address is streamed to tell the failing case apart, since the wide text is not
    // printed.
    EXPECT_EQ(player != nullptr, c.created) << static_cast<const void*>(c.value);
    // In the failing case this destroys null, which the export accepts.
    KIV_DestoryFFPlayer(player);
  }
}

TEST(MoviroPlayer, PlaysTheMediaFileNamedInItsCaption)
{
  const std::wstring path = TempFolder() + L"moviro_caption_test.avi";
  // Two colours of two frames each, 32 by 24 pixels at 10 frames a second. The test stops if the
  // file cannot be written.
  ASSERT_TRUE(movirotest::WriteSolidColourAvi(path, {RGB(250, 130, 10), RGB(20, 160, 200)}, 2, 32, 24, 10));
  {
    ScopedEnvironment media(L"MOVIRO_MEDIA", path.c_str());
    CFFplay* player = KIV_CreateFFPlayer();
    ASSERT_NE(player, nullptr);
    // The caption gains the file's name without its folder.
    EXPECT_EQ(WindowText(static_cast<HWND>(player->GetWindowHandle())), L"媒体播放器 - moviro_caption_test.avi");
    // Leaving the conference ends the file: back to the test picture.
    player->OnLeaveConference();
    MSG msg;
    // The leave notice arrives as a posted message, so the caption changes only once the queue is
    // pumped.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      ::DispatchMessageW(&msg);
    EXPECT_EQ(WindowText(static_cast<HWND>(player->GetWindowHandle())), L"媒体播放器");
    KIV_DestoryFFPlayer(player);
  }
  ::DeleteFileW(path.c_str());
}

// A file dropped from the shell: a DROPFILES block with wide, double-NUL
// terminated names, as the shell hands it over.
HDROP MakeDrop(const std::wstring& path)
{
  // The size is the header, the name and two terminating NULs. For a 10-character path that is
  // sizeof(DROPFILES) + 24 bytes.
  const size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
  // GMEM_ZEROINIT supplies both NULs, since the memcpy below copies only the characters.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  // pFiles is the offset from the block's start to the first name, here straight after the header.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  memcpy(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES), path.c_str(), path.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST(MoviroPlayer, PlaysAFileDroppedOntoItsWindow)
{
  const std::wstring path = TempFolder() + L"moviro_dropped.avi";
  ASSERT_TRUE(movirotest::WriteSolidColourAvi(path, {RGB(10, 20, 30)}, 3, 16, 16, 25));
  CFFplay* player = KIV_CreateFFPlayer();
  ASSERT_NE(player, nullptr);
  HWND hwnd = static_cast<HWND>(player->GetWindowHandle());
  EXPECT_TRUE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  ::SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(path)), 0);
  EXPECT_EQ(WindowText(hwnd), L"媒体播放器 - moviro_dropped.avi");
  KIV_DestoryFFPlayer(player);
  ::DeleteFileW(path.c_str());
}

TEST(MoviroPlayer, AFileItCannotPlayLeavesTheTestPicture)
{
  const std::wstring path = TempFolder() + L"moviro_not_a_video.avi";
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, "RIFF\x04\x00\x00\x00" "AVI ", 12, &written, nullptr);
  ::CloseHandle(file);
  // Both the 12-byte file and a name with no file behind it must still yield a player and leave
  // the plain caption.
  for (const std::wstring& media : {path, TempFolder() + L"moviro_missing.avi"}) {
    ScopedEnvironment env(L"MOVIRO_MEDIA", media.c_str());
    CFFplay* player = KIV_CreateFFPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(WindowText(static_cast<HWND>(player->GetWindowHandle())), L"媒体播放器");
    KIV_DestoryFFPlayer(player);
  }
  ::DeleteFileW(path.c_str());
}

}  // namespace
