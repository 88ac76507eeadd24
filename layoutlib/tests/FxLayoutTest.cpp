#include "FxTestManager.h"
#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void* C(int id) { return FxTestManager::Control(id); }

// A horizontal pane 400 wide, spacing 10, no border: a first child (built
// by the case) and two greedy controls of minimum widths 50 and 150.
struct ShareCase {
    const char* name;
    int firstKind; // 0 absolute 100, 1 relative 25 %, 2 absolute 100 and the first greedy child held to 60
    LayRect first, second, third;
};

class FlexoraPaneSharing : public ::testing::TestWithParam<ShareCase> {};

TEST_P(FlexoraPaneSharing, SharesTheLength)
{
    const ShareCase& c = GetParam();
    FxTestManager m;
    CFxLayoutWrapper row = m.pane(HORIZONTAL, 0, -1, EQUAL_NONE, 10, 0);
    if (c.firstKind == 1)
        row->addItem(m.Fixed(1, 80, 30), RELATIVE_HORZ, -1, EQUAL_NONE, 25, 0);
    else
        row->addItem(m.Fixed(1, 100, 30), ABSOLUTE_HORZ, -1, EQUAL_NONE, 100, 0);
    if (c.firstKind == 2) {
        CFxLayoutWrapper held = m.pane(HORIZONTAL, 0, -1, EQUAL_NONE, 0, 0, 0, 0, -1, -1, 60, -1);
        held->addItem(m.Fixed(2, 50, 30), 0, -1, EQUAL_NONE);
        row << held;
    } else {
        row->addItem(m.Fixed(2, 50, 30), 0, -1, EQUAL_NONE);
    }
    row->addItem(m.Fixed(3, 150, 30), 0, -1, EQUAL_NONE);
    row->setupSizeMinMax();
    LayRect area{0, 0, 400, 30};
    EXPECT_TRUE(row->resizeTo(area, m.Batch()));
    EXPECT_EQ(c.first, m.placed[C(1)]);
    EXPECT_EQ(c.second, m.placed[C(2)]);
    EXPECT_EQ(c.third, m.placed[C(3)]);
}

INSTANTIATE_TEST_SUITE_P(Flexora, FlexoraPaneSharing, ::testing::Values(
    // 380 shared; 80 left after 100 and the minimums: 50 + 20 and 150 + 60.
    ShareCase{"absolute", 0, {0, 0, 100, 30}, {110, 0, 180, 30}, {190, 0, 400, 30}},
    // 25 % of 380 is 95; 85 left: 50 + 21 and 150 + 63; the pixel left over is not placed.
    ShareCase{"relative", 1, {0, 0, 95, 30}, {105, 0, 176, 30}, {186, 0, 399, 30}},
    // The first greedy child stops at 60; the 10 pixels saved widen both gaps by 5.
    ShareCase{"maximum", 2, {0, 0, 100, 30}, {115, 0, 175, 30}, {190, 0, 400, 30}}
), [](const auto& info) { return std::string(info.param.name); });

TEST(FlexoraLayoutModel, VerticalPaneHalvesSpacingTenAndCentresAbsoluteChild)
{
    FxTestManager m;
    CFxLayoutWrapper column = m.pane(VERTICAL, 0, -1, EQUAL_NONE, 10, 0);
    EXPECT_EQ(5, column->GetSpacing());
    EXPECT_EQ(7, m.pane(VERTICAL, 0, -1, EQUAL_NONE, 7, 0)->GetSpacing());
    EXPECT_EQ(10, m.pane(HORIZONTAL, 0, -1, EQUAL_NONE, 10, 0)->GetSpacing());
    column->addItem(m.Fixed(1, 50, 20), ABSOLUTE_HORZ | ABSOLUTE_VERT | ALIGN_HCENTER, -1, EQUAL_NONE, 50, 20);
    column->addItem(m.Fixed(2, 30, 20), ABSOLUTE_VERT, -1, EQUAL_NONE, 0, 20);
    column->setupSizeMinMax();
    LayRect area{0, 0, 200, 45};
    column->resizeTo(area, m.Batch());
    EXPECT_EQ((LayRect{75, 0, 125, 20}), m.placed[C(1)]);
    // 45 - 40 - 5 leaves nothing: the second child starts 5 below the first.
    EXPECT_EQ((LayRect{0, 25, 200, 45}), m.placed[C(2)]);
}

TEST(FlexoraLayoutModel, ContentMinimumsNeverDivideByZeroNorOverflow)
{
    struct Case {
        const char* name;
        std::vector<std::pair<LAYRESIZEMODE, int>> children; // mode and size X; window width 40
        int expected;
    } cases[] = {
        // Relative 25 % of minimum 40 needs 160; 2 greedy of 40 fill 75 %: 80 * 100 / 75 = 106.
        {"relative_and_greedy", {{RELATIVE_HORZ, 25}, {0, 0}, {0, 0}}, 2 * 10 + 160},
        // Exactly 100 %: the fixed sum stands (40); the relative need is 160 each.
        {"percent_100", {{RELATIVE_HORZ, 50}, {RELATIVE_HORZ, 50}, {ABSOLUTE_HORZ, 40}}, 2 * 10 + 80},
        // Over 100 %: the divisor would be negative; the fixed sum stands as well.
        {"percent_over_100", {{RELATIVE_HORZ, 60}, {RELATIVE_HORZ, 60}, {0, 0}}, 2 * 10 + 66},
        {"empty", {}, 0},
        // Sizes near the 32-bit limit saturate instead of wrapping.
        {"huge", {{ABSOLUTE_HORZ, 2000000000}, {ABSOLUTE_HORZ, 2000000000}}, 2147483647},
    };
    for (const auto& c : cases) {
        FxTestManager m;
        CFxLayoutWrapper row = m.pane(HORIZONTAL, 0, -1, EQUAL_NONE, 10, 0);
        int id = 1;
        for (const auto& child : c.children) {
            LayControlFacts facts = m.Fixed(id++, 40, 20);
            row->addItem(facts, child.first, -1, EQUAL_NONE, child.second, 0, child.first & ABSOLUTE_HORZ ? 0 : -1);
        }
        EXPECT_EQ(c.expected, row->getMinCH()) << c.name;
        LayRect area{0, 0, 2147483647, 20};
        EXPECT_TRUE(row->resizeTo(area, m.Batch())) << c.name;
    }
}

TEST(FlexoraLayoutModel, RelativeChildOfZeroIsGreedy)
{
    FxTestManager m;
    CFxLayoutWrapper row = m.pane(HORIZONTAL, 0, -1, EQUAL_NONE, 10, 0);
    CFxLayoutWrapper share = m.pane(HORIZONTAL, RELATIVE_HORZ, -1, EQUAL_NONE, 0, 0); // 0 % of the row
    share->addItem(m.Fixed(1, 40, 20), 0, -1, EQUAL_NONE);
    row << share;
    row->addItem(m.Fixed(2, 40, 20), 0, -1, EQUAL_NONE);
    // Its minimum of 40 is needed like a greedy child's, not divided by 0 %.
    EXPECT_EQ(10 + 80, row->getMinCH());
    LayRect area{0, 0, 200, 20};
    row->resizeTo(area, m.Batch());
    EXPECT_EQ(0, m.placed[C(1)].Width());
}

TEST(FlexoraLayoutModel, TextSizedItemsTakeTheirTextAndLines)
{
    struct Case {
        int sizeX, textWidth, lineFeeds;
        int expectWidth, expectHeight;
    } cases[] = {
        {0, 100, 0, 100 + 10 + 20, 16 + 12},   // width from the text, one line
        {60, 100, 0, 60, 16 * 3 + 12},          // 100 / 60 + 1.5 = 3.16: three lines
        {200, 100, 0, 200, 16 + 12},            // fits: one line
    };
    for (const auto& c : cases) {
        FxTestManager m;
        CFxLayoutBaseWrapper node = m.item(m.Button(1, c.textWidth), c.sizeX ? ABSOLUTE_HORZ : 0, -1, EQUAL_NONE, c.sizeX);
        EXPECT_EQ(c.expectWidth, node->getMinConstrainHorz());
        EXPECT_EQ(c.expectHeight, node->getMinConstrainVert());
    }
    EXPECT_EQ(1, CFxLayoutItem::LinesFor(100, 0)); // a width of 0 counts as one line
    EXPECT_EQ(1, CFxLayoutItem::LinesFor(100, -5));

    // After a narrowing, two line feeds in the text add one line.
    FxTestManager m;
    CFxLayoutBaseWrapper node = m.item(m.Button(1, 100), ABSOLUTE_HORZ, -1, EQUAL_NONE, 200);
    m.lineFeeds[C(1)] = 2;
    node->setSizeX(250);
    EXPECT_EQ(16 * (1 + 1) + 12, node->getMinConstrainVert());
}

TEST(FlexoraLayoutModel, SpacersBetweenAndLikeControls)
{
    FxTestManager m;
    CFxLayoutBaseWrapper gap = m.itemSpaceBetween(VERTICAL, LayRect{0, 0, 10, 20}, LayRect{0, 70, 10, 90});
    EXPECT_EQ(30, gap->getConstrainVert(0));
    EXPECT_EQ(0, gap->getConstrainHorz(0));
    CFxLayoutBaseWrapper overlap = m.itemSpaceBetween(HORIZONTAL, LayRect{10, 0, 60, 5}, LayRect{40, 0, 90, 5});
    EXPECT_EQ(30, overlap->getConstrainHorz(0));
    CFxLayoutBaseWrapper like = m.itemSpaceLike(HORIZONTAL, LayRect{5, 5, 47, 30});
    EXPECT_EQ(42, like->getConstrainHorz(0));
    EXPECT_EQ(0, like->getConstrainVert(0));
    CFxLayoutBaseWrapper grow = m.itemGrowing(VERTICAL);
    EXPECT_EQ(0, grow->getConstrainHorz(0));
    EXPECT_EQ(-1, grow->getConstrainVert(0));
    EXPECT_EQ(5, grow->getMinConstrainVert());
}

int g_deleted = 0;
struct CountedNode : CFxLayoutItem {
    explicit CountedNode(CFxLayoutCore* m) : CFxLayoutItem(m, LayControlFacts{}, 0, -1, 0, 0, 0, -1, -1) {}
    ~CountedNode() override { ++g_deleted; }
};

TEST(FlexoraLayoutModel, HandlesDeleteTheNodeOnce)
{
    FxTestManager m;
    g_deleted = 0;
    {
        CFxLayoutBaseWrapper a(new CountedNode(&m));
        CFxLayoutBaseWrapper b(a);
        CFxLayoutBaseWrapper c;
        c = b;
        c = c;                       // to itself
        CFxLayoutBaseWrapper empty;
        b = empty;                   // from an empty handle
        EXPECT_FALSE(b.IsValid());
        EXPECT_TRUE(!b);
        EXPECT_EQ(0, g_deleted);
    }
    EXPECT_EQ(1, g_deleted);
}

} // namespace

// A growing spacer before two buttons pushes them to the right edge: it
// stays greedy through setupSizeMinMax, and the gaps keep their spacing.
TEST(FlexoraGrowingSpacer, PushesTheFollowingControlsToTheFarEdge)
{
    FxTestManager m;
    CFxLayoutWrapper row = m.pane(HORIZONTAL, 0, -1, EQUAL_NONE, 10, 0);
    row << m.itemGrowing(HORIZONTAL);
    row->addItem(m.Fixed(1, 60, 20), ABSOLUTE_HORZ | ABSOLUTE_VERT, -1, EQUAL_NONE, 60, 20);
    row->addItem(m.Fixed(2, 60, 20), ABSOLUTE_HORZ | ABSOLUTE_VERT, -1, EQUAL_NONE, 60, 20);
    row->setupSizeMinMax();
    EXPECT_EQ(5 + 10 + 60 + 10 + 60, row->getMinConstrainHorz());
    LayRect area{0, 0, 300, 20};
    EXPECT_TRUE(row->resizeTo(area, m.Batch()));
    EXPECT_EQ((LayRect{170, 0, 230, 20}), m.placed[C(1)]);
    EXPECT_EQ((LayRect{240, 0, 300, 20}), m.placed[C(2)]);
}

namespace {

// A window object of a windowed side without windows: its handle is a
// number, which the side's FxControlHandle gives.
struct FakeWindow {
    int handle;
};

void* FxControlHandle(const FakeWindow* window)
{
    return FxTestManager::Control(window->handle);
}

// A manager whose window has controls 1 (60 x 20 at 0, 0), 2 (a static
// control, 40 x 20 at 0, 70) and nothing else; identifiers and handles are
// the same numbers.
class FxNamingManager : public FxTestManager
{
public:
    std::vector<void*> centred;

    LayRect RectOf(void* window)
    {
        return window == C(1) ? LayRect{0, 0, 60, 20} : window == C(2) ? LayRect{0, 70, 40, 90} : LayRect{};
    }
    void* WindowOf(const FxControlRef& control)
    {
        void* window = control.ById() ? C(static_cast<int>(control.Id())) : control.Window();
        return window == C(1) || window == C(2) ? window : nullptr;
    }
    LayControlFacts ControlFacts(const FxControlRef& control) override
    {
        void* window = WindowOf(control);
        if (!window)
            return LayControlFacts{};
        LayControlFacts f = Fixed(window == C(1) ? 1 : 2, RectOf(window).Width(), RectOf(window).Height());
        f.isStatic = window == C(2);
        return f;
    }
    LayRect ControlRect(const FxControlRef& control) override { return RectOf(WindowOf(control)); }
    void CentreControlText(void* window) override { centred.push_back(window); }
};

}  // namespace

// A pane takes controls named by identifier or as window objects: the
// manager finds them, and a name it does not know makes a spacer.
TEST(FlexoraLayoutModel, ControlsAreNamedByIdentifierOrWindowAndFoundByTheManager)
{
    FxNamingManager m;
    const FakeWindow second{2}, unknown{9};
    CFxLayoutWrapper column = m.pane(VERTICAL, 0, -1, EQUAL_NONE, 0, 0);
    EXPECT_TRUE(column->addItem(1u, ABSOLUTE_HORZ | ABSOLUTE_VERT, -1, EQUAL_NONE));
    // 70 - 20 - 20 between the two controls
    EXPECT_TRUE(column->addItemSpaceBetween(1u, &second));
    EXPECT_TRUE(column->addItem(&second, ABSOLUTE_HORZ | ABSOLUTE_VERT, -1, EQUAL_NONE));
    EXPECT_TRUE(column->addItemSpaceLike(&second));  // as high as the static control
    EXPECT_TRUE(column->addItem(&unknown, ABSOLUTE_HORZ | ABSOLUTE_VERT, -1, EQUAL_NONE, 30, 10));
    ASSERT_EQ(5u, column->GetChildren().size());
    EXPECT_FALSE(static_cast<CFxLayoutItem*>(column->GetChildren()[0].GetPaneBase())->isDummy());
    EXPECT_TRUE(static_cast<CFxLayoutItem*>(column->GetChildren()[4].GetPaneBase())->isDummy());
    // The static control made without a width shows its text centred.
    EXPECT_EQ(std::vector<void*>{C(2)}, m.centred);

    column->setupSizeMinMax();
    EXPECT_EQ(20 + 30 + 20 + 20 + 10, column->getMinConstrainVert());
    LayRect area{0, 0, 100, 100};
    EXPECT_TRUE(column->resizeTo(area, m.Batch()));
    EXPECT_EQ((LayRect{0, 0, 60, 20}), m.placed[C(1)]);
    EXPECT_EQ((LayRect{0, 50, 40, 70}), m.placed[C(2)]);
}
