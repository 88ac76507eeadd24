#include "LayoutHostRules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

bool InSet(unsigned id, void* context)
{
    return static_cast<std::set<unsigned>*>(context)->count(id) != 0;
}

std::vector<unsigned> Ids(const std::vector<FxSheetButton>& row)
{
    std::vector<unsigned> ids;
    for (const auto& b : row)
        ids.push_back(b.id);
    return ids;
}

TEST(FlexoraLayoutHosts, SheetButtonsByStyle)
{
    std::set<unsigned> all{12323, 12324, 12325, 1, 2, 12321, 9};
    std::set<unsigned> noHelpButton{12323, 12324, 12325, 1, 2, 12321};
    struct Case {
        const char* name;
        FxSheetStyle style;
        std::set<unsigned>* present;
        std::vector<unsigned> expected; // 0: a 12-pixel spacer
    } cases[] = {
        {"sheet", {false, false, false, false}, &noHelpButton, {12323, 12324, 12325, 1, 2, 12321}},
        {"sheet_with_help", {false, false, true, false}, &all, {12323, 12324, 12325, 1, 2, 12321, 9}},
        {"sheet_help_style_no_button", {false, false, true, false}, &noHelpButton, {12323, 12324, 12325, 1, 2, 12321}},
        {"sheet_no_apply", {false, false, false, true}, &all, {12323, 12324, 12325, 1, 2}},
        // A wizard without the finish style leaves finish out; back and
        // next stay together, the others get a spacer before them.
        {"wizard", {true, false, false, false}, &all, {12323, 12324, 0, 1, 0, 2, 0, 12321}},
        {"wizard_with_finish", {true, true, false, true}, &all, {12323, 12324, 0, 12325, 0, 1, 0, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Ids(FxSheetButtons(c.style, InSet, c.present))) << c.name;
    std::set<unsigned> onlyCancel{2};
    EXPECT_EQ((std::vector<unsigned>{2}), Ids(FxSheetButtons(FxSheetStyle{true, false, false, false}, InSet, &onlyCancel)));
}

TEST(FlexoraLayoutHosts, DialogAndBarRectangles)
{
    // Status bar 20 high, root border 10: the controls reach 5 pixels into
    // the bar's top edge area before the root border is taken off again.
    EXPECT_EQ((LayRect{0, 0, 300, 200 - 20 + 10 + 5}), FxDialogLayoutRect(LayRect{0, 0, 300, 200}, true, 20, 10));
    EXPECT_EQ((LayRect{0, 0, 300, 200}), FxDialogLayoutRect(LayRect{0, 0, 300, 200}, false, 20, 10));
    EXPECT_EQ((LayRect{-4, -4, 104, 54}), FxDialogBarLayoutRect(LayRect{0, 0, 100, 50}, true));
    EXPECT_EQ((LayRect{0, 0, 100, 50}), FxDialogBarLayoutRect(LayRect{0, 0, 100, 50}, false));
}

TEST(FlexoraLayoutHosts, FormViewTrackingSizes)
{
    FxTrackSizes t = FxFormViewTracking(LaySize{200, 150}, LaySize{-1, 400}, LaySize{16, 60}, LaySize{5, 5});
    EXPECT_EQ((LaySize{226, 220}), t.minTrack);
    EXPECT_FALSE(t.hasMaxWidth);
    EXPECT_TRUE(t.hasMaxHeight);
    EXPECT_EQ(470, t.maxTrack.cy);
}

TEST(FlexoraLayoutHosts, PageMovesDownWhenTheTabsWrap)
{
    // A page 300 x 200, extra border 5, title border 0; one row became two
    // rows of 20 pixels: the page moves down one row.
    FxPageActivation a = FxActivatePage(LayRect{0, 0, 300, 200}, 5, 0, 1, 2, 20);
    EXPECT_EQ((LaySize{320, 200}), a.tabFirst);
    EXPECT_EQ((LaySize{320, 260}), a.tabFinal);
    EXPECT_EQ(20, a.pageShift);
    EXPECT_EQ(0, FxActivatePage(LayRect{0, 0, 300, 200}, 5, 0, 2, 2, 20).pageShift);
    EXPECT_EQ(-20, FxActivatePage(LayRect{0, 0, 300, 200}, 5, 0, 2, 1, 20).pageShift);
}

} // namespace
