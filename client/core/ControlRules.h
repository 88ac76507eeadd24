// The window-free rules of the client's own controls: the column
// text of the sortable list, how its cells compare when sorted, the
// size of an owner-drawn menu item, and the states of the collapsing bars.
#pragma once

#include <string>
#include <vector>

namespace controlrules {

// One column of a "Title,width;Title,width;" column text.
struct ColumnSpec
{
  std::wstring title;
  int width = 0;
};

// Splits the column text into its columns. Parsing stops at the first
// entry without ","; a width that is not a number reads as 0, and one too
// large for the control is capped.
std::vector<ColumnSpec> ParseColumnSpec(const std::wstring& text);

// How a column sorts, chosen by the text of its first row.
enum class SortOrder
{
  Number,  // all digits
  Date,    // "dd/dd/dddd"
  Text,
};

SortOrder SortOrderFor(const std::wstring& firstRowText);
bool IsAllDigits(const std::wstring& text);
bool IsDateText(const std::wstring& text);

// Compares two cells of a column (< 0, 0, > 0). Numbers compare by value
// whatever their length (leading zeros ignored); dates by the year, then the
// middle pair, then the first pair. Cells that do not have the column's form
// come after those that do and compare as text among themselves. Text goes
// through textCompare (the window side gives lstrcmpW).
using TextCompare = int (*)(const wchar_t*, const wchar_t*);
int CompareCells(SortOrder order, const std::wstring& a, const std::wstring& b, TextCompare textCompare);

// Kinds of an owner-drawn menu item.
constexpr int kMenuBarItem = -2;
constexpr int kNestedPopup = -1;
constexpr int kSeparator = 0;
constexpr int kMenuItemRecords = 50;

struct MenuItemSize
{
  int width = 0;
  int height = 0;
};
MenuItemSize MeasureMenuItem(int kind, int textLength);

// The collapsing bars: kind 0 above the chat, 1 at the left column's inner
// edge, 2 at the right column's.
enum class BarAction
{
  None,
  CollapseChat,
  ExpandChat,
  CollapseLeft,
  ExpandLeft,
  CollapseRight,
  ExpandRight,
};

struct BarToggle
{
  int state = 0;
  BarAction action = BarAction::None;
};

// What a click in the bar's centre zone does in the given state.
BarToggle ToggleBar(int kind, int state);
// Whether a point at 'pos' along a bar of 'length' pixels is within its
// centre zone (8 pixels either side of the middle).
bool InBarCentreZone(int length, int pos);

// The arrow of a bar of width x height in the given state: three corners.
struct ArrowPoint
{
  int x = 0;
  int y = 0;
};
void BarArrow(int width, int height, int state, ArrowPoint out[3]);

}  // namespace controlrules
