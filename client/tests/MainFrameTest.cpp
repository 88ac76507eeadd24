// The main frame's arrangement over the fake engine: the control panel in
// the left column, the video panel in the right column (narrow in the
// column layout, the rest of the screen in the others), the chat between
// them, the status band along the bottom with the engine's figures.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <memory>

#include "ChatDlg.h"
#include "ClientMessages.h"
#include "ClientTestSupport.h"
#include "ControlPanelDlg.h"
#include "FakeKIVProtocol.h"
#include "MainFrame.h"
#include "ProtocolCallback.h"
#include "Screenshot.h"
#include "StatusDialog.h"
#include "VideoPanelDlg.h"

namespace {

using namespace clienttest;

class FrameEngine : public FakeKIVProtocol
{
public:
  bool IsLayoutChangeAllowed() override { return true; }
};

int NarrowScreen() { return 1600; }

class MainFrameWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ::OleInitialize(nullptr);
    AfxInitRichEdit2();
    CVideoPanelDlg::ScreenWidth = NarrowScreen;
    m_frame = std::make_unique<CMainFrame>(&m_engine, &m_sink);
    m_frame->SetQuitOnDestroy(false);
    ASSERT_TRUE(m_frame->Create(CRect(0, 0, 1600, 900)));
    m_frame->ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_frame->IsReady());
    PumpUntil(nullptr, 50);
  }
  void TearDown() override
  {
    m_frame.reset();
    CVideoPanelDlg::ScreenWidth = m_saved;
    PumpUntil(nullptr, 20);
  }
  CRect RectIn(CWnd* child)
  {
    CRect r;
    child->GetWindowRect(&r);
    m_frame->ScreenToClient(&r);
    return r;
  }

  FrameEngine m_engine;
  CProtocolCallback m_sink;
  std::unique_ptr<CMainFrame> m_frame;
  int (*m_saved)() = CVideoPanelDlg::ScreenWidth;
};

TEST_F(MainFrameWindow, ColumnsChatAndStatusBand)
{
  CRect client;
  m_frame->GetClientRect(&client);
  const int bottom = client.bottom - CStatusDialog::kHeight;
  EXPECT_EQ(RectIn(m_frame->ControlPanelDlg()), CRect(0, 0, 212, bottom));
  EXPECT_EQ(RectIn(m_frame->VideoPanel()), CRect(client.right - 212, 0, client.right, bottom));
  EXPECT_EQ(RectIn(m_frame->StatusBand()), CRect(0, bottom, client.right, client.bottom));
  const CRect chat = RectIn(m_frame->ChatWindow());
  EXPECT_EQ(chat.left, 212);
  EXPECT_EQ(chat.right, client.right - 212);
  EXPECT_EQ(chat.bottom, bottom);
  EXPECT_EQ(m_frame->VideoPanel()->LayoutMode(), 8);

  // Another layout takes the rest of the screen beside the left column.
  ASSERT_TRUE(m_frame->VideoPanel()->ChangeLayout(2));
  EXPECT_EQ(m_frame->RightColumnWidth(), 1600 - 212);
  // Beside the left column up to the frame's edge (the test frame is no
  // wider than the screen).
  EXPECT_EQ(RectIn(m_frame->VideoPanel()), CRect(212, 0, client.right, bottom));
  EXPECT_EQ(m_frame->VideoPanel()->WindowCount(), 4);
  ASSERT_TRUE(m_frame->VideoPanel()->ChangeLayout(8));
  EXPECT_EQ(RectIn(m_frame->VideoPanel()).Width(), 212);
}

TEST_F(MainFrameWindow, StatusFiguresNeedAllFiveTexts)
{
  CStatusDialog* band = m_frame->StatusBand();
  auto post = [&](std::initializer_list<const char*> texts) {
    auto* items = new PStringArray;
    for (const char* t : texts)
      items->AppendString(t);
    band->SendMessage(WM_CONFERENCE_STATUS, reinterpret_cast<WPARAM>(items));
  };
  post({"a", "b", "c", "d"});
  EXPECT_TRUE(band->Text(0).IsEmpty());
  post({"mode 1", "H.264", "video 30 kbps", "audio 16 kbps", "data 2 kbps"});
  EXPECT_EQ(band->Text(0), CString(L"mode 1"));
  EXPECT_EQ(band->Text(4), CString(L"data 2 kbps"));
  band->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const Pixels p = Capture(band->m_hWnd);
  // The gradient's first rows, left of the texts' area at the far right side.
  EXPECT_EQ(p.At(p.width / 2 + 300, 0), 0x96E6FFu);
  EXPECT_EQ(p.At(p.width / 2 + 300, 1), 0x93E3FCu);
  // The processor meter: black, yellow up to the use (whatever the load is).
  const unsigned meter = p.At(p.width - 6, 2);
  EXPECT_TRUE(meter == 0x000000u || meter == 0xFFFF00u) << std::hex << meter;
  EXPECT_NE(p.At(p.width - 3, 2), meter);  // 5 pixels from the right edge
  kivtest::SaveScreenshotPng(m_frame->m_hWnd, L"main_frame.png");
}

}  // namespace
