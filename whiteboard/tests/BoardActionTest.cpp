// The record format as members exchange it, and the refusal of records that
// no member of this system writes.
#include <gtest/gtest.h>

#include <cstring>

#include "BoardAction.h"
#include "BoardTestSupport.h"

using namespace plax;
using plaxtest::Member;
using plaxtest::ObjectSummary;

namespace {

// Little-endian words written out by hand from the documented layout.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i)
      out.push_back(uint8_t(w >> (8 * i)));
  return out;
}

// A well-formed add of a filled red rectangle (10,20)-(110,80), pen width 3.
std::vector<uint8_t> Rectangle()
{
  return Words({2, 1, 3, 0x50001, 0, 0x50000, 10, 20, 110, 80, 0, 3, 3, 0xFF, 0, 0xFF, 0, 0});
}

std::vector<uint8_t> Stroke(std::initializer_list<uint32_t> xy)
{
  std::vector<uint8_t> r = Words({2, 1, 2, 0, 0, 0x50000, 10, 10, 40, 30, 0, 1, 1, 0, 0, 0, 0, 0});
  std::vector<uint8_t> points = Words(xy);
  r.insert(r.end(), points.begin(), points.end());
  return r;
}

std::vector<uint8_t> Text(const std::string& text, size_t units)
{
  std::vector<uint8_t> r = Words({2, 1, 6, 0, 0, 0x50000, 10, 10, 160, 30, 0, 1, 1, 0, 0, 0, 0, 0});
  r.resize(72 + 2 * units + 1, 0);
  std::memcpy(r.data() + 72, text.data(), std::min(text.size(), 2 * units + 1));
  return r;
}

std::vector<uint8_t> CreateBoard(uint32_t pages, uint32_t kind, size_t length = 336)
{
  std::vector<uint8_t> r = Words({0, 1, 8, 0x50002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  r.resize(length, 0);
  std::memcpy(r.data() + 72, "board", 5);
  if (length >= 336) {
    std::vector<uint8_t> tail = Words({pages, kind});
    std::memcpy(r.data() + 328, tail.data(), 8);
  }
  return r;
}

std::vector<uint8_t> With(std::vector<uint8_t> r, int field, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    r[4 * field + i] = uint8_t(value >> (8 * i));
  return r;
}

// Counts the lines an object draws.
class LineCanvas : public CDrawCanvas
{
public:
  int lines = 0;
  void SelectDotted() override {}
  void SelectTools(const Fields&) override {}
  void MoveTo(int32_t, int32_t) override {}
  void LineTo(int32_t, int32_t) override { ++lines; }
  void Rectangle(const Rect&) override {}
  void RoundRect(const Rect&, int32_t, int32_t) override {}
  void Ellipse(const Rect&) override {}
  void Text(const std::u16string&, const Rect&, uint32_t) override {}
  void DragImage(void*, int32_t, int32_t) override {}
};

// Every board's pages with their objects, in id order.
std::vector<std::pair<uint64_t, std::vector<ObjectSummary>>> EveryPage(const CPlaxModel& model)
{
  std::vector<std::pair<uint64_t, std::vector<ObjectSummary>>> out;
  for (const auto& board : model.Boards())
    for (const auto& page : board.second->pages)
      out.emplace_back(uint64_t(board.first) << 32 | page.first, plaxtest::SummarizeById(page.second.get()));
  return out;
}

} // namespace

TEST(BoardAction, HeaderReadsAndWritesTheDocumentedLayout)
{
  const std::vector<uint8_t> golden = Rectangle();
  const Fields f = ReadHeader(golden.data());
  EXPECT_EQ(f[kMarker], 2u);
  EXPECT_EQ(f[kObjectType], 3u);
  EXPECT_EQ(f[kBoardId], 0x50001u);
  EXPECT_EQ(int32_t(f[kRight]), 110);
  EXPECT_EQ(f[kPenColour], 0xFFu);
  std::vector<uint8_t> written(72);
  WriteHeader(written.data(), f);
  EXPECT_EQ(written, golden);
}

TEST(BoardAction, CreateBoardRecordIs336BytesWithNameCountAndKind)
{
  std::vector<uint8_t> expected = Words({0, 1, 8, 0x70003, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  expected.resize(336, 0);
  std::memcpy(expected.data() + 72, "report.doc", 10);
  const std::vector<uint8_t> tail = Words({2, 1});
  std::memcpy(expected.data() + 328, tail.data(), 8);
  EXPECT_EQ(BuildCreateBoard({0x70003, "report.doc", 2, 1}), expected);

  const BoardCreation read = ReadCreateBoard(expected.data());
  EXPECT_EQ(read.boardId, 0x70003u);
  EXPECT_EQ(read.name, "report.doc");
  EXPECT_EQ(read.pageCount, 2u);
  EXPECT_EQ(read.kind, 1u);
}

TEST(BoardAction, LongBoardNameIsCutTo255BytesAndTerminated)
{
  const std::vector<uint8_t> r = BuildCreateBoard({1, std::string(400, 'x'), 1, 0});
  EXPECT_EQ(r[72 + 254], 'x');
  EXPECT_EQ(r[72 + 255], 0);
  EXPECT_EQ(ReadCreateBoard(r.data()).name.size(), 255u);
}

TEST(BoardAction, SwitchAndDeleteRecordsCarryOnlyTheirIds)
{
  const std::vector<uint8_t> expected = Words({0, 2, 8, 0x50001, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(BuildBoardRecord(kOpChange, 0x50001, 4), expected);
}

TEST(BoardAction, WellFormedRecordsAreApplied)
{
  const std::vector<std::vector<uint8_t>> good = {
    Rectangle(),
    Stroke({10, 10, 40, 30}),
    Stroke({10, 10, 40, 30, 7}),  // the trailing half point is not read
    Stroke({}),                   // a pen finished without a press (below)
    Stroke({1}),                  // the half point is not read: none left
    Text("hi", 2),
    Text("", 0),
    Text(std::string(7, 'a'), 3),    // fills its room: no NUL
    Text(std::string(750, 'a'), 375), // 250 characters of three bytes
    CreateBoard(3, 1),
    Words({0, 2, 8, 0x50001, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    Words({0, 3, 8, 0x50001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    With(Rectangle(), kOperation, 2),
    With(Rectangle(), kOperation, 3),
  };
  for (size_t i = 0; i < good.size(); ++i)
    EXPECT_EQ(CheckBoardAction(good[i].data(), good[i].size()), ActionVerdict::kApply)
      << "case " << i;
}

TEST(BoardAction, HostileRecordsAreRefusedBeforeAnythingIsRead)
{
  std::vector<uint8_t> shortText = Text("abc", 3);
  shortText.pop_back(); // even length: not 2 x L + 73
  std::vector<uint8_t> longRect = Rectangle();
  longRect.push_back(0);

  const struct {
    const char* what;
    std::vector<uint8_t> record;
    ActionVerdict verdict;
  } cases[] = {
    {"empty", {}, ActionVerdict::kShort},
    {"71 bytes", Words({2, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}), ActionVerdict::kShort},
    {"rectangle with a payload", longRect, ActionVerdict::kBadLength},
    {"dashed pen", With(Rectangle(), kPenStyle, 1), ActionVerdict::kBadStyle},
    {"pattern brush (a handle in the hatch)", With(Rectangle(), kBrushStyle, 3), ActionVerdict::kBadStyle},
    {"DIB pattern brush", With(Rectangle(), kBrushStyle, 5), ActionVerdict::kBadStyle},
    {"hatch value", With(Rectangle(), kBrushHatch, 0x12345678), ActionVerdict::kBadStyle},
    {"palette colour", With(Rectangle(), kPenColour, 0x01000005), ActionVerdict::kBadStyle},
    {"zero width", With(Rectangle(), kPenWidthX, 0), ActionVerdict::kBadWidth},
    {"negative width", With(Rectangle(), kPenWidthY, 0xFFFFFFFF), ActionVerdict::kBadWidth},
    {"huge width", With(Rectangle(), kPenWidthX, 100000), ActionVerdict::kBadWidth},
    {"far coordinate", With(Rectangle(), kRight, 0x7FFFFFFF), ActionVerdict::kBadCoordinate},
    {"far negative coordinate", With(Rectangle(), kTop, 0x80000000), ActionVerdict::kBadCoordinate},
    {"change with a bad width", With(With(Rectangle(), kOperation, 2), kPenWidthX, 0), ActionVerdict::kBadWidth},
    {"change with a payload", With(longRect, kOperation, 2), ActionVerdict::kBadLength},
    {"stroke that lands far off once placed at its rectangle",
     With(Stroke({0xFFFE7960, 0, 100000, 0}), kLeft, 90000), ActionVerdict::kBadCoordinate},
    {"stroke point far away", Stroke({1, 2, 3, 0x7FFFFFF0}), ActionVerdict::kBadCoordinate},
    {"text of even length", shortText, ActionVerdict::kBadLength},
    {"text past the room of 250 characters of three bytes", Text("a", 376), ActionVerdict::kBadText},
    {"header-only text", With(Words({2, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}), kOperation, 1), ActionVerdict::kBadLength},
    {"board of 0 pages", CreateBoard(0, 0), ActionVerdict::kBadBoard},
    {"board past the pages a file id can number", CreateBoard(0x10000, 1), ActionVerdict::kBadBoard},
    {"board of a third kind", CreateBoard(1, 2), ActionVerdict::kBadBoard},
    {"board record of 335 bytes", CreateBoard(1, 0, 335), ActionVerdict::kBadLength},
    {"board record of 337 bytes", CreateBoard(1, 0, 337), ActionVerdict::kBadLength},
    {"delete of the default board", Words({0, 3, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), ActionVerdict::kBoardZero},
    {"switch with a payload", CreateBoard(1, 0, 80), ActionVerdict::kBadLength},
    {"selection record", With(Rectangle(), kObjectType, 7), ActionVerdict::kIgnore},
    {"unknown kind", With(Rectangle(), kObjectType, 9), ActionVerdict::kIgnore},
    {"unknown operation", With(Rectangle(), kOperation, 4), ActionVerdict::kIgnore},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckBoardAction(c.record.data(), c.record.size()), c.verdict)
      << c.what << ": " << VerdictName(CheckBoardAction(c.record.data(), c.record.size()));

  // A member's whiteboard that holds what the records name (the board
  // 0x50001 with the rectangle, the empty default page the strokes and
  // texts go to, the default board) leaves every page as it was.
  Member m(0x00010006);
  ASSERT_TRUE(m.model.AddBoard(0x50001, "board", 0, 1, false));
  const std::vector<uint8_t> rectangle = Rectangle();
  ASSERT_EQ(m.model.ApplyAction(rectangle.data(), rectangle.size()), ActionVerdict::kApply);
  const auto before = EveryPage(m.model);
  for (const auto& c : cases) {
    EXPECT_EQ(m.model.ApplyAction(c.record.data(), c.record.size()), c.verdict) << c.what;
    EXPECT_EQ(EveryPage(m.model), before) << c.what;
  }
  // The same records well formed change the boards.
  const std::vector<uint8_t> stroke = Stroke({10, 10, 40, 30});
  ASSERT_EQ(m.model.ApplyAction(stroke.data(), stroke.size()), ActionVerdict::kApply);
  const std::vector<uint8_t> board = CreateBoard(3, 1);
  ASSERT_EQ(m.model.ApplyAction(board.data(), board.size()), ActionVerdict::kApply);
  EXPECT_EQ(m.model.FindPage(0, 0)->objects.size(), 1u);
  EXPECT_EQ(m.model.GetPageCount(0x50002), 3u);
}

// A tab chosen in the strip sends the view a press without key flags at
// its client corner; where the page lies under that corner (scrolled in)
// the pen takes the press without a point, and the release of the click
// that chose the tab sends a stroke without points. A member keeps it as
// its sender does: an object that draws nothing and is never hit, whose id
// stays taken, and which goes on again as it came.
TEST(BoardAction, AStrokeWithoutPointsIsKeptAsItsSenderKeepsIt)
{
  for (const std::vector<uint8_t>& record : {Stroke({}), Stroke({1})}) {
    Member m(0x00010006);
    ASSERT_EQ(m.model.ApplyAction(record.data(), record.size()), ActionVerdict::kApply) << record.size();
    const PageInfo* page = m.model.FindPage(0, 0);
    ASSERT_EQ(page->objects.size(), 1u);
    CDrawBase& stroke = *page->objects[0];
    EXPECT_EQ(stroke.Type(), uint32_t(kTypePen));
    EXPECT_EQ(stroke.ObjectId(), 0x50000u);
    EXPECT_FALSE(stroke.HitTest(Rect{-1000, -1000, 5000, 5000}));
    LineCanvas canvas;
    stroke.Draw(canvas);
    EXPECT_EQ(canvas.lines, 0);
    // Its sender never adds the id again while the object is held; a second
    // add of it comes from the sender's fresh whiteboard (its client
    // restarted): it joins the page, and the held stroke stays beside it
    // under a spare id.
    EXPECT_EQ(m.model.ApplyAction(record.data(), record.size()), ActionVerdict::kApply);
    ASSERT_EQ(page->objects.size(), 2u);
    EXPECT_EQ(stroke.ObjectId(), 0x50000u | kSpareObjectNumbers);
    EXPECT_EQ(page->objects[1]->ObjectId(), 0x50000u);
    for (uint32_t op : {kOpAdd, kOpChange, kOpRemove}) {
      const std::vector<uint8_t> again = stroke.Serialize(op);
      EXPECT_EQ(CheckBoardAction(again.data(), again.size()), ActionVerdict::kApply) << "operation " << op;
    }
  }
}

TEST(BoardAction, PageLimitIsBoundedByTheFileId)
{
  const std::vector<uint8_t> most = CreateBoard(0xFFFF, 1);
  const std::vector<uint8_t> beyond = CreateBoard(0x10000, 1);
  EXPECT_EQ(CheckBoardAction(most.data(), most.size()), ActionVerdict::kApply);
  EXPECT_EQ(CheckBoardAction(beyond.data(), beyond.size()), ActionVerdict::kBadBoard);
}

TEST(BoardAction, StrokePointsAndTextAreReadFromThePayload)
{
  const std::vector<uint8_t> stroke = Stroke({1, 2, 0xFFFFFFFD, 4});
  const std::vector<Point> points = ReadStrokePoints(stroke.data(), stroke.size());
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1], (Point{-3, 4}));
  const std::vector<uint8_t> text = Text("hello", 5);
  EXPECT_EQ(ReadRecordText(text.data(), text.size()), "hello");
  // A text that fills its record is read to the record's end.
  const std::vector<uint8_t> full = Text("abcdefg", 3);
  EXPECT_EQ(ReadRecordText(full.data(), full.size()), "abcdefg");
}

// A writer under a UTF-8 system code page whose text's ANSI form fills the
// 2 x L + 1 bytes of its record leaves no room for the NUL: the text is read
// to the end of the record and kept.
TEST(BoardAction, ATextThatFillsItsRecordIsKeptToTheRecordsEnd)
{
  Member m(0x00010006);
  m.window.utf8 = true;
  // One CJK character (one UTF-16 unit) in UTF-8: three bytes in a room of three.
  const std::vector<uint8_t> record = Text("\xE4\xB8\xAD", 1);
  ASSERT_EQ(record.size(), 75u);
  ASSERT_EQ(m.model.ApplyAction(record.data(), record.size()), ActionVerdict::kApply);
  const PageInfo* page = m.model.FindPage(0, 0);
  ASSERT_EQ(page->objects.size(), 1u);
  const auto* kept = dynamic_cast<const CText*>(page->objects[0].get());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetText(), u"\u4E2D");
}

// What a receiver keeps must pass the receiving check again when it is sent
// on (moved, erased, or drawn anew): a record that passes alone but would be
// kept in a form no member takes is refused, leaving every page as it was.
TEST(BoardAction, RecordsWhoseKeptFormWouldBeRefusedAreRefused)
{
  Member m(0x00010006);
  ASSERT_TRUE(m.model.AddBoard(0x50001, "board", 0, 1, false));
  // A stroke across the whole range, kept at the left edge.
  const std::vector<uint8_t> wide = With(Stroke({0xFFFE7960, 0, 100000, 0}), kLeft, 0xFFFE7960);
  ASSERT_EQ(m.model.ApplyAction(wide.data(), wide.size()), ActionVerdict::kApply);
  const std::vector<uint8_t> text250 = With(Text(std::string(250, 'a'), 250), kObjectId, 0x50003);
  ASSERT_EQ(m.model.ApplyAction(text250.data(), text250.size()), ActionVerdict::kApply);
  ASSERT_EQ(m.model.FindPage(0, 0)->objects.size(), 2u);
  const auto before = EveryPage(m.model);

  std::vector<uint8_t> moved(wide.begin(), wide.begin() + 72);
  moved = With(With(moved, kOperation, kOpChange), kLeft, 10);
  const struct {
    const char* what;
    std::vector<uint8_t> record;
    ActionVerdict verdict;
  } cases[] = {
    {"a stroke placed where its points leave the range",
     With(With(Stroke({0, 0, 100000, 5}), kLeft, 90000), kObjectId, 0x50001), ActionVerdict::kBadCoordinate},
    {"a stroke moved so that its points leave the range", moved, ActionVerdict::kBadCoordinate},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(m.model.ApplyAction(c.record.data(), c.record.size()), c.verdict) << c.what;
    EXPECT_EQ(EveryPage(m.model), before) << c.what;
  }

  // What was kept passes the check as it would be sent on.
  for (const auto& object : m.model.FindPage(0, 0)->objects) {
    for (uint32_t op : {kOpAdd, kOpChange}) {
      const std::vector<uint8_t> again = object->Serialize(op);
      EXPECT_EQ(CheckBoardAction(again.data(), again.size()), ActionVerdict::kApply)
        << "type " << object->Type() << ", operation " << op;
    }
  }
}

// A text travels in its writer's code page and is read in the reader's:
// 126 characters of two bytes each read as 252 where every byte is one.
// The record's own length bounds it, not what it reads as here.
TEST(BoardAction, ATextWrittenInAnotherCodePageIsKeptWhole)
{
  const struct {
    const char* what;
    size_t units; // as the writer's edit counted them
    ActionVerdict verdict;
  } cases[] = {
    {"125 double-byte characters", 125, ActionVerdict::kApply},
    {"126 double-byte characters", 126, ActionVerdict::kApply},
    {"250 double-byte characters, all the edit takes", 250, ActionVerdict::kApply},
    {"375 double-byte characters, the room of 250 characters of three bytes", 375, ActionVerdict::kApply},
    {"376 double-byte characters", 376, ActionVerdict::kBadText},
  };
  for (const auto& c : cases) {
    Member m(0x00010006);
    std::string text;
    for (size_t i = 0; i < c.units; ++i)
      text += "\xB0\xA1";
    const std::vector<uint8_t> record = Text(text, c.units);
    EXPECT_EQ(m.model.ApplyAction(record.data(), record.size()), c.verdict) << c.what;
    const PageInfo* page = m.model.FindPage(0, 0);
    if (c.verdict != ActionVerdict::kApply) {
      EXPECT_TRUE(page->objects.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(page->objects.size(), 1u) << c.what;
    const auto* kept = dynamic_cast<const CText*>(page->objects[0].get());
    ASSERT_NE(kept, nullptr) << c.what;
    EXPECT_EQ(kept->GetText().size(), 2 * c.units) << c.what;
  }
}
