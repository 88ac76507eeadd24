#include "FxTestManager.h"
#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

void* C(int id) { return FxTestManager::Control(id); }

TEST(FlexoraLayoutGroups, ButtonsOfOneGroupTakeTheWidestWidth)
{
    FxTestManager m;
    CFxLayoutWrapper row = m.CreateRoot(HORIZONTAL, 0, 10, 0, LaySize{10, 10});
    row->addItem(m.Button(1, 60), 0, 1, EQUAL_HORZ);
    row->addItem(m.Button(2, 90), 0, 1, EQUAL_HORZ);
    m.GreateGraph();
    m.Layout();
    // 90 + 9 + 20 = 119 for the wider text; both get it.
    EXPECT_EQ(119, m.placed[C(1)].Width());
    EXPECT_EQ(119, m.placed[C(2)].Width());
    // The window: both buttons, one gap, the root borders on both sides.
    EXPECT_EQ((LaySize{119 + 10 + 119 + 20, 16 + 12 + 20}), m.hostSize);
    EXPECT_EQ((LayRect{10, 10, 129, 38}), m.placed[C(1)]);
    EXPECT_EQ((LayRect{139, 10, 258, 38}), m.placed[C(2)]);
}

TEST(FlexoraLayoutGroups, InnerGroupsAreEqualisedBeforeTheGroupsAroundThem)
{
    FxTestManager m;
    CFxLayoutWrapper row = m.CreateRoot(HORIZONTAL, 0, 10, 0, LaySize{0, 0});
    // Group 2: two panes; inside them group 1: one button each.
    CFxLayoutWrapper a = m.pane(VERTICAL, 0, 2, EQUAL_HORZ, 0, 10);
    a->addItem(m.Button(1, 60), 0, 1, EQUAL_HORZ);
    CFxLayoutWrapper b = m.pane(VERTICAL, 0, 2, EQUAL_HORZ, 0, 0);
    b->addItem(m.Button(2, 90), 0, 1, EQUAL_HORZ);
    row << a << b;
    m.GreateGraph();
    int order[2] = {0, 0};
    m.SetTheSameSize();
    ASSERT_TRUE(m.TopologiclSort(order));
    EXPECT_EQ(1, order[0]);
    EXPECT_EQ(2, order[1]);
    m.Layout();
    // The buttons are 119 wide; pane a is then 119 + 2 * 10, and pane b
    // takes that width from it.
    EXPECT_EQ(139, a->getMinConstrainHorz());
    EXPECT_EQ(139, b->getMinConstrainHorz());
    EXPECT_EQ(119, m.placed[C(1)].Width());
    EXPECT_EQ(139, m.placed[C(2)].Width());
    EXPECT_EQ(139 + 10 + 139, m.hostSize.cx);
}

TEST(FlexoraLayoutGroups, GroupsThatContainEachOtherAreStillEqualised)
{
    FxTestManager m;
    CFxLayoutWrapper row = m.CreateRoot(HORIZONTAL, 0, 10, 0, LaySize{0, 0});
    CFxLayoutWrapper outer = m.pane(HORIZONTAL, 0, 1, EQUAL_HORZ, 0, 0);
    CFxLayoutWrapper inner = m.pane(HORIZONTAL, 0, 2, EQUAL_HORZ, 0, 0);
    inner->addItem(m.Button(1, 60), 0, 1, EQUAL_HORZ);
    inner->addItem(m.Button(2, 90), 0, 2, EQUAL_HORZ);
    outer << inner;
    row << outer;
    m.GreateGraph();
    int order[2] = {0, 0};
    m.SetTheSameSize();
    EXPECT_TRUE(m.TopologiclSort(order));
    EXPECT_EQ(3, order[0] + order[1]); // both groups, once each
    // Such groups can never all be satisfied (each grows with the other);
    // a layout still ends with both groups taken once.
    m.Layout();
    EXPECT_GE(m.placed[C(1)].Width(), 119);
    EXPECT_GE(m.placed[C(2)].Width(), 119);
}

// A dialog of a label and an OK button, as a host builds it.
LaySize DialogSize(FxTestManager& m, int labelTextWidth)
{
    CFxLayoutWrapper column = m.CreateRoot(VERTICAL, 0, 10, 0, LaySize{10, 10});
    column->addItem(m.Button(1, labelTextWidth), 0, -1, EQUAL_NONE);
    column->addItem(m.Button(2, 40), ABSOLUTE_HORZ | ALIGN_RIGHT, -1, EQUAL_NONE);
    m.CreateLayout();
    return m.hostSize;
}

TEST(FlexoraLayoutManager, LongerTextsWidenTheDialogByTheRootsIncrease)
{
    FxTestManager shortText, longText;
    shortText.nonClient = longText.nonClient = LaySize{8, 30};
    LaySize before = DialogSize(shortText, 100);
    int rootBefore = shortText.GetRoot()->getMinConstrainHorz();
    LaySize after = DialogSize(longText, 300);
    int rootAfter = longText.GetRoot()->getMinConstrainHorz();
    EXPECT_EQ(100 + 10 + 20 + 20 + 8, before.cx);
    EXPECT_EQ(rootAfter - rootBefore, after.cx - before.cx);
    EXPECT_EQ(before.cy, after.cy);
    // The OK button sits at the right edge of the client area, less the border.
    EXPECT_EQ(longText.client.right - 10, longText.placed[C(2)].right);
}

TEST(FlexoraLayoutManager, TitleRootKeepsABandAboveThePane)
{
    FxTestManager m;
    CFxLayoutWrapper inner = m.CreateRoot(VERTICAL, 27, 10, 0, LaySize{10, 10});
    CFxLayoutWrapper root = m.GetRoot();
    ASSERT_NE(inner.GetPane(), root.GetPane());
    EXPECT_EQ(27, root->GetTitleBorder());
    EXPECT_EQ(4, root->GetSpacing());
    ASSERT_EQ(2u, root->GetChildren().size());
    root->setupSizeMinMax();
    EXPECT_EQ(17, root->GetChildren()[0]->getConstrainVert(0));
    EXPECT_EQ(inner.GetPane(), root->GetChildren()[1].GetPaneBase());
    // A title lower than the root border gives a band of 0, never negative.
    m.CreateRoot(VERTICAL, 5, 10, 0, LaySize{10, 10});
    m.GetRoot()->setupSizeMinMax();
    EXPECT_EQ(0, m.GetRoot()->GetChildren()[0]->getMinConstrainVert());
}

TEST(FlexoraLayoutManager, FailedBatchIsADebugLine)
{
    FxTestManager m;
    CFxLayoutWrapper row = m.CreateRoot(HORIZONTAL, 0, 10, 0, LaySize{0, 0});
    row->addItem(m.Button(1, 60), 0, -1, EQUAL_NONE);
    m.failBatch = true;
    FxDebugCapture capture;
    m.UpdateLayout();
    EXPECT_TRUE(capture.Has("deferwindowpos failed!"));
}

TEST(FlexoraLayoutManager, FirstControlSizeStays)
{
    FxTestManager m;
    m.SaveControlSize(C(7), LaySize{10, 20});
    m.SaveControlSize(C(7), LaySize{30, 40});
    LaySize s;
    ASSERT_TRUE(m.GetSavedCtlSize(C(7), s));
    EXPECT_EQ((LaySize{10, 20}), s);
    EXPECT_FALSE(m.GetSavedCtlSize(C(8), s));
    // A control not sized by its text starts from its first size.
    LayControlFacts f = m.Fixed(7, 99, 99);
    f.hasSavedSize = m.GetSavedCtlSize(C(7), f.savedSize);
    CFxLayoutBaseWrapper node = m.item(f, 0, -1, EQUAL_NONE);
    EXPECT_EQ(10, node->getMinConstrainHorz());
    EXPECT_EQ(20, node->getMinConstrainVert());
}

// A manager over controls whose kind and rectangle a case sets, which
// records every position given to a batch and can refuse one control.
class FxPlacingManager : public FxTestManager
{
public:
    std::map<void*, LayPlacedControl> kinds;
    int thumbHeight = 0;
    void* refused = nullptr;  // DeferPosition fails for this control
    struct Position {
        void* batch;
        void* window;
        LayRect rect;
    };
    std::vector<Position> positions;
    int reported = 0;

    bool ReadPlacedControl(void* window, LayPlacedControl& control) override
    {
        auto it = kinds.find(window);
        if (it == kinds.end())
            return FxTestManager::ReadPlacedControl(window, control);
        control = it->second;
        return true;
    }
    int MoveTrackBar(void* window, const LayRect& cell, LayRect& current) override
    {
        current = cell;
        kinds[window].current = cell;
        return thumbHeight;
    }
    void* DeferPosition(void* batch, void* window, const LayRect& rect) override
    {
        positions.push_back(Position{batch, window, rect});
        return window == refused ? nullptr : FxTestManager::DeferPosition(batch, window, rect);
    }
    void ReportPlacementFailure() override { ++reported; }
};

// The rules of a control's position that hold whatever draws it, each
// laid out in a cell of 10, 10 to 210, 70.
TEST(FlexoraLayoutManager, ControlsKeepWhatTheirKindKeeps)
{
    LayPlacedControl dropDown;
    dropDown.current = LayRect{0, 0, 50, 24};
    dropDown.dropDownCombo = true;
    LayPlacedControl simple;
    simple.current = LayRect{0, 0, 50, 90};
    simple.simpleComboWithList = true;
    LayPlacedControl track;
    track.current = LayRect{0, 0, 50, 30};
    track.horizontalTrackBar = true;
    const LayRect cell{10, 10, 210, 70};
    const struct {
        const char* kind;
        LayPlacedControl control;
        bool keepSize;
        std::vector<LayRect> given;
    } cases[] = {
        // a drop-down combo box keeps its height
        {"drop-down combo", dropDown, false, {{10, 10, 210, 34}}},
        // a simple combo takes the cell, then its own height again
        {"simple combo", simple, false, {{10, 10, 210, 70}, {10, 10, 210, 100}}},
        // a track bar with an 18-pixel thumb: 22 high, centred in 60
        {"track bar", track, false, {{10, 29, 210, 51}}},
        // kept size: only moved to the cell's corner
        {"kept size", track, true, {{10, 10, 60, 40}}},
    };
    for (const auto& c : cases) {
        FxPlacingManager m;
        m.thumbHeight = 18;
        m.kinds[C(1)] = c.control;
        m.CreateRoot(HORIZONTAL, 0, 10, 0, LaySize{0, 0});
        m.PlaceControl(C(1), cell, c.keepSize, &m);
        ASSERT_EQ(c.given.size(), m.positions.size()) << c.kind;
        for (size_t i = 0; i < c.given.size(); ++i)
            EXPECT_EQ(c.given[i], m.positions[i].rect) << c.kind << " " << i;
    }

    // A track bar in a cell no taller than its thumb and 4 is moved onto
    // the cell at once and needs no position after; nor does a control
    // already where its cell is. The control after them gets its one.
    FxPlacingManager m;
    m.thumbHeight = 18;
    m.kinds[C(1)] = track;
    LayPlacedControl still;
    still.current = LayRect{10, 10, 210, 32};
    m.kinds[C(2)] = still;
    const LayRect low{10, 10, 210, 32};
    m.PlaceControl(C(1), low, false, &m);
    m.PlaceControl(C(2), low, false, &m);
    m.PlaceControl(C(3), low, false, &m);
    EXPECT_EQ(low, m.kinds[C(1)].current);
    ASSERT_EQ(1u, m.positions.size());
    EXPECT_EQ(C(3), m.positions[0].window);
}

// A position the batch refused ends the batch: the controls after it are
// given no batch at all, not the one that is gone, and the layout reports
// the failure.
TEST(FlexoraLayoutManager, NothingGoesIntoABatchAfterItFailed)
{
    FxPlacingManager m;
    CFxLayoutWrapper row = m.CreateRoot(HORIZONTAL, 0, 10, 0, LaySize{0, 0});
    for (int id = 1; id <= 3; ++id)
        row->addItem(m.Fixed(id, 40, 20), ABSOLUTE_HORZ | ABSOLUTE_VERT, -1, EQUAL_NONE);
    // A frame after the refused control: neither it nor its child is given
    // the batch.
    CFxLayoutWrapper frame = m.paneCtrl(C(4), VERTICAL, 0, -1, EQUAL_NONE, 0, 0, 10, 50);
    frame->addItem(m.Fixed(5, 40, 20), ABSOLUTE_HORZ | ABSOLUTE_VERT, -1, EQUAL_NONE);
    row << frame;
    m.refused = C(2);
    m.UpdateLayout();
    ASSERT_EQ(2u, m.positions.size());
    EXPECT_EQ(C(1), m.positions[0].window);
    EXPECT_EQ(C(2), m.positions[1].window);
    EXPECT_EQ(1, m.reported);

    // The next layout begins a new batch and places every control.
    m.refused = nullptr;
    m.positions.clear();
    m.UpdateLayout();
    EXPECT_EQ(5u, m.positions.size());
    EXPECT_EQ(1, m.reported);
}

} // namespace
