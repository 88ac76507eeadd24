#include "FxTestManager.h"
#include "MessageBoxLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

void* C(int id) { return FxTestManager::Control(id); }

FxBoxLayoutInput SkinnedInput(int type, int textWidth)
{
    FxBoxLayoutInput in;
    in.skinned = true;
    in.type = type;
    in.titleHeight = 27;
    in.pointSize = 9;
    in.text = LaySize{textWidth, 16};
    in.widestButtonText = 30;
    in.iconControl = C(13012);
    in.messageControl = C(13014);
    in.button1 = C(1);
    in.button2 = C(2);
    in.button7 = C(7);
    return in;
}

TEST(FlexoraMessageBoxLayout, SkinnedBoxOfTheWorkedCase)
{
    FxTestManager m;
    FxBoxLayoutInput in = SkinnedInput(2, 150);
    m.sizes[C(13012)] = in.icon;             // the icon control holds its 40 x 40 bitmap
    FxBoxLayout box = FxBuildBoxLayout(m, in);
    EXPECT_EQ(210, box.size.width);
    EXPECT_EQ(59, box.size.height);
    EXPECT_EQ((LaySize{170, 37}), box.messageControl);
    m.sizes[C(13014)] = box.messageControl;  // the window resizes its message control so
    m.CreateLayout();
    // Row: icon 40 + 10 + message 170; buttons 50 + 10 + 50 below it, 5
    // apart; a title band of 27 - 10 above, 4 apart; root borders 10.
    EXPECT_EQ((LaySize{220 + 20, 17 + 4 + 40 + 5 + 26 + 20}), m.hostSize);
    EXPECT_EQ((LayRect{10, 31, 50, 71}), m.placed[C(13012)]);
    EXPECT_EQ((LayRect{60, 31, 230, 68}), m.placed[C(13014)]);
    // The buttons are centred under the row.
    EXPECT_EQ((LayRect{65, 76, 115, 102}), m.placed[C(1)]);
    EXPECT_EQ((LayRect{125, 76, 175, 102}), m.placed[C(2)]);
    EXPECT_EQ(0u, m.placed.count(C(7)));
}

TEST(FlexoraMessageBoxLayout, ButtonsLaidOutByType)
{
    struct { int type; std::vector<int> laidOut; } cases[] = {
        {0, {1}}, {1, {2}}, {3, {1, 7, 2}}, {4, {1}}, {5, {1, 2}}, {8, {1, 7, 2}},
    };
    for (const auto& c : cases) {
        FxTestManager m;
        FxBoxLayoutInput in = SkinnedInput(c.type, 150);
        m.sizes[C(13012)] = in.icon;
        FxBoxLayout box = FxBuildBoxLayout(m, in);
        m.sizes[C(13014)] = box.messageControl;
        m.CreateLayout();
        std::vector<int> placed;
        for (int id : {1, 2, 7})
            if (m.placed.count(C(id)))
                placed.push_back(id);
        std::vector<int> expected = c.laidOut;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, placed) << c.type;
        if (c.laidOut.size() == 3) { // left to right as listed
            EXPECT_LT(m.placed[C(c.laidOut[1])].left, m.placed[C(c.laidOut[2])].left) << c.type;
        }
    }
}

TEST(FlexoraMessageBoxLayout, PlainBoxHangsItsPanesOnTheOuterRoot)
{
    FxTestManager m;
    FxBoxLayoutInput in = SkinnedInput(0, 150);
    in.skinned = false;
    in.iconControl = C(13018);
    in.messageControl = C(13005);
    // The message's place is a static control, sized by its text.
    LayControlFacts placeholder = m.Fixed(13005, 0, 0);
    placeholder.textSized = true;
    placeholder.isStatic = true;
    m.facts[C(13005)] = placeholder;
    FxBoxLayout box = FxBuildBoxLayout(m, in);
    EXPECT_EQ(210, box.size.width);
    EXPECT_EQ(62, box.size.height);
    EXPECT_EQ((LaySize{170, 47}), box.messageControl);
    ASSERT_EQ(3u, m.GetRoot()->GetChildren().size()); // title band, empty inner pane, the box's panes
    m.CreateLayout();
    EXPECT_EQ(40, m.placed[C(13018)].Width());
    ASSERT_EQ(1u, m.placed.count(C(1)));
    // One horizontal pane: the icon, the message's place and then the
    // buttons, in the message's row and at the right of where the box
    // paints it (from x = 60 to the box width).
    const LayRect message = m.placed[C(13005)];
    EXPECT_GE(m.placed[C(1)].left, message.right);
    EXPECT_GE(m.placed[C(1)].left, box.size.width);
    EXPECT_LT(m.placed[C(1)].top, message.bottom);
}

TEST(FlexoraMessageBoxLayout, ParentOnlyWhenInFront)
{
    void* a = C(100);
    void* b = C(200);
    EXPECT_EQ(a, FxChooseBoxParent(a, a, b));
    EXPECT_EQ(b, FxChooseBoxParent(b, a, b));
    EXPECT_EQ(nullptr, FxChooseBoxParent(C(300), a, b));
    EXPECT_EQ(nullptr, FxChooseBoxParent(nullptr, nullptr, nullptr));
}

} // namespace
