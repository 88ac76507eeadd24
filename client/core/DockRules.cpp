/*
 * Computes the geometry of the docking side bars as plain rectangles: the tab strip along the
 * bottom, the page area above it, non-client hit codes, page lookup by key, and the dock side and
 * drop rectangle for a drag. The functions are pure. The tab strip height is shared by LayoutTabs
 * and InMergeBand.
 */
#include "DockRules.h"

#include <algorithm>

namespace dockrules {

namespace {

// The rectangle is half-open: its right and bottom edges are outside.
bool Inside(const Rect& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

}  // namespace

std::vector<Rect> LayoutTabs(const std::vector<int>& widths, const Rect& client)
{
  std::vector<Rect> tabs;
  if (widths.empty())
    return tabs;
  // Negative widths count as 0, and the sum is taken in 64 bits so many wide tabs cannot overflow
  // it.
  long long total = 0;
  for (int w : widths)
    total += std::max(w, 0);
  const bool fits = total <= client.width;
  // When the tabs do not fit, each is at most the even share and drawn one pixel narrower to leave
  // a gap. Widths {200,200} in a 300-wide client give a share of 150 and tabs drawn 149 wide at x
  // 0 and 150.
  const int share = client.width / static_cast<int>(widths.size());
  const int top = client.y + client.height - kTabStripHeight;
  int x = client.x;
  for (int w : widths) {
    const int own = std::max(w, 0);
    const int width = fits ? own : std::min(own, share);
    tabs.push_back({x, top, fits ? width : std::max(width - 1, 0), kTabStripHeight});
    x += width;
  }
  return tabs;
}

Rect PageRect(const Rect& client)
{
  return {client.x, client.y, client.width, std::max(client.height - kPageBottomGap, 0)};
}

int HitTest(int width, int x, int y, const Rect& closeButton, const Rect& studButton)
{
  // The close button is tested before the stud button, and both before the caption band, so
  // buttons inside the band win.
  if (Inside(closeButton, x, y))
    return kHitClose;
  if (Inside(studButton, x, y))
    return kHitStud;
  // The caption band: from one pixel in at the left to three short of the
  // right, from a pixel above the top to 24 below it.
  if (x >= 1 && x < width - 3 && y >= -1 && y < 24)
    return kHitCaption;
  return kHitClient;
}

int PageByKey(const std::vector<int>& keys, int key)
{
  if (keys.empty())
    return -1;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key)
      return static_cast<int>(i);
  // An unknown key selects the last page.
  return static_cast<int>(keys.size()) - 1;
}

DropChoice ChooseDockSide(const Rect& target, int x, int y, int draggedWidth, int draggedHeight)
{
  DropChoice choice;
  // A target no wider than 33 or no higher than 67 never takes a dock, and neither does a point
  // outside it.
  if (target.width <= 33 || target.height <= 67 || !Inside(target, x, y))
    return choice;
  const int halfWidth = std::min(target.width / 2, std::max(draggedWidth, 0));
  const int halfHeight = std::min(target.height / 2, std::max(draggedHeight, 0));
  // In corners the left and right strips win over top and bottom, and a point in the middle leaves
  // side 0. For a 400x300 target at 0,0, cursor 10,150 and a dragged width of 250, the left side
  // is chosen with a drop width of min(200,250) = 200.
  if (x < target.x + 16) {
    choice.side = kDockLeft;
    choice.drop = {target.x, target.y, halfWidth, target.height};
  } else if (x >= target.x + target.width - 16) {
    choice.side = kDockRight;
    choice.drop = {target.x + target.width - halfWidth, target.y, halfWidth, target.height};
  } else if (y < target.y + 33) {
    choice.side = kDockTop;
    choice.drop = {target.x, target.y, target.width, halfHeight};
  } else if (y >= target.y + target.height - 33) {
    choice.side = kDockBottom;
    choice.drop = {target.x, target.y + target.height - halfHeight, target.width, halfHeight};
  }
  return choice;
}

bool InMergeBand(const Rect& bar, int x, int y)
{
  return x >= bar.x && x < bar.x + bar.width && y >= bar.y && y < bar.y + kTabStripHeight;
}

}  // namespace dockrules
