/*
 * Converts chat lines between the engine's format record and the twelve-string array that is
 * posted to the chat window, and reads that array back into a checked line. ChatItems and
 * RollingItems write the array; Read parses it and runs Sanitised on the format. ToChatFormat
 * builds an engine record from a format.
 */
#include "ChatLine.h"

#include <algorithm>
#include <cstring>

#include "ClientOptions.h"

namespace chatline {

namespace {

PString Dec(long long value)
{
  return PString(std::to_string(value).c_str());
}

}  // namespace

PStringArray ChatItems(int senderId, const PString& text, const ChatFormat& format)
{
  PStringArray items;
  items.AppendString(Dec(senderId));
  items.AppendString(text);
  // Item 2 marks a chat line. Read skips item 3, so the cbSize written next is never read back.
  items.AppendString("0");
  items.AppendString(Dec(format.cbSize));
  items.AppendString(Dec(format.dwMask));
  items.AppendString(Dec(format.dwEffects));
  items.AppendString(Dec(format.yHeight));
  items.AppendString(Dec(format.yOffset));
  items.AppendString(Dec(format.crTextColor));
  items.AppendString(Dec(format.bCharSet));
  items.AppendString(Dec(format.bPitchAndFamily));
  // The engine's record may come without a terminating zero.
  items.AppendString(PString(std::string(format.szFaceName,
                                         strnlen(format.szFaceName, sizeof format.szFaceName)).c_str()));
  return items;
}

PStringArray RollingItems(int senderId, const PString& text)
{
  PStringArray items;
  items.AppendString(Dec(senderId));
  items.AppendString(text);
  // The sender, the text, the "1", eight zeros and a final "0" in the face-name slot make 12
  // items, which is exactly what Read requires.
  items.AppendString("1");
  for (int i = 0; i < 8; ++i)
    items.AppendString("0");
  items.AppendString("0");
  return items;
}

Format Sanitised(const Format& format)
{
  Format out = format;
  out.mask &= kKnownMask;
  out.effects &= kKnownEffects;
  // For example, a height of 100 becomes 120, and 800 becomes 720.
  out.height = std::clamp(format.height, kMinHeight, kMaxHeight);
  out.offset = std::clamp(format.offset, -kMaxOffset, kMaxOffset);
  // Only the low three bytes of the colour survive: 0x01FF0000 becomes 0x00FF0000.
  out.colour &= 0x00FFFFFFu;
  if (out.faceName.size() > kFaceNameChars)
    out.faceName.resize(kFaceNameChars);
  return out;
}

bool Read(const PStringArray& items, Line& line)
{
  if (items.GetSize() < kItemCount)
    return false;
  // ToInt clamps out-of-range text, and anything that is not a number reads as 0.
  auto num = [&items](PINDEX i) { return CClientOptions::ToInt(items[i]); };
  line.senderId = num(0);
  line.text = items[1];
  if (static_cast<size_t>(line.text.GetLength()) > kMaxLineChars)
    line.text = line.text.Left(static_cast<PINDEX>(kMaxLineChars));
  line.notice = num(2) != 0;
  Format format;
  format.mask = static_cast<uint32_t>(num(4));
  format.effects = static_cast<uint32_t>(num(5));
  format.height = num(6);
  format.offset = num(7);
  format.colour = static_cast<uint32_t>(num(8));
  // Only the low byte is kept: 300 becomes 44.
  format.charSet = static_cast<uint8_t>(num(9) & 0xFF);
  format.pitchAndFamily = static_cast<uint8_t>(num(10) & 0xFF);
  format.faceName = items[11].GetPointer();
  line.format = Sanitised(format);
  return true;
}

ChatFormat ToChatFormat(uint32_t cbSize, const Format& format)
{
  ChatFormat out;
  // Zeroing the record first means the face name always ends in a zero, since at most
  // kFaceNameSize - 1 bytes are copied into it, and any unused fields stay 0.
  std::memset(&out, 0, sizeof out);
  out.cbSize = cbSize;
  out.dwMask = format.mask;
  out.dwEffects = format.effects;
  out.yHeight = format.height;
  out.yOffset = format.offset;
  out.crTextColor = format.colour;
  out.bCharSet = format.charSet;
  out.bPitchAndFamily = format.pitchAndFamily;
  const size_t n = std::min(format.faceName.size(), ChatFormat::kFaceNameSize - 1);
  std::memcpy(out.szFaceName, format.faceName.data(), n);
  return out;
}

}  // namespace chatline
