// The drawing objects: records that survive zooming, hit tests, the shapes'
// mouse rules and the text and stroke conversions.
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "DrawShapes.h"
#include "Select.h"

using namespace plaxtest;

namespace {

// Draws with one tool and returns the add record it sent.
std::vector<uint8_t> DrawWith(Member& m, uint32_t tool, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  // The tool is set first so the shape that the mouse calls create matches the tool, and the sent
  // list is cleared so that only this drawing's records are left in it.
  m.model.SetTool(tool);
  m.callback.sent.clear();
  // The text tool takes the editor's text and box when the mouse comes up, so both are set between
  // down and up. Points are shifted by the page origin to turn page points into client points.
  if (tool == kToolText) {
    int32_t ox = 0, oy = 0;
    m.model.GetPageOrigin(ox, oy);
    m.model.MouseDown(kMouseLeft, x1 + ox, y1 + oy);
    m.window.editorText = u"note";
    m.window.editorRect = {x1 + ox - 2, y1 + oy, x2 + ox, y2 + oy};
    m.model.MouseUp(0, x1 + ox, y1 + oy);
  } else {
    m.Drag(x1, y1, x2, y2);
  }
  // Gives back the last record sent, or an empty vector when the drawing sent nothing; the callers
  // treat empty as a failed draw.
  return m.callback.sent.empty() ? std::vector<uint8_t>() : m.callback.sent.back();
}

} // namespace

// Each of the nine kinds is drawn by one member and applied by another. The record the receiver
// builds again must match the sent bytes exactly, both right after applying and after two more
// zoom changes.
TEST(DrawObjects, EveryKindSurvivesARoundTripThroughAnotherZoom)
{
  for (uint32_t tool : {kToolLine, kToolPen, kToolHollowRect, kToolFilledRect, kToolHollowRoundRect,
                        kToolFilledRoundRect, kToolHollowEllipse, kToolFilledEllipse, kToolText}) {
    Member sender(0x00010005), receiver(0x00010006);
    sender.model.SetColour(0x00FF00);
    sender.model.SetLineWidth(3);
    const std::vector<uint8_t> sent = DrawWith(sender, tool, 100, 120, 301, 233);
    ASSERT_FALSE(sent.empty()) << tool;

    // The receiver is at zoom 1.5 before the record arrives, so the record is turned into screen
    // form at a zoom other than the sender's.
    receiver.model.SetZoom(1.5f, 800, 600);
    ASSERT_EQ(receiver.model.ApplyAction(sent.data(), sent.size()), ActionVerdict::kApply) << tool;
    PageInfo* page = receiver.model.GetCurrentPage();
    ASSERT_EQ(page->objects.size(), 1u) << tool;
    EXPECT_EQ(page->objects[0]->Serialize(kOpAdd), sent) << tool;
    receiver.model.SetZoom(0.7f, 800, 600);
    receiver.model.SetZoom(1.0f, 1000, 1400);
    EXPECT_EQ(page->objects[0]->Serialize(kOpAdd), sent) << tool;
    EXPECT_EQ(Summarize(page), Summarize(sender.model.GetCurrentPage())) << tool;
  }
}

TEST(DrawObjects, RecordsHoldDocumentCoordinatesWhateverTheZoom)
{
  Member m(0x00010005);
  // At zoom 2 a document point is (client - origin) / 2. The down point (210, 110) gives (100, 50)
  // and the up point (410, 310) gives (200, 150).
  m.model.SetZoom(2.0f, 1000, 1400); // page 1800 x 2520: origin (10, 10)
  m.model.SetTool(kToolFilledRect);
  m.model.MouseDown(kMouseLeft, 10 + 200, 10 + 100);
  m.model.MouseMove(kMouseLeft, 10 + 400, 10 + 300);
  m.model.MouseUp(0, 10 + 400, 10 + 300);
  ASSERT_EQ(m.callback.sent.size(), 1u);
  const Fields f = ReadHeader(m.callback.sent[0].data());
  EXPECT_EQ(int32_t(f[kLeft]), 100);
  EXPECT_EQ(int32_t(f[kTop]), 50);
  EXPECT_EQ(int32_t(f[kRight]), 200);
  EXPECT_EQ(int32_t(f[kBottom]), 150);
  EXPECT_EQ(f[kOperation], 1u);
  EXPECT_EQ(f[kMarker], 2u);
}

TEST(DrawObjects, ShiftSnapsLinesWithinNinePixels)
{
  const struct {
    int32_t dx;
    bool snapped;
  } cases[] = {{9, true}, {-9, true}, {10, false}, {-10, false}};
  for (const auto& c : cases) {
    Member m(0x00010005);
    CLine line(&m.model, 0);
    line.OnMouseDown(kMouseLeft, 100, 100);
    line.OnMouseMove(kMouseLeft | kMouseShift, 100 + c.dx, 200);
    EXPECT_EQ(int32_t(line.GetFields(0)[kRight]) == 100, c.snapped) << c.dx;
  }
}

TEST(DrawObjects, ShiftMakesAnEllipseACircle)
{
  Member m(0x00010005);
  CCircle circle(&m.model, 0);
  circle.OnMouseDown(kMouseLeft, 100, 100);
  circle.OnMouseMove(kMouseLeft | kMouseShift, 160, 130);
  // The side of the circle is the smaller of the two offsets: |60| against |30| gives 30. The side
  // grows toward the mouse in each axis, so a move to x = 40 gives right = 70 and the box is left
  // unsorted.
  EXPECT_EQ((Rect{100, 100, 130, 130}), circle.CurrentRect());
  circle.OnMouseMove(kMouseLeft | kMouseShift, 40, 130);
  EXPECT_EQ((Rect{100, 100, 70, 130}), circle.CurrentRect());
}

TEST(DrawObjects, HollowShapesAreHitAtTheirBorderOnly)
{
  Member m(0x00010005);
  const struct {
    uint32_t brush;
    Rect area;
    bool hit;
  } cases[] = {
    {kBrushHollow, {150, 150, 160, 160}, false}, // wholly inside
    {kBrushSolid, {150, 150, 160, 160}, true},
    {kBrushHollow, {95, 150, 105, 160}, true},   // across the left edge
    {kBrushHollow, {300, 300, 310, 310}, false}, // outside
    {kBrushSolid, {300, 300, 310, 310}, false},
  };
  for (const auto& c : cases) {
    CRectangle rect(&m.model, 0);
    Fields f = rect.GetFields(0);
    // The box is 100..200 on both axes. Only the brush changes from one case to the next, which
    // shows that a hollow shape does not count its inside as a hit.
    f[kLeft] = 100, f[kTop] = 100, f[kRight] = 200, f[kBottom] = 200, f[kBrushStyle] = c.brush;
    rect.SetFields(f, 0);
    EXPECT_EQ(rect.HitTest(c.area), c.hit) << c.brush << " " << c.area.left;
    // A hit test also sets the selection: a hit selects the shape and a miss leaves it unselected.
    EXPECT_EQ(rect.IsSelected(), c.hit);
  }
}

TEST(DrawObjects, EllipsesAreHitInsideTheCurveNotAtTheBoxCorner)
{
  Member m(0x00010005);
  const struct {
    uint32_t brush;
    Rect area;
    bool hit;
  } cases[] = {
    {kBrushSolid, {101, 101, 105, 105}, false}, // corner of the box, outside the curve
    {kBrushSolid, {148, 148, 152, 152}, true},  // centre
    {kBrushHollow, {148, 148, 152, 152}, false},
    {kBrushHollow, {99, 148, 103, 152}, true},  // on the curve
  };
  for (const auto& c : cases) {
    CCircle circle(&m.model, 0);
    Fields f = circle.GetFields(0);
    f[kLeft] = 100, f[kTop] = 100, f[kRight] = 200, f[kBottom] = 200, f[kBrushStyle] = c.brush;
    circle.SetFields(f, 0);
    // A solid ellipse is hit inside its curve and missed at the corners of its box. A hollow one
    // is hit only near the curve itself.
    EXPECT_EQ(circle.HitTest(c.area), c.hit) << c.area.left;
  }
}

TEST(DrawObjects, LinesAreHitAlongTheirBand)
{
  Member m(0x00010005);
  CLine line(&m.model, 0);
  Fields f = line.GetFields(0);
  f[kLeft] = 100, f[kTop] = 100, f[kRight] = 200, f[kBottom] = 200;
  line.SetFields(f, 0);
  // The line runs diagonally from (100, 100) to (200, 200). (150, 150) lies on it. The box
  // 160..170 by 120..130 lies off the band around it.
  EXPECT_TRUE(line.HitTest({148, 148, 152, 152}));
  EXPECT_FALSE(line.HitTest({160, 120, 170, 130}));
  EXPECT_TRUE(line.HitTest({198, 198, 202, 202})); // an end point
}

TEST(DrawObjects, StrokeOfOnePointIsNeverHit)
{
  Member m(0x00010005);
  CPlaxPen pen(&m.model, 0);
  // A stroke that has only its first point cannot be hit. A second press and a move to (150, 100)
  // give a segment through y = 100 that the area 120..130 crosses.
  pen.OnMouseDown(kMouseLeft, 100, 100);
  pen.OnMouseUp(0, 100, 100);
  EXPECT_FALSE(pen.HitTest({90, 90, 110, 110}));
  pen.OnMouseDown(kMouseLeft, 100, 100);
  pen.OnMouseMove(kMouseLeft, 150, 100);
  EXPECT_TRUE(pen.HitTest({120, 95, 130, 105}));
}

TEST(DrawObjects, TextRecordIsTwiceTheUnitsPlus73)
{
  Member m(0x00010005);
  const struct {
    std::u16string text;
    size_t length;
  } cases[] = {{u"", 73}, {u"a", 75}, {u"hello world", 95}};
  for (const auto& c : cases) {
    CText text(&m.model, 0);
    m.window.editorText = c.text;
    text.OnMouseUp(0, 0, 0);
    const ActionBuffer r = text.Serialize(kOpAdd);
    ASSERT_EQ(r.size(), c.length);
    // The NUL sits right after the one-byte-per-character text, inside the room: at 72 for "", 73
    // for "a" and 83 for "hello world".
    EXPECT_EQ(r[72 + (c.text.empty() ? 0 : c.text.size())], 0);
    EXPECT_EQ(ReadRecordText(r.data(), r.size()), std::string(c.text.begin(), c.text.end()));
  }
}

// Under a UTF-8 system code page most CJK characters take three bytes: the
// record grows to hold the text's whole ANSI form and its NUL, still an even
// room before the NUL, and another member reads the text as it was typed.
TEST(DrawObjects, TextRecordHoldsTheWholeAnsiFormOfItsText)
{
  const struct {
    const char* what;
    std::u16string text;
    size_t length;
  } cases[] = {
    {"ASCII: twice the units", u"abc", 72 + 6 + 1},
    {"fits in twice the units", u"ab\u4E2D", 72 + 6 + 1},
    {"three CJK characters, 9 bytes", u"\u4E2D\u6587\u5B57", 72 + 10 + 1},
    {"a character outside the BMP, 4 bytes for 2 units", u"\U0001F600", 72 + 4 + 1},
    {"all the edit takes", std::u16string(250, u'\u4E2D'), 72 + 750 + 1},
  };
  for (const auto& c : cases) {
    Member a(0x00010005), b(0x00010006);
    // Both fake windows report a UTF-8 code page, so the ANSI form of the text is UTF-8.
    a.window.utf8 = b.window.utf8 = true;
    Join(a, b);
    a.model.SetTool(kToolText);
    int32_t ox = 0, oy = 0;
    a.model.GetPageOrigin(ox, oy);
    a.model.MouseDown(kMouseLeft, ox + 100, oy + 100);
    a.window.editorText = c.text;
    a.model.MouseUp(0, ox + 100, oy + 100);
    ASSERT_EQ(a.callback.sent.size(), 1u) << c.what;
    const std::vector<uint8_t>& r = a.callback.sent[0];
    // When the UTF-8 bytes outgrow twice the units, the room is their count rounded up to even.
    // Three CJK characters take 9 bytes, so the room is 10 and the record is 83 bytes. 250 of them
    // take 750 bytes, which is already even.
    const std::string ansi = ToUtf8(c.text);
    EXPECT_EQ(r.size(), c.length) << c.what;
    EXPECT_EQ(ReadRecordText(r.data(), r.size()), ansi) << c.what;
    EXPECT_EQ(r.back(), 0) << c.what;
    // The record must pass the board checker, and member b must read the typed UTF-16 text back
    // from it.
    EXPECT_EQ(CheckBoardAction(r.data(), r.size()), ActionVerdict::kApply) << c.what;
    const PageInfo* page = b.model.FindPage(0, 0);
    ASSERT_EQ(page->objects.size(), 1u) << c.what;
    const auto* kept = dynamic_cast<const CText*>(page->objects[0].get());
    ASSERT_NE(kept, nullptr) << c.what;
    EXPECT_EQ(kept->GetText(), c.text) << c.what;
  }
}

TEST(DrawObjects, OffsetAtZoomTwoMovesTheDocumentByHalfTruncated)
{
  Member m(0x00010005);
  m.model.SetZoom(2.0f, 1000, 1400);
  CRectangle rect(&m.model, 0);
  Fields f = rect.GetFields(1);
  f[kLeft] = 10, f[kTop] = 10, f[kRight] = 20, f[kBottom] = 20;
  // ApplyFields sets the document box to 10..20.
  rect.ApplyFields(f);
  // An offset of 3 screen pixels at zoom 2 is 3 / 2, which truncates to 1 document unit, so the
  // box becomes 11..21.
  rect.Offset(3, 3);
  EXPECT_EQ((Rect{11, 11, 21, 21}), rect.SavedRect());
}

TEST(DrawObjects, ZoomMovesATextButKeepsItsBox)
{
  Member m(0x00010005);
  CText text(&m.model, 0);
  m.window.editorText = u"abc";
  m.window.editorRect = {110, 110, 210, 140};
  text.OnMouseUp(0, 0, 0);
  const Rect before = text.CurrentRect();
  m.model.SetZoom(1.5f, 1000, 2000);
  // The text's place is scaled by the zoom, but its box keeps its width and height.
  text.Zoom(1.5f);
  const Rect after = text.CurrentRect();
  EXPECT_NE(after.left, before.left);
  EXPECT_EQ(after.Width(), before.Width());
  EXPECT_EQ(after.Height(), before.Height());
}

TEST(DrawObjects, StrokeTakesItsPlaceFromTheRecordRectangle)
{
  Member m(0x00010005);
  Fields f{};
  f[kMarker] = 2, f[kOperation] = 1, f[kObjectType] = 2, f[kPenWidthX] = f[kPenWidthY] = 1;
  f[kLeft] = 50, f[kTop] = 60, f[kRight] = 70, f[kBottom] = 90;
  // The record holds the 72-byte header plus two points of two 32-bit values each.
  std::vector<uint8_t> r(72 + 16);
  WriteHeader(r.data(), f);
  // Points drawn elsewhere: (500, 500) and (520, 530).
  for (uint32_t i = 0, v[] = {500, 500, 520, 530}; i < 4; ++i)
    WriteU32(r.data() + 72 + 4 * i, v[i]);
  CPlaxPen pen(&m.model, 0);
  ASSERT_TRUE(pen.Deserialize(r.data(), r.size()));
  // The stored points (500, 500) and (520, 530) are not kept. The stroke ends up at the corners of
  // the header rectangle, (50, 60) and (70, 90).
  EXPECT_EQ(pen.DocumentPoints(), (std::vector<Point>{{50, 60}, {70, 90}}));
}

TEST(DrawObjects, ShortRecordLeavesTheObjectUnchanged)
{
  Member m(0x00010005);
  CPlaxPen pen(&m.model, 7);
  const Fields before = pen.GetFields(1);
  // 71 bytes is one short of the header. Deserialize refuses the record and leaves the fields as
  // they were.
  std::vector<uint8_t> r(71, 0xAB);
  EXPECT_FALSE(pen.Deserialize(r.data(), r.size()));
  EXPECT_EQ(pen.GetFields(1), before);
  // Serializing this object with operation 4 gives an empty record.
  EXPECT_TRUE(pen.Serialize(4).empty());
}
