/*
 * Parses the sortable list's column text, chooses a sort order from a column's first row and
 * compares cells by that order. It also sizes owner-drawn menu items and computes the collapsing
 * bars' state changes, centre zone and arrow triangle. Sorting works in two steps: SortOrderFor is
 * chosen once per column, then CompareCells is called for each pair of cells with that order. All
 * functions are pure and share no state.
 */
#include "ControlRules.h"

#include <algorithm>
#include <cwchar>

namespace controlrules {

namespace {

// The list control takes widths as int; a column text may hold anything.
constexpr long kMaxColumnWidth = 32767;

// Skips leading blanks and reads only the leading digits; anything after them is ignored. Clamping
// inside the loop keeps long digit runs from overflowing: " 40px" gives 40, "99999" gives 32767
// and "abc" gives 0.
int ReadWidth(const std::wstring& text)
{
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
    ++i;
  long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    if (value > kMaxColumnWidth)
      value = kMaxColumnWidth;
  }
  return static_cast<int>(value);
}

// An all-zero or empty string becomes empty, so "000" and "0" compare equal.
std::wstring WithoutLeadingZeros(const std::wstring& digits)
{
  size_t first = digits.find_first_not_of(L'0');
  return first == std::wstring::npos ? std::wstring() : digits.substr(first);
}

int CompareNumbers(const std::wstring& a, const std::wstring& b)
{
  const std::wstring x = WithoutLeadingZeros(a);
  const std::wstring y = WithoutLeadingZeros(b);
  // Once leading zeros are gone, the longer digit string is the larger number, so no conversion is
  // needed and any length works: "0099" against "100" compares "99" with "100" and gives -1.
  if (x.size() != y.size())
    return x.size() < y.size() ? -1 : 1;
  return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

// Reads two digits at 'at'. Only text that passed IsDateText reaches this function, so indexes 0
// to 9 exist.
int Pair(const std::wstring& t, size_t at) { return (t[at] - L'0') * 10 + (t[at + 1] - L'0'); }

int CompareDates(const std::wstring& a, const std::wstring& b)
{
  // Compares the year at positions 6 to 9 first, then the pair at 3, then the pair at 0.
  // "01/02/2024" against "31/01/2024" has equal years, then 02 > 01, so the result is +1.
  const int ya = Pair(a, 6) * 100 + Pair(a, 8);
  const int yb = Pair(b, 6) * 100 + Pair(b, 8);
  if (ya != yb)
    return ya < yb ? -1 : 1;
  if (Pair(a, 3) != Pair(b, 3))
    return Pair(a, 3) < Pair(b, 3) ? -1 : 1;
  if (Pair(a, 0) != Pair(b, 0))
    return Pair(a, 0) < Pair(b, 0) ? -1 : 1;
  return 0;
}

}  // namespace

std::vector<ColumnSpec> ParseColumnSpec(const std::wstring& text)
{
  std::vector<ColumnSpec> columns;
  size_t pos = 0;
  for (;;) {
    // Each entry is "title,width" closed by ';'. Trailing text without a comma is dropped, while a
    // last entry that lacks the ';' still counts.
    const size_t comma = text.find(L',', pos);
    if (comma == std::wstring::npos)
      break;
    ColumnSpec column;
    column.title = text.substr(pos, comma - pos);
    size_t end = text.find(L';', comma + 1);
    // The width text runs from after the comma up to the ';', or to the end of the text when there
    // is none.
    column.width = ReadWidth(text.substr(comma + 1, end == std::wstring::npos ? std::wstring::npos : end - comma - 1));
    columns.push_back(column);
    if (end == std::wstring::npos)
      break;
    pos = end + 1;
  }
  return columns;
}

bool IsAllDigits(const std::wstring& text)
{
  return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

bool IsDateText(const std::wstring& text)
{
  if (text.size() != 10)
    return false;
  for (size_t i = 0; i < 10; ++i) {
    const bool slash = i == 2 || i == 5;
    if (slash ? text[i] != L'/' : (text[i] < L'0' || text[i] > L'9'))
      return false;
  }
  return true;
}

SortOrder SortOrderFor(const std::wstring& firstRowText)
{
  if (IsAllDigits(firstRowText))
    return SortOrder::Number;
  if (IsDateText(firstRowText))
    return SortOrder::Date;
  return SortOrder::Text;
}

int CompareCells(SortOrder order, const std::wstring& a, const std::wstring& b, TextCompare textCompare)
{
  if (order != SortOrder::Text) {
    // Cells that have the column's form sort before the rest. Two cells that both lack it fall
    // through to the text comparison below.
    bool (*fits)(const std::wstring&) = order == SortOrder::Number ? IsAllDigits : IsDateText;
    const bool fa = fits(a);
    const bool fb = fits(b);
    if (fa && fb)
      return order == SortOrder::Number ? CompareNumbers(a, b) : CompareDates(a, b);
    if (fa != fb)
      return fa ? -1 : 1;
  }
  // The result is normalised to -1, 0 or 1 whatever magnitude the text comparison returns.
  const int r = textCompare != nullptr ? textCompare(a.c_str(), b.c_str()) : std::wcscmp(a.c_str(), b.c_str());
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

MenuItemSize MeasureMenuItem(int kind, int textLength)
{
  MenuItemSize size;
  // Separators are one pixel high and all other kinds 20. Width is 8 pixels per character plus 32,
  // and menu-bar items drop the 32: 10 characters give 112, or 80 on the bar.
  size.height = kind == kSeparator ? 1 : 20;
  size.width = textLength * 8 + 32;
  if (kind == kMenuBarItem)
    size.width -= 32;
  return size;
}

BarToggle ToggleBar(int kind, int state)
{
  switch (kind) {
  case 0:
    // Each bar has one state that collapses it; any other state, an unexpected one included,
    // expands it and is reset to a known value.
    return state == 0 ? BarToggle{1, BarAction::CollapseChat} : BarToggle{0, BarAction::ExpandChat};
  case 1:
    return state == 2 ? BarToggle{3, BarAction::CollapseLeft} : BarToggle{2, BarAction::ExpandLeft};
  case 2:
    return state == 3 ? BarToggle{2, BarAction::CollapseRight} : BarToggle{3, BarAction::ExpandRight};
  default:
    return BarToggle{state, BarAction::None};
  }
}

bool InBarCentreZone(int length, int pos)
{
  // The centre uses integer halving: a bar 101 long has centre 50 and a zone of 42 to 58
  // inclusive.
  const int centre = length / 2;
  return pos >= centre - 8 && pos <= centre + 8;
}

void BarArrow(int width, int height, int state, ArrowPoint out[3])
{
  // The left-pointing arrow is 18 pixels across and the others 16. The base is centred on the
  // bar's middle and the apex touches the opposite edge.
  const int size = state == 2 ? 18 : 16;
  const int cx = width / 2;
  const int cy = height / 2;
  const int half = size / 2;
  switch (state) {
  case 0:  // down: base along the top edge, apex at the bottom
    out[0] = {cx - half, 0};
    out[1] = {cx + half, 0};
    out[2] = {cx, height - 1};
    break;
  case 1:  // up
    out[0] = {cx - half, height - 1};
    out[1] = {cx + half, height - 1};
    out[2] = {cx, 0};
    break;
  case 2:  // left
    out[0] = {width - 1, cy - half};
    out[1] = {width - 1, cy + half};
    out[2] = {0, cy};
    break;
  default:  // right
    out[0] = {0, cy - half};
    out[1] = {0, cy + half};
    out[2] = {width - 1, cy};
    break;
  }
}

}  // namespace controlrules
