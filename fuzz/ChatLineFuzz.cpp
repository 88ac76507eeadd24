// A chat line from a peer: the twelve items the event sink posts (split here
// at '\n'), read back by chatline::Read, then its text decoded into text and
// faces. Whatever arrives, the format stays within what the chat shows and
// decoding never reads past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ChatLine.h"
#include "FaceCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  PStringArray items;
  size_t at = 0;
  while (at <= text.size() && items.GetSize() < 16) {
    const size_t end = text.find('\n', at);
    const std::string item = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    items.AppendString(PString(item.c_str()));
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  chatline::Line line;
  if (!chatline::Read(items, line))
    return 0;
  const chatline::Format& f = line.format;
  if ((f.mask & ~chatline::kKnownMask) != 0 || (f.effects & ~chatline::kKnownEffects) != 0 ||
      f.height < chatline::kMinHeight || f.height > chatline::kMaxHeight || f.colour > 0xFFFFFFu ||
      f.faceName.size() > chatline::kFaceNameChars ||
      static_cast<size_t>(line.text.GetLength()) > chatline::kMaxLineChars)
    std::abort();
  const std::string narrow = line.text.GetPointer();
  const std::wstring wide(narrow.begin(), narrow.end());
  size_t shown = 0;
  for (const facecode::Piece& piece : facecode::Decode(wide)) {
    if (piece.face > 99)
      std::abort();
    shown += piece.text.size();
  }
  if (shown > wide.size())
    std::abort();
  return 0;
}
