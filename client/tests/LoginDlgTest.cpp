// The joining dialog with the shared fake engine: the join arguments, the
// texts of the join results, and Escape or Enter before the first tick.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>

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

// The joining dialog as the tests watch it, from inside its own thread (no
// search of the desktop, where another test program's dialog of the same
// title may be up):
// - the key, when one is given, is queued as the dialog comes up, so it is
//   there before the first timer tick (a tick is made only when the queue
//   is empty, a second later);
// - the text the dialog shows is read when it ends, that is after a refusal
//   has been on screen for its time.
class WatchedLoginDlg : public CLoginDlg
{
public:
  WatchedLoginDlg(FakeKIVProtocol* engine, WPARAM key = 0) : CLoginDlg(engine, Arguments()), m_key(key) {}

  const std::wstring& ShownAtTheEnd() const { return m_shown; }

protected:
  BOOL OnInitDialog() override
  {
    const BOOL focus = CLoginDlg::OnInitDialog();
    if (m_key != 0)
      PostMessage(WM_KEYDOWN, m_key, 0);
    return focus;
  }
  void OnOK() override
  {
    Remember();
    CLoginDlg::OnOK();
  }
  void OnCancel() override
  {
    Remember();
    CLoginDlg::OnCancel();
  }

private:
  void Remember()
  {
    wchar_t text[128] = {};
    ::GetDlgItemTextW(m_hWnd, IDC_JOIN_TEXT, text, 128);
    m_shown = text;
  }

  WPARAM m_key;
  std::wstring m_shown;
};

// Runs the dialog modally and returns the text it showed when it ended.
std::wstring RunAndReadText(FakeKIVProtocol& engine, bool& succeeded, int& joins)
{
  WatchedLoginDlg dialog(&engine);
  dialog.DoModal();
  succeeded = dialog.Succeeded();
  joins = static_cast<int>(engine.joins.size());
  return dialog.ShownAtTheEnd();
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

// Each refusal in a test of its own: every one stays on screen for its
// notice time, which together would make one long test under load.
struct Refusal
{
  int result;
  const wchar_t* text;
};

class JoiningDialogRefusal : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(JoiningDialogRefusal, ShowsItsText)
{
  const Refusal& c = GetParam();
  FakeKIVProtocol engine;
  engine.joinResult = c.result;
  bool ok = true;
  int joins = 0;
  const std::wstring text = RunAndReadText(engine, ok, joins);
  EXPECT_FALSE(ok);
  EXPECT_EQ(joins, 1);
  EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(JoiningDialog, JoiningDialogRefusal,
                         ::testing::Values(Refusal{11, L"登录MCU超时"}, Refusal{12, L"MCU拒绝登录"},
                                           Refusal{13, L"客户端软件版本过低，MCU拒绝登录"},
                                           Refusal{14, L"会议密码不正确"}, Refusal{15, L"会议不存在"},
                                           Refusal{16, L"会议人数已满，请您稍后再试"},
                                           Refusal{55, L"会议已经被主席锁定!"}, Refusal{3, L"登录MCU失败!"}),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           return "Result" + std::to_string(info.param.result);
                         });

TEST(JoiningDialog, EscapeOrEnterBeforeTheFirstTickJoinsNothing)
{
  for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    FakeKIVProtocol engine;
    WatchedLoginDlg dialog(&engine, key);
    dialog.DoModal();
    EXPECT_FALSE(dialog.Succeeded()) << key;
    EXPECT_TRUE(engine.joins.empty()) << key;
    // It ended on the key, still showing its first notice.
    EXPECT_EQ(dialog.ShownAtTheEnd(), L"正在加入会议, 请您稍候 ...") << key;
  }
}

}  // namespace
