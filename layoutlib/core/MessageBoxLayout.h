// The layout trees of the two message boxes (their SelfhoodLayout), built
// over the layout manager from what the box window measured: the icon,
// the message control and the buttons the box type lays out.
#pragma once

#include "FxLayoutCore.h"
#include "MessageBoxRules.h"

struct FxBoxLayoutInput {
    bool skinned = true;
    int type = 0;
    int titleHeight = 27;         // H of the skinned box's title band
    int pointSize = 9;            // P of the measuring font
    LaySize text;                 // extent of the message text (cx, cy)
    int lineFeeds = 0;            // line feeds in the message
    LaySize icon{40, 40};         // size of image 13010
    int widestButtonText = 0;     // M
    void* iconControl = nullptr;  // 13012 (skinned) or 13018 (plain)
    void* messageControl = nullptr; // 13014 (skinned) or the placeholder 13005 (plain)
    void* button1 = nullptr;
    void* button2 = nullptr;
    void* button7 = nullptr;
};

struct FxBoxLayout {
    FxBoxSize size;               // BW, BH and the message area
    LaySize messageControl;       // the message control's size: area + (20, 15)
};

// Builds the box's tree in the manager (CreateRoot and the panes). The
// skinned box keeps its icon and message at their control sizes (which
// the window sets to the icon's and messageControl's sizes first).
FxBoxLayout FxBuildBoxLayout(CFxLayoutCore& manager, const FxBoxLayoutInput& in);

// The parent of a skinned box: the first of the two known main windows
// when it is the foreground window, else the second when it is, else none.
void* FxChooseBoxParent(void* foreground, void* firstKnown, void* secondKnown);
