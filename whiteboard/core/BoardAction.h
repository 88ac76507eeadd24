// BoardAction: the record every member of a conference exchanges to keep the
// whiteboards equal. The engine relays it unchanged, so everything in it was
// chosen by another member: CheckBoardAction decides whether a received
// record may be applied before anything reads past its header.
//
// Layout: a 72-byte header of eighteen little-endian 32-bit fields (the same
// eighteen values are a drawing object's field array), then a payload for
// pen strokes (points), texts (ANSI text with its NUL) and board creation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plax {

// Indexes into a field array, in header order.
enum Field : int {
  kMarker = 0,
  kOperation,
  kObjectType,
  kBoardId,
  kPageId,
  kObjectId,
  kLeft,
  kTop,
  kRight,
  kBottom,
  kPenStyle,
  kPenWidthX,
  kPenWidthY,
  kPenColour,
  kBrushStyle,
  kBrushColour,
  kBrushHatch,
  kReserved,
  kFieldCount
};

using Fields = std::array<uint32_t, kFieldCount>;

constexpr uint32_t kHeaderSize = 72;
constexpr uint32_t kCreateBoardSize = 336;
constexpr uint32_t kBoardNameOffset = 72;
constexpr uint32_t kBoardNameSize = 256;
constexpr uint32_t kBoardPagesOffset = 328;
constexpr uint32_t kBoardKindOffset = 332;
constexpr uint32_t kObjectMarker = 2;

enum Operation : uint32_t { kOpAdd = 1, kOpChange = 2, kOpRemove = 3 };

enum ObjectType : uint32_t {
  kTypeLine = 1,
  kTypePen = 2,
  kTypeRectangle = 3,
  kTypeRoundRect = 4,
  kTypeEllipse = 5,
  kTypeText = 6,
  kTypeSelect = 7,
  kTypeBoard = 8
};

// What the system itself writes, and so all a receiver accepts.
constexpr uint32_t kBrushSolid = 0;
constexpr uint32_t kBrushHollow = 1;
constexpr int32_t kMaxPenWidth = 64;
// Document coordinates stay far inside the page's neighbourhood, so that
// zooming and offsetting can never overflow 32 bits. Nothing drawn here
// comes near: the mouse is taken inside the page only, a selection is
// dragged only while part of it lies in the page, and the largest object
// that outgrows the page, a text of 250 wide characters on one line typed
// at 50 %, reaches about 10000.
constexpr int32_t kMaxCoordinate = 100000;
// The in-place edit window takes at most this many characters.
constexpr uint32_t kMaxTextChars = 250;
// A text record has 2 x L bytes of room before its NUL, which holds the ANSI
// form of any text in a code page of at most two bytes a character. Under a
// UTF-8 system code page a character takes up to three: the writer grows
// the room to hold the whole form (still an even number of bytes), so a
// record of the longest text has this much room.
constexpr uint32_t kMaxTextRoom = 3 * kMaxTextChars;
// Room (bytes before the NUL) of the record of a text of `units` UTF-16
// code units whose ANSI form takes `ansiBytes`.
size_t TextRoom(size_t units, size_t ansiBytes);
// Page ids fill the low 16 bits of a page image's file id. A board of
// another member is taken up to this whatever this member's own print page
// limit: that limit bounds what this member prints, and the sender's limit
// may be larger.
constexpr uint32_t kMaxBoardPages = 0xFFFF;
// Points a single stroke may carry. The engine's messages carry at most
// 65530 bytes, so no stroke that arrives has more than 8182.
constexpr uint32_t kMaxStrokePoints = 65536;
// What the boards of other members may hold here together, so that no
// member can make the others hold pages without end. A new board, a picture
// or a screen capture is one click, and boards stay until somebody deletes
// them: a long day of many members keeps some hundreds. Each board is a tab
// of the strip, whose layout measures every tab, so a member who floods
// boards costs the window thread time that grows with the square of their
// number: some 3 s for these (50 s for four times as many). Documents are of
// the sender's print page limit each (100 by default); the pages leave room
// for the most boards of one page together with a hundred documents of 500
// pages, or one board of the most pages a file id numbers. A page costs
// about 250 bytes here, some 17 MB at most.
constexpr uint32_t kMaxPeerBoards = 1024;
constexpr uint32_t kMaxPeerPages = 70000;

// Whether a document coordinate is one a receiver keeps.
bool InCoordinateRange(int64_t value);

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

uint32_t ReadU32(const uint8_t* p);
void WriteU32(uint8_t* p, uint32_t v);

// Reads the header of a record of at least kHeaderSize bytes.
Fields ReadHeader(const uint8_t* record);
void WriteHeader(uint8_t* record, const Fields& fields);

// What the boards that other members' records made may hold here together.
struct ActionLimits {
  uint32_t maxPeerBoards = kMaxPeerBoards;
  uint32_t maxPeerPages = kMaxPeerPages;
};

enum class ActionVerdict {
  kApply,         // well formed: apply it
  kIgnore,        // well formed but nothing for a receiver (selection records, unknown kinds)
  kShort,         // shorter than its header
  kBadLength,     // the length does not match its kind
  kBadStyle,      // pen or brush style, or hatch, the system never sends
  kBadWidth,      // pen width out of range
  kBadCoordinate, // rectangle or point out of range
  kBadText,       // a text longer than any the edit window takes
  kBadBoard,      // page count or kind out of range
  kBoardZero,     // a delete of the default board
  kTooMany        // more boards of other members than a receiver holds
};

const char* VerdictName(ActionVerdict verdict);

// Checks a received record by itself. Only kApply records may reach a page.
ActionVerdict CheckBoardAction(const void* record, size_t length);

// The create-board record.
struct BoardCreation {
  uint32_t boardId = 0;
  std::string name; // ANSI, at most 255 bytes
  uint32_t pageCount = 0;
  uint32_t kind = 0;
};
std::vector<uint8_t> BuildCreateBoard(const BoardCreation& board);
// Reads a record that CheckBoardAction accepted as a board creation.
BoardCreation ReadCreateBoard(const uint8_t* record);

// A 72-byte board or page record (switch, delete): every unused field 0.
std::vector<uint8_t> BuildBoardRecord(uint32_t operation, uint32_t boardId, uint32_t pageId);

// Points of a pen-stroke record, whole pairs only.
std::vector<Point> ReadStrokePoints(const uint8_t* record, size_t length);

// The text of a text record: the ANSI bytes up to the first NUL or to the
// end of the record.
std::string ReadRecordText(const uint8_t* record, size_t length);

} // namespace plax
