// A chat line on its way from the engine's thread to the chat window: the
// twelve texts of the posted array (sender id; text; kind "0" chat, "1"
// rolling notice; cbSize, dwMask, dwEffects, yHeight, yOffset, crTextColor,
// bCharSet, bPitchAndFamily in decimal; face name), and the character format
// read back from it.
//
// Formats come from peers and are never trusted: the local structure size is
// used, only the mask and effect bits the chat shows are kept, the height and
// offset are clamped and the face name is cut to what a format can hold.
#pragma once

#include <cstdint>
#include <string>

#include <ptlib.h>

#include "KIVRecords.h"

namespace chatline {

constexpr PINDEX kItemCount = 12;

// The character-format bits a chat line may carry: bold, italic, underline,
// strike-out (mask and effects); size, colour, face, offset and character
// set (mask); automatic colour (effects).
constexpr uint32_t kKnownMask = 0xF800000Fu;
constexpr uint32_t kKnownEffects = 0x4000000Fu;
constexpr int32_t kMinHeight = 120;   // twips: 6 points
constexpr int32_t kMaxHeight = 720;   // twips: 36 points
constexpr int32_t kMaxOffset = 200;
constexpr size_t kFaceNameChars = 31; // a format's face holds 32 characters

// Bounds of the display, so that it never fills up and stops taking lines:
// it is emptied once it holds more than kMaxLines lines or more than
// kMaxChars characters, and a received text is cut to kMaxLineChars.
constexpr long kMaxLines = 500;
constexpr long kMaxChars = 200000;
constexpr size_t kMaxLineChars = 1000;
// Faces shown from one received line; codes beyond show nothing.
constexpr int kMaxFacesPerLine = 20;

// The character format of a line, as the chat window uses it.
struct Format
{
  uint32_t mask = 0;
  uint32_t effects = 0;
  int32_t height = 200;
  int32_t offset = 0;
  uint32_t colour = 0;
  uint8_t charSet = 0;
  uint8_t pitchAndFamily = 0;
  std::string faceName;   // narrow (ANSI code page) text
};

// The items of a chat line (kind "0") from the engine's record.
PStringArray ChatItems(int senderId, const PString& text, const ChatFormat& format);
// The items of a rolling notice: kind "1" and nine "0".
PStringArray RollingItems(int senderId, const PString& text);

// A line read back from its items; false when there are fewer than twelve.
struct Line
{
  int senderId = 0;
  PString text;           // narrow text, cut to kMaxLineChars bytes
  bool notice = false;
  Format format;          // sanitised (meaningless for a notice)
};
bool Read(const PStringArray& items, Line& line);

// Keeps only what the chat shows and clamps what it could not draw.
Format Sanitised(const Format& format);

// A format for the engine from the sender's own format: every field copied,
// the face name cut to 63 bytes.
ChatFormat ToChatFormat(uint32_t cbSize, const Format& format);

// The display must be emptied before the next line.
inline bool MustClear(long lineCount, long charCount)
{
  return lineCount > kMaxLines || charCount > kMaxChars;
}

}  // namespace chatline
