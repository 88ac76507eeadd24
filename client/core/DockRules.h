// The window-free rules of the docking side bars: where a bar's tabs go
// when it holds several pages, what a point of its non-client area hits,
// which page a selection key names, and where a dragged bar would dock.
#pragma once

#include <vector>

#include "VideoLayout.h"

namespace dockrules {

using videolayout::Rect;

// Hit codes of the bar's non-client area.
constexpr int kHitClient = 1;
constexpr int kHitClose = 20;
constexpr int kHitStud = 22;
constexpr int kHitCaption = 24;

constexpr int kTabStripHeight = 29;
constexpr int kTabPadding = 27;    // a tab is its title's width plus this
constexpr int kPageBottomGap = 5;  // pages leave this much of the bar's bottom free

// The tabs of `widths.size()` pages along the bottom of `client`, each as
// wide as its own width; when they do not fit, each gets the smaller of its
// own width and the client width divided by the page count, with one pixel
// between tabs.
std::vector<Rect> LayoutTabs(const std::vector<int>& widths, const Rect& client);

// The rectangle every page window fills.
Rect PageRect(const Rect& client);

// What a point (window coordinates) of a bar of `width` x `height` hits,
// given its close and stud buttons' rectangles.
int HitTest(int width, int x, int y, const Rect& closeButton, const Rect& studButton);

// The index of the page whose selection key is `key`; the last page when
// none has it; -1 without pages.
int PageByKey(const std::vector<int>& keys, int key);

// Dock sides of a drag.
constexpr unsigned kDockLeft = 0x100;
constexpr unsigned kDockRight = 0x200;
constexpr unsigned kDockTop = 0x400;
constexpr unsigned kDockBottom = 0x800;

struct DropChoice
{
  unsigned side = 0;  // 0: no side chosen (the bar would float)
  Rect drop;          // the part of the target the bar would take
};

// The side of `target` (screen coordinates) whose edge strip holds the
// cursor: strips 16 pixels wide at the left and right, 33 high at the top
// and bottom, for a target more than 33 wide and 67 high. The drop
// rectangle is half the target, or the dragged bar's own size when smaller.
DropChoice ChooseDockSide(const Rect& target, int x, int y, int draggedWidth, int draggedHeight);

// Whether the cursor is in the top band of a bar (a merge target).
bool InMergeBand(const Rect& bar, int x, int y);

}  // namespace dockrules
