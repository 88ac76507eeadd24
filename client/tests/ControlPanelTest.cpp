// The control panel over the fake engine with a real video panel beside it:
// members joining and leaving, the counter, the filter, clicks on the
// member list per column as chairman and not, opening and closing a video
// into the video panel, the sliders and meters, the chairman's change,
// the system lines the panel says in the chat, and its hot keys.
#include <afxwin.h>
#include <afxcmn.h>

#include <algorithm>

#include <cstring>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "ChatDlg.h"
#include "ClientMessages.h"
#include "ClientTestSupport.h"
#include "ConfLayoutSettingDlg.h"
#include "ControlPanelDlg.h"
#include "DialogResources.h"
#include "DialogTestSupport.h"
#include "FakeKIVProtocol.h"
#include "FullScreenDialog.h"
#include "MainFrame.h"
#include "PanelRules.h"
#include "RecordInbox.h"
#include "Screenshot.h"
#include "TipDialog.h"
#include "VideoPanelDlg.h"
#include "VideoPollingDlg.h"
#include "VideoRenderDlg.h"

namespace {

using namespace clienttest;
using namespace panelrules;

// Member ids put 5 in the upper 16 bits and a small number in the lower 16; kOwn is the id the
// fake engine reports as the local member, so the panel words its lines about it as "您".
const int kOwn = (5 << 16) | 3;
const int kBob = (5 << 16) | 4;
const int kCarol = (5 << 16) | 6;

// Fake engine for the panel: members live in a map the panel reads back, and the rights, video,
// audio and recording calls go into a log of names with up to two integer arguments, which the
// tests count with Count.
class PanelEngine : public FakeKIVProtocol
{
public:
  // The engine's member table, ordered by id so GetMemberList yields ascending ids; the panel
  // builds its rows from it, not from the join records alone.
  std::map<int, MemberRecord> members;
  bool chairman = false;
  // Returned unchanged by GetChairmanId; no test here changes it.
  int chairmanId = -1;
  // Read through GetSpeechInputLevel and GetSpeechOutputLevel; the meter test sets them before
  // each UpdateMeters call.
  unsigned micLevel = 0, speakerLevel = 0;
  // Unused arguments are logged as 0 and bool arguments as 0 or 1.
  struct Call { std::string name; int a; int b; };
  std::vector<Call> log;
  // Each window handle handed to OpenMemberVideo, in call order, so a test can match it against
  // the video window's picture.
  std::vector<KIVWindowHandle> pictures;

  // Only id and name are set and the other fields keep their defaults; adding an id twice replaces
  // the earlier record.
  void Add(int id, const char* name)
  {
    MemberRecord m;
    m.memberId = id;
    m.name = name;
    members[id] = m;
  }
  // Returns 1 for an unknown id and leaves info untouched; returns 0 after copying the record.
  int GetMemberInfo(MemberRecord* info, int id) override
  {
    auto it = members.find(id);
    if (it == members.end())
      return 1;
    *info = it->second;
    return 0;
  }
  // Appends to out without clearing it first.
  int GetMemberList(std::list<MemberRecord>& out) override
  {
    for (auto& m : members)
      out.push_back(m.second);
    return 0;
  }
  int GetMemberCount() override { return static_cast<int>(members.size()); }
  int GetLocalMemberId() override { return kOwn; }
  bool IsChairman() override { return chairman; }
  int GetChairmanId() override { return chairmanId; }
  bool IsLayoutChangeAllowed() override { return true; }
  int ApplyDataOperationRight(int id) override { log.push_back({"ApplyData", id, 0}); return 0; }
  int CancelDataOperationRight(int id) override { log.push_back({"CancelData", id, 0}); return 0; }
  // The 20 drives the panel's full-room path: the click test expects the "发言人数已满!" box once, after
  // the chairman's speaking click.
  int ApplyForSpeaking(int id) override { log.push_back({"ApplySpeaking", id, 0}); return 20; }
  int CancelSpeaking(int id) override { log.push_back({"CancelSpeaking", id, 0}); return 0; }
  // Marks stream0Opened whatever stream is asked for; members[id] creates an empty record if the
  // id is unknown.
  int OpenMemberVideo(int id, int stream, KIVWindowHandle w, bool) override
  {
    log.push_back({"Open", id, stream});
    pictures.push_back(w);
    members[id].stream0Opened = 1;
    return 0;
  }
  // A member leaving leads to one call per stream, so the join test counts two Close entries.
  int CloseMemberVideo(int id, int stream, bool) override
  {
    log.push_back({"Close", id, stream});
    members[id].stream0Opened = 0;
    return 0;
  }
  // The mute flag is logged as 0 or 1 in the first argument.
  int SetInputMute(bool on) override { log.push_back({"InputMute", on, 0}); return 0; }
  int SetSystemOutputMute(bool on) override { log.push_back({"OutputMute", on, 0}); return 0; }
  int SetMicVolume(int v) override { log.push_back({"MicVolume", v, 0}); return 0; }
  int GetSpeechInputLevel(unsigned* l) override { *l = micLevel; return 0; }
  int GetSpeechOutputLevel(unsigned* l) override { *l = speakerLevel; return 0; }
  int CheckRemoteVideo(int, int) override { return 1; }
  // Counted so the hot-key test can see the capture key reach CaptureScreenToWhiteboard.
  int captures = 0;
  int CaptureScreenToWhiteboard() override { ++captures; return 0; }
  bool polling = false;
  void SetVideoPolling(bool on) override { polling = on; }
  std::vector<std::list<ServerRecord>> serverLists;
  // Each call appends the list it got, so the server-list test reads the number of hand-overs from
  // the size.
  void SetServerList(std::list<ServerRecord> servers) override { serverLists.push_back(std::move(servers)); }
  bool recording = false;
  bool IsRecording() override { return recording; }
  // Frame rate and quality go into a and b; the recorder test expects 5 and 1 from the dialog's
  // preselection.
  int StartRecording(int frameRate, int quality) override
  {
    log.push_back({"StartRecording", frameRate, quality});
    recording = true;
    return 0;
  }
  int StopRecording() override
  {
    log.push_back({"StopRecording", 0, 0});
    recording = false;
    return 0;
  }
  PString GetRecordingFolder() override { return PString("C:\\"); }
  int localVideo = 1;  // CheckLocalVideo: 0 while the own picture flows
  int CheckLocalVideo() override { return localVideo; }
  std::vector<std::string> localCaptions;
  // Keeps each caption as the bytes the PString holds; the full-screen test compares them with the
  // code-page-936 form of the name.
  int SetLocalVideoCaption(const PString& text, int) override
  {
    localCaptions.push_back(std::string(text));
    return 0;
  }
  // The camera-loss test flips this between 1 and 0 before each watch tick.
  int camera = 1;
  int GetVideoCaptureDeviceStatus() override { return camera; }

  // Counts log entries of that name whatever their arguments.
  int Count(const std::string& name) const
  {
    int n = 0;
    for (const Call& c : log)
      n += c.name == name;
    return n;
  }
};

// Top-level popup at the screen origin, 900 by 760, parent of both dialogs: the panel takes x 0 to
// 207 and the video panel x 207 to 900.
class Host : public CWnd
{
public:
  Host()
  {
    CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, nullptr), L"frame",
             WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 900, 760), nullptr, 0);
  }
  ~Host() override { DestroyWindow(); }
};

// Builds the string array SendRecord carries; the order is fixed per message: id, name, "0" for a
// join, id, name for a leave, name, id for a rights request.
std::unique_ptr<PStringArray> Items(std::initializer_list<std::string> items)
{
  auto a = std::make_unique<PStringArray>();
  for (const std::string& s : items)
    a->AppendString(PString(s.c_str()));
  return a;
}

// Stands in for CVideoPanelDlg::ScreenWidth so video layouts do not depend on the real screen;
// TearDown puts the saved function back.
int TestScreenWidth() { return 1600; }

// Builds the control panel and a real video panel side by side in one host, links them both ways
// and picks layout 2, so video clicks land in window 0.
class ControlPanel : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Loads the rich edit 2.0 library, which creating a dialog needs when its template holds such
    // a control.
    AfxInitRichEdit2();
    CVideoPanelDlg::ScreenWidth = TestScreenWidth;
    // Three members are in the engine's table before any join record arrives, so GetMemberCount
    // gives 3 and the header reads (3/16) even with two rows shown.
    m_engine.Add(kOwn, "Alice");
    m_engine.Add(kBob, "Bob");
    m_engine.Add(kCarol, "\xE5\xB0\x8F\xE7\xBA\xA2");  // 小红
    // The panel keeps the engine pointer, so m_engine is declared before the dialogs and outlives
    // them.
    m_panel = std::make_unique<CControlPanelDlg>(&m_engine, &m_host);
    ASSERT_TRUE(m_panel->Create(CControlPanelDlg::IDD, &m_host));
    // The tests' expected sizes come from this 207 by 760 client area: the name column's width and
    // the own video's square.
    m_panel->MoveWindow(0, 0, 207, 760);
    // Gives the second number of the header counter, as in " 用户列表(3/16)".
    m_panel->SetRoomSize(16);
    m_panel->ShowWindow(SW_SHOW);
    m_video = std::make_unique<CVideoPanelDlg>(&m_engine, &m_host);
    ASSERT_TRUE(m_video->Create(CVideoPanelDlg::IDD, &m_host));
    m_video->MoveWindow(207, 0, 693, 760);
    m_video->ShowWindow(SW_SHOW);
    // Linked both ways: the video panel gets the panel's window for its messages, the panel gets
    // the video panel to open videos into.
    m_video->SetControlPanel(m_panel->m_hWnd);
    m_panel->SetVideoPanel(m_video.get());
    // Layout 2 must succeed for WindowAt(0) in the video tests to be there.
    ASSERT_TRUE(m_video->ChangeLayout(2));
    // Timers would read the engine while the test steps; they are run by hand.
    for (UINT_PTR t : {0, 1, 3})
      m_panel->KillTimer(t);
  }

  // The dialogs go before the screen-width function is restored, and a short pump then handles
  // what they posted while closing.
  void TearDown() override
  {
    m_video.reset();
    m_panel.reset();
    CVideoPanelDlg::ScreenWidth = m_savedScreenWidth;
    // Lets messages posted during teardown be handled before the next test builds new windows.
    PumpUntil(nullptr, 20);
  }

  // The record goes through SendRecord, the same way the engine's join records reach the panel.
  void Join(int id, const char* name)
  {
    SendRecord(m_panel->m_hWnd, WM_MEMBER_JOINED, Items({std::to_string(id), name, "0"}));
  }

  // Builds the NM_CLICK notification the list control would send for that cell; SendMessage
  // handles it before returning, so the effects can be checked at once.
  void Click(int row, int column)
  {
    NMITEMACTIVATE nm = {};
    nm.hdr.hwndFrom = m_panel->Members().m_hWnd;
    nm.hdr.idFrom = IDC_PANEL_MEMBERS;
    nm.hdr.code = NM_CLICK;
    nm.iItem = row;
    nm.iSubItem = column;
    // The control id goes in wParam as well as in the header, as a real WM_NOTIFY carries it.
    m_panel->SendMessage(WM_NOTIFY, IDC_PANEL_MEMBERS, reinterpret_cast<LPARAM>(&nm));
  }

  std::wstring Text(int id) { return WindowText(::GetDlgItem(m_panel->m_hWnd, id)); }

  // Sends the BN_CLICKED command with the button's own handle in lParam, as a real click does.
  void ClickButton(int id)
  {
    m_panel->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(::GetDlgItem(m_panel->m_hWnd, id)));
  }

  // Declared before the dialogs, so the engine and the host are destroyed after them even if
  // TearDown did not reset them.
  PanelEngine m_engine;
  Host m_host;
  std::unique_ptr<CControlPanelDlg> m_panel;
  std::unique_ptr<CVideoPanelDlg> m_video;
  // Taken when the fixture is built, before SetUp puts TestScreenWidth in its place.
  int (*m_savedScreenWidth)() = CVideoPanelDlg::ScreenWidth;
};

// Before any join the header has no counter; a second join record for the same id adds no row.
TEST_F(ControlPanel, MembersJoinOnceAndTheCounterFollows)
{
  EXPECT_EQ(Text(IDC_PANEL_HEADER), L" 用户列表");
  Join(kOwn, "Alice");
  Join(kBob, "Bob");
  Join(kBob, "Bob");  // twice: one row
  CSortListCtrl& list = m_panel->Members();
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetItemText(1, 0), CString(L"Bob"));
  // The name column gets what is left of the 207-pixel panel after 84 pixels: 123.
  EXPECT_EQ(list.GetColumnWidth(0), 207 - 84);
  // The 3 is the engine's member count, not the two rows shown.
  EXPECT_EQ(Text(IDC_PANEL_HEADER), L" 用户列表(3/16)");
  const int row = m_panel->RowOf(kBob);
  EXPECT_EQ(list.CellImage(row, kNameColumn), kMember);
  EXPECT_EQ(list.CellImage(row, kDataColumn), kDataRight);
  EXPECT_EQ(list.CellImage(row, kSpeakingColumn), kNotSpeaking);
  EXPECT_EQ(list.CellImage(row, kVideoColumn), kVideoClosed);

  // Leaving drops the row at once: RowOf gives -1 right after the send.
  SendRecord(m_panel->m_hWnd, WM_MEMBER_LEFT, Items({std::to_string(kBob), "Bob"}));
  EXPECT_EQ(m_panel->RowOf(kBob), -1);
  EXPECT_EQ(m_engine.Count("Close"), 2);  // both streams
}

// The filter shows only the table's members whose name holds its text, and join records while
// filtered add no hidden row, yet the counter still counts all three.
TEST_F(ControlPanel, FilterHidesRowsButCounts)
{
  ::SetDlgItemTextW(m_panel->m_hWnd, IDC_PANEL_FILTER, L"小");
  // Gives the panel time to apply the changed filter text before the rows are counted.
  PumpUntil(nullptr, 20);
  EXPECT_EQ(m_panel->Members().GetItemCount(), 1);  // the table's members with 小 in the name
  Join(kBob, "Bob");
  EXPECT_EQ(m_panel->RowOf(kBob), -1);
  EXPECT_EQ(Text(IDC_PANEL_HEADER), L" 用户列表(3/16)");
  ::SetDlgItemTextW(m_panel->m_hWnd, IDC_PANEL_FILTER, L"");
  PumpUntil(nullptr, 20);
  // With the filter cleared every table member comes back, Bob included, without a new join.
  EXPECT_EQ(m_panel->Members().GetItemCount(), 3);
}

// Counts are cumulative over the cases: a member's clicks call nothing, the chairman's data and
// speaking clicks call once each, and a chairman's click on the name column calls no more.
TEST_F(ControlPanel, ListClicksByColumnAsChairmanAndNot)
{
  Join(kBob, "Bob");
  MessageBoxRecorder boxes;
  const int row = m_panel->RowOf(kBob);
  struct Case { bool chairman; int column; const char* call; int count; };
  // Each case checks the running count after its own click, so the order of the cases matters.
  const Case cases[] = {
    {false, kDataColumn, "ApplyData", 0},
    {false, kSpeakingColumn, "ApplySpeaking", 0},
    {true, kDataColumn, "ApplyData", 1},
    {true, kSpeakingColumn, "ApplySpeaking", 1},
    {true, kNameColumn, "ApplyData", 1},
  };
  for (const Case& c : cases) {
    m_engine.chairman = c.chairman;
    Click(row, c.column);
    EXPECT_EQ(m_engine.Count(c.call), c.count) << c.call << " chairman " << c.chairman;
  }
  // The speaking request came back with 20: the room is full.
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], L"发言人数已满!");
  // The panel reads Bob's record when clicked: with the data right already set, the same click
  // cancels instead of applying.
  m_engine.members[kBob].dataRight = 1;
  Click(row, kDataColumn);
  EXPECT_EQ(m_engine.Count("CancelData"), 1);
}

// A video-column click opens Bob's stream into the video panel's first window with his name as
// caption; a second click closes it and frees the window, whose member id goes back to -1.
TEST_F(ControlPanel, VideoClickOpensIntoThePanelAndClosesAgain)
{
  Join(kBob, "Bob");
  const int row = m_panel->RowOf(kBob);
  Click(row, kVideoColumn);
  ASSERT_EQ(m_engine.Count("Open"), 1);
  ASSERT_EQ(m_video->WindowAt(0)->MemberId(), kBob);
  EXPECT_EQ(m_video->WindowAt(0)->Caption(), CString(L"Bob"));
  // The engine draws into the window's picture, the handle the panel passed to OpenMemberVideo.
  EXPECT_EQ(m_engine.pictures[0], m_video->WindowAt(0)->Picture());
  EXPECT_EQ(m_panel->Members().CellImage(row, kVideoColumn), kVideoOpen);

  Click(row, kVideoColumn);
  EXPECT_EQ(m_engine.Count("Close"), 1);
  EXPECT_EQ(m_video->WindowAt(0)->MemberId(), -1);
  EXPECT_EQ(m_panel->Members().CellImage(row, kVideoColumn), kVideoClosed);
}

// Slider at 0 mutes the microphone, a non-zero position unmutes it and sets the volume; the meters
// show pictures chosen from the levels, and a muted speaker keeps its muted picture whatever the
// level.
TEST_F(ControlPanel, SlidersMuteAndMetersFollow)
{
  CSliderCtrl* mic = static_cast<CSliderCtrl*>(m_panel->GetDlgItem(IDC_PANEL_MIC_SLIDER));
  ASSERT_NE(mic, nullptr);
  ::SendMessageW(mic->m_hWnd, TBM_SETPOS, TRUE, 0);
  // TBM_SETPOS first, so the position the panel reads matches the WM_HSCROLL it then gets with the
  // slider's handle.
  m_panel->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(mic->m_hWnd));
  EXPECT_TRUE(m_panel->MicMuted());
  EXPECT_EQ(m_panel->MicMeterPicture(), 224);
  ::SendMessageW(mic->m_hWnd, TBM_SETPOS, TRUE, 120);
  m_panel->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 120), reinterpret_cast<LPARAM>(mic->m_hWnd));
  EXPECT_FALSE(m_panel->MicMuted());
  EXPECT_EQ(m_panel->MicMeterPicture(), 205);
  ASSERT_GE(m_engine.Count("MicVolume"), 1);
  // The volume call is the last log entry, since nothing logs after it.
  EXPECT_EQ(m_engine.log.back().a, 120);

  // Mic level 5 and speaker level 2 give pictures 220 and 204; speaker level 9 then gives 223.
  m_engine.micLevel = 5;
  m_engine.speakerLevel = 2;
  m_panel->UpdateMeters();
  EXPECT_EQ(m_panel->MicMeterPicture(), 220);
  EXPECT_EQ(m_panel->SpeakerMeterPicture(), 204);
  m_engine.speakerLevel = 9;  // the microphone stays where it was
  m_panel->UpdateMeters();
  EXPECT_EQ(m_panel->MicMeterPicture(), 220);
  EXPECT_EQ(m_panel->SpeakerMeterPicture(), 223);

  // The speaker icon is a button: its click mutes the speaker and switches to the muted picture
  // 225.
  m_panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PANEL_SPEAKER_ICON, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(m_panel->m_hWnd, IDC_PANEL_SPEAKER_ICON)));
  EXPECT_TRUE(m_panel->SpeakerMuted());
  EXPECT_EQ(m_panel->SpeakerMeterPicture(), 225);
  m_engine.speakerLevel = 1;
  m_panel->UpdateMeters();  // muted: the meter keeps the muted picture
  EXPECT_EQ(m_panel->SpeakerMeterPicture(), 225);
}

// The chairman message marks only the named member's row; -1 clears the mark. Own rights change
// the button texts and the row's pictures; then the own video's place, strip and pixels are
// checked.
TEST_F(ControlPanel, ChairmanChangeMarksTheRowAndLooksRight)
{
  Join(kOwn, "Alice");
  Join(kBob, "Bob");
  Join(kCarol, "\xE5\xB0\x8F\xE7\xBA\xA2");
  m_panel->SendMessage(WM_CHAIRMAN_CHANGED, static_cast<WPARAM>(kBob));
  CSortListCtrl& list = m_panel->Members();
  EXPECT_EQ(list.CellImage(m_panel->RowOf(kBob), kNameColumn), kChairman);
  EXPECT_EQ(list.CellImage(m_panel->RowOf(kOwn), kNameColumn), kMember);
  // -1 means nobody holds the chair.
  m_panel->SendMessage(WM_CHAIRMAN_CHANGED, static_cast<WPARAM>(-1));
  EXPECT_EQ(list.CellImage(m_panel->RowOf(kBob), kNameColumn), kMember);

  // For the own member a granted speaking right turns the speak button into " 放弃发言".
  m_panel->SendMessage(WM_SPEAKING_RIGHT_CHANGED, static_cast<WPARAM>(kOwn), 1);
  EXPECT_EQ(Text(IDC_PANEL_SPEAK), L" 放弃发言");
  EXPECT_EQ(list.CellImage(m_panel->RowOf(kOwn), kSpeakingColumn), kSpeaking);
  m_panel->SendMessage(WM_DATA_RIGHT_CHANGED, static_cast<WPARAM>(kOwn), 0);
  EXPECT_EQ(Text(IDC_PANEL_DATA_RIGHT), L"  申请数据权");
  EXPECT_EQ(list.CellImage(m_panel->RowOf(kOwn), kDataColumn), kNoDataRight);

  // The own video fills the square below the controls (207 wide, 760 high).
  CLocalVideoRenderDlg* local = m_panel->LocalVideo();
  ASSERT_NE(local, nullptr);
  CRect localRect;
  local->GetWindowRect(&localRect);
  m_panel->ScreenToClient(&localRect);
  // With the panel 207 wide and 760 high: top 760 - 207 + 30 = 583, bottom 583 + 177 = 760, width
  // 207 - 7 = 200.
  EXPECT_EQ(localRect, CRect(0, 760 - 207 + 30, 200, 760 - 207 + 30 + 177));
  EXPECT_EQ(local->Caption(), CString(L"本地视频"));
  EXPECT_TRUE(local->CaptionStrip());
  // The strip button pauses the own video: Running turns false.
  local->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VIDEO_STRIP_BUTTON, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(local->m_hWnd, IDC_VIDEO_STRIP_BUTTON)));
  EXPECT_FALSE(local->Running());

  // Opening Carol's video gives her row the open-camera picture the pixel check below looks for.
  Click(m_panel->RowOf(kCarol), kVideoColumn);
  PumpUntil(nullptr, 100);
  // Redrawn with RDW_UPDATENOW so the capture reads what the rows show now.
  m_host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const Pixels p = Capture(list.m_hWnd);
  CRect cell;
  ASSERT_TRUE(list.GetSubItemRect(m_panel->RowOf(kOwn), kSpeakingColumn, LVIR_BOUNDS, cell));
  // Colours are compared as 0xRRGGBB values from the capture.
  EXPECT_EQ(p.At(cell.left + 10, cell.top + 10), 0xDC1E1Eu);  // the red speaking mark
  ASSERT_TRUE(list.GetSubItemRect(m_panel->RowOf(kCarol), kVideoColumn, LVIR_BOUNDS, cell));
  EXPECT_EQ(p.At(cell.left + 8, cell.top + 10), 0x1E5ADCu);   // the blue open camera
  kivtest::SaveScreenshotPng(m_host.m_hWnd, L"control_panel.png");
}

// The polling dialog fills its combos from the given window count; Start hands the chosen window
// and interval to the panel, which turns polling on in the engine.
TEST_F(ControlPanel, PollingDialogStartsPollingInTheChosenWindow)
{
  CVideoPollingDlg dialog(&m_engine, m_video->WindowCount(), m_panel->m_hWnd, &m_host);
  ASSERT_TRUE(dialog.Create(CVideoPollingDlg::IDD, &m_host));
  EXPECT_EQ(dialog.SendDlgItemMessage(IDC_POLLING_WINDOW, CB_GETCOUNT), 4);
  EXPECT_EQ(dialog.SendDlgItemMessage(IDC_POLLING_INTERVAL, CB_GETCOUNT), 6);
  wchar_t text[32] = {};
  dialog.SendDlgItemMessage(IDC_POLLING_INTERVAL, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L"60秒");
  // Window entry 2 and interval entry 1; the panel then reports window 2 and 20 seconds.
  dialog.SendDlgItemMessage(IDC_POLLING_WINDOW, CB_SETCURSEL, 2);
  dialog.SendDlgItemMessage(IDC_POLLING_INTERVAL, CB_SETCURSEL, 1);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_POLLING_START, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, IDC_POLLING_START)));
  // The control panel started polling window 2 every 20 seconds.
  EXPECT_TRUE(m_engine.polling);
  EXPECT_EQ(m_panel->PollingWindow(), 2);
  EXPECT_EQ(m_panel->PollingSeconds(), 20);
  // The stop message turns the engine's polling off again.
  m_panel->SendMessage(WM_STOP_VIDEO_POLLING);
  EXPECT_FALSE(m_engine.polling);
  dialog.DestroyWindow();

  MessageBoxRecorder boxes;
  // With a window count of 0, Start shows a message box instead of polling.
  CVideoPollingDlg none(&m_engine, 0, m_panel->m_hWnd, &m_host);
  ASSERT_TRUE(none.Create(CVideoPollingDlg::IDD, &m_host));
  none.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_POLLING_START, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(none.m_hWnd, IDC_POLLING_START)));
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], L"轮询窗口不能大于当前模板窗口总数");
  none.DestroyWindow();
}

// Read by TestHotKeys, which stands in for CControlPanelDlg::ReadHotKeys, so each panel created
// afterwards takes these settings.
CControlPanelDlg::HotKeySettings g_hotKeys;
CControlPanelDlg::HotKeySettings TestHotKeys() { return g_hotKeys; }

// Whether another window could take the key now (false while the panel holds it).
bool KeyFree(const CWnd& other, UINT modifiers, UINT key)
{
  // RegisterHotKey fails while another window holds the same combination; on success the key is
  // given back at once.
  if (!::RegisterHotKey(other.m_hWnd, 0x7000, modifiers, key))
    return false;
  ::UnregisterHotKey(other.m_hWnd, 0x7000);
  return true;
}

// Capture key set and full-screen key empty: only the capture key is registered, the hot key
// reaches the engine, and destroying the panel gives the key back.
TEST_F(ControlPanel, HotKeysFromTheSettingsEmptyRegistersNothing)
{
  // Restored at the end so later tests read the real settings.
  auto saved = CControlPanelDlg::ReadHotKeys;
  CControlPanelDlg::ReadHotKeys = TestHotKeys;
  const UINT mods = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
  g_hotKeys.captureModifiers = static_cast<int>(mods);
  g_hotKeys.captureKey = L"q";  // taken as Q
  g_hotKeys.fullScreenModifiers = static_cast<int>(mods);
  g_hotKeys.fullScreenKey = L"";
  // A second window that tries to take the same key while the panel holds it.
  Host other;
  {
    // The panel lives only in this block, so the key check after it sees the state after
    // DestroyWindow.
    CControlPanelDlg panel(&m_engine, &m_host);
    ASSERT_TRUE(panel.Create(CControlPanelDlg::IDD, &m_host));
    EXPECT_EQ(panel.HotKeysRegistered(), std::vector<int>{CControlPanelDlg::kCaptureHotKey});
    EXPECT_FALSE(KeyFree(other, mods, 'Q'));
    // The panel acts on the hot-key id it gets.
    panel.SendMessage(WM_HOTKEY, CControlPanelDlg::kCaptureHotKey, MAKELPARAM(mods, 'Q'));
    EXPECT_EQ(m_engine.captures, 1);
    panel.DestroyWindow();
  }
  // Free again: the panel gave the key back when it was destroyed.
  EXPECT_TRUE(KeyFree(other, mods, 'Q'));

  // Nothing set: nothing registered, no failure line either.
  g_hotKeys = CControlPanelDlg::HotKeySettings();
  {
    CControlPanelDlg panel(&m_engine, &m_host);
    ASSERT_TRUE(panel.Create(CControlPanelDlg::IDD, &m_host));
    // Default settings, nothing set: the list of registered keys is empty.
    EXPECT_TRUE(panel.HotKeysRegistered().empty());
    panel.DestroyWindow();
  }
  CControlPanelDlg::ReadHotKeys = saved;
}

// A "SERVERLIST" block of this test's own name, with its mutex.
struct ServerBlock
{
  // Names carry the test's name and the process id, so runs in parallel do not share a block or a
  // mutex.
  std::wstring name, mutexName;
  HANDLE mapping = nullptr, mutex = nullptr;
  uint8_t* view = nullptr;
  explicit ServerBlock(const wchar_t* test)
  {
    name = std::wstring(L"kiv_panel_test_SERVERLIST_") + test + std::to_wstring(::GetCurrentProcessId());
    mutexName = std::wstring(L"kiv_panel_test_MTX1_") + test + std::to_wstring(::GetCurrentProcessId());
    // INVALID_HANDLE_VALUE backs the mapping with the paging file; 0x20000 is 131072 bytes, room
    // for the count and the records.
    mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x20000, name.c_str());
    view = static_cast<uint8_t*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0x20000));
    // Created unowned, so the panel can take it until the launcher thread below holds it.
    mutex = ::CreateMutexW(nullptr, FALSE, mutexName.c_str());
    // Points the panel's reads at this block and mutex instead of the launcher's.
    CControlPanelDlg::serverBlockName = name.c_str();
    CControlPanelDlg::serverMutexName = mutexName.c_str();
  }
  ~ServerBlock()
  {
    // Puts back the names the panel uses outside the tests.
    CControlPanelDlg::serverBlockName = L"SERVERLIST";
    CControlPanelDlg::serverMutexName = L"KIV_MTX1";
    ::UnmapViewOfFile(view);
    ::CloseHandle(mapping);
    ::CloseHandle(mutex);
  }
  // Layout: a 4-byte count, then ServerRecord after ServerRecord from offset 4; count and records
  // are separate so a count can claim more than is written.
  void Write(uint32_t count, int records)
  {
    // Written in the machine's byte order, which is how the panel reads it back.
    std::memcpy(view, &count, 4);  // little-endian, as the machine
    for (int i = 0; i < records; ++i) {
      ServerRecord r = {};
      r.serverId = 10 + i;
      std::strcpy(r.address, "10.0.0.1");
      r.mediaPort = 5000 + i;
      // Record i has id 10 + i and media port 5000 + i: with two records the last is 11 and 5001.
      std::memcpy(view + 4 + static_cast<size_t>(i) * sizeof r, &r, sizeof r);
    }
  }
};

// A two-record block reaches the engine; an oversized count is capped; a held mutex makes a read
// give up and hand nothing on; an empty list is not handed on.
TEST_F(ControlPanel, ServerListGoesToTheEngineUnlessTheLauncherHoldsItsMutex)
{
  ServerBlock block(L"list");
  block.Write(2, 2);
  CControlPanelDlg panel(&m_engine, &m_host);
  ASSERT_TRUE(panel.Create(CControlPanelDlg::IDD, &m_host));
  // True here because the named mutex exists; the test without a mutex sees false.
  ASSERT_TRUE(panel.ServerListWatched());
  // The timer is stopped so that only the explicit reads below hand lists to the engine, keeping
  // the counts exact.
  panel.KillTimer(CControlPanelDlg::kServerListTimer);
  // Returns true when a list went to the engine.
  ASSERT_TRUE(panel.ReadServerList());
  ASSERT_EQ(m_engine.serverLists.size(), 1u);
  ASSERT_EQ(m_engine.serverLists[0].size(), 2u);
  EXPECT_EQ(m_engine.serverLists[0].back().serverId, 11);
  EXPECT_EQ(m_engine.serverLists[0].back().mediaPort, 5001);

  // A count beyond the block: capped at 112 records.
  block.Write(0xFFFFu, 112);
  ASSERT_TRUE(panel.ReadServerList());
  EXPECT_EQ(m_engine.serverLists.back().size(), 112u);

  // The launcher holds the mutex: the tick gives up (after at most 500 ms)
  // and reads nothing; once it is free, the next tick reads.
  std::mutex m;
  std::condition_variable cv;
  bool held = false, release = false;
  // A separate thread must hold the mutex: a Windows mutex can be taken again by the thread that
  // owns it, so a wait on this thread would not block. The condition variable lets the read run
  // only while it is held.
  std::thread launcher([&] {
    HANDLE mutex = ::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, block.mutexName.c_str());
    ::WaitForSingleObject(mutex, INFINITE);
    std::unique_lock<std::mutex> lock(m);
    held = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return held; });
  }
  // Fails and hands nothing on: the count stays at 2.
  EXPECT_FALSE(panel.ReadServerList());
  EXPECT_EQ(m_engine.serverLists.size(), 2u);
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  launcher.join();
  // Once released the next read succeeds: a third list.
  EXPECT_TRUE(panel.ReadServerList());
  EXPECT_EQ(m_engine.serverLists.size(), 3u);

  // An empty list is not handed on.
  block.Write(0, 0);
  // A count of 0 gives an empty list, which is not handed on, so the read reports false.
  EXPECT_FALSE(panel.ReadServerList());
  panel.DestroyWindow();
}

// Without the launcher's mutex the panel watches no server list and reads nothing.
TEST_F(ControlPanel, NoLauncherMutexNoServerTimer)
{
  // A name no process has created.
  CControlPanelDlg::serverMutexName = L"kiv_panel_test_no_such_mutex";
  CControlPanelDlg panel(&m_engine, &m_host);
  ASSERT_TRUE(panel.Create(CControlPanelDlg::IDD, &m_host));
  EXPECT_FALSE(panel.ServerListWatched());
  EXPECT_FALSE(panel.ReadServerList());
  panel.DestroyWindow();
  CControlPanelDlg::serverMutexName = L"KIV_MTX1";
}

// The two hooks are replaced by recorders: a speaking request gives kind 0 and a data request kind
// 1, each with its text and member; a record too short for name and id is dropped; removal runs
// the countdown hook once.
TEST_F(ControlPanel, RightRequestsAndRemovalGoToTheirDialogs)
{
  struct Request
  {
    int kind;
    std::wstring text;
    int member, ms;
  };
  std::vector<Request> requests;
  int kicked = 0;
  // Kept to be put back before the checks below.
  auto savedRequest = CControlPanelDlg::showRightRequest;
  auto savedKicked = CControlPanelDlg::runKickedCountdown;
  // Also checks the panel passes itself as parent.
  CControlPanelDlg::showRightRequest = [&](CWnd* parent, int kind, const CString& text, int member, int ms) {
    EXPECT_EQ(parent, m_panel.get());
    requests.push_back({kind, text.GetString(), member, ms});
  };
  CControlPanelDlg::runKickedCountdown = [&](CWnd*) { ++kicked; };
  SendRecord(m_panel->m_hWnd, WM_SPEAKING_REQUEST,
             Items({"\xE5\xB0\x8F\xE7\xBA\xA2", std::to_string(kCarol)}));
  SendRecord(m_panel->m_hWnd, WM_DATA_RIGHT_REQUEST, Items({"Bob", std::to_string(kBob)}));
  // A record with a name but no id makes no request.
  SendRecord(m_panel->m_hWnd, WM_DATA_RIGHT_REQUEST, Items({"short"}));  // dropped
  m_panel->SendMessage(WM_KICKED);
  // Put back before any ASSERT below can leave the test early.
  CControlPanelDlg::showRightRequest = savedRequest;
  CControlPanelDlg::runKickedCountdown = savedKicked;
  ASSERT_EQ(requests.size(), 2u);
  // Speaking request first, as sent.
  EXPECT_EQ(requests[0].kind, 0);
  EXPECT_EQ(requests[0].text, L"小红向您申请发言权");
  EXPECT_EQ(requests[0].member, kCarol);
  // A speaking request hands 10000 as its last argument.
  EXPECT_EQ(requests[0].ms, 10000);
  EXPECT_EQ(requests[1].kind, 1);
  EXPECT_EQ(requests[1].text, L"Bob向您申请数据操作权");
  EXPECT_EQ(kicked, 1);
}

// The text of the exit countdown while it shows; it is cancelled once read.
struct Countdown
{
  // Static, since a timer callback gets no context pointer.
  static std::wstring text;
  // A thread timer callback; it runs inside the modal loop that WM_KICKED starts, finds the
  // visible window with the exit label, keeps its text and cancels it, which ends the loop.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
  {
    ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND w, LPARAM) -> BOOL {
      HWND label = ::GetDlgItem(w, IDC_EXIT_TEXT);
      // Skips hidden windows and those without the label, so other windows of the thread are left
      // alone.
      if (!::IsWindowVisible(w) || label == nullptr)
        return TRUE;
      text = WindowText(label);
      ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
      return FALSE;
    }, 0);
  }
};
// The definition the static member needs.
std::wstring Countdown::text;

// With the real hooks, each request opens a tip with its text; removal runs a countdown starting
// at five seconds; the layout button shows the picker right of the panel.
TEST_F(ControlPanel, RequestsShowATipRemovalCountsDownAndThePickerShows)
{
  // 2039 and 2046: a tip over the panel each, with the request's text.
  ASSERT_EQ(CTipDialog::LiveCount(), 0);
  // LiveCount counts the tip dialogs alive.
  SendRecord(m_panel->m_hWnd, WM_SPEAKING_REQUEST, Items({"Bob", std::to_string(kBob)}));
  ASSERT_EQ(CTipDialog::LiveCount(), 1);
  SendRecord(m_panel->m_hWnd, WM_DATA_RIGHT_REQUEST, Items({"Bob", std::to_string(kBob)}));
  ASSERT_EQ(CTipDialog::LiveCount(), 2);
  // Every window of this thread with a tip text control is a tip.
  std::vector<HWND> tips;
  ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND w, LPARAM found) -> BOOL {
    if (::GetDlgItem(w, IDC_TIP_TEXT) != nullptr)
      reinterpret_cast<std::vector<HWND>*>(found)->push_back(w);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&tips));
  ASSERT_EQ(tips.size(), 2u);
  std::vector<std::wstring> texts;
  for (HWND tip : tips)
    texts.push_back(WindowText(::GetDlgItem(tip, IDC_TIP_TEXT)));
  // Sorted, since the order of enumeration is not fixed.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts[0], L"Bob向您申请发言权");
  EXPECT_EQ(texts[1], L"Bob向您申请数据操作权");
  for (HWND tip : tips)
    ::PostMessageW(tip, WM_CLOSE, 0, 0);
  // The tips close through posted messages, so the count reaches 0 only after pumping.
  EXPECT_TRUE(PumpUntil([] { return CTipDialog::LiveCount() == 0; }));

  // 2042: the countdown, from five seconds.
  Countdown::text.clear();
  // A thread timer, with no window, so it fires inside the countdown's modal loop.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &Countdown::Tick);
  // Returns only after the Tick callback has cancelled the countdown.
  m_panel->SendMessage(WM_KICKED);
  ::KillTimer(nullptr, timer);
  // The text read on the first tick, while 5 seconds remain.
  EXPECT_EQ(Countdown::text, L"您已经被主席请出会议, 剩余5秒");

  // The layout button shows the picker beside the panel.
  ASSERT_NE(m_panel->LayoutPicker(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(m_panel->LayoutPicker()->m_hWnd));
  // The picker starts hidden; the button shows it.
  m_panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PANEL_LAYOUT, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(m_panel->m_hWnd, IDC_PANEL_LAYOUT)));
  EXPECT_TRUE(::IsWindowVisible(m_panel->LayoutPicker()->m_hWnd));
  CRect panel, picker;
  m_panel->GetWindowRect(&panel);
  m_panel->LayoutPicker()->GetWindowRect(&picker);
  // The picker's left edge is the panel's right edge, in screen coordinates.
  EXPECT_EQ(picker.left, panel.right);
  m_panel->LayoutPicker()->ShowWindow(SW_HIDE);
}

// Clicks the panel's button and deals with the dialog it runs.
std::wstring RunFromButton(CWnd& panel, int button, std::function<void(HWND)> script)
{
  // RunWithDialog presses the button and runs the script on the dialog it opens; its result is
  // that dialog's caption.
  return RunWithDialog([&] { PressButton(panel.m_hWnd, button); }, std::move(script));
}

// When nothing records, the button opens the recorder, whose action button starts recording and
// the disk watch; when recording, a yes/no question stops it only on Yes and ends the watch.
TEST_F(ControlPanel, RecordButtonRunsTheRecorderAndStopsOnYes)
{
  // Nothing records: the recorder dialog, whose start button records.
  EXPECT_EQ(Text(IDC_PANEL_RECORD), L" 开始录制");
  // The action button keeps the dialog's preselected rate and quality.
  const std::wstring caption =
    RunFromButton(*m_panel, IDC_PANEL_RECORD, [](HWND d) { PressButton(d, IDC_DLG_ACTION); });
  EXPECT_EQ(caption, L"会议录制");
  ASSERT_EQ(m_engine.Count("StartRecording"), 1);
  EXPECT_EQ(m_engine.log.back().a, 5);  // 5 fps, the preselected rate
  EXPECT_EQ(m_engine.log.back().b, 1);  // medium quality
  EXPECT_EQ(Text(IDC_PANEL_RECORD), L" 停止录制");
  // The disk watch runs while recording: its timer is there to stop.
  EXPECT_TRUE(::KillTimer(m_panel->m_hWnd, CControlPanelDlg::kDiskTimer));
  // Set again, so the last check sees whether the panel itself killed the watch timer.
  m_panel->SetTimer(CControlPanelDlg::kDiskTimer, 3000, nullptr);

  // Recording: the question; No keeps it, Yes stops it.
  std::vector<std::wstring> questions;
  int answer = IDNO;
  // The hook returns answer by reference, so changing answer between clicks changes the reply, and
  // it checks every box asks yes or no.
  AfxSetMessageBoxHook([&](HWND, const CString& text, const CString&, UINT type) {
    questions.push_back(text.GetString());
    EXPECT_EQ(type & MB_YESNO, static_cast<UINT>(MB_YESNO));
    return answer;
  });
  // No: still recording, the button text unchanged.
  ClickButton(IDC_PANEL_RECORD);
  EXPECT_EQ(m_engine.Count("StopRecording"), 0);
  EXPECT_EQ(Text(IDC_PANEL_RECORD), L" 停止录制");
  // Yes on the second click stops recording.
  answer = IDYES;
  ClickButton(IDC_PANEL_RECORD);
  AfxSetMessageBoxHook(nullptr);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], L"您确定停止会议录制吗?");
  EXPECT_EQ(m_engine.Count("StopRecording"), 1);
  EXPECT_EQ(Text(IDC_PANEL_RECORD), L" 开始录制");
  // KillTimer fails because the timer is gone: stopping also ended the disk watch.
  EXPECT_FALSE(::KillTimer(m_panel->m_hWnd, CControlPanelDlg::kDiskTimer));  // the watch ended
}

// Each settings button opens the settings dialog on its own tab; OK takes the configured caption
// colour into the own video and the video panel's windows.
TEST_F(ControlPanel, SettingsButtonsOpenTheirPagesAndOkColoursTheCaptions)
{
  // Held by a unique_ptr so it can be reset before the colour checks that follow OK.
  auto settings = std::make_unique<dialogtest::ScopedSettings>();
  struct Case { int button; const wchar_t* caption; int page; };
  // Page is the tab control's selected index.
  const Case cases[] = {
    {IDC_PANEL_VIDEO_SETTINGS, L"视频设置", 0},
    {IDC_PANEL_AUDIO_SETTINGS, L"音频设置", 1},
  };
  for (const Case& c : cases) {
    int page = -1;
    // Cancel closes the dialog without applying anything.
    const std::wstring caption = RunFromButton(*m_panel, c.button, [&](HWND d) {
      page = static_cast<int>(::SendDlgItemMessageW(d, IDC_SETTINGS_TAB, TCM_GETCURSEL, 0, 0));
      PressButton(d, IDC_SETTINGS_CANCEL);
    });
    EXPECT_EQ(caption, c.caption) << c.button;
    EXPECT_EQ(page, c.page) << c.button;
  }

  // OK gives the configured caption colour to the own video and the video
  // panel's windows.
  const COLORREF green = RGB(0, 255, 0);
  // The colour is stored as the integer value of its COLORREF.
  settings->Config().SetInteger("video_font_color", static_cast<long>(green));
  ASSERT_NE(m_panel->LocalVideo(), nullptr);
  // Before OK the caption colour is still the default.
  EXPECT_EQ(m_panel->LocalVideo()->CaptionColour(), 0xFFFFu);
  // Only OK reads the configured colour and hands it on.
  RunFromButton(*m_panel, IDC_PANEL_VIDEO_SETTINGS, [](HWND d) { PressButton(d, IDC_SETTINGS_OK); });
  settings.reset();
  EXPECT_EQ(m_panel->LocalVideo()->CaptionColour(), green);
  EXPECT_EQ(m_video->WindowAt(0)->CaptionColour(), green);
  // Without its strip and without a picture, the own window shows the
  // caption over the placeholder in that colour, at (10, 10).
  CLocalVideoRenderDlg* local = m_panel->LocalVideo();
  // Without the strip the caption is drawn over the picture, which the pixel count below checks.
  local->ShowCaptionStrip(false);
  local->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpUntil(nullptr, 50);
  const Pixels p = Capture(local->Picture());
  int caption = 0, elsewhere = 0;
  // Pure green inside the 90 by 17 box at (10, 10) counts as caption; anywhere else it fails the
  // test.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y) == 0x00FF00u)
        ++(x >= 10 && x < 10 + 90 && y >= 10 && y < 10 + 17 ? caption : elsewhere);
  // More than 20 caption pixels, so the text is there and in that colour.
  EXPECT_GT(caption, 20);
  EXPECT_EQ(elsewhere, 0);
  EXPECT_TRUE(Near(p.At(p.width - 3, p.height - 3), 0x182030u));  // the loading picture
  kivtest::SaveScreenshotPng(local->m_hWnd, L"local_video_placeholder.png");
}

// Declared ahead so the test can pass it to SetTimer.
void CALLBACK LeaveFullScreen(HWND, UINT, UINT_PTR id, DWORD);
// Globals, since the timer callback gets no context.
CLocalVideoRenderDlg* g_local = nullptr;
PanelEngine* g_localEngine = nullptr;
std::string g_captionWhileFull;

// Waits until the own video's full-screen view exists and shows, then stops its timer, keeps the
// last caption the engine got and closes the view with Escape.
void CALLBACK LeaveFullScreen(HWND, UINT, UINT_PTR id, DWORD)
{
  // Until the view exists this callback does nothing and runs again on the next tick.
  CFullScreenDialog* dialog = g_local->FullScreen();
  if (dialog == nullptr || !::IsWindowVisible(dialog->m_hWnd))
    return;
  ::KillTimer(nullptr, id);
  g_local->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  g_captionWhileFull = g_localEngine->localCaptions.empty() ? "<none>" : g_localEngine->localCaptions.back();
  ::PostMessageW(dialog->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
}

// The strip button's pixel shows running or paused; while the own video fills the screen the
// engine gets its name as caption, and once the view closes the strip is back and the caption
// empty.
TEST_F(ControlPanel, OwnVideosStripButtonAndNameWhileFullScreen)
{
  CLocalVideoRenderDlg* local = m_panel->LocalVideo();
  ASSERT_NE(local, nullptr);
  HWND button = ::GetDlgItem(local->m_hWnd, IDC_VIDEO_STRIP_BUTTON);
  // Redraws and pumps before capturing, so the pixel shows the current picture.
  auto buttonPixel = [&] {
    local->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpUntil(nullptr, 30);
    // (7, 10) inside the button tells the pause bars from the green triangle.
    return Capture(button).At(7, 10);
  };
  // Running: the pause bars; paused: the green triangle.
  EXPECT_EQ(buttonPixel(), 0x2E405Eu);
  // The button toggles: the first click pauses, the second runs again.
  local->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VIDEO_STRIP_BUTTON, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  EXPECT_FALSE(local->Running());
  EXPECT_EQ(local->StripPicture(), static_cast<UINT>(IDB_LOCAL_PAUSED));
  EXPECT_EQ(buttonPixel(), 0x009646u);
  local->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VIDEO_STRIP_BUTTON, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(buttonPixel(), 0x2E405Eu);

  // The own name goes over the picture while it fills the screen, and goes
  // again with the strip back.
  EXPECT_FALSE(local->NameOverlay());
  // Handed to the timer callback through the globals.
  g_local = local;
  g_localEngine = &m_engine;
  g_captionWhileFull.clear();
  ::SetTimer(nullptr, 0, 50, LeaveFullScreen);
  // Double-click opens the view; SendMessage returns only after the callback's Escape has closed
  // it.
  local->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 60));  // returns once Escape closed it
  EXPECT_EQ(g_captionWhileFull, "\xB1\xBE\xB5\xD8\xCA\xD3\xC6\xB5");  // 本地视频 in code page 936
  EXPECT_TRUE(local->CaptionStrip());
  EXPECT_FALSE(local->NameOverlay());
  local->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_FALSE(m_engine.localCaptions.empty());
  // The last caption is empty: the name is taken off once the view closes.
  EXPECT_EQ(m_engine.localCaptions.back(), "");
}

// The panel resized while its own video fills the screen: the video stays
// on the screen, strip hidden, and goes back to the place the new size
// gives it, with its strip, once the view closes.
struct ResizeProbe
{
  // Filled by ResizeWhileFullScreen while the own video fills the screen; the test reads it after
  // the view closed.
  CControlPanelDlg* panel = nullptr;
  CLocalVideoRenderDlg* local = nullptr;
  bool resized = false;
  CRect during;
  bool insideDuring = false;
  bool stripDuring = true;
};
// Reset at the start of the test that uses it.
ResizeProbe g_resize;

// Resizes the panel while the view shows, records where the own video is, whether its parent lies
// inside the full-screen dialog and whether its strip shows, then closes the view.
void CALLBACK ResizeWhileFullScreen(HWND, UINT, UINT_PTR id, DWORD)
{
  CFullScreenDialog* dialog = g_resize.local->FullScreen();
  if (dialog == nullptr || !::IsWindowVisible(dialog->m_hWnd))
    return;
  ::KillTimer(nullptr, id);
  // A new size, 260 by 700, different from the fixture's 207 by 760.
  g_resize.panel->MoveWindow(0, 0, 260, 700);
  g_resize.resized = true;
  g_resize.local->GetWindowRect(&g_resize.during);
  const HWND parent = ::GetParent(g_resize.local->m_hWnd);
  // True when the video is still held by the full-screen dialog after the resize.
  g_resize.insideDuring = parent != nullptr && ::IsChild(dialog->m_hWnd, parent);
  g_resize.stripDuring = g_resize.local->CaptionStrip();
  // Posted, so the close happens in the modal loop once this callback returns.
  dialog->PostMessage(WM_CLOSE);
}

// A resize during full screen leaves the video on the screen without its strip; when the view
// closes it returns to the panel at the place the new size gives.
TEST_F(ControlPanel, ResizingThePanelLeavesTheOwnFullScreenVideoOnTheScreen)
{
  CLocalVideoRenderDlg* local = m_panel->LocalVideo();
  ASSERT_NE(local, nullptr);
  // Cleared so a previous run's values cannot pass the checks.
  g_resize = ResizeProbe();
  g_resize.panel = m_panel.get();
  g_resize.local = local;
  ::SetTimer(nullptr, 0, 30, ResizeWhileFullScreen);
  // The double-click returns only once the callback has closed the view.
  local->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 60));  // returns once the view closed
  ASSERT_TRUE(g_resize.resized);
  // During the view the video covers the whole primary screen.
  EXPECT_EQ(g_resize.during, CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
  EXPECT_TRUE(g_resize.insideDuring);
  EXPECT_FALSE(g_resize.stripDuring);
  // Back on the panel at the place of its new size: (0, H - W + 30), W - 7 x W - 30.
  EXPECT_EQ(local->FullScreen(), nullptr);
  EXPECT_EQ(::GetParent(local->m_hWnd), m_panel->m_hWnd);
  CRect client, at;
  m_panel->GetClientRect(&client);
  local->GetWindowRect(&at);
  m_panel->ScreenToClient(&at);
  // Measured from the client area the panel has after the resize.
  const int w = client.Width(), h = client.Height();
  // For a 260 by 700 client this is (0, 470, 253, 700), as 700 - 260 + 30 = 470.
  EXPECT_EQ(at, CRect(0, h - w + 30, w - 7, h));
  EXPECT_TRUE(local->IsWindowVisible());
  EXPECT_TRUE(local->CaptionStrip());
}

// The watch tick tells a lost camera in the chat once per loss: camera states 1, 0, 0, 1, 0 give
// exactly two lines.
TEST_F(ControlPanel, LosingTheCameraSaysSoOnceInTheChat)
{
  // The panel's system lines go into a chat dialog, so one is created here to receive them.
  CChatDlg chat(&m_engine, &m_host);
  ASSERT_TRUE(chat.Create(CChatDlg::IDD, &m_host));
  const std::wstring lost = L"视频采集设备异常断开,请确保设备正常连接并在视频设置中重新选择!";
  // Sets the camera state and runs one watch tick by hand, since the fixture killed the timers.
  auto tick = [&](int camera) {
    m_engine.camera = camera;
    // The watch timer's tick as the panel's timer would send it.
    m_panel->SendMessage(WM_TIMER, CControlPanelDlg::kWatchTimer);
  };
  // Working, lost (a line), still lost (none), back, lost again (a line).
  for (int camera : {1, 0, 0, 1, 0})
    tick(camera);
  // Posted after the ticks; once it shows, all lines from the ticks have been shown too.
  PostChatSystemText(CString(L"marker"));
  ASSERT_TRUE(PumpUntil([&] { return WindowText(chat.Display().m_hWnd).find(L"marker") != std::wstring::npos; }));
  const std::wstring text = WindowText(chat.Display().m_hWnd);
  // Each find starts one past the last hit, counting every occurrence.
  size_t count = 0;
  for (size_t at = text.find(lost); at != std::wstring::npos; at = text.find(lost, at + 1))
    ++count;
  EXPECT_EQ(count, 2u);
  // The last lost line stands before the marker.
  EXPECT_LT(text.rfind(lost), text.find(L"marker"));
  chat.DestroyWindow();
}

// What the chat shows after `step`: the text added up to a marker line
// posted after it.
std::wstring SaidInChat(CChatDlg& chat, const std::function<void()>& step)
{
  // A new marker per call, so an earlier marker cannot match.
  static int markers = 0;
  // The display before the step, to cut off what was there already.
  const std::wstring before = WindowText(chat.Display().m_hWnd);
  step();
  const std::wstring marker = L"marker" + std::to_wstring(++markers);
  // The marker is itself a system line, headed by "系统消息: ".
  PostChatSystemText(CString(marker.c_str()));
  PumpUntil([&] { return WindowText(chat.Display().m_hWnd).find(marker) != std::wstring::npos; });
  const std::wstring after = WindowText(chat.Display().m_hWnd);
  const size_t end = after.find(marker);
  // Also fails when the step changed text that was already shown.
  if (end == std::wstring::npos || after.compare(0, before.size(), before) != 0)
    return L"<marker not seen>";
  // Only the lines between the previous text and the marker's own header.
  std::wstring added = after.substr(before.size(), end - before.size());
  // rfind finds the marker's own header, the last one before the marker, even when the step added
  // system lines of its own.
  const size_t header = added.rfind(L"系统消息: ");
  return header == std::wstring::npos ? added : added.substr(0, header);
}

// Greetings wait for the fifth tick of the two-second timer (about ten
// seconds after start), except the own one; a member leaving is said at
// once; the rights are said only once greetings are; the chair's changes
// always, a chair given up under the name it was taken with.
TEST_F(ControlPanel, SystemLinesOfMembersAndRightsGoToTheChat)
{
  // Cases run in order and build on each other: the tick count, who holds the chair and under
  // which name carry over from case to case.
  CChatDlg chat(&m_engine, &m_host);
  ASSERT_TRUE(chat.Create(CChatDlg::IDD, &m_host));
  auto tick = [&] { m_panel->SendMessage(WM_TIMER, CControlPanelDlg::kWatchTimer); };
  // Each helper returns a step, so the message is sent inside SaidInChat and not when the table is
  // built.
  auto speaking = [&](int id, int granted) {
    // Captures id and granted by value, since the outer lambda's arguments are gone when the step
    // runs.
    return [this, id, granted] { m_panel->SendMessage(WM_SPEAKING_RIGHT_CHANGED, static_cast<WPARAM>(id), granted); };
  };
  auto data = [&](int id, int granted) {
    return [this, id, granted] { m_panel->SendMessage(WM_DATA_RIGHT_CHANGED, static_cast<WPARAM>(id), granted); };
  };
  auto left = [&](int id, const char* name) {
    return [this, id, name] { SendRecord(m_panel->m_hWnd, WM_MEMBER_LEFT, Items({std::to_string(id), name})); };
  };
  // 2044 carries the new chairman's member id, -1 when nobody holds the chair.
  auto chairman = [&](int id) {
    return [this, id] { m_panel->SendMessage(WM_CHAIRMAN_CHANGED, static_cast<WPARAM>(id)); };
  };
  struct Case
  {
    const char* what;
    std::function<void()> step;
    const wchar_t* line;  // nullptr: no line
  };
  // Greetings stay silent until the fifth tick, except the own one; a leave is said at once; the
  // chair given up by Bob, who had left, is still said under his name.
  const Case cases[] = {
    {"a member at joining", [&] { Join(kBob, "Bob"); }, nullptr},
    {"the own member at joining", [&] { Join(kOwn, "Alice"); }, L"欢迎Alice加入会议"},
    {"a right at joining", speaking(kBob, 1), nullptr},
    {"the chairman at joining", chairman(kBob), L"Bob获得了主席权"},
    {"a member leaving at joining", left(kBob, "Bob"), L"Bob退出了会议"},
    {"the chair given up by one who left", chairman(-1), L"Bob放弃了主席权"},
    {"nobody in the chair again", chairman(-1), nullptr},
    {"four ticks", [&] { for (int i = 0; i < 4; ++i) tick(); }, nullptr},
    {"a member after four ticks", [&] { Join(kCarol, "\xE5\xB0\x8F\xE7\xBA\xA2"); }, nullptr},
    {"the fifth tick", tick, nullptr},
    {"a member after five ticks", [&] { Join(kBob, "Bob"); }, L"欢迎Bob加入会议"},
    {"speaking right gained", speaking(kBob, 1), L"Bob获得了发言权"},
    {"speaking right given up", speaking(kBob, 0), L"Bob放弃了发言权"},
    {"own speaking right gained", speaking(kOwn, 1), L"您获得了发言权"},
    {"data right gained", data(kCarol, 1), L"小红获得了数据操作权"},
    {"own data right given up", data(kOwn, 0), L"您放弃了数据操作权"},
    {"the own member takes the chair", chairman(kOwn), L"您获得了主席权"},
    {"the chair passes on", chairman(kCarol), L"小红获得了主席权"},
    {"the chair given up", chairman(-1), L"小红放弃了主席权"},
    {"a member leaving", left(kCarol, "\xE5\xB0\x8F\xE7\xBA\xA2"), L"小红退出了会议"},
  };
  // A case with no line expects no system line at all; one with a line expects that line exactly
  // once.
  for (const Case& c : cases) {
    // The text the step added, up to the marker's header.
    const std::wstring said = SaidInChat(chat, c.step);
    if (c.line == nullptr) {
      EXPECT_EQ(said.find(L"系统消息"), std::wstring::npos) << c.what << ": " << std::string(CW2A(said.c_str()));
      continue;
    }
    EXPECT_NE(said.find(std::wstring(L"系统消息: ") + c.line), std::wstring::npos)
        << c.what << ": " << std::string(CW2A(said.c_str()));
    // With the line found, first and last "系统消息" being the same place means it is the only system
    // line.
    EXPECT_EQ(said.find(L"系统消息"), said.rfind(L"系统消息")) << c.what << ": more than one line";
  }
  chat.DestroyWindow();
}

// Declared ahead so the test can pass it to SetTimer.
void CALLBACK CloseFullScreenLayoutByHotKey(HWND, UINT, UINT_PTR id, DWORD);
// Globals, since the timer callback gets no context.
CVideoPanelDlg* g_layoutPanel = nullptr;
HWND g_hotKeyPanel = nullptr;
bool g_layoutShown = false;

// Waits until the video panel's full-screen layout exists and shows, notes that it did, and posts
// the full-screen hot key again to close it.
void CALLBACK CloseFullScreenLayoutByHotKey(HWND, UINT, UINT_PTR id, DWORD)
{
  // Until the layout exists this callback does nothing and runs again on the next tick.
  CFullScreenDialog* dialog = g_layoutPanel->FullScreenLayout();
  if (dialog == nullptr || !::IsWindowVisible(dialog->m_hWnd))
    return;
  ::KillTimer(nullptr, id);
  // Read after the first press returns, to know the layout was actually open.
  g_layoutShown = true;
  ::PostMessageW(g_hotKeyPanel, WM_HOTKEY, CControlPanelDlg::kFullScreenHotKey, 0);
}

// Hot key 1001 opens the video panel's full-screen layout when it is not
// open and closes it when it is; a key another window holds already is said
// in the chat, for each of the two hot keys.
TEST_F(ControlPanel, FullScreenHotKeyTogglesTheLayoutAndATakenKeyIsSaid)
{
  // Failure lines for taken keys go into this chat dialog.
  CChatDlg chat(&m_engine, &m_host);
  ASSERT_TRUE(chat.Create(CChatDlg::IDD, &m_host));
  // Restored at the end so later tests read the real settings.
  auto saved = CControlPanelDlg::ReadHotKeys;
  CControlPanelDlg::ReadHotKeys = TestHotKeys;
  const UINT mods = MOD_CONTROL | MOD_ALT | MOD_SHIFT;
  g_hotKeys = CControlPanelDlg::HotKeySettings();
  g_hotKeys.fullScreenModifiers = static_cast<int>(mods);
  g_hotKeys.fullScreenKey = L"J";
  // Window that holds or tries the key beside the panel.
  Host other;
  {
    CControlPanelDlg panel(&m_engine, &m_host);
    ASSERT_TRUE(panel.Create(CControlPanelDlg::IDD, &m_host));
    // The hot key opens the layout of the video panel linked here.
    panel.SetVideoPanel(m_video.get());
    EXPECT_EQ(panel.HotKeysRegistered(), std::vector<int>{CControlPanelDlg::kFullScreenHotKey});
    EXPECT_FALSE(KeyFree(other, mods, 'J'));
    // Handed to the timer callback through the globals.
    g_layoutPanel = m_video.get();
    g_hotKeyPanel = panel.m_hWnd;
    g_layoutShown = false;
    // The first press opens the layout, whose loop runs this timer until the second press has
    // closed it.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, CloseFullScreenLayoutByHotKey);
    // Returns once the second press has closed the layout again.
    panel.SendMessage(WM_HOTKEY, CControlPanelDlg::kFullScreenHotKey, MAKELPARAM(mods, 'J'));
    ::KillTimer(nullptr, timer);
    // The layout was open before the second press closed it.
    EXPECT_TRUE(g_layoutShown);
    EXPECT_EQ(m_video->FullScreenLayout(), nullptr);
    panel.DestroyWindow();
  }
  // Destroying the panel gave J back.
  EXPECT_TRUE(KeyFree(other, mods, 'J'));

  struct Case
  {
    bool capture;
    const wchar_t* line;
  };
  // One case per hot key: the key another window holds first and the line the panel then says.
  const Case cases[] = {
    {true, L"注册截屏快捷键失败!"},
    {false, L"注册全屏布局模式快捷键失败!"},
  };
  for (const Case& c : cases) {
    // Fresh settings, so only this case's key is set.
    g_hotKeys = CControlPanelDlg::HotKeySettings();
    (c.capture ? g_hotKeys.captureModifiers : g_hotKeys.fullScreenModifiers) = static_cast<int>(mods);
    (c.capture ? g_hotKeys.captureKey : g_hotKeys.fullScreenKey) = L"J";
    // Taken before the panel exists, so the panel's own registration fails.
    ASSERT_TRUE(::RegisterHotKey(other.m_hWnd, 0x7001, mods, 'J'));
    std::vector<int> registered;
    // The panel is created inside the step, so its failure line is among what the step added.
    const std::wstring said = SaidInChat(chat, [&] {
      // An ASSERT failing inside this lambda leaves only the lambda, not the test.
      CControlPanelDlg panel(&m_engine, &m_host);
      ASSERT_TRUE(panel.Create(CControlPanelDlg::IDD, &m_host));
      registered = panel.HotKeysRegistered();
      panel.DestroyWindow();
    });
    ::UnregisterHotKey(other.m_hWnd, 0x7001);
    // The taken key is not counted as registered.
    EXPECT_TRUE(registered.empty());
    EXPECT_NE(said.find(std::wstring(L"系统消息: ") + c.line), std::wstring::npos)
        << std::string(CW2A(said.c_str()));
  }
  // Later tests read the real hot-key settings again.
  CControlPanelDlg::ReadHotKeys = saved;
  chat.DestroyWindow();
}

}  // namespace
