#include "FxTestManager.h"

#include <gtest/gtest.h>

namespace {

void* C(int id) { return FxTestManager::Control(id); }

TEST(FlexoraLayoutFrames, CaptionMeasurement)
{
    struct { LaySize text; bool byId, empty; int border, expectBorder, expectWidth; } cases[] = {
        {{60, 16}, false, false, 0, 16, 60 + 2 + 22},   // title border 0 becomes the text height
        {{60, 16}, false, false, 8, 8, 84},
        {{60, 16}, true, false, 8, 16, 84},             // by identifier: raised to at least TH
        {{70, 16}, true, true, 3, 8, 0},                // empty caption: half of "TextPadding"'s height
        {{2147483647, 16}, false, false, 0, 16, 2147483647},
    };
    for (const auto& c : cases) {
        int border = c.border, width = 0;
        CFxLayoutCtrl::MeasureCaption(c.text, c.byId, c.empty, border, width);
        EXPECT_EQ(c.expectBorder, border);
        EXPECT_EQ(c.expectWidth, width);
    }
}

TEST(FlexoraLayoutFrames, GroupBoxHoldsItsChildrenBelowTheCaption)
{
    FxTestManager m;
    // A group box with a 16-pixel title and a caption 120 wide, extra
    // border 0 (which becomes 5), holding one button of text width 40.
    CFxLayoutWrapper box = m.paneCtrl(C(9), VERTICAL, 0, -1, EQUAL_NONE, 10, 0, 16, 120);
    box->addItem(m.Button(1, 40), 0, -1, EQUAL_NONE);
    box->setupSizeMinMax();
    EXPECT_EQ(5, box->GetExtraBorder());
    EXPECT_EQ(120, box->getMinConstrainHorz());            // never narrower than its caption
    EXPECT_EQ(28 + 10 + 16, box->getMinConstrainVert());   // button, borders and title
    LayRect area{0, 0, 200, 100};
    box->resizeTo(area, m.Batch());
    EXPECT_EQ((LayRect{0, 0, 200, 100}), m.placed[C(9)]);
    EXPECT_EQ((LayRect{5, 21, 195, 95}), m.placed[C(1)]);
}

TEST(FlexoraLayoutFrames, TabPaneLaysOutInItsDisplayArea)
{
    FxTestManager m;
    // The tab control adds 2 left, 21 above, 2 right and 2 below.
    CFxLayoutWrapper tab = m.paneTab(C(9), LayRect{-2, -21, 2, 2}, VERTICAL, 0, -1, EQUAL_NONE, 10, 0);
    tab->addItem(m.Fixed(1, 100, 50), 0, -1, EQUAL_NONE);
    tab->setupSizeMinMax();
    EXPECT_EQ(100 + 4, tab->getMinConstrainHorz());
    EXPECT_EQ(50 + 23, tab->getMinConstrainVert());
    LayRect area{10, 10, 210, 110};
    tab->resizeTo(area, m.Batch());
    EXPECT_EQ((LayRect{10, 10, 210, 110}), m.placed[C(9)]);
    EXPECT_EQ((LayRect{12, 31, 208, 108}), m.placed[C(1)]);
}

} // namespace
