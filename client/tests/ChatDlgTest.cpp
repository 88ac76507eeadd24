// The chat window in the main frame, with the shared fake engine: received
// lines with formats and faces, sending, recipients and the private filter,
// hostile lines from peers, the line bounds, system lines, messages whose
// records were made up elsewhere, and a screenshot.
#include <afxwin.h>
#include <richole.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChatDlg.h"
#include "ClientMessages.h"
#include "ClientPaths.h"
#include "ClientTestSupport.h"
#include "FakeKIVProtocol.h"
#include "MainFrame.h"
#include "ProtocolCallback.h"
#include "StatusDialog.h"
#include "Screenshot.h"
#include "TelescopicBar.h"
#include "resource.h"

namespace {

using namespace clienttest;

const int kOwnId = (5 << 16) | 3;
const int kBobId = (5 << 16) | 4;
const int kCarolId = (5 << 16) | 6;

class ChatWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ::OleInitialize(nullptr);
    AfxInitRichEdit2();
    m_engine.localMemberId = kOwnId;
    m_engine.memberNames[kBobId] = "Bob";
    m_engine.memberNames[kCarolId] = "\xE5\xB0\x8F\xE7\xBA\xA2";  // 小红
    m_frame = std::make_unique<CMainFrame>(&m_engine, &m_sink);
    m_frame->SetQuitOnDestroy(false);
    // As high as the screen, as the client's frame is: the data area above
    // the chat takes two thirds of the screen's height.
    ASSERT_TRUE(m_frame->Create(CRect(0, 0, 900, ::GetSystemMetrics(SM_CYSCREEN))));
    m_frame->ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_frame->IsReady());
    m_chat = m_frame->ChatWindow();
    ASSERT_NE(m_chat, nullptr);
    PumpUntil(nullptr, 50);
  }
  void TearDown() override
  {
    m_frame.reset();
    PumpUntil(nullptr, 20);
  }

  // Posts a received line as the event sink does and waits until it is handled.
  void Receive(int sender, const std::string& text, const ChatFormat& format)
  {
    m_sink.OnChatMessage(sender, PString(text.c_str()), format);
    Settle();
  }
  // Waits for a marker posted after everything before it.
  void Settle()
  {
    bool done = false;
    struct Marker { bool* done; };
    const UINT marker = WM_APP + 77;
    ::PostMessageW(m_chat->m_hWnd, marker, 0, 0);
    PumpUntil([&] {
      MSG msg;
      if (::PeekMessageW(&msg, m_chat->m_hWnd, marker, marker, PM_NOREMOVE) == FALSE)
        done = true;
      return done;
    });
    PumpUntil(nullptr, 20);
  }
  std::wstring DisplayText() { return WindowText(m_chat->Display().m_hWnd); }

  static ChatFormat Format(uint32_t colour, int height, const char* face)
  {
    ChatFormat f;
    std::memset(&f, 0, sizeof f);
    f.cbSize = 92;
    f.dwMask = CFM_COLOR | CFM_SIZE | CFM_FACE | CFM_BOLD;
    f.dwEffects = CFE_BOLD;
    f.yHeight = height;
    f.crTextColor = colour;
    f.bCharSet = GB2312_CHARSET;
    strncpy(f.szFaceName, face, 63);
    return f;
  }

  CHARFORMATW FormatAt(CRichEditCtrlEx& box, LONG at)
  {
    box.SetSel(at, at + 1);
    CHARFORMATW f = {};
    f.cbSize = sizeof f;
    box.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
    return f;
  }

  // The box's picture objects, in text order.
  static std::vector<REOBJECT> Objects(CRichEditCtrlEx& box)
  {
    std::vector<REOBJECT> objects;
    IRichEditOle* ole = nullptr;
    box.SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
    if (ole == nullptr)
      return objects;
    for (LONG i = 0; i < ole->GetObjectCount(); ++i) {
      REOBJECT o = {};
      o.cbStruct = sizeof o;
      if (ole->GetObject(i, &o, REO_GETOBJ_NO_INTERFACES) == S_OK)
        objects.push_back(o);
    }
    ole->Release();
    return objects;
  }

  std::vector<int> FacesIn(CRichEditCtrlEx& box)
  {
    std::vector<int> faces;
    for (const REOBJECT& o : Objects(box))
      faces.push_back(static_cast<int>(o.dwUser));
    return faces;
  }

  // The character positions of the box's faces, in text order.
  std::vector<LONG> FacePositions(CRichEditCtrlEx& box)
  {
    std::vector<LONG> at;
    for (const REOBJECT& o : Objects(box))
      at.push_back(o.cp);
    return at;
  }

  // Where the character at `cp` is drawn, in the box's client coordinates.
  static CPoint PositionOf(CRichEditCtrlEx& box, LONG cp)
  {
    POINTL p = {};
    box.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), cp);
    return CPoint(p.x, p.y);
  }

  void Join(int id, const char* name, int value)
  {
    m_sink.OnMemberJoined(id, PString(name), value);
  }

  FakeKIVProtocol m_engine;
  CProtocolCallback m_sink;
  std::unique_ptr<CMainFrame> m_frame;
  CChatDlg* m_chat = nullptr;
};

TEST_F(ChatWindow, ReceivedLineShowsNameFormatAndFace)
{
  // "你好" in the ANSI code page (936), then face 5, then "!".
  Receive(kBobId, "\xC4\xE3\xBA\xC3\x07" "05!", Format(RGB(200, 0, 0), 280, "\xCB\xCE\xCC\xE5"));
  const std::wstring text = DisplayText();
  const size_t header = text.find(L"Bob: ");
  ASSERT_NE(header, std::wstring::npos) << "display: " << std::string(text.begin(), text.end());
  EXPECT_EQ(text.compare(header + 5, 2, L"你好"), 0);
  EXPECT_EQ(FacesIn(m_chat->Display()), std::vector<int>{5});
  // The face stands as one character, and the text goes on right after it.
  EXPECT_EQ(text.compare(header + 8, 1, L"!"), 0) << "after the face: " << static_cast<int>(text[header + 8]);
  const CHARFORMATW line = FormatAt(m_chat->Display(), static_cast<LONG>(header + 5));
  EXPECT_EQ(line.crTextColor, RGB(200, 0, 0));
  EXPECT_EQ(line.yHeight, 280);
  EXPECT_TRUE(line.dwEffects & CFE_BOLD);
  EXPECT_STREQ(line.szFaceName, L"宋体");
  const CHARFORMATW head = FormatAt(m_chat->Display(), 0);
  EXPECT_EQ(head.crTextColor, RGB(0, 0, 255));
  EXPECT_EQ(head.yHeight, 200);
  // An unknown sender has an empty name; a second line starts on a new line.
  Receive((5 << 16) | 99, "x", Format(0, 200, "Arial"));
  EXPECT_NE(DisplayText().find(L": x"), std::wstring::npos);
  EXPECT_GE(m_chat->Display().GetLineCount(), 2);

  m_chat->Display().SendMessage(WM_VSCROLL, SB_TOP, 0);
  // The face is drawn: its yellow fill shows inside the display box. The
  // picture control draws when the display paints, and the screen is shared
  // with other test programs: the test waits until the screen shows it.
  Pixels pixels;
  EXPECT_TRUE(PumpUntil([&] {
    m_chat->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pixels = Capture(m_chat->Display().m_hWnd);
    return pixels.Count(0xFFCC00) > 60;
  }, 30000)) << "yellow pixels: " << pixels.Count(0xFFCC00);
  kivtest::SaveScreenshotPng(m_chat->m_hWnd, L"chat_face.png");
}

TEST_F(ChatWindow, CollapseBarSitsAboveTheDisplayAndToggles)
{
  CTelescopicBar* bar = m_chat->Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetDlgCtrlID(), static_cast<int>(CTelescopicBar::kControlId));
  EXPECT_TRUE(bar->IsWindowVisible());
  EXPECT_EQ(bar->Kind(), 0);
  CRect chat, place;
  m_chat->GetClientRect(&chat);
  bar->GetWindowRect(&place);
  m_chat->ScreenToClient(&place);
  EXPECT_EQ(place, CRect(0, 0, chat.Width(), 6));

  std::vector<controlrules::BarAction> actions;
  bar->onToggle = [&](controlrules::BarAction action) { actions.push_back(action); };
  // Away from the middle nothing happens; in the middle it collapses, then restores.
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 3));
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(chat.Width() / 2, 3));
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(chat.Width() / 2 + 4, 3));
  EXPECT_EQ(actions, (std::vector<controlrules::BarAction>{controlrules::BarAction::CollapseChat,
                                                            controlrules::BarAction::ExpandChat}));
  EXPECT_EQ(bar->State(), 0);
  bar->onToggle = nullptr;
}

TEST_F(ChatWindow, SendingEncodesFacesAndShowsTheOwnLine)
{
  m_chat->Input().ReplaceSel(L"abc");
  ASSERT_EQ(m_chat->Input().InsertFace(5), S_OK);
  m_chat->Input().ReplaceSel(L"d");
  m_chat->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHAT_SEND, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(m_chat->m_hWnd, IDC_CHAT_SEND)));
  ASSERT_EQ(m_engine.chats.size(), 1u);
  EXPECT_EQ(m_engine.chats[0].text, std::string("abc\x07" "05d"));
  EXPECT_EQ(m_engine.chats[0].recipient, 0);
  EXPECT_EQ(m_engine.chats[0].format.yHeight, 200);
  EXPECT_EQ(m_engine.chats[0].format.crTextColor, 0u);
  EXPECT_NE(DisplayText().find(L"我自己: abc"), std::wstring::npos);
  EXPECT_EQ(FacesIn(m_chat->Display()), std::vector<int>{5});
  EXPECT_EQ(WindowText(m_chat->Input().m_hWnd), L"");

  // An empty line sends nothing; a refused line is not shown but the input is cleared.
  m_chat->SendChatLine();
  EXPECT_EQ(m_engine.chats.size(), 1u);
  m_engine.sendChatResult = 18;
  m_chat->Input().ReplaceSel(L"lost");
  m_chat->SendChatLine();
  EXPECT_EQ(m_engine.chats.size(), 2u);
  EXPECT_EQ(DisplayText().find(L"lost"), std::wstring::npos);
  EXPECT_EQ(WindowText(m_chat->Input().m_hWnd), L"");
}

// The input takes 100 characters, a face counting as one; the line the
// engine gets writes each face as three, so it can be longer than that.
TEST_F(ChatWindow, AFullInputLineWithFacesIsSentWithThreeCharactersAFace)
{
  EXPECT_EQ(m_chat->Input().SendMessage(EM_GETLIMITTEXT), 100);
  m_chat->Input().ReplaceSel(std::wstring(98, L'x').c_str());
  ASSERT_EQ(m_chat->Input().InsertFace(5), S_OK);
  m_chat->Input().ReplaceSel(L"y");
  EXPECT_EQ(m_chat->Input().GetTextLength(), 100);
  m_chat->SendChatLine();
  ASSERT_EQ(m_engine.chats.size(), 1u);
  EXPECT_EQ(m_engine.chats[0].text, std::string(98, 'x') + "\x07" "05y");
  EXPECT_EQ(m_engine.chats[0].text.size(), 102u);
}

TEST_F(ChatWindow, EnterSendsAndEscapeKeepsTheWindow)
{
  m_chat->Input().SetFocus();
  m_chat->Input().ReplaceSel(L"by enter");
  ::PostMessageW(m_chat->Input().m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
  ::PostMessageW(m_chat->Input().m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(PumpUntil([&] { return !m_engine.chats.empty(); }));
  EXPECT_EQ(m_engine.chats[0].text, "by enter");
  Settle();
  EXPECT_TRUE(::IsWindowVisible(m_chat->m_hWnd));
}

TEST_F(ChatWindow, RecipientsFollowMembers)
{
  Join(kBobId, "Bob", 1);
  Join(kBobId, "Bob", 1);          // twice: listed once
  Join(kCarolId, "\xE5\xB0\x8F\xE7\xBA\xA2", 1);
  Join((5 << 16) | 7, "Nobody", 0); // value 0: not offered
  Join(kOwnId, "Me", 1);           // the own member: never
  Settle();
  CComboBox& box = m_chat->Recipients();
  ASSERT_EQ(box.GetCount(), 3);
  CString name;
  box.GetLBText(2, name);
  EXPECT_STREQ(name.GetString(), L"小红");
  EXPECT_EQ(static_cast<int>(box.GetItemData(1)), kBobId);
  box.SetCurSel(1);
  m_sink.OnMemberLeft(kBobId, "Bob");
  Settle();
  EXPECT_EQ(box.GetCount(), 2);
  EXPECT_EQ(box.GetCurSel(), 0);

  // A private line goes to the selected member.
  box.SetCurSel(1);
  m_chat->Input().ReplaceSel(L"psst");
  m_chat->SendChatLine();
  ASSERT_EQ(m_engine.chats.size(), 1u);
  EXPECT_EQ(m_engine.chats[0].recipient, kCarolId);
}

TEST_F(ChatWindow, PrivateFilter)
{
  Join(kBobId, "Bob", 1);
  Join(kCarolId, "Carol", 1);
  Settle();
  struct Case { bool privateOn; int selected; int sender; bool shown; };
  const Case cases[] = {
      {false, 1, kBobId, true},
      {true, 0, kBobId, true},    // "所有人" selected: every line
      {true, 2, kCarolId, true},  // the selected member's own lines
      {true, 2, kBobId, false},   // another member's lines are dropped
  };
  int n = 0;
  for (const Case& c : cases) {
    ::CheckDlgButton(m_chat->m_hWnd, IDC_CHAT_PRIVATE, c.privateOn ? BST_CHECKED : BST_UNCHECKED);
    m_chat->Recipients().SetCurSel(c.selected);
    const std::string marker = "line" + std::to_string(n++);
    Receive(c.sender, marker, Format(0, 200, "Arial"));
    EXPECT_EQ(DisplayText().find(std::wstring(marker.begin(), marker.end())) != std::wstring::npos, c.shown) << marker;
  }
}

TEST_F(ChatWindow, HostileLinesFromPeers)
{
  MessageBoxRecorder boxes;
  // Unknown faces show nothing and no message box; non-digits read as face 0.
  Receive(kBobId, "a\x07" "77b\x07" "xyc\x07", Format(0, 200, "Arial"));
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(FacesIn(m_chat->Display()), (std::vector<int>{0, 0}));
  EXPECT_NE(DisplayText().find(L"ab"), std::wstring::npos);
  // Too few items: dropped (and freed).
  auto* shortLine = new PStringArray;
  shortLine->AppendString("1");
  PostRecord(m_chat->m_hWnd, WM_CHAT_MESSAGE, std::unique_ptr<PStringArray>(shortLine));
  // A flood of faces shows at most the bound.
  std::string flood = "f";
  for (int i = 0; i < 80; ++i)
    flood += "\x07" "01";
  Receive(kBobId, flood, Format(0, 99999, "Arial"));
  const std::vector<int> faces = FacesIn(m_chat->Display());
  EXPECT_EQ(faces.size(), 2u + static_cast<size_t>(chatline::kMaxFacesPerLine));
  EXPECT_TRUE(boxes.texts.empty());
  // The run of faces, wider than the display, wraps between faces: the last
  // one sits inside the display, on a lower line than the first of the run.
  const std::vector<LONG> at = FacePositions(m_chat->Display());
  ASSERT_EQ(at.size(), faces.size());
  CRect display;
  m_chat->Display().GetClientRect(&display);
  const CPoint first = PositionOf(m_chat->Display(), at[2]);
  const CPoint last = PositionOf(m_chat->Display(), at.back());
  EXPECT_GT(chatline::kMaxFacesPerLine * 24, display.Width());  // faces are 24 pixels wide
  EXPECT_LT(last.x, display.right);
  EXPECT_GT(last.y, first.y);
  // The display still takes lines after a run of faces that must wrap.
  Receive(kBobId, "later", Format(0, 200, "Arial"));
  EXPECT_NE(DisplayText().find(L"later"), std::wstring::npos);
}

TEST_F(ChatWindow, DisplayIsEmptiedPastTheLineBound)
{
  for (int i = 0; i < 501; ++i)
    m_sink.OnChatMessage(kBobId, PString(("n" + std::to_string(i)).c_str()), Format(0, 200, "Arial"));
  Settle();
  ASSERT_NE(DisplayText().find(L"n500"), std::wstring::npos);
  EXPECT_GE(m_chat->Display().GetLineCount(), 501);
  Receive(kBobId, "after", Format(0, 200, "Arial"));
  EXPECT_EQ(m_chat->Display().GetLineCount(), 1);
  const std::wstring text = DisplayText();
  EXPECT_EQ(text.find(L"n500"), std::wstring::npos);
  EXPECT_NE(text.find(L"Bob: after"), std::wstring::npos);
  EXPECT_NE(text[0], L'\r');
  // A long line is cut, and the display keeps taking lines.
  Receive(kBobId, std::string(5000, 'w'), Format(0, 200, "Arial"));
  Receive(kBobId, "still", Format(0, 200, "Arial"));
  EXPECT_NE(DisplayText().find(L"still"), std::wstring::npos);
}

// Any process on the desktop can post the numbers of the messages that bring
// records to the chat window, the control panel and the status band, with
// whatever wParam and lParam: a number that names no waiting record does
// nothing (a wild pointer in wParam crashed the client before). The real
// records posted after them still arrive: they are the marker.
TEST_F(ChatWindow, RecordMessagesMadeUpElsewhereDoNothing)
{
  const HWND panel = m_frame->ControlPanel();
  ASSERT_NE(panel, nullptr);
  const HWND members = ::GetDlgItem(panel, IDC_PANEL_MEMBERS);
  const HWND status = m_frame->StatusBand()->m_hWnd;
  const HWND chat = m_chat->m_hWnd;
  const std::wstring displayBefore = DisplayText();
  const int recipientsBefore = m_chat->Recipients().GetCount();
  const LRESULT rowsBefore = ::SendMessageW(members, LVM_GETITEMCOUNT, 0, 0);
  std::vector<CString> statusBefore;
  for (int i = 0; i < 5; ++i)
    statusBefore.push_back(m_frame->StatusBand()->Text(i));

  const UINT messages[] = {WM_MEMBER_JOINED, WM_MEMBER_LEFT, WM_CHAT_MESSAGE, WM_CLOSE_MEMBER_VIDEO,
                           WM_CONFERENCE_STATUS, WM_OPEN_MEMBER_VIDEO, WM_SYNC_LAYOUT, WM_SYSTEM_TEXT,
                           WM_SPEAKING_REQUEST, WM_DATA_RIGHT_REQUEST};
  const WPARAM wild[] = {0x10, 0xDEADBEEF, ~WPARAM(0), 1, 2};
  std::thread outsider([&] {
    for (HWND window : {chat, panel, status})
      for (UINT message : messages)
        for (WPARAM value : wild)
          ::PostMessageW(window, message, value, static_cast<LPARAM>(value));
    Join(kBobId, "Bob", 1);
    m_sink.OnChatMessage(kBobId, "marker", Format(0, 200, "Arial"));
  });
  outsider.join();
  ASSERT_TRUE(PumpUntil([&] { return DisplayText().find(L"Bob: marker") != std::wstring::npos; }));
  Settle();

  // One line more, the marker; Bob once among the recipients and the members.
  const std::wstring display = DisplayText();
  ASSERT_EQ(display.compare(0, displayBefore.size(), displayBefore), 0);
  const std::wstring added = display.substr(displayBefore.size());
  EXPECT_EQ(added.find(L": "), added.rfind(L": ")) << "more than one line: " << std::string(CW2A(added.c_str()));
  ASSERT_EQ(m_chat->Recipients().GetCount(), recipientsBefore + 1);
  EXPECT_EQ(m_chat->Recipients().GetItemData(recipientsBefore), static_cast<DWORD_PTR>(kBobId));
  EXPECT_EQ(::SendMessageW(members, LVM_GETITEMCOUNT, 0, 0), rowsBefore + 1);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(m_frame->StatusBand()->Text(i), statusBefore[static_cast<size_t>(i)]) << "status text " << i;
}

TEST_F(ChatWindow, SystemLinesAndNotices)
{
  PostChatSystemText(CString(L"第一条"));
  m_sink.OnRollingText(0, "notice");
  Settle();
  std::wstring text = DisplayText();
  EXPECT_NE(text.find(L"系统消息: 第一条"), std::wstring::npos);
  const size_t notice = text.find(L"notice");
  ASSERT_NE(notice, std::wstring::npos);
  const CHARFORMATW f = FormatAt(m_chat->Display(), static_cast<LONG>(notice));
  EXPECT_EQ(f.crTextColor, 0u);
  EXPECT_EQ(f.yHeight, 200);
  ::CheckDlgButton(m_chat->m_hWnd, IDC_CHAT_SYSTEM, BST_UNCHECKED);
  PostChatSystemText(CString(L"第二条"));
  Settle();
  EXPECT_EQ(DisplayText().find(L"第二条"), std::wstring::npos);
}

TEST_F(ChatWindow, FacePickerInsertsTheFaceUnderTheMouse)
{
  m_chat->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHAT_FACE, BN_CLICKED), 0);
  CFaceDialog* picker = m_chat->FacePicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->IsWindowVisible());
  CRect client;
  picker->GetClientRect(&client);
  EXPECT_EQ(client.Width(), 251);
  // Forty yellow faces, once the picker has painted them on the screen.
  Pixels pixels;
  EXPECT_TRUE(PumpUntil([&] {
    picker->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pixels = Capture(picker->m_hWnd);
    return pixels.Count(0xFFCC00) > 40 * 100;
  }, 30000)) << "yellow pixels: " << pixels.Count(0xFFCC00);
  kivtest::SaveScreenshotPng(picker->m_hWnd, L"face_picker.png");
  picker->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3 * 25 + 5, 1 * 25 + 5));
  EXPECT_EQ(picker->HighlightedCell(), 13);
  picker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3 * 25 + 5, 1 * 25 + 5));
  EXPECT_FALSE(picker->IsWindowVisible());
  EXPECT_EQ(FacesIn(m_chat->Input()), std::vector<int>{13});
  // Outside the grid nothing is chosen.
  m_chat->ShowFacePicker();
  picker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 10));
  EXPECT_EQ(FacesIn(m_chat->Input()), std::vector<int>{13});
}

TEST_F(ChatWindow, FontDialogSetsTheFormatOfLaterLines)
{
  struct Hook
  {
    explicit Hook(AfxCommonDialogHook hook) { AfxSetCommonDialogHook(std::move(hook)); }
    ~Hook() { AfxSetCommonDialogHook(nullptr); }
  };
  LONG askedHeight = 0;
  DWORD askedFlags = 0;
  {
    Hook answer([&](CCommonDialog& dialog) -> INT_PTR {
      auto* font = dynamic_cast<CFontDialog*>(&dialog);
      if (font == nullptr)
        return IDCANCEL;
      askedHeight = font->m_lf.lfHeight;
      askedFlags = font->m_cf.Flags;
      lstrcpynW(font->m_lf.lfFaceName, L"黑体", LF_FACESIZE);
      font->m_lf.lfCharSet = GB2312_CHARSET;
      font->m_lf.lfWeight = FW_BOLD;
      font->m_cf.iPointSize = 160;
      font->m_cf.rgbColors = RGB(0, 128, 0);
      return IDOK;
    });
    m_chat->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHAT_FONT, BN_CLICKED),
                        reinterpret_cast<LPARAM>(::GetDlgItem(m_chat->m_hWnd, IDC_CHAT_FONT)));
  }
  // Asked for screen fonts with effects, from the input box's 10 points.
  HDC screen = ::GetDC(nullptr);
  EXPECT_EQ(askedHeight, -::MulDiv(200, ::GetDeviceCaps(screen, LOGPIXELSY), 1440));
  ::ReleaseDC(nullptr, screen);
  EXPECT_TRUE(askedFlags & CF_SCREENFONTS);
  EXPECT_TRUE(askedFlags & CF_EFFECTS);
  EXPECT_FALSE(askedFlags & CF_NOFACESEL);

  m_chat->Input().ReplaceSel(L"styled");
  m_chat->SendChatLine();
  ASSERT_EQ(m_engine.chats.size(), 1u);
  const ChatFormat& sent = m_engine.chats[0].format;
  EXPECT_EQ(sent.cbSize, 92u);
  EXPECT_EQ(sent.yHeight, 320);
  EXPECT_EQ(sent.crTextColor, static_cast<uint32_t>(RGB(0, 128, 0)));
  EXPECT_TRUE(sent.dwEffects & CFE_BOLD);
  EXPECT_STREQ(sent.szFaceName, "\xBA\xDA\xCC\xE5");  // 黑体 in the ANSI code page
  const size_t at = DisplayText().find(L"styled");
  ASSERT_NE(at, std::wstring::npos);
  const CHARFORMATW shown = FormatAt(m_chat->Display(), static_cast<LONG>(at));
  EXPECT_EQ(shown.yHeight, 320);
  EXPECT_EQ(shown.crTextColor, RGB(0, 128, 0));
  EXPECT_STREQ(shown.szFaceName, L"黑体");

  // A cancelled dialog leaves the format as it was.
  {
    Hook cancel([](CCommonDialog&) -> INT_PTR { return IDCANCEL; });
    m_chat->ChooseChatFont();
  }
  m_chat->Input().ReplaceSel(L"again");
  m_chat->SendChatLine();
  ASSERT_EQ(m_engine.chats.size(), 2u);
  EXPECT_EQ(m_engine.chats[1].format.yHeight, 320);
  EXPECT_EQ(m_engine.chats[1].format.crTextColor, static_cast<uint32_t>(RGB(0, 128, 0)));
}

// Face NN is a 24 x 24 picture in two frames: open eyes (a vertical bar of
// three pixels at columns 8 and 15, rows 8 to 10) and closed eyes (a
// horizontal bar at row 9); its ring (radius 9.2 to 10.5 around the centre)
// has the colour of its last digit, face 3 (200, 100, 0), face 7 (200, 0, 120).
// The preview is read from its own painting: the frame it paints is the one
// it counts, whatever the screen shows at that moment.
TEST_F(ChatWindow, FacePickerPlaysTheFaceUnderTheMouse)
{
  m_chat->ShowFacePicker();
  CFaceDialog* picker = m_chat->FacePicker();
  ASSERT_NE(picker, nullptr);
  CPictureEx& preview = picker->Preview();
  ASSERT_NE(preview.m_hWnd, nullptr);
  EXPECT_EQ(preview.GetDlgCtrlID(), IDC_FACE_PICTURE);
  EXPECT_FALSE(preview.IsWindowVisible());

  const unsigned kBlack = 0x000000, kYellow = 0xFFCC00;
  // Waits until the preview counts `frame`, then checks that it paints it.
  auto waitFor = [&](int frame, unsigned ring) {
    if (!PumpUntil([&] { return preview.GetCurrentFrame() == frame; }, 30000)) {
      ADD_FAILURE() << "the preview never reached frame " << frame;
      return false;
    }
    const Pixels p = Printed(preview.m_hWnd);
    if (p.width < 24 || p.height < 24) {
      ADD_FAILURE() << "the preview painted " << p.width << " x " << p.height;
      return false;
    }
    const unsigned eyeTop = p.At(8, 8), eyeSide = p.At(7, 9), seenRing = p.At(11, 2);
    EXPECT_EQ(seenRing, ring) << std::hex << "frame " << frame;
    EXPECT_EQ(eyeTop, frame == 0 ? kBlack : kYellow) << std::hex << "frame " << frame;
    EXPECT_EQ(eyeSide, frame == 0 ? kYellow : kBlack) << std::hex << "frame " << frame;
    return seenRing == ring && eyeTop == (frame == 0 ? kBlack : kYellow) &&
           eyeSide == (frame == 0 ? kYellow : kBlack);
  };

  // Face 13 (left half): plays in the top right corner, open eyes, then
  // closed, then open again as time goes on.
  picker->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3 * 25 + 5, 1 * 25 + 5));
  ASSERT_TRUE(preview.IsWindowVisible());
  EXPECT_TRUE(preview.IsPlaying());
  EXPECT_EQ(preview.GetFrameCount(), 2);
  CRect place;
  preview.GetWindowRect(&place);
  picker->ScreenToClient(&place);
  EXPECT_EQ(place, CRect(251 - 26, 0, 251, 26));
  ASSERT_TRUE(waitFor(0, 0xC86400));
  kivtest::SaveScreenshotPng(picker->m_hWnd, L"face_picker_preview.png");
  ASSERT_TRUE(waitFor(1, 0xC86400));
  kivtest::SaveScreenshotPng(picker->m_hWnd, L"face_picker_preview_blink.png");
  ASSERT_TRUE(waitFor(0, 0xC86400));

  // Face 27 (right half): the preview moves to the top left corner.
  picker->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(7 * 25 + 5, 2 * 25 + 5));
  preview.GetWindowRect(&place);
  picker->ScreenToClient(&place);
  EXPECT_EQ(place, CRect(0, 0, 26, 26));
  EXPECT_TRUE(waitFor(1, 0xC80078));

  // Below the grid nothing plays; hidden, the picker stops its picture.
  picker->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3 * 25 + 5, 100));
  EXPECT_FALSE(preview.IsWindowVisible());
  EXPECT_FALSE(preview.IsPlaying());
  picker->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(preview.IsPlaying());
  picker->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(picker->IsWindowVisible());
  EXPECT_FALSE(preview.IsPlaying());
  EXPECT_EQ(picker->HighlightedCell(), -1);
}

}  // namespace
