/*
 * Computes, without windows, the button row of a property sheet and the rectangles and sizes the
 * layout hosts apply. Each function stands alone and takes only numbers, so no state is shared and
 * no call order is needed. Sums are formed in 64 bits and handed to LaySat through Add.
 */
#include "LayoutHostRules.h"

namespace {
int Add(long long a, long long b) { return LaySat(a + b); }
}

// Buttons are tried in a fixed order. A button is dropped when exists is null or does not report
// it, and finish is dropped from a wizard without hasFinish. In a wizard, every kept button after
// the first, except next, gets a spacer (id 0) before it. Example, with back, next, finish and
// cancel present and hasFinish set: back, next, 0, finish, 0, cancel.
std::vector<FxSheetButton> FxSheetButtons(const FxSheetStyle& style, bool (*exists)(unsigned, void*), void* context)
{
    std::vector<FxSheetButton> row;
    bool first = true;
    for (unsigned id : {kFxIdBack, kFxIdNext, kFxIdFinish, kFxIdOk, kFxIdCancel, kFxIdApply, kFxIdHelp}) {
        if (style.wizard && !style.hasFinish && id == kFxIdFinish)
            continue;
        if (!exists || !exists(id, context))
            continue;
        if (id == kFxIdHelp && !style.hasHelp)
            continue;
        if (id == kFxIdApply && style.noApply)
            continue;
        if (style.wizard && !first && id != kFxIdNext)
            row.push_back(FxSheetButton{0});
        row.push_back(FxSheetButton{id});
        first = false;
    }
    return row;
}

LayRect FxDialogLayoutRect(const LayRect& client, bool statusBarVisible, int statusBarHeight, int rootBorderHeight)
{
    LayRect r = client;
    if (statusBarVisible)
        r.bottom = Add(static_cast<long long>(r.bottom) - statusBarHeight, static_cast<long long>(rootBorderHeight) + 5);
    return r;
}

LayRect FxDialogBarLayoutRect(const LayRect& client, bool floating)
{
    if (!floating)
        return client;
    return LayRect{Add(client.left, -4), Add(client.top, -4), Add(client.right, 4), Add(client.bottom, 4)};
}

FxTrackSizes FxFormViewTracking(LaySize rootMin, LaySize rootMax, LaySize frame, LaySize rootBorders)
{
    FxTrackSizes t;
    // The root borders count twice, once per side. Example: root minimum 200, frame 8, border 5
    // gives 200 + 8 + 10 = 218.
    t.minTrack = LaySize{Add(Add(rootMin.cx, frame.cx), 2LL * rootBorders.cx),
                         Add(Add(rootMin.cy, frame.cy), 2LL * rootBorders.cy)};
    // -1 means no maximum: the flag stays false and maxTrack keeps its default.
    if (rootMax.cx != -1) {
        t.hasMaxWidth = true;
        t.maxTrack.cx = Add(Add(rootMax.cx, frame.cx), 2LL * rootBorders.cx);
    }
    if (rootMax.cy != -1) {
        t.hasMaxHeight = true;
        t.maxTrack.cy = Add(Add(rootMax.cy, frame.cy), 2LL * rootBorders.cy);
    }
    return t;
}

FxPageActivation FxActivatePage(const LayRect& pageWindow, int extraBorder, int titleBorder, int formerRows, int rows,
                                int rowHeight)
{
    FxPageActivation a;
    a.tabFirst = LaySize{Add(pageWindow.Width(), 2LL * extraBorder + 10), Add(pageWindow.Height(), titleBorder)};
    a.tabFinal = LaySize{a.tabFirst.cx, Add(a.tabFirst.cy, (static_cast<long long>(rows) + 1) * rowHeight)};
    // pageShift stays 0 when the row count is unchanged and turns negative when rows were lost.
    // Example: rows 2, former 1, row height 20 gives 20.
    if (rows != formerRows)
        a.pageShift = LaySat((static_cast<long long>(rows) - formerRows) * rowHeight);
    return a;
}
