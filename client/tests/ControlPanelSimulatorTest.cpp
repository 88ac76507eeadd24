// The control panel of a whole main frame against a second terminal through
// the simulator: both terminals' engines are real and joined to one
// conference; the first shows the member list with its pictures and the
// counter; as chairman it gives the second member the data-operation and
// speaking rights by clicks on the list, and the second terminal is told.
#include <afxwin.h>
#include <afxcmn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <ptlib.h>
#include <ptlib/config.h>

#include "ClientPaths.h"
#include "ClientTestSupport.h"
#include "ControlPanelDlg.h"
#include "KIVProtocol.h"
#include "KivSim.h"
#include "MCUCallback.h"
#include "SimulatorTestSupport.h"
#include "MainFrame.h"
#include "MainView.h"
#include "PanelRules.h"
#include "ProtocolCallback.h"
#include "Screenshot.h"
#include "VideoPanelDlg.h"

namespace {

using namespace clienttest;
using namespace panelrules;
using namespace std::chrono_literals;

using simtest::kAlice;
using simtest::kBob;

// The second terminal's sink: the rights and the chairman it is told of.
class RightsRecorder : public simtest::QuietSink
{
public:
  std::mutex lock;
  std::vector<std::pair<int, bool>> dataRights, speaking;
  std::vector<int> chairmen;
  template <typename T>
  T Get(const T& v)
  {
    std::lock_guard<std::mutex> g(lock);
    return v;
  }
  void OnDataOperationRightChanged(int id, bool granted) override
  {
    std::lock_guard<std::mutex> g(lock);
    dataRights.emplace_back(id, granted);
  }
  void OnSpeakingRightChanged(int id, bool granted) override
  {
    std::lock_guard<std::mutex> g(lock);
    speaking.emplace_back(id, granted);
  }
  void OnChairmanChanged(int id) override
  {
    std::lock_guard<std::mutex> g(lock);
    chairmen.push_back(id);
  }
};

int NarrowScreen() { return 1600; }

class PanelAgainstSimulator : public simtest::SimulatorTest
{
protected:
  void SetUp() override
  {
    ::OleInitialize(nullptr);
    AfxInitRichEdit2();
    CVideoPanelDlg::ScreenWidth = NarrowScreen;
    simtest::SimulatorTest::SetUp();
  }
  void TearDown() override
  {
    m_frame.reset();
    if (m_alice != nullptr)
      m_alice->LeaveConference();
    if (m_bob != nullptr)
      m_bob->LeaveConference();
    m_sim.Stop();
    CVideoPanelDlg::ScreenWidth = m_savedWidth;
    PumpUntil(nullptr, 20);
  }

  CKIVProtocol* Join(uint32_t member, const char* name, const wchar_t* ini)
  {
    m_configs.push_back(std::make_unique<PConfig>(
      PString(clientpaths::WideToAnsi(clientpaths::ProgramFolder() + ini).c_str()), "PARAMS"));
    CKIVProtocol* engine = CreateKIVProtocol(m_configs.back().get());
    if (engine == nullptr)
      return nullptr;
    if (engine->JoinConference("127.0.0.1", m_sim.SignalPort(), m_sim.VideoPort(), m_sim.VideoPort(),
                               m_sim.AudioPort(), static_cast<int>(member), name, false, "127.0.0.1",
                               m_sim.VideoPort()) != 0)
      return nullptr;
    return engine;
  }

  void Click(CControlPanelDlg* panel, int row, int column)
  {
    NMITEMACTIVATE nm = {};
    nm.hdr.hwndFrom = panel->Members().m_hWnd;
    nm.hdr.idFrom = IDC_PANEL_MEMBERS;
    nm.hdr.code = NM_CLICK;
    nm.iItem = row;
    nm.iSubItem = column;
    panel->SendMessage(WM_NOTIFY, IDC_PANEL_MEMBERS, reinterpret_cast<LPARAM>(&nm));
  }

  std::vector<std::unique_ptr<PConfig>> m_configs;
  CKIVProtocol* m_alice = nullptr;
  CKIVProtocol* m_bob = nullptr;
  CProtocolCallback m_aliceSink;
  RightsRecorder m_bobSink;
  std::unique_ptr<CMainFrame> m_frame;
  int (*m_savedWidth)() = CVideoPanelDlg::ScreenWidth;
};

TEST_F(PanelAgainstSimulator, MemberListAndChairmanRightsReachTheOtherTerminal)
{
  m_alice = Join(kAlice, "Alice", L"panel_sim_alice.ini");
  ASSERT_NE(m_alice, nullptr);
  m_frame = std::make_unique<CMainFrame>(m_alice, &m_aliceSink);
  m_frame->SetQuitOnDestroy(false);
  ASSERT_TRUE(m_frame->Create(CRect(0, 0, 1600, 900)));
  m_frame->ShowWindow(SW_SHOW);
  CControlPanelDlg* panel = m_frame->ControlPanelDlg();
  panel->SetRoomSize(16);
  m_alice->SetMCUCallback(&m_aliceSink);

  m_bob = Join(kBob, "Bob", L"panel_sim_bob.ini");
  ASSERT_NE(m_bob, nullptr);
  m_bob->SetMCUCallback(&m_bobSink);

  // Both members listed, with the counter.
  CSortListCtrl& list = panel->Members();
  ASSERT_TRUE(PumpUntil([&] { return panel->RowOf(static_cast<int>(kBob)) >= 0 && panel->RowOf(static_cast<int>(kAlice)) >= 0; },
                        20000))
    << "rows: " << list.GetItemCount();
  EXPECT_TRUE(PumpUntil([&] { return WindowText(::GetDlgItem(panel->m_hWnd, IDC_PANEL_HEADER)) == L" 用户列表(2/16)"; },
                        10000))
    << "header: " << std::string(CStringA(WindowText(::GetDlgItem(panel->m_hWnd, IDC_PANEL_HEADER)).c_str()));
  const int bobRow = panel->RowOf(static_cast<int>(kBob));
  EXPECT_EQ(list.GetItemText(bobRow, kNameColumn), CString(L"Bob"));
  EXPECT_EQ(list.CellImage(bobRow, kNameColumn), kMember);
  EXPECT_EQ(list.CellImage(bobRow, kSpeakingColumn), kNotSpeaking);
  EXPECT_EQ(list.CellImage(bobRow, kVideoColumn), kVideoClosed);

  // A member's click on the data column does nothing.
  Click(panel, bobRow, kDataColumn);

  // Alice takes the chair: her row shows it, Bob is told.
  m_alice->SetChairmanPassword("chair5");  // from the command line, as the launcher gives it
  ASSERT_EQ(m_alice->ApplyForChairman("chair5"), 0);
  ASSERT_TRUE(PumpUntil([&] { return m_alice->IsChairman(); }, 10000));
  EXPECT_TRUE(PumpUntil([&] {
    return list.CellImage(panel->RowOf(static_cast<int>(kAlice)), kNameColumn) == kChairman;
  }, 10000));
  EXPECT_TRUE(PumpUntil([&] {
    const auto c = m_bobSink.Get(m_bobSink.chairmen);
    return !c.empty() && c.back() == static_cast<int>(kAlice);
  }, 10000));
  EXPECT_TRUE(m_bobSink.Get(m_bobSink.dataRights).empty());  // the member's click reached nobody

  // The chairman's clicks on Bob's row: the data right and the speaking right.
  Click(panel, panel->RowOf(static_cast<int>(kBob)), kDataColumn);
  EXPECT_TRUE(PumpUntil([&] {
    for (const auto& r : m_bobSink.Get(m_bobSink.dataRights))
      if (r.first == static_cast<int>(kBob) && r.second)
        return true;
    return false;
  }, 10000));
  EXPECT_TRUE(PumpUntil([&] { return m_bob->HasDataOperationRight(); }, 10000));
  Click(panel, panel->RowOf(static_cast<int>(kBob)), kSpeakingColumn);
  EXPECT_TRUE(PumpUntil([&] {
    for (const auto& r : m_bobSink.Get(m_bobSink.speaking))
      if (r.first == static_cast<int>(kBob) && r.second)
        return true;
    return false;
  }, 10000));
  // Alice's list follows: Bob speaks.
  EXPECT_TRUE(PumpUntil([&] {
    return list.CellImage(panel->RowOf(static_cast<int>(kBob)), kSpeakingColumn) == kSpeaking;
  }, 10000));
  m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  PumpUntil(nullptr, 200);
  kivtest::SaveScreenshotPng(m_frame->m_hWnd, L"panel_two_terminals.png");
}

}  // namespace
