// A program written only to the library's declared interface: its dialog
// derives from CFxLayoutDialog, builds its tree with controls given as
// windows and as identifiers, overrides the manager's GetRect and
// SaveCtlSize, places a pane into a CRect of its own batch, copies a
// holder, and reads a CCfgData. It compiles and links against Flexora.dll
// with nothing but the library's headers, and works; the manager's virtual
// operations stand in their declared slots, and the enumeration callback
// takes the manager.
#include "CfgData.h"
#include "FlexoraTestResource.h"
#include "FxLayoutDialog.h"
#include "VirtualSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

class CDeclaredDialog : public CFxLayoutDialog
{
public:
    CDeclaredDialog() : CFxLayoutDialog(IDD_FORM, nullptr) {}

    int rectsAsked = 0;
    std::vector<HWND> sizesSaved;
    CFxLayoutWrapper row;
    int labelHeightAtBuild = 0;

    BOOL OnInitDialog() override
    {
        CFxLayoutDialog::OnInitDialog();
        CreateLayout();
        return TRUE;
    }

    void SelfhoodLayout() override
    {
        CFxLayoutWrapper root = CreateRoot(VERTICAL, 0, 10, 0, CSize(7, 7));
        row = pane(HORIZONTAL, ABSOLUTE_VERT, -1, EQUAL_BOTH, 10, 0);
        row->addItem(GetDlgItem(IDC_LABEL), ABSOLUTE_HORZ | ABSOLUTE_VERT, -1, EQUAL_BOTH);
        row->addItem(IDC_NAME, ABSOLUTE_VERT, -1, EQUAL_BOTH, 100, 0, 100);
        root << row;
        CRect label;
        GetDlgItem(IDC_LABEL)->GetWindowRect(&label);
        labelHeightAtBuild = label.Height();
        root->addItemSpaceLike(GetDlgItem(IDC_LABEL));  // a gap as high as the label is now
        CFxLayoutWrapper frame = paneCtrl(GetDlgItem(IDC_FRAME), VERTICAL, ABSOLUTE_VERT, -1, EQUAL_BOTH, 10, 0);
        frame->addItem(IDC_NOTE, ABSOLUTE_HORZ | ABSOLUTE_VERT, -1, EQUAL_BOTH);
        root << frame;
        root->addItemSpaceBetween(IDC_NOTE, IDOK);
        CFxLayoutWrapper buttons = pane(HORIZONTAL, ABSOLUTE_VERT, -1, EQUAL_BOTH, 10, 0);
        buttons->addItemGrowing();
        buttons->addItem(IDOK, ABSOLUTE_HORZ | ABSOLUTE_VERT, 1, EQUAL_HORZ);
        buttons->addItem(GetDlgItem(IDCANCEL), ABSOLUTE_HORZ | ABSOLUTE_VERT, 1, EQUAL_HORZ);
        root << buttons;
    }

    CRect GetRect() override
    {
        ++rectsAsked;
        return CFxLayoutDialog::GetRect();
    }

    void SaveCtlSize(HWND window, CSize size) override
    {
        sizesSaved.push_back(window);
        CFxLayoutDialog::SaveCtlSize(window, size);
    }

    CRect Child(int id)
    {
        CRect r;
        GetDlgItem(id)->GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    }
};

}  // namespace

TEST(DeclaredInterface, ADialogBuiltOnTheDeclaredInterfaceIsLaidOut)
{
    CDeclaredDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FORM));
    EXPECT_GT(dialog.rectsAsked, 0) << "the layout asks the program's GetRect";
    HWND name = dialog.GetDlgItem(IDC_NAME)->m_hWnd;
    EXPECT_NE(std::find(dialog.sizesSaved.begin(), dialog.sizesSaved.end(), name), dialog.sizesSaved.end())
        << "the first sizes go through the program's SaveCtlSize";

    const CRect label = dialog.Child(IDC_LABEL), edit = dialog.Child(IDC_NAME), frame = dialog.Child(IDC_FRAME);
    const CRect ok = dialog.Child(IDOK), cancel = dialog.Child(IDCANCEL);
    EXPECT_EQ(label.TopLeft(), CPoint(7, 7));
    EXPECT_EQ(edit.left, label.right + 10);
    // Below the row (a vertical pane keeps half its spacing): the gap as
    // high as the label was when the tree was built, then the frame.
    const int rowHeight = std::max(label.Height(), edit.Height());
    EXPECT_EQ(frame.top, 7 + rowHeight + 5 + dialog.labelHeightAtBuild + 5);
    EXPECT_EQ(ok.Width(), cancel.Width());
    EXPECT_EQ(cancel.left, ok.right + 10);

    // The program places its row into a wider rectangle of its own batch:
    // the edit box takes the room.
    CRect area(7, 7, edit.right + 60, 7 + rowHeight);
    HDWP batch = ::BeginDeferWindowPos(4);
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(dialog.row->resizeTo(area, batch));
    ASSERT_TRUE(::EndDeferWindowPos(batch));
    EXPECT_EQ(dialog.Child(IDC_NAME).right, edit.right + 60);
    EXPECT_EQ(dialog.Child(IDC_LABEL), label);

    // A holder copied by assignment holds the same node.
    CFxLayoutHolder copy(nullptr);
    copy = *dialog.row.ConvertBase().Holder();
    EXPECT_EQ(copy.m_node, dialog.row.GetPane());

    SIZE text;
    CFxLayoutManager::GetTextPixels(dialog.GetDlgItem(IDC_LABEL), text);
    EXPECT_GT(text.cx, 0);
    dialog.DestroyWindow();
}

TEST(DeclaredInterface, AStoreIsReadThroughTheDeclaredGetters)
{
    CCfgData cfg;
    EXPECT_EQ(cfg.SetData(L"Main", L"Count", L"12"), 1);
    CCfgData& store = cfg;
    long count = 0;
    EXPECT_EQ(store.GetLongData(L"Main", L"Count", 0, count), 1);
    EXPECT_EQ(count, 12);
    wchar_t buffer[8];
    store.SetSection(L"Main");
    EXPECT_EQ(store.GetStrData(L"Count", L"", buffer, 8), 1);
    EXPECT_STREQ(buffer, L"12");
    CString value;
    EXPECT_EQ(store.GetStrData(L"Main", L"Missing", value), 0);
}


// A program built against the declaration calls the manager's virtual
// operations by slot: they stand in the declared order, the destructor
// first.
TEST(DeclaredInterface, TheManagersVirtualOperationsStandInTheirDeclaredSlots)
{
    typedef CRect (CFxLayoutManager::*Rect)();
    typedef void (CFxLayoutManager::*UpdateRoot)(CFxLayoutWrapper);
    typedef void (CFxLayoutManager::*Plain)();
    typedef void (CFxLayoutManager::*LayoutRect)(CRect&);
    typedef void (CFxLayoutManager::*SaveSize)(HWND, CSize);
    const struct {
        const char* operation;
        long slot;
        long found;
    } slots[] = {
        {"GetRect", 1, SlotOf(static_cast<Rect>(&CFxLayoutManager::GetRect))},
        {"UpdateLayout (root)", 2, SlotOf(static_cast<UpdateRoot>(&CFxLayoutManager::UpdateLayout))},
        {"UpdateLayout", 3, SlotOf(static_cast<Plain>(&CFxLayoutManager::UpdateLayout))},
        {"Layout", 4, SlotOf(static_cast<Plain>(&CFxLayoutManager::Layout))},
        {"Layout (rect)", 5, SlotOf(static_cast<LayoutRect>(&CFxLayoutManager::Layout))},
        {"SelfhoodLayout", 6, SlotOf(static_cast<Plain>(&CFxLayoutManager::SelfhoodLayout))},
        {"SaveCtlSize", 7, SlotOf(static_cast<SaveSize>(&CFxLayoutManager::SaveCtlSize))},
    };
    for (const auto& s : slots)
        EXPECT_EQ(s.found, s.slot) << s.operation;

    // Reached by slot, the program's overrides run.
    CDeclaredDialog dialog;
    CFxLayoutManager& manager = dialog;
    ASSERT_TRUE(dialog.Create(IDD_FORM));
    const int asked = dialog.rectsAsked;
    manager.UpdateLayout();
    EXPECT_GT(dialog.rectsAsked, asked);
    dialog.DestroyWindow();
}

// The enumeration callback takes the manager itself: a window and every
// window below it are recorded through the program's SaveCtlSize.
TEST(DeclaredInterface, SaveSingelCtrlSizeRecordsAWindowAndItsChildren)
{
    BOOL(CALLBACK * record)(HWND, CFxLayoutManager*) = &CFxLayoutManager::SaveSingelCtrlSize;
    CDeclaredDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_FORM));
    HWND frame = dialog.GetDlgItem(IDC_FRAME)->m_hWnd;
    HWND inner = ::CreateWindowExW(0, L"Static", L"inner", WS_CHILD, 0, 0, 30, 12, frame, nullptr, nullptr, nullptr);
    ASSERT_NE(inner, nullptr);
    dialog.sizesSaved.clear();
    EXPECT_EQ(record(frame, &dialog), TRUE);
    ASSERT_EQ(dialog.sizesSaved.size(), 2u);
    EXPECT_EQ(dialog.sizesSaved[0], frame);
    EXPECT_EQ(dialog.sizesSaved[1], inner);
    dialog.DestroyWindow();
}
