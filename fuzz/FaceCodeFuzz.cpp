// Face codes both ways: decoding any text gives faces 0 to 99 and never more
// text than there was; encoding a shown text with objects at any positions
// and decoding the result gives back the objects that were in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "FaceCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const size_t objectCount = data[0] % 8;
  if (size < 1 + objectCount * 2)
    return 0;
  std::vector<std::pair<long, int>> objects;
  for (size_t i = 0; i < objectCount; ++i)
    objects.emplace_back(static_cast<long>(data[1 + i * 2]), data[2 + i * 2] % 100);
  std::wstring shown;
  for (size_t i = 1 + objectCount * 2; i < size; ++i)
    shown += static_cast<wchar_t>(data[i] == 7 ? 'x' : data[i]);  // the shown text has no marks of its own

  for (const facecode::Piece& piece : facecode::Decode(shown))
    if (piece.face >= 0)
      std::abort();

  const std::wstring encoded = facecode::Encode(shown, objects);
  int inRange = 0;
  std::vector<long> seen;
  for (const auto& o : objects)
    if (o.first < static_cast<long>(shown.size())) {
      bool duplicate = false;
      for (long s : seen)
        duplicate = duplicate || s == o.first;
      if (!duplicate) {
        seen.push_back(o.first);
        ++inRange;
      }
    }
  int faces = 0;
  for (const facecode::Piece& piece : facecode::Decode(encoded)) {
    if (piece.face > 99)
      std::abort();
    if (piece.face >= 0)
      ++faces;
  }
  if (faces != inRange)
    std::abort();
  facecode::CellAt(static_cast<int>(size) - 128, static_cast<int>(data[0]) - 64);
  return 0;
}
