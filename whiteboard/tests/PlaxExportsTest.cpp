// plax.dll as the engine binds it: through its two exports, with the
// module's own application object started by the DLL's entry.
#include <windows.h>

#include <gtest/gtest.h>

#include "Whiteboard.h"

extern "C" __declspec(dllimport) CWhiteboard* KIV_CreateWhiteboard();
extern "C" __declspec(dllimport) void KIV_DestoryWhiteboard(CWhiteboard* whiteboard);

TEST(PlaxExports, CreateMakesAHiddenFrameThatOutlivesTheObject)
{
  CWhiteboard* whiteboard = KIV_CreateWhiteboard();
  ASSERT_NE(whiteboard, nullptr);
  HWND frame = static_cast<HWND>(whiteboard->GetWindowHandle());
  ASSERT_TRUE(::IsWindow(frame));
  EXPECT_FALSE(::IsWindowVisible(frame));
  wchar_t title[16] = {};
  ::GetWindowTextW(frame, title, 16);
  EXPECT_STREQ(title, L"Plax");
  EXPECT_EQ(::GetWindowLongPtrW(frame, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_EQ(::GetParent(frame), nullptr);

  // No record, or an empty one, is refused and nothing is posted.
  const char record[72] = {};
  EXPECT_FALSE(whiteboard->ReceiveAction(nullptr, 72));
  EXPECT_FALSE(whiteboard->ReceiveAction(record, 0));
  MSG msg;
  EXPECT_FALSE(::PeekMessageW(&msg, frame, WM_USER + 100, WM_USER + 100, PM_NOREMOVE));
  EXPECT_TRUE(whiteboard->ReceiveAction(record, sizeof record));
  EXPECT_TRUE(::PeekMessageW(&msg, frame, WM_USER + 100, WM_USER + 100, PM_NOREMOVE));

  KIV_DestoryWhiteboard(whiteboard);
  // The client keeps showing the window after the engine lets go.
  EXPECT_TRUE(::IsWindow(frame));
  ::DestroyWindow(frame);
}

TEST(PlaxExports, DestroyingNothingDoesNothing)
{
  KIV_DestoryWhiteboard(nullptr);
  // Still usable after that.
  CWhiteboard* whiteboard = KIV_CreateWhiteboard();
  ASSERT_NE(whiteboard, nullptr);
  HWND frame = static_cast<HWND>(whiteboard->GetWindowHandle());
  KIV_DestoryWhiteboard(whiteboard);
  ::DestroyWindow(frame);
}
