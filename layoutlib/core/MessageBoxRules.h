// The sizing rules of Flexora's two message boxes (the skinned box and the
// plain box), window-free: which buttons a type shows and lays out, how
// wide and high the box grows with its text, where the title and the close
// button go, and how a long message is broken with spaces (TextManager).
// The box windows take every number from here.
#pragma once

#include "FxLayoutBase.h"

#include <functional>
#include <string>
#include <vector>

// Results written to the caller's integer.
constexpr int kFxResultNone = 0;        // the box ended without a button command
constexpr int kFxResultOk = 1;          // OK or Yes
constexpr int kFxResultCancel = 2;      // Cancel, the close button, Escape
constexpr int kFxResultNo = 7;
constexpr int kFxResultNothingShown = -1; // an empty message shows no box

// String table of the library: Cancel, Yes, No, OK.
constexpr unsigned kFxStrCancel = 13007, kFxStrYes = 13008, kFxStrNo = 13009, kFxStrOk = 13016;

struct FxBoxButtons {
    bool shown1 = false, shown2 = false, shown7 = false; // shown at initialisation
    std::vector<int> layout;                              // control ids, left to right
    unsigned button1Text = kFxStrOk;
    bool button1ModeZero = false;                         // button 1 laid out with resize mode 0
};

FxBoxButtons FxSkinnedBoxButtons(int type);
FxBoxButtons FxPlainBoxButtons(int type);

// Point size of a dialog font: -(height * 72 / pixels per inch), a
// positive height taken as negative; a resolution of 0 or less counts as 96.
int FxPointSizeOfFont(int lfHeight, int logPixelsY);

struct FxBoxSize {
    int width = 0, height = 0;   // BW, BH
    LaySize messageArea;         // BW - 60 and BH less the margin
    int widthLimit = 0;          // W
};

// Skinned box: W = (P / 4) * 100 (100 when 0); titleHeight is H.
FxBoxSize FxSkinnedBoxSize(int pointSize, LaySize text, int titleHeight, int lineFeeds);
// Plain box: W = (P / 8) * 100 (100 when 0).
FxBoxSize FxPlainBoxSize(int pointSize, LaySize text, int lineFeeds);

// 1 for the picture set of screens 1920 pixels wide and more, else 0.
int FxImageSetFor(int screenWidth);

// Title band of the skinned box.
struct FxTitleLayout {
    size_t shownLength = 0; // characters of the title drawn
    bool ellipsis = false;  // "..." follows them
    int x = 0, y = 0;
};
// measure gives the pixel width of a text in the title font.
FxTitleLayout FxLayOutTitle(const std::wstring& title, int clientWidth, int leftCornerWidth, int closeWidth,
                            int titleHeight, int textHeight, const std::function<int(const std::wstring&)>& measure);
// Height of the title font: -MulDiv(int(H / 2.5), logPixelsY, 72).
int FxTitleFontHeight(int titleHeight, int logPixelsY);
// Top-left corner of the close button.
LaySize FxCloseButtonPosition(int clientRight, int closeWidth, int closeHeight, int rightCornerWidth, int titleHeight);

// Positions at which a picture step wide is drawn from start while the
// position is below limit (or at most limit when inclusive). A missing
// picture (step 0 or less) is not tiled at all.
std::vector<int> FxTilePositions(int start, int limit, int step, bool inclusive);

// TextManager: breaks a message wider than limit pixels into pieces below
// it, each followed by a space, so that the box's word breaking can wrap
// it. A single character as wide as the limit goes alone, so the walk
// always advances. A text of width 0 or below the limit is unchanged.
std::wstring FxBreakMessage(const std::wstring& text, const std::function<int(const std::wstring&)>& measure,
                            int limit = 190);

// Windows' MulDiv: a * b / c rounded to nearest (halves away from zero),
// -1 when c is 0, as the height computations of the library use it.
int FxMulDiv(int a, int b, int c);
