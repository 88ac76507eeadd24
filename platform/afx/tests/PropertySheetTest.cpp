// Property sheets: a sheet with two pages made by the system, attached to
// their objects; moving between pages, the pages' data and OK through the
// sheet's own loop.
#include <afxcmn.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include "TestResource.h"

namespace {

// Runs a modal two-page sheet through to OK with no person at the keyboard. The first page is
// marked to drive: on its first activation it posts itself WM_DRIVE, and the handler works in two
// posted steps. Step 1 reads the sheet's page and tab counts, types into its own edit and switches
// to the second page. Step 2 types into that page's edit and presses OK through the sheet. After
// DoModal returns, the test checks the counters each page kept and the text that DoDataExchange
// copied back into each page object.
const UINT WM_DRIVE = WM_APP + 50;

class CSettingsPage : public CPropertyPage {
public:
    CSettingsPage(UINT nIDTemplate, LPCTSTR lpszText) : CPropertyPage(nIDTemplate), text(lpszText) {}
    CString text;
    // Raised by the overrides below while the sheet runs, and read only after DoModal has
    // returned.
    int initCount = 0, activeCount = 0, leaveCount = 0, applyCount = 0;
    bool drives = false;  // the first page steps through the sheet

protected:
    BOOL OnInitDialog() override
    {
        ++initCount;
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override
    {
        // Only the first activation posts a message, so later visits to this page start nothing.
        // Posting, instead of acting here, lets the activation finish before the handler changes
        // pages.
        if (++activeCount == 1 && drives)
            PostMessage(WM_DRIVE, 1);
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        ++leaveCount;
        return CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override
    {
        ++applyCount;
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        CPropertyPage::DoDataExchange(pDX);
        // On init this fills the edit from text; on leaving the page or on OK it copies the edit
        // back into text. That is how the typed values reach the page objects.
        DDX_Text(pDX, IDC_PAGE_EDIT, text);
    }
    afx_msg LRESULT OnDrive(WPARAM wParam, LPARAM)
    {
        // The page's parent window is the sheet. FromHandlePermanent finds the CPropertySheet
        // object only for a window MFC has attached; otherwise the message is ignored.
        CPropertySheet* pSheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
        if (!pSheet)
            return 0;
        if (wParam == 1) {
            sheetPages = pSheet->GetPageCount();
            tabs = pSheet->GetTabControl()->GetItemCount();
            // The text is typed before the switch, so leaving this page runs its DDX and stores
            // 1280x720 in video.text.
            SetDlgItemText(IDC_PAGE_EDIT, L"1280x720");
            pSheet->SetActivePage(1);
            activeAfterSwitch = pSheet->GetActiveIndex();
            // Step 2 is posted so that it runs after the second page has been created and made
            // active.
            PostMessage(WM_DRIVE, 2);
        } else {
            // The active page is now the second one. The OK press goes through the sheet, which
            // makes the pages leave and apply before DoModal returns IDOK.
            pSheet->GetActivePage()->SetDlgItemText(IDC_PAGE_EDIT, L"回声消除");
            ::PostMessage(pSheet->m_hWnd, PSM_PRESSBUTTON, PSBTN_OK, 0);
        }
        return 0;
    }
    DECLARE_MESSAGE_MAP()

public:
    int sheetPages = 0, tabs = 0, activeAfterSwitch = -1;
};

BEGIN_MESSAGE_MAP(CSettingsPage, CPropertyPage)
    ON_MESSAGE(WM_DRIVE, &CSettingsPage::OnDrive)
END_MESSAGE_MAP()

TEST(PropertySheets, TwoPagesAreShownLeftAndAppliedThroughTheirObjects)
{
    CSettingsPage video(IDD_PAGE_VIDEO, L"640x480");
    CSettingsPage audio(IDD_PAGE_AUDIO, L"默认");
    video.drives = true;
    CPropertySheet sheet(L"高级设置");
    sheet.AddPage(&video);
    sheet.AddPage(&audio);
    // Blocks until step 2 presses OK.
    EXPECT_EQ(sheet.DoModal(), IDOK);

    EXPECT_EQ(video.sheetPages, 2);
    EXPECT_EQ(video.tabs, 2);
    EXPECT_EQ(video.activeAfterSwitch, 1);
    EXPECT_EQ(video.initCount, 1);
    EXPECT_EQ(audio.initCount, 1);
    EXPECT_EQ(video.leaveCount, 1);  // left for the second page
    EXPECT_GE(audio.leaveCount, 1);  // and the second one for OK
    EXPECT_EQ(video.applyCount, 1);
    EXPECT_EQ(audio.applyCount, 1);
    // Each page's data came back from its controls.
    EXPECT_STREQ(video.text.GetString(), L"1280x720");
    EXPECT_STREQ(audio.text.GetString(), L"回声消除");
    // When DoModal returns, the sheet and its pages have been destroyed, and their window handles
    // are cleared.
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(video.m_hWnd, nullptr);
}

}  // namespace
