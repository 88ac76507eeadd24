// The login window over a stand-in engine: what it shows from
// "conference.ini", the checks before a login, the texts of refused logins,
// what a successful login saves and opens, and the keys it reacts to.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <ptlib.h>
#include <ptlib/config.h>

#include "ConfListDlg.h"
#include "FakeKIVProtocol.h"
#include "GuiTestSupport.h"
#include "PasswordProtection.h"
#include "Screenshot.h"
#include "launchDlg.h"

namespace {

using namespace ridtest;

::testing::Environment* const gdiplus = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

class RidureLoginDialog : public ::testing::Test
{
protected:
  void WriteIni(const std::string& text)
  {
    // The dialog takes its fields from this file, so it must be written before Open.
    std::ofstream out(m_folder.IniPath(), std::ios::binary);
    out << text;
  }
  void Open()
  {
    // Passing m_engine makes the dialog use it. Its loginResult decides what each login returns,
    // and logins records every attempt.
    m_dialog.reset(new ClaunchDlg(m_folder.Environment(&m_engine)));
    ASSERT_TRUE(m_dialog->Create(IDD_LAUNCH_DIALOG));
    m_dialog->ShowWindow(SW_SHOW);
    PumpPosted();
  }
  void TearDown() override
  {
    // Destroying the window and pumping here lets its logout and posted messages finish while
    // m_engine still exists.
    m_dialog.reset();
    PumpPosted();
  }
  std::wstring Text(int id)
  {
    CString text;
    m_dialog->GetDlgItemText(id, text);
    return text.GetString();
  }
  void Type(int id, const wchar_t* text) { m_dialog->SetDlgItemText(id, text); }
  void Click(int id) { m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  TestProgramFolder m_folder;
  FakeKIVProtocol m_engine;
  std::unique_ptr<ClaunchDlg> m_dialog;
};

TEST_F(RidureLoginDialog, ShowsTheRememberedServersAccountAndPassword)
{
  PString stored;
  ASSERT_TRUE(ProtectPassword("pw-1", stored));
  WriteIni("[PARAMS]\r\nserver_1=10.0.0.2\r\nserver_2=mgr.example:20005\r\nserver_4=10.0.0.9\r\n"
           "account=alice\r\nremember_password=1\r\npassword=" + std::string(stored) + "\r\n");
  Open();

  CComboBox* box = static_cast<CComboBox*>(m_dialog->GetDlgItem(IDC_COMBO_SERVER));
  ASSERT_EQ(box->GetCount(), 3);
  CString item;
  box->GetLBText(0, item);
  EXPECT_EQ(std::wstring(item.GetString()), L"10.0.0.2");
  box->GetLBText(1, item);
  EXPECT_EQ(std::wstring(item.GetString()), L"mgr.example:20005");
  box->GetLBText(2, item);
  EXPECT_EQ(std::wstring(item.GetString()), L"10.0.0.9");
  EXPECT_EQ(box->GetCurSel(), 0);
  EXPECT_EQ(Text(IDC_EDIT_ACCOUNT), L"alice");
  EXPECT_EQ(Text(IDC_EDIT_PASSWORD), L"pw-1");
  EXPECT_EQ(m_dialog->IsDlgButtonChecked(IDC_CHECK_REMEMBER), static_cast<UINT>(BST_CHECKED));

  CString title;
  m_dialog->GetWindowText(title);
  EXPECT_EQ(std::wstring(title.GetString()), L"登录服务器");
  // The loop treats IDC_STATIC_SERVER to IDC_STATIC_REMEMBER as consecutive ids. Every label must
  // be blank, and the close button hidden.
  for (int id = IDC_STATIC_SERVER; id <= IDC_STATIC_REMEMBER; ++id)
    EXPECT_EQ(Text(id), L"") << id;
  EXPECT_FALSE(m_dialog->GetDlgItem(IDC_BTN_CLOSE)->IsWindowVisible());
  EXPECT_TRUE(m_dialog->GetDlgItem(IDC_BTN_LOGIN)->IsWindowVisible());
}

TEST_F(RidureLoginDialog, PasswordStaysEmptyWhenNotRemembered)
{
  PString stored;
  ASSERT_TRUE(ProtectPassword("pw-1", stored));
  // A valid protected password is present, but with remember_password=0 neither the field nor the
  // box is filled.
  WriteIni("[PARAMS]\r\naccount=alice\r\nremember_password=0\r\npassword=" + std::string(stored) + "\r\n");
  Open();
  EXPECT_EQ(Text(IDC_EDIT_PASSWORD), L"");
  EXPECT_EQ(m_dialog->IsDlgButtonChecked(IDC_CHECK_REMEMBER), static_cast<UINT>(BST_UNCHECKED));
}

TEST_F(RidureLoginDialog, EmptyFieldsAreReportedInOrderWithoutLoggingIn)
{
  struct Row { const wchar_t* server; const wchar_t* account; const wchar_t* password; const wchar_t* text; };
  const Row rows[] = {
      {L"", L"", L"", L"服务器地址不能为空!"},
      {L"", L"alice", L"pw", L"服务器地址不能为空!"},
      {L"10.0.0.1", L"", L"", L"登录账号不能为空!"},
      {L"10.0.0.1", L"alice", L"", L"登录密码不能为空!"},
  };
  // The fields are checked in order: server, account, password. The first empty one decides the
  // text, so an empty server wins even when the others are filled. The engine is never called.
  Open();
  MessageBoxRecorder boxes;
  for (const Row& row : rows) {
    boxes.Clear();
    Type(IDC_COMBO_SERVER, row.server);
    Type(IDC_EDIT_ACCOUNT, row.account);
    Type(IDC_EDIT_PASSWORD, row.password);
    Click(IDC_BTN_LOGIN);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u) << row.text;
    EXPECT_EQ(shown[0].text, row.text);
    EXPECT_EQ(shown[0].caption, L"提示");
    EXPECT_EQ(shown[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  }
  EXPECT_TRUE(m_engine.logins.empty());
}

TEST_F(RidureLoginDialog, RefusedLoginsShowTheirTextAndKeepTheWindow)
{
  struct Row { int result; const wchar_t* text; };
  const Row rows[] = {
      {2, L"传输参数错误"},
      {4, L"服务器拒绝登录"},
      {5, L"软件版本过低，服务器拒绝登录"},
      {6, L"账号或者密码不正确"},
      {7, L"服务器链接过载"},
      {8, L"账号已登录"},
      {9, L"服务器内部错误"},
      {56, L"账号已经被冻结"},
      {57, L"服务器在线人数过载"},
      {58, L"PC终端连接数量超出限制"},
      {1, L"无法连接到目标服务器,请您检查网络!"},
      {3, L"无法连接到目标服务器,请您检查网络!"},
      {-1, L"无法连接到目标服务器,请您检查网络!"},
      {10, L"无法连接到目标服务器,请您检查网络!"},
  };
  // Each refusal leaves the fields and opens no list window, so one set of typed fields serves
  // every row. Results 1, 3, -1 and 10 fall back to the network text.
  Open();
  MessageBoxRecorder boxes;
  Type(IDC_COMBO_SERVER, L"10.0.0.1");
  Type(IDC_EDIT_ACCOUNT, L"alice");
  Type(IDC_EDIT_PASSWORD, L"pw");
  for (const Row& row : rows) {
    boxes.Clear();
    m_engine.loginResult = row.result;
    Click(IDC_BTN_LOGIN);
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u) << row.result;
    EXPECT_EQ(shown[0].text, row.text) << row.result;
    EXPECT_EQ(shown[0].caption, L"提示");
    EXPECT_EQ(shown[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(m_dialog->GetConfListDlg(), nullptr);
    EXPECT_EQ(Text(IDC_EDIT_ACCOUNT), L"alice");
  }
  // Every row reached the engine exactly once.
  EXPECT_EQ(m_engine.logins.size(), sizeof(rows) / sizeof(rows[0]));
  // Nothing is saved after a refused login.
  PConfig config(m_folder.IniPath().c_str(), "PARAMS");
  EXPECT_TRUE(config.GetString("server_1", "").IsEmpty());
}

TEST_F(RidureLoginDialog, AddressGetsTheDefaultPortOnlyWhenItHasNone)
{
  Open();
  MessageBoxRecorder boxes;
  // Result 6 refuses both logins, so the window stays open and the second address can be typed.
  m_engine.loginResult = 6;
  Type(IDC_EDIT_ACCOUNT, L"alice");
  Type(IDC_EDIT_PASSWORD, L"secret");
  Type(IDC_COMBO_SERVER, L"10.1.2.3");
  Click(IDC_BTN_LOGIN);
  Type(IDC_COMBO_SERVER, L"10.1.2.3:30001");
  Click(IDC_BTN_LOGIN);
  ASSERT_EQ(m_engine.logins.size(), 2u);
  EXPECT_EQ(m_engine.logins[0].account, "alice");
  EXPECT_EQ(m_engine.logins[0].password, "secret");
  EXPECT_EQ(m_engine.logins[0].address, "10.1.2.3:20001");
  EXPECT_EQ(m_engine.logins[1].address, "10.1.2.3:30001");
}

TEST_F(RidureLoginDialog, SuccessSavesTheFieldsAndOpensTheListOnce)
{
  WriteIni("[PARAMS]\r\nserver_1=a\r\nserver_2=b\r\nserver_3=10.0.0.7\r\n");
  Open();
  MessageBoxRecorder boxes;
  Type(IDC_COMBO_SERVER, L"10.0.0.7");
  Type(IDC_EDIT_ACCOUNT, L"alice");
  Type(IDC_EDIT_PASSWORD, L"secret");
  m_dialog->CheckDlgButton(IDC_CHECK_REMEMBER, BST_CHECKED);
  Click(IDC_BTN_LOGIN);
  EXPECT_TRUE(boxes.Boxes().empty());

  PConfig config(m_folder.IniPath().c_str(), "PARAMS");
  EXPECT_EQ(std::string(config.GetString("server_1", "")), "10.0.0.7");
  EXPECT_EQ(std::string(config.GetString("server_2", "")), "a");
  EXPECT_EQ(std::string(config.GetString("server_3", "")), "b");
  // With the default "x", this check passes only if server_4 is read as an empty value.
  EXPECT_EQ(std::string(config.GetString("server_4", "x")), "");
  EXPECT_EQ(std::string(config.GetString("account", "")), "alice");
  EXPECT_TRUE(config.GetBoolean("remember_password", false));
  PString opened;
  ASSERT_TRUE(UnprotectPassword(config.GetString("password", ""), opened));
  EXPECT_EQ(std::string(opened), "secret");

  // The login window is the invisible owner now; the list window shows.
  CRect rect;
  // After a login the dialog shrinks to zero size and takes a new title. It owns the list window,
  // which is registered as the engine's manager callback.
  m_dialog->GetWindowRect(&rect);
  EXPECT_EQ(rect.Width(), 0);
  EXPECT_EQ(rect.Height(), 0);
  CString title;
  m_dialog->GetWindowText(title);
  EXPECT_EQ(std::wstring(title.GetString()), L"KIV会议向导");
  CConfListDlg* list = m_dialog->GetConfListDlg();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsWindowVisible());
  EXPECT_EQ(::GetWindow(list->m_hWnd, GW_OWNER), m_dialog->m_hWnd);
  EXPECT_EQ(m_engine.mgrCallback.load(), static_cast<CMGRCallback*>(list));

  // A second login is ignored.
  Click(IDC_BTN_LOGIN);
  // The engine saw only one login, and the callback was set only once.
  EXPECT_EQ(m_engine.logins.size(), 1u);
  EXPECT_EQ(m_dialog->GetConfListDlg(), list);
  EXPECT_EQ(m_engine.setMgrCallbackCalls.load(), 1);
}

TEST_F(RidureLoginDialog, EnterLogsInAndEscapeDoesNothing)
{
  Open();
  MessageBoxRecorder boxes;
  m_engine.loginResult = 6;
  Type(IDC_COMBO_SERVER, L"10.0.0.1");
  Type(IDC_EDIT_ACCOUNT, L"alice");
  Type(IDC_EDIT_PASSWORD, L"pw");

  MSG escape = {m_dialog->GetDlgItem(IDC_EDIT_ACCOUNT)->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
  // WalkPreTranslateTree returns true when a window on the path handled the key, so both keys are
  // consumed. Escape leaves the window open, and Enter logs in (refused here by result 6).
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(m_dialog->m_hWnd, &escape));
  EXPECT_TRUE(m_dialog->IsWindowVisible());
  EXPECT_TRUE(m_engine.logins.empty());

  MSG enter = {m_dialog->GetDlgItem(IDC_EDIT_PASSWORD)->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(m_dialog->m_hWnd, &enter));
  EXPECT_EQ(m_engine.logins.size(), 1u);
}

TEST_F(RidureLoginDialog, ClosingTheWindowLogsOut)
{
  Open();
  EXPECT_EQ(m_engine.logouts.load(), 0);
  m_dialog->DestroyWindow();
  // Destroying the window logs out once, even though no login took place.
  EXPECT_EQ(m_engine.logouts.load(), 1);
}

TEST_F(RidureLoginDialog, LeftButtonInTheCloseAreaEndsTheDialog)
{
  Open();
  CRect client;
  m_dialog->GetClientRect(&client);
  // A click 5 pixels from the right edge and 5 from the top falls in the close area.
  m_dialog->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 5, 5));
  EXPECT_TRUE(PumpUntil([&] { return !m_dialog->IsWindowVisible(); }, 10000));   // a modeless dialog hides when it ends
}

TEST_F(RidureLoginDialog, Screenshot)
{
  WriteIni("[PARAMS]\r\nserver_1=192.168.1.20\r\nserver_2=10.0.0.2\r\naccount=\xD5\xC5\xC8\xFD\r\n");
  Open();
  m_dialog->SetDlgItemText(IDC_EDIT_PASSWORD, L"secret");
  // Forces an immediate full repaint, children included, so the screenshot holds the finished
  // drawing.
  m_dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  PumpPosted();
  const std::wstring path = BinFolder() + L"ridure_login.png";
  // The PNG is saved into the binaries' folder. The checks below read the live controls, not the
  // image.
  EXPECT_TRUE(kivtest::SaveScreenshotPng(m_dialog->m_hWnd, path.c_str()));

  // What it shows: the remembered server and account, the password field,
  // and the fields on white over the skin.
  EXPECT_EQ(Text(IDC_COMBO_SERVER), L"192.168.1.20");
  EXPECT_EQ(Text(IDC_EDIT_ACCOUNT), L"张三");
  EXPECT_EQ(Text(IDC_EDIT_PASSWORD), L"secret");
  EXPECT_TRUE(m_dialog->GetDlgItem(IDC_EDIT_PASSWORD)->GetStyle() & ES_PASSWORD);
  CRect field;
  m_dialog->GetDlgItem(IDC_EDIT_ACCOUNT)->GetClientRect(&field);
  // A pixel 2 in from the account field's right edge, at half its height, must be white.
  EXPECT_EQ(PrintedPixel(m_dialog->GetDlgItem(IDC_EDIT_ACCOUNT)->m_hWnd, field.right - 2, field.Height() / 2),
            RGB(255, 255, 255));
}

}  // namespace
