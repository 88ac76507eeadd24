/*
 * Decides the message boxes' buttons, sizes and title geometry without windows. Per-type tables
 * choose which of buttons 1, 2 and 7 are shown and the order they are laid out. The sizing
 * functions turn the font's point size and the measured text into box and message-area sizes. The
 * title, close-button, tiling and line-breaking helpers take text widths through a caller-given
 * measure function.
 */
#include "MessageBoxRules.h"

#include <algorithm>
#include <cstdlib>

// Type 4 shows all three buttons but lays out only button 1, with mode zero. Types above 5, and
// negative ones, lay out like type 3 but with button 1 given kFxStrYes.
FxBoxButtons FxSkinnedBoxButtons(int type)
{
    FxBoxButtons b;
    switch (type) {
    case 0:
        b.shown1 = true;
        b.layout = {1};
        b.button1ModeZero = true;
        break;
    case 1:
        b.shown2 = true;
        b.layout = {2};
        b.button1Text = kFxStrYes;
        break;
    case 2:
        b.shown1 = b.shown2 = true;
        b.layout = {1, 2};
        break;
    case 3:
        b.shown1 = b.shown2 = b.shown7 = true;
        b.layout = {1, 7, 2};
        break;
    case 4:
        b.shown1 = b.shown2 = b.shown7 = true;
        b.layout = {1};
        b.button1Text = kFxStrYes;
        b.button1ModeZero = true;
        break;
    case 5:
        b.shown1 = b.shown2 = b.shown7 = true;
        b.layout = {1, 2};
        b.button1Text = kFxStrYes;
        break;
    default:
        b.shown1 = b.shown2 = b.shown7 = true;
        b.layout = {1, 7, 2};
        b.button1Text = kFxStrYes;
        break;
    }
    return b;
}

FxBoxButtons FxPlainBoxButtons(int type)
{
    FxBoxButtons b;
    // Every plain type sets button 1 to kFxStrOk; type 3 and above, and negative types, get all
    // three buttons.
    b.button1Text = kFxStrOk;
    switch (type) {
    case 0: b.shown1 = true; b.layout = {1}; break;
    case 1: b.shown2 = true; b.layout = {2}; break;
    case 2: b.shown1 = b.shown2 = true; b.layout = {1, 2}; break;
    default: b.shown1 = b.shown2 = b.shown7 = true; b.layout = {1, 7, 2}; break;
    }
    return b;
}

int FxPointSizeOfFont(int lfHeight, int logPixelsY)
{
    // A positive height is negated first, and a resolution of 0 or less counts as 96. Example: -12
    // at 96 gives -(-12 * 72 / 96) = 9.
    long long height = lfHeight > 0 ? -static_cast<long long>(lfHeight) : lfHeight;
    long long dpi = logPixelsY > 0 ? logPixelsY : 96;
    return LaySat(-(height * 72 / dpi));
}

namespace {

FxBoxSize BoxSize(int pointSize, LaySize text, int lineFeeds, int quarter, long long margin, bool plain)
{
    FxBoxSize s;
    // Integer division of the point size. Example: size 9 gives a limit of 200 for the skinned box
    // (quarter 4) and 100 for the plain one (quarter 8).
    long long w = static_cast<long long>(pointSize / quarter) * 100;
    if (w <= 0)
        w = 100; // also for a font of no size: the limit is never 0
    s.widthLimit = LaySat(w);
    const long long cx = std::max(0, text.cx), cy = std::max(0, text.cy);
    long long bw, bh;
    if (cx <= w) {
        bw = cx + 60;
        bh = margin + 2 * cy;
    } else {
        // n is at least 1 here, because cx exceeds w, which is at least 100. Example, plain box
        // with cx 450 and w 100: n = 4, width 450 / 4 + 60 = 172, height 5 * cy + 30 + cy *
        // lineFeeds.
        long long n = cx / w;
        bw = plain ? cx / n + 60 : w + 60;
        bh = (n + 1) * cy + margin + cy * std::max(0, lineFeeds);
    }
    s.width = LaySat(bw);
    s.height = LaySat(bh);
    s.messageArea = LaySize{LaySat(bw - 60), LaySat(bh - (plain ? margin : margin + 10))};
    return s;
}

} // namespace

FxBoxSize FxSkinnedBoxSize(int pointSize, LaySize text, int titleHeight, int lineFeeds)
{
    return BoxSize(pointSize, text, lineFeeds, 4, titleHeight, false);
}

FxBoxSize FxPlainBoxSize(int pointSize, LaySize text, int lineFeeds)
{
    return BoxSize(pointSize, text, lineFeeds, 8, 30, true);
}

int FxImageSetFor(int screenWidth)
{
    return screenWidth >= 1920 ? 1 : 0;
}

// Rounds half away from zero. Example: 5 * 3 / 2 gives 7 remainder 1, and 2 * 1 >= 2 makes it 8. A
// divisor of 0 returns -1.
int FxMulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long p = static_cast<long long>(a) * b;
    long long q = p / c, r = p % c;
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(c)))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    return LaySat(q);
}

int FxTitleFontHeight(int titleHeight, int logPixelsY)
{
    // The cast truncates. Example: title height 27 gives 10, and at 96 dpi -FxMulDiv(10, 96, 72) =
    // -13.
    int size = static_cast<int>(titleHeight / 2.5);
    return -FxMulDiv(size, logPixelsY, 72);
}

FxTitleLayout FxLayOutTitle(const std::wstring& title, int clientWidth, int leftCornerWidth, int closeWidth,
                            int titleHeight, int textHeight, const std::function<int(const std::wstring&)>& measure)
{
    FxTitleLayout t;
    // Both corner widths, a 4-pixel inset, the close button and 10 pixels are taken off the client
    // width.
    long long available = static_cast<long long>(clientWidth) - 2LL * leftCornerWidth - 4 - closeWidth - 10;
    long long full = measure(title);
    t.x = LaySat(static_cast<long long>(leftCornerWidth) + 4);
    t.y = (titleHeight - textHeight) / 2;
    if (full <= available) {
        t.shownLength = title.size();
        // A title that fits is centred in the available width, starting from leftCornerWidth + 4.
        t.x = LaySat(t.x + available / 2 - full / 2);
        return t;
    }
    t.ellipsis = true;
    const long long dots = measure(L"...");
    size_t n = title.size();
    // Characters are dropped from the end until the prefix plus "..." fits; n may reach 0. x stays
    // at leftCornerWidth + 4.
    while (n > 0 && measure(title.substr(0, n)) + dots > available)
        --n;
    t.shownLength = n;
    return t;
}

LaySize FxCloseButtonPosition(int clientRight, int closeWidth, int closeHeight, int rightCornerWidth, int titleHeight)
{
    return LaySize{LaySat(static_cast<long long>(clientRight) - closeWidth - rightCornerWidth),
                   (titleHeight - closeHeight) / 2};
}

std::vector<int> FxTilePositions(int start, int limit, int step, bool inclusive)
{
    std::vector<int> positions;
    if (step <= 0)
        return positions;
    // x is a 64-bit value, so stepping past a limit near the int maximum cannot wrap. A step of 0
    // or less gives no positions.
    for (long long x = start; inclusive ? x <= limit : x < limit; x += step)
        positions.push_back(static_cast<int>(x));
    return positions;
}

std::wstring FxBreakMessage(const std::wstring& text, const std::function<int(const std::wstring&)>& measure,
                            int limit)
{
    int whole = measure(text);
    // Text is returned unchanged when measure gives 0 or less, or less than the limit.
    if (whole <= 0 || whole < limit)
        return text;
    std::wstring out, piece;
    size_t i = 0;
    while (i < text.size()) {
        piece += text[i];
        if (measure(piece) < limit) {
            // A space moves the piece into out, so only a run without spaces is measured against
            // the limit. When such a run reaches the limit, a blank is inserted before the
            // character that made it too wide.
            if (text[i] == L' ') {
                out += piece;
                piece.clear();
            }
            ++i;
        } else if (piece.size() == 1) {
            out += piece + L" "; // too wide on its own: it still has to go somewhere
            piece.clear();
            ++i;
        } else {
            piece.pop_back();
            out += piece + L" ";
            piece.clear(); // the same character starts the next piece
        }
    }
    return out + piece;
}
