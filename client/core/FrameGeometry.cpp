/*
 * Screen- and size-driven measures of the main frame; the side-bar widths all build on
 * ColumnWidth, which IsWideScreen switches between two values.
 */
#include "FrameGeometry.h"

namespace framegeometry {

bool IsWideScreen(int screenWidth) { return screenWidth >= videolayout::kWideScreen; }

int LeftBarCreatedWidth(int screenWidth) { return IsWideScreen(screenWidth) ? 259 : 214; }

int ColumnWidth(int screenWidth) { return IsWideScreen(screenWidth) ? 257 : 212; }

int RightBarWidth(int screenWidth, bool narrow)
{
  return narrow ? ColumnWidth(screenWidth) : screenWidth - ColumnWidth(screenWidth);
}

SideBars SideBarsForMode(int mode, int screenWidth)
{
  SideBars bars;
  // Only the default mode keeps the right column narrow with the left hidden; any other mode shows
  // the left and gives the right the remaining width.
  bars.rightNarrow = mode == videolayout::kDefaultMode;
  bars.rightWidth = RightBarWidth(screenWidth, bars.rightNarrow);
  bars.showLeft = !bars.rightNarrow;
  bars.leftWidth = ColumnWidth(screenWidth);
  return bars;
}

int UpperRowHeight(int screenHeight) { return screenHeight * 2 / 3; }

int CollapsedUpperRowHeight(int viewClientHeight) { return viewClientHeight - 14; }

// A height of 1080 allows tracking while the cursor's y is at most 725.
bool SplitterMayTrack(int cursorY, int screenHeight) { return cursorY <= screenHeight * 2 / 3 + 5; }

ControlPanelLayout LayoutControlPanel(int w, int h)
{
  // c is the speaker slider's top: for w 200 and h 700, c is 507, each button is e = 90 wide, and
  // the local video, 193 by 170, starts at y 530 and ends at h.
  const int c = h - w + 7;
  const int e = (w - 19) / 2;
  ControlPanelLayout l;
  l.header = {2, 0, w - 10, 25};
  l.list = {2, 25, w - 10, c - 165};
  l.filter = {2, c - 137, w - 32, 20};
  l.filterIcon = {w - 29, c - 137, 20, 20};
  l.speak = {4, c - 108, e, 23};
  l.dataRight = {e + 8, c - 108, e, 23};
  l.record = {4, c - 81, e, 23};
  l.layoutPicker = {e + 8, c - 81, e, 23};
  l.videoSettings = {4, c - 54, e, 23};
  l.audioSettings = {e + 8, c - 54, e, 23};
  l.micSlider = {28, c - 22, w - 35, 18};
  l.micIcon = {8, c - 22, 20, 20};
  l.speakerSlider = {28, c, w - 35, 18};
  l.speakerIcon = {8, c, 20, 20};
  l.bar = {w - 6, 0, 6, h};
  l.localVideo = {0, h - w + 30, w - 7, w - 30};
  return l;
}

int MemberColumnWidth(int clientWidth, bool verticalScrollBar)
{
  // The scroll bar takes 20 more pixels from the first column.
  return clientWidth - (verticalScrollBar ? 104 : 84);
}

TabLayout LayoutTabs(int width, int height)
{
  TabLayout l;
  l.module = {0, 0, width, height - 32};
  for (int i = 0; i < 6; ++i)
    l.tabs[i] = {90 * i, height - 30, 90, 30};
  l.fullScreen = {width - 32, height - 27, 28, 26};
  return l;
}

}  // namespace framegeometry
