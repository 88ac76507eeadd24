/*
 * Formats face numbers as codes and picture names, splits chat text into text runs and faces,
 * writes a rich edit's face objects back as codes, and maps picker points to cells.
 */
#include "FaceCode.h"

#include <algorithm>
#include <cstdio>

namespace facecode {

std::wstring Code(int face)
{
  // Clamping keeps each digit single: 123 becomes 99, and -4 becomes 0.
  face = std::clamp(face, 0, 99);
  std::wstring code(1, kMark);
  code += static_cast<wchar_t>(L'0' + face / 10);
  code += static_cast<wchar_t>(L'0' + face % 10);
  return code;
}

std::wstring PictureName(int face)
{
  face = std::clamp(face, 0, 99);
  std::wstring name = L"faces\\";
  name += static_cast<wchar_t>(L'0' + face / 10);
  name += static_cast<wchar_t>(L'0' + face % 10);
  name += L".gif";
  return name;
}

std::vector<Piece> Decode(const std::wstring& text)
{
  std::vector<Piece> pieces;
  size_t at = 0;
  for (;;) {
    const size_t mark = text.find(kMark, at);
    if (mark == std::wstring::npos)
      break;
    if (mark > at)
      pieces.push_back({text.substr(at, mark - at), -1});
    // Two characters after a mark are always consumed: "ab\a07c" gives "ab", face 7, then "c".
    const size_t digitsEnd = std::min(text.size(), mark + 3);
    int face = 0;
    for (size_t i = mark + 1; i < digitsEnd && text[i] >= L'0' && text[i] <= L'9'; ++i)
      face = face * 10 + (text[i] - L'0');
    pieces.push_back({std::wstring(), face});
    at = digitsEnd;
  }
  if (at < text.size())
    pieces.push_back({text.substr(at), -1});
  return pieces;
}

std::wstring Encode(const std::wstring& shown, std::vector<std::pair<long, int>> objects)
{
  std::sort(objects.begin(), objects.end());
  std::wstring out;
  out.reserve(shown.size() + objects.size() * 2);
  size_t next = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    // Passes objects placed before i, so negative positions and later objects at an already used
    // position are dropped.
    while (next < objects.size() && objects[next].first < static_cast<long>(i))
      ++next;
    if (next < objects.size() && objects[next].first == static_cast<long>(i)) {
      out += Code(objects[next].second);
      ++next;
    } else {
      out += shown[i];
    }
  }
  return out;
}

int CellAt(int x, int y)
{
  if (x < 0 || y < 0)
    return -1;
  // (60, 30) is column 2, row 1, so cell 12; x = 250 gives column 10, so -1.
  const int column = x / kCellSize;
  const int row = y / kCellSize;
  if (column >= kColumns || row >= kRows)
    return -1;
  return column + row * kColumns;
}

}  // namespace facecode
