/*
 * Tests the window-placement record. FxWritePlacement serialises an FxPlacement, and
 * FxReadPlacement accepts only a well-formed record. FxShownState maps a stored show value to the
 * one to show with. FxKeepPlacementVisible moves the normal rectangle onto a listed monitor.
 * Record builds the expected bytes by hand, so the byte layout is checked apart from the library's
 * own reader and writer.
 */
#include "FxPlacement.h"

#include <gtest/gtest.h>

namespace {

// A record written out from its documented layout: 11 little-endian
// 32-bit fields.
std::string Record(uint32_t length, uint32_t show, int l, int t, int r, int b)
{
    std::string out;
    // Field order: length, a zero word, show state, four all-ones words for the -1 minimised and
    // maximised coordinates, then left, top, right and bottom of the normal rectangle.
    for (uint32_t v : {length, 0u, show, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                       static_cast<uint32_t>(l), static_cast<uint32_t>(t), static_cast<uint32_t>(r),
                       static_cast<uint32_t>(b)})
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

TEST(FlexoraPlacement, SavedShowStateIsNormalUnlessMaximised)
{
    // Only 3 is saved as itself; every other show value is written as 1.
    struct { uint32_t show, saved; } cases[] = {{1, 1}, {2, 1}, {3, 3}, {6, 1}, {0, 1}};
    for (const auto& c : cases) {
        FxPlacement p;
        p.showCmd = c.show;
        // These -1 coordinates must come out as the all-ones words that Record writes.
        p.minX = p.minY = p.maxX = p.maxY = -1;
        p.normal = LayRect{10, 20, 310, 220};
        EXPECT_EQ(Record(44, c.saved, 10, 20, 310, 220), FxWritePlacement(p)) << c.show;
    }
}

TEST(FlexoraPlacement, AStoredRecordIsShownNormalUnlessMaximised)
{
    // Hidden, normal, minimised, maximised, minimise, shown without
    // activation in its four forms, restore, default, forced minimise.
    struct { uint32_t stored, shown; } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 3}, {6, 1}, {7, 1},
                                                  {4, 1}, {5, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1},
                                                  {0xFFFFFFFFu, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, FxShownState(c.stored)) << c.stored;
}

TEST(FlexoraPlacement, OnlyAWellFormedRecordIsRead)
{
    // Rejected records: a size other than 44, a length field other than 44, zero width (left
    // equals right), right below left, and a width of right minus left that overflows int.
    struct { const char* name; std::string bytes; bool ok; } cases[] = {
        {"good", Record(44, 1, 10, 20, 310, 220), true},
        {"short", Record(44, 1, 10, 20, 310, 220).substr(0, 40), false},
        {"long", Record(44, 1, 10, 20, 310, 220) + "xx", false},
        {"wrong_length_field", Record(40, 1, 10, 20, 310, 220), false},
        {"empty_rect", Record(44, 1, 10, 20, 10, 220), false},
        {"inverted_rect", Record(44, 1, 300, 20, 10, 220), false},
        {"overflowing_rect", Record(44, 1, -2147483647 - 1, 0, 2147483647, 10), false},
    };
    for (const auto& c : cases) {
        FxPlacement p;
        // Sentinel rectangle: a failed read must leave p.normal untouched.
        p.normal = LayRect{1, 2, 3, 4};
        bool ok = FxReadPlacement(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), p);
        EXPECT_EQ(c.ok, ok) << c.name;
        if (c.ok)
            EXPECT_EQ((LayRect{10, 20, 310, 220}), p.normal) << c.name;
        else
            EXPECT_EQ((LayRect{1, 2, 3, 4}), p.normal) << c.name;
    }
}

TEST(FlexoraPlacement, KeptOnAVisibleMonitor)
{
    // Two monitors side by side; the second spans x from 1024 to 2304.
    std::vector<LayRect> monitors{{0, 0, 1024, 738}, {1024, 0, 2304, 1000}};
    FxPlacement onSecond;
    onSecond.normal = LayRect{1500, 100, 1800, 300};
    EXPECT_TRUE(FxKeepPlacementVisible(onSecond, monitors));
    EXPECT_EQ((LayRect{1500, 100, 1800, 300}), onSecond.normal);

    FxPlacement gone; // where a removed third monitor was
    gone.normal = LayRect{2500, 100, 2800, 300};
    // The rectangle lies on neither monitor, so it moves to the first monitor's top-left corner
    // and keeps its 300 by 200 size.
    EXPECT_TRUE(FxKeepPlacementVisible(gone, monitors));
    EXPECT_EQ((LayRect{0, 0, 300, 200}), gone.normal);

    FxPlacement huge;
    huge.normal = LayRect{-5000, -5000, -3000, -3000};
    // A 2000 by 2000 rectangle is larger than the only monitor, so it is cut down to the monitor's
    // 800 by 600.
    EXPECT_TRUE(FxKeepPlacementVisible(huge, {{0, 0, 800, 600}}));
    EXPECT_EQ((LayRect{0, 0, 800, 600}), huge.normal);
    // With no monitors nothing can be kept visible and the call returns false.
    EXPECT_FALSE(FxKeepPlacementVisible(huge, {}));
}

} // namespace
