// The whiteboard's toolbar as its user sees it, in process under Wine: the
// frame's bars in the Office 2007 look, and pickers whose choices from the
// start are what the shapes are drawn in, here and at the other members.
#include <afxcontrolbars.h>

#include <gtest/gtest.h>

#include <vector>

#include "BoardTestSupport.h"
#include "MainFrame.h"
#include "PlaxView.h"
#include "WhiteBoardImpl.h"
#include "resource.h"

#include "PlaxGuiSupport.h"
#include "WindowPixels.h"

// The frame makes the Office 2007 visual manager the process's own: its
// toolbar shows the blue gradient, from (227, 239, 255) in the top row to
// (175, 210, 255) in the bottom row, right of its buttons and pickers.
TEST(PlaxToolBar, TheFrameShowsItsBarsInTheOffice2007Look)
{
  CMFCVisualManager::SetDefaultManager(nullptr);  // whatever an earlier frame chose
  Board b(0x00010005, 0);
  EXPECT_TRUE(CMFCVisualManager::GetInstance()->IsKindOf(RUNTIME_CLASS(CMFCVisualManagerOffice2007)));
  int width = 0, height = 0;
  const std::vector<COLORREF> pixels =
      kivtest::PaintedClientColours(b.whiteboard.Frame()->ToolBar().GetSafeHwnd(), &width, &height);
  ASSERT_GT(height, 2);
  ASSERT_GT(width, 100);
  const int x = width - 4;
  EXPECT_EQ(pixels[size_t(x)], RGB(227, 239, 255));
  EXPECT_EQ(pixels[size_t(height - 1) * size_t(width) + size_t(x)], RGB(175, 210, 255));
}

// The pickers show red and width 3 from the moment the toolbar is made,
// before the whiteboard is ready: the first shapes are drawn so, and come
// out so at the other member.
TEST(PlaxToolBar, TheFirstShapesAreDrawnInTheColourAndWidthThePickersShow)
{
  Board alice(0x00010005, 0), bob(0x00010006, 780);
  alice.callback.peer = &bob.whiteboard;
  CPlaxToolBar& bar = alice.whiteboard.Frame()->ToolBar();
  ASSERT_EQ(bar.ColourPicker().GetCurSel(), 5);
  ASSERT_EQ(bar.WidthPicker().GetCurSel(), 2);
  const uint32_t shownColour = bar.ColourPicker().GetSelectedValue();
  const uint32_t shownWidth = bar.WidthPicker().GetSelectedValue();
  ASSERT_EQ(shownColour, 0x0000FFu);
  ASSERT_EQ(shownWidth, 3u);

  const struct {
    const char* what;
    UINT tool;
    int x1, y1, x2, y2;
  } shapes[] = {
    {"stroke", kToolPen, 100, 100, 300, 140},
    {"filled rectangle", kToolFilledRect, 100, 300, 300, 400},
  };
  for (const auto& s : shapes) {
    ::SendMessageW(bar.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(s.tool, BN_CLICKED), 0);
    alice.callback.sent.clear();
    alice.Drag(s.x1, s.y1, s.x2, s.y2);
    ASSERT_EQ(alice.callback.sent.size(), 1u) << s.what;
    const Fields f = ReadHeader(alice.callback.sent[0].data());
    EXPECT_EQ(f[kPenColour], shownColour) << s.what;
    EXPECT_EQ(f[kBrushColour], shownColour) << s.what;
    EXPECT_EQ(f[kPenWidthX], shownWidth) << s.what;
    EXPECT_EQ(f[kPenWidthY], shownWidth) << s.what;
  }
  ASSERT_TRUE(PumpUntil([&] { return bob.Model().GetCurrentPage()->objects.size() == 2; }));
  EXPECT_EQ(alice.PixelAt(200, 350), RGB(255, 0, 0));
  EXPECT_EQ(bob.PixelAt(200, 350), RGB(255, 0, 0));
  EXPECT_EQ(bob.PixelAt(300, 140), RGB(255, 0, 0)) << "the stroke's end";
}
