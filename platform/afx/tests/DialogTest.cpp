// CDialog: dialogs from templates, run modally in their own loop (driven
// here by messages posted inside that loop), Enter and Escape as the
// dialog's pre-translation decides, data exchange, modeless dialogs, and
// the modal loop's end by WM_QUIT.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "TestResource.h"
#include "TestSupport.h"

#include <functional>
#include <ostream>
#include <string>

namespace {

const UINT WM_TEST_STEP = WM_APP + 20;
const int kEndedByStep = 77;

// How a dialog treats Enter and Escape in its pre-translation.
enum class KeyPolicy {
    Default,    // the system's: Enter is the default button (IDOK), Escape IDCANCEL
    Swallow,    // the client's dialogs: neither key does anything
    EnterActs,  // login and chat: Enter runs the dialog's action, Escape is swallowed
};

class CKeysDlg : public CDialog {
public:
    explicit CKeysDlg(KeyPolicy policy) : CDialog(IDD_KEYS), m_policy(policy) {}

    std::function<void(CKeysDlg&)> onInit;  // posts what drives the dialog
    int actions = 0;
    int keyDownsSeen = 0;
    int initCount = 0;
    int idleKicks = 0;
    CString text = L"会议";
    int number = 15;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
            ++keyDownsSeen;
            if (m_policy == KeyPolicy::Swallow)
                return TRUE;
            if (m_policy == KeyPolicy::EnterActs) {
                if (pMsg->wParam == VK_RETURN)
                    ++actions;
                return TRUE;
            }
        }
        return CDialog::PreTranslateMessage(pMsg);
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Text(pDX, IDC_EDIT, text);
        DDX_Text(pDX, IDC_NUMBER, number);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        ++initCount;
        if (onInit)
            onInit(*this);
        return TRUE;
    }
    afx_msg LRESULT OnStep(WPARAM wParam, LPARAM)
    {
        EndDialog(static_cast<int>(wParam));
        return 0;
    }
    afx_msg LRESULT OnKickIdle(WPARAM wParam, LPARAM)
    {
        if (wParam == MSGF_DIALOGBOX)
            ++idleKicks;
        return FALSE;  // no more idle work
    }
    DECLARE_MESSAGE_MAP()

private:
    KeyPolicy m_policy;
};

BEGIN_MESSAGE_MAP(CKeysDlg, CDialog)
    ON_MESSAGE(WM_TEST_STEP, &CKeysDlg::OnStep)
    ON_MESSAGE(WM_KICKIDLE, &CKeysDlg::OnKickIdle)
END_MESSAGE_MAP()

struct KeyCase {
    const char* name;
    KeyPolicy policy;
    WPARAM key;
    INT_PTR result;
    int actions;
};

const KeyCase kKeyCases[] = {
    {"DefaultEnterIsOk", KeyPolicy::Default, VK_RETURN, IDOK, 0},
    {"DefaultEscapeIsCancel", KeyPolicy::Default, VK_ESCAPE, IDCANCEL, 0},
    {"SwallowedEnterDoesNothing", KeyPolicy::Swallow, VK_RETURN, kEndedByStep, 0},
    {"SwallowedEscapeDoesNothing", KeyPolicy::Swallow, VK_ESCAPE, kEndedByStep, 0},
    {"EnterRunsTheAction", KeyPolicy::EnterActs, VK_RETURN, kEndedByStep, 1},
    {"EscapeBesideAnEnterActionIsSwallowed", KeyPolicy::EnterActs, VK_ESCAPE, kEndedByStep, 0},
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class DialogKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DialogKeys, EnterAndEscapeGoThroughPreTranslateMessage)
{
    const KeyCase& c = GetParam();
    CKeysDlg dlg(c.policy);
    dlg.onInit = [&](CKeysDlg& d) {
        // The key arrives at the focused edit, as typed; then a step that
        // ends the dialog if the key did not.
        CWnd* pEdit = d.GetDlgItem(IDC_EDIT);
        pEdit->SetFocus();
        pEdit->PostMessage(WM_KEYDOWN, c.key, 1);
        d.PostMessage(WM_TEST_STEP, kEndedByStep);
    };
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(dlg.keyDownsSeen, 1);
    EXPECT_EQ(dlg.actions, c.actions);
    EXPECT_EQ(dlg.m_hWnd, nullptr);  // the modal dialog is gone when DoModal returns
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

bool g_visibleAtTick = false;
const CKeysDlg* g_ticking = nullptr;
int g_ticks = 0;

// Ends the dialog at the first tick after its loop went idle: on a loaded
// machine the first tick may come before that. A loop that never goes idle
// is ended after 200 ticks.
void CALLBACK EndOnTick(HWND hWnd, UINT, UINT_PTR nIDEvent, DWORD)
{
    if (g_ticking->idleKicks == 0 && ++g_ticks < 200)
        return;
    ::KillTimer(hWnd, nIDEvent);
    g_visibleAtTick = ::IsWindowVisible(hWnd) != FALSE;
    ::PostMessage(hWnd, WM_TEST_STEP, 1234, 0);
}

TEST(Dialog, ModalDialogIsShownAndATimerInsideItsLoopEndsIt)
{
    g_visibleAtTick = false;
    g_ticks = 0;
    CKeysDlg dlg(KeyPolicy::Default);
    g_ticking = &dlg;
    dlg.onInit = [](CKeysDlg& d) {
        d.PostMessage(WM_TEST_STEP + 1);  // no handler: default processing, the loop goes on
        d.SetTimer(9, 50, EndOnTick);
    };
    EXPECT_EQ(dlg.DoModal(), 1234);
    EXPECT_TRUE(g_visibleAtTick);  // shown when the loop first went idle
    EXPECT_GT(dlg.idleKicks, 0);   // and told so (WM_KICKIDLE)
    EXPECT_EQ(dlg.initCount, 1);
}

TEST(Dialog, DataExchangeFillsTheControlsAndReadsThemBack)
{
    CKeysDlg dlg(KeyPolicy::Default);
    CString shownText;
    UINT shownNumber = 0;
    dlg.onInit = [&](CKeysDlg& d) {
        d.GetDlgItemText(IDC_EDIT, shownText);
        shownNumber = d.GetDlgItemInt(IDC_NUMBER);
        d.SetDlgItemText(IDC_EDIT, L"服务器地址");
        d.SetDlgItemText(IDC_NUMBER, L" 20001 ");
        d.PostMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(shownText.GetString(), L"会议");
    EXPECT_EQ(shownNumber, 15u);
    EXPECT_STREQ(dlg.text.GetString(), L"服务器地址");
    EXPECT_EQ(dlg.number, 20001);
}

TEST(Dialog, OkWithATextThatIsNoNumberKeepsTheDialogOpen)
{
    CKeysDlg dlg(KeyPolicy::Default);
    dlg.onInit = [&](CKeysDlg& d) {
        d.SetDlgItemText(IDC_NUMBER, L"12ab");
        d.PostMessage(WM_COMMAND, IDOK);
        d.PostMessage(WM_TEST_STEP, kEndedByStep);
    };
    EXPECT_EQ(dlg.DoModal(), kEndedByStep);
    EXPECT_EQ(dlg.number, 15);
}

class CEndsAtOnceDlg : public CDialog {
public:
    CEndsAtOnceDlg() : CDialog(IDD_INIT_ENDS) {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        EndDialog(42);
        return TRUE;
    }
};

TEST(Dialog, EndDialogInOnInitDialogEndsBeforeTheLoop)
{
    CEndsAtOnceDlg dlg;
    EXPECT_EQ(dlg.DoModal(), 42);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, AQuitMessageEndsTheModalLoopAndIsPostedAgain)
{
    // The launcher's list window ends the program by posting a quit message
    // while the login dialog's modal loop runs.
    CKeysDlg dlg(KeyPolicy::Default);
    dlg.onInit = [](CKeysDlg&) { ::PostQuitMessage(3); };
    EXPECT_EQ(dlg.DoModal(), -1);
    MSG msg;
    ASSERT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST(Dialog, AModalDialogDisablesItsOwnerWhileItRuns)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    struct COwnedDlg : CKeysDlg {
        explicit COwnedDlg(CWnd* pParent) : CKeysDlg(KeyPolicy::Default) { m_pParentWnd = pParent; }
    } owned(&owner);
    BOOL ownerEnabledInside = TRUE;
    HWND dialogOwner = nullptr;
    owned.onInit = [&](CKeysDlg& d) {
        ownerEnabledInside = owner.IsWindowEnabled();
        dialogOwner = ::GetWindow(d.m_hWnd, GW_OWNER);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    };
    EXPECT_EQ(owned.DoModal(), IDCANCEL);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_EQ(dialogOwner, owner.m_hWnd);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST(Dialog, ModelessDialogPumpsThroughTheCallersLoop)
{
    CKeysDlg dlg(KeyPolicy::EnterActs);
    ASSERT_TRUE(dlg.Create(IDD_KEYS));
    EXPECT_EQ(dlg.initCount, 1);
    EXPECT_STREQ([&] { CString s; dlg.GetDlgItemText(IDC_EDIT, s); return s; }().GetString(), L"会议");
    CWnd* pEdit = dlg.GetDlgItem(IDC_EDIT);
    pEdit->PostMessage(WM_KEYDOWN, VK_RETURN, 1);
    pEdit->PostMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(afxtest::PumpUntil([&] { return dlg.keyDownsSeen == 2; }));
    EXPECT_EQ(dlg.actions, 1);
    EXPECT_NE(dlg.m_hWnd, nullptr);  // Escape did not end it
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, MissingTemplateFailsWithoutAWindow)
{
    CDialog dlg(4711);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create(4711));
}

}  // namespace
