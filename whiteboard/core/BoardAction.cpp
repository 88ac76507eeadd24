#include "BoardAction.h"

#include <algorithm>
#include <cstring>

namespace plax {

uint32_t ReadU32(const uint8_t* p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

Fields ReadHeader(const uint8_t* record)
{
  Fields f{};
  for (int i = 0; i < kFieldCount; ++i)
    f[i] = ReadU32(record + 4 * i);
  return f;
}

void WriteHeader(uint8_t* record, const Fields& fields)
{
  for (int i = 0; i < kFieldCount; ++i)
    WriteU32(record + 4 * i, fields[i]);
}

const char* VerdictName(ActionVerdict verdict)
{
  switch (verdict) {
  case ActionVerdict::kApply: return "apply";
  case ActionVerdict::kIgnore: return "ignore";
  case ActionVerdict::kShort: return "short";
  case ActionVerdict::kBadLength: return "bad length";
  case ActionVerdict::kBadStyle: return "bad style";
  case ActionVerdict::kBadWidth: return "bad width";
  case ActionVerdict::kBadCoordinate: return "bad coordinate";
  case ActionVerdict::kBadText: return "bad text";
  case ActionVerdict::kBadBoard: return "bad board";
  case ActionVerdict::kBoardZero: return "board zero";
  case ActionVerdict::kTooMany: return "too many";
  }
  return "?";
}

bool InCoordinateRange(int64_t value)
{
  return value >= -kMaxCoordinate && value <= kMaxCoordinate;
}

namespace {

bool InRange(uint32_t value)
{
  return InCoordinateRange(int32_t(value));
}

// The drawing fields of an add or change record: only what this system
// writes itself. A brush hatch is a bitmap handle or a pointer for pattern
// brushes, so neither those styles nor any hatch value is taken from a peer.
ActionVerdict CheckDrawingFields(const Fields& f)
{
  if (f[kPenStyle] != 0 || (f[kBrushStyle] != kBrushSolid && f[kBrushStyle] != kBrushHollow) ||
      f[kBrushHatch] != 0 || (f[kPenColour] >> 24) != 0 || (f[kBrushColour] >> 24) != 0)
    return ActionVerdict::kBadStyle;
  const int32_t wx = int32_t(f[kPenWidthX]), wy = int32_t(f[kPenWidthY]);
  if (wx < 1 || wx > kMaxPenWidth || wy < 1 || wy > kMaxPenWidth)
    return ActionVerdict::kBadWidth;
  for (int i = kLeft; i <= kBottom; ++i)
    if (!InRange(f[i]))
      return ActionVerdict::kBadCoordinate;
  return ActionVerdict::kApply;
}

ActionVerdict CheckBoardRecord(const uint8_t* r, size_t length, const Fields& f)
{
  switch (f[kOperation]) {
  case kOpAdd: {
    if (length != kCreateBoardSize)
      return ActionVerdict::kBadLength;
    const uint32_t pages = ReadU32(r + kBoardPagesOffset);
    const uint32_t kind = ReadU32(r + kBoardKindOffset);
    if (pages == 0 || pages > kMaxBoardPages || kind > 1)
      return ActionVerdict::kBadBoard;
    return ActionVerdict::kApply;
  }
  case kOpChange:
    return length == kHeaderSize ? ActionVerdict::kApply : ActionVerdict::kBadLength;
  case kOpRemove:
    if (length != kHeaderSize)
      return ActionVerdict::kBadLength;
    // The default board every member has is never deleted by another.
    return f[kBoardId] == 0 ? ActionVerdict::kBoardZero : ActionVerdict::kApply;
  default:
    return ActionVerdict::kIgnore;
  }
}

ActionVerdict CheckStroke(const uint8_t* r, size_t length, const Fields& f)
{
  // Whole points only: a trailing part of a point is not read. A stroke may
  // have none: a pen that takes a press without the button (the press a
  // tab switch gives the view) and then a release sends one.
  const size_t count = (length - kHeaderSize) / 8;
  if (count > kMaxStrokePoints)
    return ActionVerdict::kBadLength;
  if (count == 0)
    return ActionVerdict::kApply;
  // The points are kept moved so that their top-left meets the record's
  // rectangle: what is kept, not what arrived, must stay in range.
  const std::vector<Point> points = ReadStrokePoints(r, length);
  int64_t minX = INT64_MAX, minY = INT64_MAX;
  for (const Point& p : points) {
    minX = std::min<int64_t>(minX, p.x);
    minY = std::min<int64_t>(minY, p.y);
  }
  const int64_t dx = int64_t(int32_t(f[kLeft])) - minX, dy = int64_t(int32_t(f[kTop])) - minY;
  for (const Point& p : points)
    if (!InCoordinateRange(p.x + dx) || !InCoordinateRange(p.y + dy))
      return ActionVerdict::kBadCoordinate;
  return ActionVerdict::kApply;
}

ActionVerdict CheckText(size_t length)
{
  // 2 x L + 73 bytes for a text of L UTF-16 code units, or an even room
  // grown to hold a longer ANSI form. A text that fills its room has no
  // NUL: it is read to the end of the record.
  if (length < kHeaderSize + 1 || (length - kHeaderSize - 1) % 2 != 0)
    return ActionVerdict::kBadLength;
  if (length - kHeaderSize - 1 > kMaxTextRoom)
    return ActionVerdict::kBadText;
  return ActionVerdict::kApply;
}

} // namespace

ActionVerdict CheckBoardAction(const void* record, size_t length)
{
  if (!record || length < kHeaderSize)
    return ActionVerdict::kShort;
  const uint8_t* r = static_cast<const uint8_t*>(record);
  const Fields f = ReadHeader(r);
  const uint32_t type = f[kObjectType];
  if (type == kTypeBoard)
    return CheckBoardRecord(r, length, f);
  if (type < kTypeLine || type > kTypeText)
    return ActionVerdict::kIgnore;
  switch (f[kOperation]) {
  case kOpAdd: {
    const ActionVerdict fields = CheckDrawingFields(f);
    if (fields != ActionVerdict::kApply)
      return fields;
    if (type == kTypePen)
      return CheckStroke(r, length, f);
    if (type == kTypeText)
      return CheckText(length);
    return length == kHeaderSize ? ActionVerdict::kApply : ActionVerdict::kBadLength;
  }
  case kOpChange:
    if (length != kHeaderSize)
      return ActionVerdict::kBadLength;
    return CheckDrawingFields(f);
  case kOpRemove:
    return length == kHeaderSize ? ActionVerdict::kApply : ActionVerdict::kBadLength;
  default:
    return ActionVerdict::kIgnore;
  }
}

size_t TextRoom(size_t units, size_t ansiBytes)
{
  return std::max(2 * units, ansiBytes + (ansiBytes & 1));
}

std::vector<uint8_t> BuildCreateBoard(const BoardCreation& board)
{
  std::vector<uint8_t> r(kCreateBoardSize, 0);
  Fields f{};
  f[kOperation] = kOpAdd;
  f[kObjectType] = kTypeBoard;
  f[kBoardId] = board.boardId;
  WriteHeader(r.data(), f);
  const size_t n = std::min<size_t>(board.name.size(), kBoardNameSize - 1);
  std::memcpy(r.data() + kBoardNameOffset, board.name.data(), n);
  WriteU32(r.data() + kBoardPagesOffset, board.pageCount);
  WriteU32(r.data() + kBoardKindOffset, board.kind);
  return r;
}

BoardCreation ReadCreateBoard(const uint8_t* record)
{
  BoardCreation b;
  b.boardId = ReadU32(record + 4 * kBoardId);
  const char* name = reinterpret_cast<const char*>(record + kBoardNameOffset);
  b.name.assign(name, strnlen(name, kBoardNameSize - 1));
  b.pageCount = ReadU32(record + kBoardPagesOffset);
  b.kind = ReadU32(record + kBoardKindOffset);
  return b;
}

std::vector<uint8_t> BuildBoardRecord(uint32_t operation, uint32_t boardId, uint32_t pageId)
{
  std::vector<uint8_t> r(kHeaderSize, 0);
  Fields f{};
  f[kOperation] = operation;
  f[kObjectType] = kTypeBoard;
  f[kBoardId] = boardId;
  f[kPageId] = pageId;
  WriteHeader(r.data(), f);
  return r;
}

std::vector<Point> ReadStrokePoints(const uint8_t* record, size_t length)
{
  std::vector<Point> points;
  if (length <= kHeaderSize)
    return points;
  const size_t count = (length - kHeaderSize) / 8;
  points.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = record + kHeaderSize + 8 * i;
    points.push_back({int32_t(ReadU32(p)), int32_t(ReadU32(p + 4))});
  }
  return points;
}

std::string ReadRecordText(const uint8_t* record, size_t length)
{
  if (length <= kHeaderSize)
    return std::string();
  const char* text = reinterpret_cast<const char*>(record + kHeaderSize);
  return std::string(text, strnlen(text, length - kHeaderSize));
}

} // namespace plax
