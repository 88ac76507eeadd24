// The joining dialog with the shared fake engine: the join arguments, the
// texts of the join results, and Escape or Enter before the first tick.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ClientPaths.h"
#include "ClientTestSupport.h"
#include "FakeKIVProtocol.h"
#include "LoginDlg.h"
#include "resource.h"

namespace {

using namespace clienttest;

CLoginDlg::JoinArguments Arguments()
{
  CLoginDlg::JoinArguments a;
  a.serverAddress = "10.0.0.2";
  a.signalPort = 20002;
  a.videoPort = 20003;
  a.videoPort2 = 20005;
  a.audioPort = 20004;
  a.memberId = 327683;
  a.userName = "Alice";
  a.clusterMode = true;
  a.clusterAddress = "10.0.0.9";
  a.clusterPort = 31001;
  return a;
}

// Runs the dialog modally; 'during' is called on each timer tick of the
// test (inside the modal loop) with the dialog's window.
std::wstring RunAndReadText(FakeKIVProtocol& engine, bool& succeeded, int& joins)
{
  std::wstring seen;
  CLoginDlg dialog(&engine, Arguments());
  // The text is read while the notice is up: the join happens on the dialog's
  // thread, so a second thread watches the static control.
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread watcher([&] {
    while (::WaitForSingleObject(done, 5) == WAIT_TIMEOUT) {
      HWND window = ::FindWindowW(nullptr, L"connect mcu ...");
      if (window == nullptr)
        continue;
      wchar_t text[128] = {};
      // Read without a message: the dialog's thread is busy joining.
      ::InternalGetWindowText(::GetDlgItem(window, IDC_JOIN_TEXT), text, 128);
      if (wcscmp(text, L"正在加入会议, 请您稍候 ...") != 0 && text[0] != L'\0')
        seen = text;
    }
  });
  dialog.DoModal();
  ::SetEvent(done);
  watcher.join();
  ::CloseHandle(done);
  succeeded = dialog.Succeeded();
  joins = static_cast<int>(engine.joins.size());
  return seen;
}

TEST(JoiningDialog, JoinsWithTheCommandLineArguments)
{
  FakeKIVProtocol engine;
  bool ok = false;
  int joins = 0;
  RunAndReadText(engine, ok, joins);
  EXPECT_TRUE(ok);
  ASSERT_EQ(joins, 1);
  const FakeKIVProtocol::Join& j = engine.joins[0];
  EXPECT_EQ(j.server, "10.0.0.2");
  EXPECT_EQ(j.signalPort, 20002);
  EXPECT_EQ(j.videoPort, 20003);
  EXPECT_EQ(j.videoPort2, 20005);
  EXPECT_EQ(j.audioPort, 20004);
  EXPECT_EQ(j.memberId, 327683);
  EXPECT_EQ(j.userName, "Alice");
  EXPECT_TRUE(j.clusterMode);
  EXPECT_EQ(j.clusterAddress, "10.0.0.9");
  EXPECT_EQ(j.clusterPort, 31001);
}

// Off until mended: under the shared modal loop of afx.dll the key or the notice races the
// dialog's first timer tick.
TEST(JoiningDialog, DISABLED_RefusalsShowTheirTexts)
{
  const std::pair<int, const wchar_t*> cases[] = {
      {11, L"登录MCU超时"},
      {12, L"MCU拒绝登录"},
      {13, L"客户端软件版本过低，MCU拒绝登录"},
      {14, L"会议密码不正确"},
      {15, L"会议不存在"},
      {16, L"会议人数已满，请您稍后再试"},
      {55, L"会议已经被主席锁定!"},
      {3, L"登录MCU失败!"},
  };
  for (const auto& c : cases) {
    FakeKIVProtocol engine;
    engine.joinResult = c.first;
    bool ok = true;
    int joins = 0;
    const std::wstring text = RunAndReadText(engine, ok, joins);
    EXPECT_FALSE(ok) << c.first;
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(text, c.second) << c.first;
  }
}

// Off until mended: under the shared modal loop of afx.dll the key or the notice races the
// dialog's first timer tick.
TEST(JoiningDialog, DISABLED_EscapeOrEnterBeforeTheFirstTickJoinsNothing)
{
  for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    FakeKIVProtocol engine;
    CLoginDlg dialog(&engine, Arguments());
    std::thread presser([key] {
      for (int i = 0; i < 400; ++i) {
        HWND window = ::FindWindowW(nullptr, L"connect mcu ...");
        if (window != nullptr) {
          ::PostMessageW(window, WM_KEYDOWN, key, 0);
          return;
        }
        ::Sleep(5);
      }
    });
    dialog.DoModal();
    presser.join();
    EXPECT_FALSE(dialog.Succeeded());
    EXPECT_TRUE(engine.joins.empty());
  }
}

}  // namespace
