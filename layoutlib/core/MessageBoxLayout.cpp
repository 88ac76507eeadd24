#include "MessageBoxLayout.h"

namespace {

// The box's controls are items through the manager, which knows them.
FxControlRef Control(void* window)
{
    return FxControlRef::OfHandle(window);
}

void* ButtonFor(const FxBoxLayoutInput& in, int id)
{
    return id == 1 ? in.button1 : id == 2 ? in.button2 : in.button7;
}

} // namespace

FxBoxLayout FxBuildBoxLayout(CFxLayoutCore& m, const FxBoxLayoutInput& in)
{
    FxBoxLayout out;
    out.size = in.skinned ? FxSkinnedBoxSize(in.pointSize, in.text, in.titleHeight, in.lineFeeds)
                          : FxPlainBoxSize(in.pointSize, in.text, in.lineFeeds);
    out.messageControl = LaySize{LaySat(static_cast<long long>(out.size.messageArea.cx) + 20),
                                 LaySat(static_cast<long long>(out.size.messageArea.cy) + 15)};
    const FxBoxButtons buttons = in.skinned ? FxSkinnedBoxButtons(in.type) : FxPlainBoxButtons(in.type);
    const int buttonWidth = LaySat(static_cast<long long>(in.widestButtonText) + 20);
    const int buttonHeight = LaySat(static_cast<long long>(in.text.cy) + 10);
    const LAYRESIZEMODE fixed = ABSOLUTE_HORZ | ABSOLUTE_VERT;

    CFxLayoutWrapper main, row;
    if (in.skinned) {
        main = m.pane(VERTICAL, fixed, -1, EQUAL_HORZ, 10, 0);
        row = m.pane(HORIZONTAL, fixed, -1, EQUAL_BOTH, 10, 0);
        row->addItem(Control(in.iconControl), KEEP_SIZE, -1, EQUAL_BOTH, in.icon.cx, in.icon.cy);
        row->addItem(Control(in.messageControl), KEEP_SIZE, -1, EQUAL_HORZ, out.messageControl.cx,
                     out.messageControl.cy);
    } else {
        // One row: the icon, the message's place and then the buttons, at
        // the right of the message the box paints there.
        main = m.pane(HORIZONTAL, 0, -1, EQUAL_HORZ, 10, 0);
        row = m.pane(HORIZONTAL, 0, -1, EQUAL_BOTH, 10, 0);
        row->addItem(Control(in.iconControl), fixed, -1, EQUAL_BOTH, in.icon.cx, in.icon.cy);
        // The message's place is a static control, which the manager sizes
        // by its text: its requested size is also its least, so that the
        // buttons stand clear of the message.
        row->addItem(Control(in.messageControl), ALIGN_HCENTER | ALIGN_VCENTER, -1, EQUAL_HORZ,
                     out.messageControl.cx, out.messageControl.cy);
    }
    // The skinned box centres its buttons under the row. The plain box's
    // buttons stand beside the row in one horizontal pane, where centring
    // would put them in the middle of the pane, over the message.
    const LAYRESIZEMODE buttonMode = in.skinned ? (fixed | ALIGN_HCENTER) : fixed;
    CFxLayoutWrapper buttonRow = m.pane(HORIZONTAL, buttonMode, -1, EQUAL_BOTH, 10, 0);
    for (int id : buttons.layout) {
        LAYRESIZEMODE mode = (id == 1 && buttons.button1ModeZero) ? 0 : fixed;
        buttonRow->addItem(Control(ButtonFor(in, id)), mode, -1, EQUAL_HORZ, buttonWidth, buttonHeight);
    }
    main << row << buttonRow;

    if (in.skinned) {
        CFxLayoutWrapper inner = m.CreateRoot(VERTICAL, in.titleHeight, 10, 0, LaySize{10, 10});
        inner << main;
    } else {
        // The plain box hangs its panes on the outer root itself, behind
        // the (empty) inner pane.
        m.CreateRoot(VERTICAL, 30, 10, 0, LaySize{10, 10});
        CFxLayoutWrapper root = m.GetRoot();
        root << main;
    }
    return out;
}

void* FxChooseBoxParent(void* foreground, void* firstKnown, void* secondKnown)
{
    if (foreground && firstKnown == foreground)
        return firstKnown;
    if (foreground && secondKnown == foreground)
        return secondKnown;
    return nullptr;
}
