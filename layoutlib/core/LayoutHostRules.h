// The arithmetic of the layout hosts (dialog, dialog bar, form view,
// property page and sheet), window-free: the hosts' windows take every
// rectangle and list from here.
#pragma once

#include "FxLayoutBase.h"

#include <vector>

// The standard property-sheet buttons in the order the hosts use them.
constexpr unsigned kFxIdBack = 12323, kFxIdNext = 12324, kFxIdFinish = 12325, kFxIdOk = 1, kFxIdCancel = 2,
                   kFxIdApply = 12321, kFxIdHelp = 9, kFxIdWizardLine = 12326;

// Sheet styles that decide the buttons.
struct FxSheetStyle {
    bool wizard = false;
    bool hasFinish = false;  // PSH_WIZARDHASFINISH (16)
    bool hasHelp = false;    // PSH_HASHELP (512)
    bool noApply = false;    // PSH_NOAPPLYNOW (128)
};

// One entry of the sheet's button row: a button, or (id 0) a spacer 12
// pixels wide that keeps back and next together in a wizard.
struct FxSheetButton {
    unsigned id = 0;
};

// The buttons of the row, left to right, after the greedy spacer that
// pushes them to the right; exists tells which buttons the sheet has.
std::vector<FxSheetButton> FxSheetButtons(const FxSheetStyle& style, bool (*exists)(unsigned id, void* context),
                                          void* context);

// The dialog's layout area: its client rectangle, whose bottom, with a
// visible status bar, is bottom - status bar height + root border height + 5.
LayRect FxDialogLayoutRect(const LayRect& client, bool statusBarVisible, int statusBarHeight, int rootBorderHeight);

// A floating dialog bar lays out 4 pixels beyond its client area.
LayRect FxDialogBarLayoutRect(const LayRect& client, bool floating);

// Tracking sizes of a form view: the frame around the view (parent window
// less the view's client area) is added to the root's minimum and, where
// one is set (not -1), its maximum, with the root borders on both sides.
struct FxTrackSizes {
    LaySize minTrack;
    bool hasMaxWidth = false, hasMaxHeight = false;
    LaySize maxTrack;
};
FxTrackSizes FxFormViewTracking(LaySize rootMin, LaySize rootMax, LaySize frame, LaySize rootBorders);

// A page's activation: the tab control is sized to the page's window
// rectangle widened by 2 * extra border + 10 and deepened by the title
// border, then by (rows + 1) * row height; when the rows changed, the page
// moves down by (rows - former rows) * row height.
struct FxPageActivation {
    LaySize tabFirst;   // the size given before the rows are counted again
    LaySize tabFinal;   // with (rows + 1) row heights added
    int pageShift = 0;  // how far the page moves down
};
FxPageActivation FxActivatePage(const LayRect& pageWindow, int extraBorder, int titleBorder, int formerRows,
                                int rows, int rowHeight);
