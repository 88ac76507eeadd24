// Message boxes: through the test seam, a box is seen and answered without
// a person, also from inside a dialog's modal loop.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "TestResource.h"

#include <string>
#include <vector>

namespace {

// One box as the hook saw it: its owner, text, caption and style flags.
struct Shown {
    HWND owner;
    CString text;
    CString caption;
    UINT type;
};

// Records every box and answers with the given button.
class ScopedAnswer {
public:
    // Installs a hook that records each box and returns `answer`, and keeps the previous hook for
    // the destructor, so scopes nest. The hook holds `this`, so the object must stay where it is
    // while the hook is installed.
    explicit ScopedAnswer(int answer)
    {
        m_previous = AfxSetMessageBoxHook([this, answer](HWND owner, const CString& text, const CString& caption, UINT type) {
            shown.push_back({owner, text, caption, type});
            return answer;
        });
    }
    ~ScopedAnswer() { AfxSetMessageBoxHook(m_previous); }
    std::vector<Shown> shown;

private:
    AfxMessageBoxHook m_previous;
};

TEST(MessageBox, AfxMessageBoxGoesToTheHook)
{
    ScopedAnswer answer(IDOK);
    EXPECT_EQ(AfxMessageBox(L"服务器地址不能为空!", MB_ICONINFORMATION), IDOK);
    ASSERT_EQ(answer.shown.size(), 1u);
    EXPECT_STREQ(answer.shown[0].text.GetString(), L"服务器地址不能为空!");
    EXPECT_EQ(answer.shown[0].type, static_cast<UINT>(MB_ICONINFORMATION));
    // The text is loaded from the string resource, and the result is still IDOK because the hook
    // returns its fixed answer whatever the buttons are.
    EXPECT_EQ(AfxMessageBox(IDS_CONFIRM, MB_YESNO), IDOK);
    EXPECT_STREQ(answer.shown[1].text.GetString(), L"您确定退出系统吗?");
}

TEST(MessageBox, AWindowsQuestionGetsTheAnswerGiven)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    for (int given : {IDYES, IDNO}) {
        // A fresh hook on each pass starts `shown` empty, so exactly one record is expected per
        // question.
        ScopedAnswer answer(given);
        EXPECT_EQ(wnd.MessageBox(L"您确定退出系统吗?", L"提示", MB_YESNO | MB_ICONQUESTION), given);
        ASSERT_EQ(answer.shown.size(), 1u);
        EXPECT_EQ(answer.shown[0].owner, wnd.m_hWnd);
        EXPECT_STREQ(answer.shown[0].caption.GetString(), L"提示");
        EXPECT_EQ(answer.shown[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    }
}

TEST(MessageBox, TheHookIsRemovedWithItsScope)
{
    {
        ScopedAnswer outer(IDYES);
        {
            ScopedAnswer inner(IDNO);
            // Only the innermost hook sees the box, so the outer hook's record stays empty.
            EXPECT_EQ(AfxMessageBox(L"x", MB_YESNO), IDNO);
            EXPECT_TRUE(outer.shown.empty());
        }
        // The inner hook's destructor has put the outer hook back, so the outer hook answers this
        // box.
        EXPECT_EQ(AfxMessageBox(L"y", MB_YESNO), IDYES);
        EXPECT_EQ(outer.shown.size(), 1u);
    }
    // After both scopes the slot must be empty. Setting nullptr returns the previous hook and
    // leaves no hook installed.
    AfxMessageBoxHook none = AfxSetMessageBoxHook(nullptr);
    EXPECT_FALSE(static_cast<bool>(none));
}

const UINT WM_ASK = WM_APP + 30;

class CAskingDlg : public CDialog {
public:
    CAskingDlg() : CDialog(IDD_KEYS) {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Posting makes the question run inside the dialog's modal loop, after initialisation.
        PostMessage(WM_ASK);
        return TRUE;
    }
    afx_msg LRESULT OnAsk(WPARAM, LPARAM)
    {
        // The exit question of the launcher, asked inside the modal loop.
        int answer = MessageBox(L"您确定退出系统吗?", L"提示", MB_YESNO | MB_ICONQUESTION);
        // The answer becomes the dialog's result, so the test reads it from DoModal.
        EndDialog(answer);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAskingDlg, CDialog)
    ON_MESSAGE(WM_ASK, &CAskingDlg::OnAsk)
END_MESSAGE_MAP()

TEST(MessageBox, AQuestionInsideAModalDialogIsAnswered)
{
    ScopedAnswer answer(IDYES);
    CAskingDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDYES);
    ASSERT_EQ(answer.shown.size(), 1u);
    EXPECT_STREQ(answer.shown[0].text.GetString(), L"您确定退出系统吗?");
}

}  // namespace
