// Emoticons inside chat text: face NN is the character U+0007 followed by two
// decimal digits ("\a%02d"); in the narrow text the engine relays it is the
// byte 0x07 and two ASCII digits. The pictures are "faces\%02d.gif" beside
// the program; the picker offers faces 00 to 39.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace facecode {

constexpr wchar_t kMark = L'\a';
constexpr int kFaceCount = 40;    // the faces drawn and offered by the picker
constexpr int kColumns = 10;      // the picker's grid
constexpr int kRows = 4;
constexpr int kCellSize = 25;     // pixels from one cell to the next

// "\a" and the number in two digits (0 to 99).
std::wstring Code(int face);

// "faces\NN.gif", relative to the program folder.
std::wstring PictureName(int face);

// A face the client has a picture for.
inline bool IsKnownFace(int face) { return face >= 0 && face < kFaceCount; }

// One piece of decoded text: plain text, or one face (face >= 0).
struct Piece
{
  std::wstring text;
  int face = -1;
};

// Splits text at its face codes. The two characters after a mark are read as
// a decimal number (digits only; none reads 0) and dropped; a mark near the
// end takes only what is there.
std::vector<Piece> Decode(const std::wstring& text);

// The text with the face objects of a rich edit put back as codes: each
// object stands in 'shown' as one character at its position 'cp' (positions
// in the shown text, as the control lists them); objects whose position is
// out of range are ignored.
std::wstring Encode(const std::wstring& shown, std::vector<std::pair<long, int>> objects);

// The picker's cell under a point of its client area; -1 outside the grid.
int CellAt(int x, int y);

}  // namespace facecode
