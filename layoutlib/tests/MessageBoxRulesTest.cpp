/*
 * Checks the message box's pure rules, one group per test: the button set and order for each box
 * type, the box and message-area size from font and text, the picture set by screen width, the
 * title placement, the title font and close button, the tiling steps, the MulDiv rounding and the
 * message breaking. Most tests run a table of cases through one function and compare every field
 * it returns. The text-measuring functions take a width callback, so each expected pixel count
 * follows from the 10-pixels-per-character rule set further down.
 */
#include "MessageBoxRules.h"

#include <gtest/gtest.h>

namespace {

// The same type can give different results in the two variants: type 4 lays out only button 1 when
// skinned but 1, 7 and 2 when plain, and button 1's text id and mode-zero flag also differ between
// them.
TEST(FlexoraMessageBox, ButtonsByType)
{
    struct Case {
        int type;
        bool skinned;
        bool s1, s2, s7;
        std::vector<int> layout;
        unsigned text1;
        bool modeZero;
    } cases[] = {
        {0, true, true, false, false, {1}, 13016, true},
        {1, true, false, true, false, {2}, 13008, false},
        {2, true, true, true, false, {1, 2}, 13016, false},
        {3, true, true, true, true, {1, 7, 2}, 13016, false},   // 确定, 否, 取消
        {4, true, true, true, true, {1}, 13008, true},          // 是 alone in the layout
        {5, true, true, true, true, {1, 2}, 13008, false},
        {9, true, true, true, true, {1, 7, 2}, 13008, false},
        {0, false, true, false, false, {1}, 13016, false},
        {1, false, false, true, false, {2}, 13016, false},
        {2, false, true, true, false, {1, 2}, 13016, false},
        {4, false, true, true, true, {1, 7, 2}, 13016, false},
    };
    for (const auto& c : cases) {
        FxBoxButtons b = c.skinned ? FxSkinnedBoxButtons(c.type) : FxPlainBoxButtons(c.type);
        // The trace is opened after the call and before the checks, so a failing field reports
        // which type and variant produced it.
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.skinned ? " skinned" : " plain"));
        EXPECT_EQ(c.s1, b.shown1);
        EXPECT_EQ(c.s2, b.shown2);
        EXPECT_EQ(c.s7, b.shown7);
        EXPECT_EQ(c.layout, b.layout);
        EXPECT_EQ(c.text1, b.button1Text);
        EXPECT_EQ(c.modeZero, b.button1ModeZero);
    }
}

TEST(FlexoraMessageBox, SizesGrowWithTheText)
{
    // Dialog font of height -12 at 96 pixels per inch: 9 points.
    ASSERT_EQ(9, FxPointSizeOfFont(-12, 96));
    EXPECT_EQ(9, FxPointSizeOfFont(12, 96)); // a positive height counts as negative
    EXPECT_EQ(9, FxPointSizeOfFont(-12, 0)); // no resolution: 96

    // bw and bh are the box size, areaW and areaH the message area and limit the width limit. Text
    // wider than the limit is held to 200 (box 260) and its area grows from 22 to 38 high. The
    // line feeds add 16 each (38 + 32 = 70) only in the wide case, while narrow text stays at 59.
    // The huge case expects the largest int for the heights instead of a wrapped value.
    struct Case {
        const char* name;
        bool skinned;
        int pointSize, textWidth, lineFeeds;
        int bw, bh, areaW, areaH, limit;
    } cases[] = {
        {"skinned_narrow", true, 9, 150, 0, 210, 59, 150, 22, 200},
        {"skinned_wide", true, 9, 450, 0, 260, 75, 200, 38, 200},
        {"skinned_at_limit", true, 9, 200, 0, 260, 59, 200, 22, 200},
        {"skinned_wide_line_feeds", true, 9, 450, 2, 260, 107, 200, 70, 200},
        {"skinned_narrow_line_feeds", true, 9, 150, 2, 210, 59, 150, 22, 200},
        {"skinned_tiny_font", true, 3, 150, 0, 160, 59, 100, 22, 100},
        {"plain_wide", false, 9, 150, 0, 210, 62, 150, 32, 100},
        {"plain_narrow", false, 9, 80, 0, 140, 62, 80, 32, 100},
        {"plain_line_feeds", false, 9, 350, 1, 176, 110, 116, 80, 100},
        {"skinned_huge", true, 9, 2147483647, 2147483647, 260, 2147483647, 200, 2147483647, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaySize text{c.textWidth, 16};
        FxBoxSize s = c.skinned ? FxSkinnedBoxSize(c.pointSize, text, 27, c.lineFeeds)
                                : FxPlainBoxSize(c.pointSize, text, c.lineFeeds);
        EXPECT_EQ(c.limit, s.widthLimit);
        EXPECT_EQ(c.bw, s.width);
        EXPECT_EQ(c.bh, s.height);
        EXPECT_EQ(c.areaW, s.messageArea.cx);
        EXPECT_EQ(c.areaH, s.messageArea.cy);
    }
}

TEST(FlexoraMessageBox, PictureSetByScreenWidth)
{
    // The switch happens exactly at 1920: 1919 still gives set 0.
    EXPECT_EQ(0, FxImageSetFor(1919));
    EXPECT_EQ(1, FxImageSetFor(1920));
    EXPECT_EQ(0, FxImageSetFor(1024));
}

// Every character of the test texts is 10 pixels wide.
int TenPerChar(const std::wstring& s) { return static_cast<int>(s.size()) * 10; }

TEST(FlexoraMessageBox, TitleIsCentredOrCutWithDots)
{
    // Client 300, corners 10, close 23: available 300 - 20 - 4 - 23 - 10 = 243.
    std::wstring fits(24, L'a');          // 240 pixels
    // y is 5, which matches (27 - 16) / 2 in integer division: the 16-pixel text centred in the
    // 27-pixel title band.
    FxTitleLayout t = FxLayOutTitle(fits, 300, 10, 23, 27, 16, TenPerChar);
    EXPECT_EQ(24u, t.shownLength);
    EXPECT_FALSE(t.ellipsis);
    EXPECT_EQ(10 + 4 + 243 / 2 - 240 / 2, t.x);
    EXPECT_EQ(5, t.y);

    // 250 pixels, 7 more than available: cut to what leaves room for "...".
    FxTitleLayout cut = FxLayOutTitle(std::wstring(25, L'a'), 300, 10, 23, 27, 16, TenPerChar);
    EXPECT_TRUE(cut.ellipsis);
    EXPECT_EQ(21u, cut.shownLength); // 210 + 30 <= 243
    // A cut title is not centred: it starts at the left edge, 10 + 4 = 14, rather than at 15.
    EXPECT_EQ(14, cut.x);

    // Exactly as wide as available: whole and centred.
    auto widthOf = [](const std::wstring& s) { return s == L"..." ? 30 : s.size() == 5 ? 243 : static_cast<int>(s.size()) * 48; };
    FxTitleLayout exact = FxLayOutTitle(L"abcde", 300, 10, 23, 27, 16, widthOf);
    EXPECT_FALSE(exact.ellipsis);
    EXPECT_EQ(14 + 121 - 121, exact.x);
}

TEST(FlexoraMessageBox, TitleFontCloseButtonAndTiling)
{
    // Both heights are rounded to the nearest pixel: 10 points is 13.3 pixels, giving 13, and 14
    // points is 18.7 pixels, giving 19.
    EXPECT_EQ(-13, FxTitleFontHeight(27, 96)); // int(27 / 2.5) = 10 points, 13.3 pixels
    EXPECT_EQ(-19, FxTitleFontHeight(37, 96)); // 14 points
    EXPECT_EQ((LaySize{300 - 23 - 10, 0}), FxCloseButtonPosition(300, 23, 27, 10, 27));
    EXPECT_EQ((LaySize{400 - 32 - 10, 0}), FxCloseButtonPosition(400, 32, 37, 10, 37));
    // The positions run from the start in steps and stop once the next step would pass the end: 22
    // is beyond 20. In the second case the end, 37, is itself reached.
    EXPECT_EQ((std::vector<int>{10, 14, 18}), FxTilePositions(10, 20, 4, false));
    EXPECT_EQ((std::vector<int>{27, 32, 37}), FxTilePositions(27, 37, 5, true));
    EXPECT_TRUE(FxTilePositions(0, 100, 0, true).empty()); // a missing picture is skipped
    EXPECT_TRUE(FxTilePositions(0, 100, -3, false).empty());
    EXPECT_EQ(2, FxMulDiv(3, 1, 2));   // 1.5 rounds away from zero
    EXPECT_EQ(-2, FxMulDiv(-3, 1, 2));
    // A zero divisor yields -1 instead of dividing.
    EXPECT_EQ(-1, FxMulDiv(3, 1, 0));
    EXPECT_EQ(12, FxMulDiv(9, 96, 72));
}

// A piece is closed by a space once one more character would reach 190 pixels. Eighteen characters
// are 180, and a nineteenth would make 190. In the words case the space after "aaaaa" closes a
// piece early, then 18 b's fill the next piece.
TEST(FlexoraMessageBox, TextManagerBreaksLongMessagesAndAlwaysAdvances)
{
    struct Case {
        const char* name;
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {"short", L"short text", L"short text"},
        // 25 characters of 10 pixels: pieces of 18 (180 < 190) and the rest.
        {"long_word", std::wstring(25, L'x'), std::wstring(18, L'x') + L" " + std::wstring(7, L'x')},
        // A space ends a piece early; the next piece starts after it.
        {"words", L"aaaaa bbbbbbbbbbbbbbbbbbbbb", L"aaaaa bbbbbbbbbbbbbbbbbb bbb"},
        {"empty", L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, FxBreakMessage(c.text, TenPerChar)) << c.name;

    // A character 200 pixels wide on its own goes alone instead of
    // stopping the walk.
    auto wide = [](const std::wstring& s) {
        int w = 0;
        for (wchar_t ch : s)
            w += ch == L'W' ? 200 : 10;
        return w;
    };
    // A lone 200-pixel character gets a piece of its own, with spaces on both sides, and the walk
    // continues after it.
    EXPECT_EQ(L"ab W cd", FxBreakMessage(L"abWcd", wide));
    // Nothing measurable (no font): unchanged.
    EXPECT_EQ(L"abc", FxBreakMessage(L"abc", [](const std::wstring&) { return 0; }));
    EXPECT_EQ(0, kFxResultNone); // the caller's integer before any button
}

} // namespace
