/*
 * Computes, for each of nine layout modes, the rectangles of up to sixteen video windows in a
 * panel, and keeps a table of which member's stream each window shows. PlanLayout builds a Plan;
 * Table::Arrange stores it, sets the visible count and can compact occupied windows to the front.
 * Assign, Release, Swap and Synchronise then move content between window slots. Opening and
 * closing videos is never done here: those steps come back as Request entries for the caller to
 * carry out.
 */
#include "VideoLayout.h"

namespace videolayout {

// The caption every free window carries; the constructor and Release put it back.
const wchar_t kFreeCaption[] = L"\u8FDC\u7A0B\u89C6\u9891";

namespace {

// Appends a columns x rows grid row by row, each cell shrunk by a one-pixel frame on every side:
// with a = 400 the second column starts at x = 401 and is 398 wide.
void Grid(int columns, int rows, int a, int b, std::vector<Rect>& cells)
{
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      cells.push_back({c * a + 1, r * b + 1, a - 2, b - 2});
}

// The column beside the data area; the cell size follows the screen class.
void Column(int width, int height, int screenWidth, Plan& plan)
{
  (void)width;
  // Screens narrower than kWideScreen get smaller windows and smaller thresholds.
  const bool narrow = screenWidth < kWideScreen;
  const int windowWidth = narrow ? 206 : 251;
  const int cellLimit = narrow ? 179 : 213;
  const int remainderLimit = narrow ? 59 : 71;
  const int usable = height - 8;
  plan.captionStrips = true;
  plan.barShown = true;
  plan.bar = {0, 0, 6, height};
  if (usable <= 0)
    return;  // no room for any window
  // A leftover taller than remainderLimit earns one more window. With a wide screen and height
  // 708: usable 700, 700 / 213 = 3, and the remainder 61 is not above 71, so n = 3.
  int n = usable / cellLimit + (usable % cellLimit > remainderLimit ? 1 : 0);
  if (n < 1)
    n = 1;  // a short panel still shows one window over what there is
  // The cell size is taken before the cap to kWindowCount, so a very tall panel keeps the smaller
  // cells of the uncapped count.
  const int cell = usable / n;
  if (n > kWindowCount)
    n = kWindowCount;
  for (int i = 0; i < n; ++i) {
    // The last window takes what the division left plus 10: with usable 700 and cell 233 it is 700
    // - 466 + 10 = 244 high.
    const int h = i == n - 1 ? usable - (n - 1) * cell + 10 : cell;
    plan.cells.push_back({7, i * cell, windowWidth, h});
  }
}

}  // namespace

bool IsKnownMode(int mode) { return mode >= 0 && mode < kModeCount; }

int FixedWindowCount(int mode)
{
  // These counts match the cells PlanLayout pushes: mode 5 gives 4 large and 4 small, mode 6 gives
  // 1 + 2 + 3, mode 7 gives 1 + 3 + 4.
  static const int counts[] = {1, 2, 4, 9, 16, 8, 6, 8};
  return mode >= 0 && mode < 8 ? counts[mode] : 0;
}

bool PlanLayout(int mode, int W, int H, int screenWidth, Plan& plan)
{
  // Resets the plan first, so an unknown mode leaves an empty plan.
  plan = Plan();
  if (!IsKnownMode(mode))
    return false;
  plan.placed = true;
  switch (mode) {
  case 0:
    plan.cells.push_back({1, 1, W - 2, H - 2});
    break;
  case 1: {
    // Two half-width windows half the panel high, starting a quarter of the way down, so they sit
    // centred vertically.
    const int a = W / 2, h = H / 2;
    plan.cells.push_back({1, h / 2, a - 2, h - 2});
    plan.cells.push_back({a + 1, h / 2, a - 2, h - 2});
    break;
  }
  case 2:
    Grid(2, 2, W / 2, H / 2, plan.cells);
    break;
  case 3:
    Grid(3, 3, W / 3, H / 3, plan.cells);
    break;
  case 4:
    Grid(4, 4, W / 4, H / 4, plan.cells);
    break;
  case 5: {
    const int a = W / 5, b = H / 4;
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        plan.cells.push_back({c * 2 * a + 1, r * 2 * b + 1, 2 * a - 2, 2 * b - 2});
    for (int r = 0; r < 4; ++r)
      plan.cells.push_back({4 * a + 1, r * b + 1, a - 2, b - 2});
    break;
  }
  case 6: {
    const int a = W / 3, b = H / 3;
    plan.cells.push_back({1, 1, 2 * a - 2, 2 * b - 2});
    plan.cells.push_back({2 * a + 1, 1, a - 2, b - 2});
    plan.cells.push_back({2 * a + 1, b + 1, a - 2, b - 2});
    for (int c = 0; c < 3; ++c)
      plan.cells.push_back({c * a + 1, 2 * b + 1, a - 2, b - 2});
    break;
  }
  case 7: {
    const int a = W / 4, b = H / 4;
    plan.cells.push_back({1, 1, 3 * a - 2, 3 * b - 2});
    for (int r = 0; r < 3; ++r)
      plan.cells.push_back({3 * a + 1, r * b + 1, a - 2, b - 2});
    for (int c = 0; c < 4; ++c)
      plan.cells.push_back({c * a + 1, 3 * b + 1, a - 2, b - 2});
    break;
  }
  default:
    // Mode 8 on an empty panel is still a success, but with placed false; Arrange then keeps its
    // previous count and hides every window.
    if (W < 1 || H < 1) {
      plan.placed = false;
      return true;
    }
    Column(W, H, screenWidth, plan);
    break;
  }
  // A panel smaller than its frames gives empty windows, never negative ones.
  for (Rect& r : plan.cells) {
    r.width = r.width < 0 ? 0 : r.width;
    r.height = r.height < 0 ? 0 : r.height;
  }
  return true;
}

Table::Table()
{
  for (int i = 0; i < kWindowCount; ++i) {
    m_windows[static_cast<size_t>(i)].identity = i;
    m_windows[static_cast<size_t>(i)].caption = kFreeCaption;
  }
}

bool Table::Arrange(int mode, int width, int height, int screenWidth, bool force, bool compact,
                    std::vector<Request>& requests)
{
  Plan plan;
  if (!PlanLayout(mode, width, height, screenWidth, plan))
    return false;
  m_plan = plan;
  m_shown = plan.placed;
  // When nothing is placed, m_count keeps its old value, so windows are hidden by m_shown rather
  // than by the count.
  if (plan.placed)
    m_count = static_cast<int>(plan.cells.size());
  m_mode = mode;
  if (!compact)
    return true;
  // Each free visible slot takes the first occupied window after it, even one beyond the count.
  // The swap moves the whole Window, identity included.
  for (int i = 0; i < m_count; ++i) {
    if (m_windows[static_cast<size_t>(i)].occupied)
      continue;
    for (int j = i + 1; j < kWindowCount; ++j) {
      if (m_windows[static_cast<size_t>(j)].occupied) {
        Swap(i, j);
        break;
      }
    }
  }
  // The occupants still beyond the count are asked to close. The table itself stays occupied until
  // the caller releases them.
  for (int i = m_count; i < kWindowCount; ++i) {
    const Window& w = m_windows[static_cast<size_t>(i)];
    if (w.occupied)
      requests.push_back({Request::Close, w.memberId, w.stream, -1, force});
  }
  return true;
}

int Table::Find(int memberId, int stream) const
{
  for (int i = 0; i < kWindowCount; ++i)
    if (m_windows[static_cast<size_t>(i)].Shows(memberId, stream))
      return i;
  return -1;
}

bool Table::Assign(int index, int memberId, int stream, const std::wstring& caption, int* assignedIndex)
{
  // A stream is refused only when a visible window already shows it. A copy in a hidden window
  // does not block the assignment.
  for (int i = 0; i < m_count; ++i)
    if (IsVisible(i) && m_windows[static_cast<size_t>(i)].Shows(memberId, stream))
      return false;
  if (index == -1) {
    for (int i = 0; i < m_count && index == -1; ++i)
      if (IsVisible(i) && !m_windows[static_cast<size_t>(i)].occupied)
        index = i;
    if (index == -1)
      return false;
  } else if (!IsVisible(index) || m_windows[static_cast<size_t>(index)].occupied) {
    return false;
  }
  Window& w = m_windows[static_cast<size_t>(index)];
  w.memberId = memberId;
  w.stream = stream;
  w.caption = caption;
  w.occupied = true;
  if (assignedIndex != nullptr)
    *assignedIndex = index;
  return true;
}

bool Table::Release(int memberId, int stream, int* releasedIndex)
{
  const int i = Find(memberId, stream);
  if (i < 0)
    return false;
  Window& w = m_windows[static_cast<size_t>(i)];
  w.memberId = -1;
  w.stream = -1;
  w.caption = kFreeCaption;
  w.occupied = false;
  if (releasedIndex != nullptr)
    *releasedIndex = i;
  return true;
}

bool Table::AllVisibleOccupied() const
{
  // A hidden or zero-window layout never counts as full, so MakeRoom proposes nothing then.
  if (!m_shown || m_count == 0)
    return false;
  for (int i = 0; i < m_count; ++i)
    if (!m_windows[static_cast<size_t>(i)].occupied)
      return false;
  return true;
}

bool Table::MakeRoom(Request& close) const
{
  if (!AllVisibleOccupied())
    return false;
  // The window proposed for closing is always the last visible one, and the request goes without
  // force.
  const Window& last = m_windows[static_cast<size_t>(m_count - 1)];
  close = {Request::Close, last.memberId, last.stream, -1, false};
  return true;
}

bool Table::Swap(int i, int j)
{
  if (i < 0 || j < 0 || i >= kWindowCount || j >= kWindowCount || i == j)
    return false;
  if (!m_windows[static_cast<size_t>(i)].occupied && !m_windows[static_cast<size_t>(j)].occupied)
    return false;
  std::swap(m_windows[static_cast<size_t>(i)], m_windows[static_cast<size_t>(j)]);
  return true;
}

int Table::WindowAt(int x, int y) const
{
  int found = -1;
  // The loop runs to the smaller of the count and the plan's cells. A later match overwrites an
  // earlier one, so overlapping rectangles resolve to the higher index.
  for (int i = 0; i < m_count && m_shown && i < static_cast<int>(m_plan.cells.size()); ++i) {
    const Rect& r = m_plan.cells[static_cast<size_t>(i)];
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)
      found = i;
  }
  return found;
}

bool Table::Synchronise(const SyncLayout& layout, int width, int height, int screenWidth,
                        std::vector<Request>& requests)
{
  if (!IsKnownMode(layout.mode))
    return false;
  // Rearranging compacts and force-closes whatever falls beyond the new count before the
  // per-window matching starts.
  if (layout.mode != m_mode && !Arrange(layout.mode, width, height, screenWidth, true, true, requests))
    return false;
  for (int i = 0; i < m_count && m_shown; ++i) {
    const int m = layout.memberIds[static_cast<size_t>(i)];
    const int s = layout.streams[static_cast<size_t>(i)];
    if (m != -1) {
      // A member has only a camera stream and a second stream.
      if (s != 0 && s != 1)
        continue;
      if (m_windows[static_cast<size_t>(i)].Shows(m, s))
        continue;
      // The first choice is to bring the wanted stream from a later visible slot, which needs no
      // request.
      int later = -1;
      for (int j = i + 1; j < m_count && later < 0; ++j)
        if (m_windows[static_cast<size_t>(j)].Shows(m, s))
          later = j;
      if (later >= 0) {
        Swap(i, later);
        continue;
      }
      const Window& here = m_windows[static_cast<size_t>(i)];
      // Otherwise the current occupant is moved to the later slot the layout wants it in, if there
      // is one, so it is not closed needlessly.
      if (here.occupied) {
        for (int l = i + 1; l < m_count; ++l) {
          if (layout.memberIds[static_cast<size_t>(l)] == here.memberId &&
              layout.streams[static_cast<size_t>(l)] == here.stream) {
            Swap(i, l);
            break;
          }
        }
      }
      const Window& now = m_windows[static_cast<size_t>(i)];
      if (!now.Shows(m, s)) {
        if (now.occupied)
          requests.push_back({Request::Close, now.memberId, now.stream, -1, true});
        // The Open request names slot i, but the table marks nothing occupied here; the caller is
        // expected to Assign once the video opens.
        requests.push_back({Request::Open, m, s, i, true});
      }
    } else if (m_windows[static_cast<size_t>(i)].occupied) {
      // The layout wants this slot empty: the occupant is swapped with a later free window whose
      // stream equals the layout's entry, and is closed only when no such window exists.
      for (int j = i + 1; j < m_count; ++j) {
        const Window& w = m_windows[static_cast<size_t>(j)];
        if (!w.occupied && w.stream == s) {
          Swap(i, j);
          break;
        }
      }
      const Window& now = m_windows[static_cast<size_t>(i)];
      if (now.occupied)
        requests.push_back({Request::Close, now.memberId, now.stream, -1, true});
    }
  }
  return true;
}

SyncLayout Table::Record() const
{
  SyncLayout r;
  r.mode = m_mode;
  // All sixteen slots are recorded, including those beyond the visible count.
  for (int i = 0; i < kWindowCount; ++i) {
    r.memberIds[static_cast<size_t>(i)] = m_windows[static_cast<size_t>(i)].memberId;
    r.streams[static_cast<size_t>(i)] = m_windows[static_cast<size_t>(i)].stream;
  }
  return r;
}

}  // namespace videolayout
