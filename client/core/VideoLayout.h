// The video panel's arrangement without its windows: where each of the
// sixteen windows goes in each of the nine layouts, which member's stream
// each window shows, and the moves that assigning, releasing, swapping,
// compacting and following the chairman's layout make. The panel's windows
// carry out what this table decides; the requests to open and close videos
// go to the control panel as messages.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace videolayout {

constexpr int kWindowCount = 16;
constexpr int kDefaultMode = 8;  // the column beside the data area
constexpr int kModeCount = 9;
constexpr int kCaptionStrip = 24;
constexpr int kWideScreen = 1920;

struct Rect
{
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// Where the windows of a layout go in a panel of width x height.
struct Plan
{
  bool placed = false;        // false: mode 8 on an empty panel, nothing placed
  bool captionStrips = false; // mode 8: every window has its caption strip
  std::vector<Rect> cells;    // window index order
  bool barShown = false;      // the collapsing bar at the panel's left edge
  Rect bar;
};

bool IsKnownMode(int mode);
// The window count of a layout (modes 0 to 7; mode 8 depends on the height).
int FixedWindowCount(int mode);
// False for an unknown mode.
bool PlanLayout(int mode, int width, int height, int screenWidth, Plan& plan);

// One window's content.
struct Window
{
  int identity = 0;  // which of the sixteen window objects this is
  int memberId = -1;
  int stream = -1;
  std::wstring caption;
  bool occupied = false;

  bool Shows(int member, int s) const { return occupied && memberId == member && stream == s; }
};

// A request to the control panel: close (2027) or open (2033) a video.
struct Request
{
  enum Kind { Close, Open } kind = Close;
  int memberId = -1;
  int stream = -1;
  int windowIndex = -1;  // Open only: the window asked for
  bool force = false;
  bool operator==(const Request& o) const
  {
    return kind == o.kind && memberId == o.memberId && stream == o.stream && windowIndex == o.windowIndex &&
           force == o.force;
  }
};

// The arrangement a synchronised layout gives: the mode and, per window
// index, the member (-1 none) and stream.
struct SyncLayout
{
  int mode = kDefaultMode;
  std::array<int, kWindowCount> memberIds{};
  std::array<int, kWindowCount> streams{};
};

extern const wchar_t kFreeCaption[];  // "远程视频"

class Table
{
public:
  Table();

  int Mode() const { return m_mode; }
  int Count() const { return m_count; }
  const Window& At(int index) const { return m_windows[static_cast<size_t>(index)]; }
  bool IsVisible(int index) const { return m_shown && index >= 0 && index < m_count; }
  const Plan& CurrentPlan() const { return m_plan; }

  // Places the windows for the mode; with compact, occupied windows move to
  // the visible places first and those left beyond the count are closed
  // (requests, with force when asked). False for an unknown mode.
  bool Arrange(int mode, int width, int height, int screenWidth, bool force, bool compact,
               std::vector<Request>& requests);

  // index -1: the first visible free window. False when the stream is
  // shown already or the window is busy or not visible.
  bool Assign(int index, int memberId, int stream, const std::wstring& caption, int* assignedIndex = nullptr);
  // False when no window shows the stream. *releasedIndex gets its index.
  bool Release(int memberId, int stream, int* releasedIndex = nullptr);
  // When every visible window is occupied: the close request of the last.
  bool MakeRoom(Request& close) const;
  // False when an index is invalid, both are equal or both windows are free.
  bool Swap(int i, int j);
  // The index of the window showing the stream among all sixteen, or -1.
  int Find(int memberId, int stream) const;
  // The last visible window whose rectangle (panel coordinates) holds the point.
  int WindowAt(int x, int y) const;
  bool AllVisibleOccupied() const;

  // Follows the chairman's layout: rearranges when the mode differs, then
  // swaps windows into place and asks to close and open (with force) what
  // is still missing. False for an unknown mode (nothing changes).
  bool Synchronise(const SyncLayout& layout, int width, int height, int screenWidth,
                   std::vector<Request>& requests);

  // The arrangement as it is sent to the engine.
  SyncLayout Record() const;

private:
  std::array<Window, kWindowCount> m_windows;
  int m_mode = kDefaultMode;
  int m_count = 0;
  bool m_shown = false;
  Plan m_plan;
};

}  // namespace videolayout
