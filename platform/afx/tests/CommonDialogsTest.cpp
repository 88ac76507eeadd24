// Common dialogs answered through their hook: each dialog shows the hook
// what it was asked, takes the answer from the same fields the system's
// dialog fills, and a cancel leaves the answer alone.
#include <afxwin.h>

#include <gtest/gtest.h>

namespace {

// Sets a hook for one test and takes it away again.
class HookScope {
public:
    // Installs the hook for one scope and clears it with nullptr in the destructor, so a hook
    // never outlives its test.
    explicit HookScope(AfxCommonDialogHook hook) { AfxSetCommonDialogHook(std::move(hook)); }
    ~HookScope() { AfxSetCommonDialogHook(nullptr); }
};

TEST(CommonDialogs, FileDialogShowsItsFilterAndTakesThePath)
{
    CString filterSeen;
    bool open = false;
    HookScope scope([&](CCommonDialog& dialog) -> INT_PTR {
        // This hook answers file dialogs only; any other dialog is cancelled.
        CFileDialog* pFile = dynamic_cast<CFileDialog*>(&dialog);
        if (!pFile)
            return IDCANCEL;
        open = pFile->m_bOpenFileDialog != FALSE;
        // The "|" filter becomes zero-separated parts, so reading it as a string stops at the
        // first zero and gives "演示文稿 (*.ppt)"; the pattern "*.ppt" starts just past that zero.
        filterSeen = pFile->m_ofn.lpstrFilter;  // the first part, up to its zero
        EXPECT_STREQ(pFile->m_ofn.lpstrFilter + filterSeen.GetLength() + 1, L"*.ppt");
        pFile->SetPathName(L"C:\\会议\\议程.ppt");
        return IDOK;
    });
    CFileDialog dialog(TRUE, L"ppt", nullptr, OFN_FILEMUSTEXIST, L"演示文稿 (*.ppt)|*.ppt|所有文件 (*.*)|*.*||");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(open);
    EXPECT_STREQ(filterSeen.GetString(), L"演示文稿 (*.ppt)");
    EXPECT_STREQ(dialog.GetPathName().GetString(), L"C:\\会议\\议程.ppt");
    // From "C:\会议\议程.ppt" the name is what follows the last backslash, the extension what follows
    // the dot, and the title is the name without it.
    EXPECT_STREQ(dialog.GetFileName().GetString(), L"议程.ppt");
    EXPECT_STREQ(dialog.GetFileExt().GetString(), L"ppt");
    EXPECT_STREQ(dialog.GetFileTitle().GetString(), L"议程");
}

TEST(CommonDialogs, ColourFontAndFolderDialogsTakeTheirAnswers)
{
    HookScope scope([](CCommonDialog& dialog) -> INT_PTR {
        if (CColorDialog* pColour = dynamic_cast<CColorDialog*>(&dialog)) {
            // The colour passed to the constructor arrives as rgbResult, and whatever the hook
            // leaves there is what GetColor returns.
            EXPECT_EQ(pColour->m_cc.rgbResult, RGB(186, 211, 252));  // the initial colour
            pColour->m_cc.rgbResult = RGB(108, 136, 211);
        } else if (CFontDialog* pFont = dynamic_cast<CFontDialog*>(&dialog)) {
            EXPECT_STREQ(pFont->m_lf.lfFaceName, L"宋体");
            lstrcpynW(pFont->m_lf.lfFaceName, L"微软雅黑", LF_FACESIZE);
            // FW_BOLD makes IsBold true.
            pFont->m_lf.lfWeight = FW_BOLD;
            // iPointSize is in tenths of a point, so 120 is 12 points; GetSize reports the same
            // tenths.
            pFont->m_cf.iPointSize = 120;
            pFont->m_cf.rgbColors = RGB(255, 0, 0);
        } else if (CFolderPickerDialog* pFolder = dynamic_cast<CFolderPickerDialog*>(&dialog)) {
            EXPECT_STREQ(pFolder->GetPathName().GetString(), L"C:\\录制");
            pFolder->SetPathName(L"D:\\会议录制");
        } else {
            return IDCANCEL;
        }
        return IDOK;
    });
    CColorDialog colour(RGB(186, 211, 252));
    ASSERT_EQ(colour.DoModal(), IDOK);
    EXPECT_EQ(colour.GetColor(), RGB(108, 136, 211));

    LOGFONT initial = {};
    lstrcpynW(initial.lfFaceName, L"宋体", LF_FACESIZE);
    CFontDialog font(&initial);
    ASSERT_EQ(font.DoModal(), IDOK);
    EXPECT_STREQ(font.GetFaceName().GetString(), L"微软雅黑");
    EXPECT_TRUE(font.IsBold());
    EXPECT_EQ(font.GetSize(), 120);
    EXPECT_EQ(font.GetColor(), RGB(255, 0, 0));

    CFolderPickerDialog folder(L"C:\\录制");
    ASSERT_EQ(folder.DoModal(), IDOK);
    EXPECT_STREQ(folder.GetFolderPath().GetString(), L"D:\\会议录制");
}

TEST(CommonDialogs, ACancelledDialogKeepsItsAnswer)
{
    int asked = 0;
    // Cancels every dialog and counts how often it was asked.
    HookScope scope([&](CCommonDialog&) -> INT_PTR {
        ++asked;
        return IDCANCEL;
    });
    CFolderPickerDialog folder(L"C:\\录制");
    EXPECT_EQ(folder.DoModal(), IDCANCEL);
    EXPECT_STREQ(folder.GetFolderPath().GetString(), L"C:\\录制");
    // FALSE makes a save dialog with an initial file name; after the cancel, GetPathName still
    // returns that name.
    CFileDialog file(FALSE, nullptr, L"纪要.txt");
    EXPECT_EQ(file.DoModal(), IDCANCEL);
    EXPECT_STREQ(file.GetPathName().GetString(), L"纪要.txt");
    // One call per DoModal: two dialogs, two calls.
    EXPECT_EQ(asked, 2);
}

}  // namespace
