// The main frame's measures that depend on the screen: the widths of the
// side columns, the split of the main view, the control panel's controls and
// the local video window below them, and the data tabs' buttons. Screens of
// 1920 pixels and wider get the wider columns.
#pragma once

#include "VideoLayout.h"

namespace framegeometry {

using videolayout::Rect;

bool IsWideScreen(int screenWidth);

// The left column as created, and as every later reset or showing sets it.
int LeftBarCreatedWidth(int screenWidth);
int ColumnWidth(int screenWidth);
constexpr int kLeftBarCollapsed = 6;
constexpr int kRightBarCollapsed = 7;

// The right column beside the left one: its column width while narrow, the
// rest of the screen otherwise.
int RightBarWidth(int screenWidth, bool narrow);

// The side columns a layout mode asks for.
struct SideBars
{
  int rightWidth = 0;
  bool rightNarrow = true;
  bool showLeft = false;   // modes 0 to 7 show the left column again
  int leftWidth = 0;
};
SideBars SideBarsForMode(int mode, int screenWidth);

// The main view's split: the data area above takes two thirds of the screen
// height; with the chat collapsed it leaves the chat only its bar.
int UpperRowHeight(int screenHeight);
int CollapsedUpperRowHeight(int viewClientHeight);
// The split may not be dragged below two thirds of the screen (+5).
bool SplitterMayTrack(int cursorY, int screenHeight);

// The control panel's controls in a client area of w x h.
struct ControlPanelLayout
{
  Rect header, list, filter, filterIcon;
  Rect speak, dataRight, record, layoutPicker, videoSettings, audioSettings;
  Rect micSlider, micIcon, speakerSlider, speakerIcon, bar;
  Rect localVideo;
};
ControlPanelLayout LayoutControlPanel(int w, int h);
// Width of the list's first column with or without a vertical scroll bar.
int MemberColumnWidth(int clientWidth, bool verticalScrollBar);

// The data tabs: module window, tab buttons 0 to 5 and the full-screen button.
struct TabLayout
{
  Rect module;
  Rect tabs[6];
  Rect fullScreen;
};
TabLayout LayoutTabs(int width, int height);

}  // namespace framegeometry
