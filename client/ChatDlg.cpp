/*
 * The chat window: it shows member chat lines, server notices and the client's own system lines,
 * and it sends the typed line through the engine. Other threads reach it through g_chatWindow and
 * through messages whose wParam identifies a record in m_inbox; each handler Takes its record by
 * message and wParam. Received lines and the user's own sent lines go through ShowChatLine into
 * AppendLine. AppendLine clears the display when chatline::MustClear says so, then writes a
 * time-stamped header followed by the text in the line's format. The recipient box holds item data
 * 0 for everyone, plus one member id per joined member, kept current by the join and leave
 * messages.
 */
#include "ChatDlg.h"

#include <atomic>
#include <ctime>

#include "ClientMessages.h"
#include "ClientOptions.h"
#include "ClientPaths.h"
#include "KIVProtocol.h"
#include "resource.h"

namespace {

// Handle of the live chat window, or null; atomic because PostChatSystemText reads it from any
// thread while OnInitDialog and OnDestroy set and clear it.
std::atomic<HWND> g_chatWindow{nullptr};

// Colour of the 3-pixel band that OnPaint draws along the bottom edge.
const COLORREF kBandColour = RGB(186, 211, 252);
// Background of the dialog's controls other than the recipient box; their text is drawn white on
// it.
const COLORREF kControlColour = RGB(108, 136, 211);

// The header of a line: plain 10-point "宋体", blue for chat, red for system lines.
CHARFORMATW HeaderFormat(bool system)
{
  // Zero effects with bold, italic and underline in the mask switches those off; yHeight 200 twips
  // is 10 points.
  CHARFORMATW format = {};
  format.cbSize = sizeof format;
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_FACE | CFM_COLOR | CFM_SIZE;
  format.dwEffects = 0;
  format.yHeight = 200;
  format.crTextColor = system ? RGB(255, 0, 0) : RGB(0, 0, 255);
  wcscpy(format.szFaceName, L"宋体");
  return format;
}

// Copies the received format field by field; the face name is converted from ANSI and cut to
// LF_FACESIZE-1 characters, and the zeroed struct keeps the terminator.
CHARFORMATW FromChatFormat(const chatline::Format& in)
{
  CHARFORMATW format = {};
  format.cbSize = sizeof format;
  format.dwMask = in.mask;
  format.dwEffects = in.effects;
  format.yHeight = in.height;
  format.yOffset = in.offset;
  format.crTextColor = in.colour;
  format.bCharSet = in.charSet;
  format.bPitchAndFamily = in.pitchAndFamily;
  const std::wstring face = clientpaths::AnsiToWide(in.faceName.c_str());
  wcsncpy(format.szFaceName, face.c_str(), LF_FACESIZE - 1);
  return format;
}

}  // namespace

// Copies the text into a record posted to the chat window; the UI thread takes it in OnSystemText.
void PostChatSystemText(const CString& text)
{
  const HWND chat = g_chatWindow.load();
  if (chat == nullptr)
    return;
  PostRecord(chat, WM_SYSTEM_TEXT, std::make_unique<CString>(text));
}

BEGIN_MESSAGE_MAP(CChatDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_CHAT_SEND, &CChatDlg::OnSendClicked)
  ON_BN_CLICKED(IDC_CHAT_FONT, &CChatDlg::ChooseChatFont)
  ON_BN_CLICKED(IDC_CHAT_FACE, &CChatDlg::ShowFacePicker)
  ON_MESSAGE(WM_MEMBER_JOINED, &CChatDlg::OnMemberJoined)
  ON_MESSAGE(WM_MEMBER_LEFT, &CChatDlg::OnMemberLeft)
  ON_MESSAGE(WM_CHAT_MESSAGE, &CChatDlg::OnChatMessage)
  ON_MESSAGE(WM_SYSTEM_TEXT, &CChatDlg::OnSystemText)
END_MESSAGE_MAP()

CChatDlg::CChatDlg(CKIVProtocol* engine, CWnd* pParent)
  : CDialog(IDD, pParent), m_engine(engine)
{
}

CChatDlg::~CChatDlg() = default;

HWND CChatDlg::ChatWindowHandle()
{
  return g_chatWindow.load();
}

BOOL CChatDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_display.SubclassDlgItem(IDC_CHAT_DISPLAY, this);
  m_input.SubclassDlgItem(IDC_CHAT_INPUT, this);
  m_recipients.SubclassDlgItem(IDC_CHAT_RECIPIENT, this);
  m_privateCheck.SubclassDlgItem(IDC_CHAT_PRIVATE, this);
  m_systemCheck.SubclassDlgItem(IDC_CHAT_SYSTEM, this);
  m_fontButton.SubclassDlgItem(IDC_CHAT_FONT, this);
  m_sendButton.SubclassDlgItem(IDC_CHAT_SEND, this);
  m_faceButton.SubclassDlgItem(IDC_CHAT_FACE, this);
  m_fontButton.SetSkin(IDB_FONT_NORMAL, IDB_FONT_DOWN);
  m_sendButton.SetSkin(IDB_SEND_NORMAL, IDB_SEND_DOWN);
  m_faceButton.SetSkin(IDB_FACE_NORMAL, IDB_FACE_DOWN);
  m_faceButton.ShowWindow(SW_HIDE);

  // Notice format: the input's default format forced to black (auto colour off, colour 0) at 10
  // points; notices are shown in it, and the input starts with it.
  m_input.GetDefaultCharFormat(m_noticeFormat);
  m_noticeFormat.dwMask |= CFM_COLOR | CFM_SIZE;
  m_noticeFormat.dwEffects &= ~CFE_AUTOCOLOR;
  m_noticeFormat.crTextColor = 0;
  m_noticeFormat.yHeight = 200;
  m_input.SetDefaultCharFormat(m_noticeFormat);
  m_input.LimitText(100);
  // The display is emptied by the line bounds long before this limit.
  m_display.LimitText(chatline::kMaxChars * 2);

  // Item 0 is everyone, with data 0; 0 is the recipient id sent for everyone, and OnMemberLeft
  // starts at item 1 so this entry is never removed.
  const int all = m_recipients.AddString(L"所有人");
  m_recipients.SetItemData(all, 0);
  m_recipients.SetCurSel(all);
  m_systemCheck.SetCheck(BST_CHECKED);
  m_display.SetBackgroundColor(FALSE, RGB(255, 255, 255));
  m_input.SetBackgroundColor(FALSE, RGB(255, 255, 255));

  m_bar = std::make_unique<CTelescopicBar>(0, 0);
  m_bar->Create(this, CRect(0, 0, 0, 0));

  // The inbox is opened before the handle is published, so other threads can only post here once
  // it is open.
  m_inbox.Open(m_hWnd);
  g_chatWindow = m_hWnd;
  // Set before the explicit OnSize call, which lays the controls out; WM_SIZE messages arriving
  // earlier are ignored.
  m_initialised = true;
  CRect client;
  GetClientRect(&client);
  OnSize(SIZE_RESTORED, client.Width(), client.Height());
  return TRUE;
}

void CChatDlg::OnDestroy()
{
  // Clears the shared handle only if it still names this window.
  if (g_chatWindow.load() == m_hWnd)
    g_chatWindow = nullptr;
  // Records posted but not yet handled go with the inbox.
  m_inbox.Close();
  if (m_facePicker && m_facePicker->GetSafeHwnd() != nullptr)
    m_facePicker->DestroyWindow();
  CDialog::OnDestroy();
}

BOOL CChatDlg::PreTranslateMessage(MSG* pMsg)
{
  // Enter sends the line from anywhere in the dialog instead of breaking the line; Escape is
  // swallowed, and OnCancel is empty too.
  if (pMsg->message == WM_KEYDOWN) {
    if (pMsg->wParam == VK_RETURN) {
      SendChatLine();
      return TRUE;
    }
    if (pMsg->wParam == VK_ESCAPE)
      return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CChatDlg::OnSendClicked()
{
  SendChatLine();
  m_input.SetFocus();
}

void CChatDlg::SendChatLine()
{
  CString text;
  m_input.GetEncodedText(text);
  // An empty input sends nothing and leaves the input as it is.
  if (text.IsEmpty())
    return;
  CHARFORMATW format;
  m_input.GetDefaultCharFormat(format);
  chatline::Format own;
  own.mask = format.dwMask;
  own.effects = format.dwEffects;
  own.height = format.yHeight;
  own.offset = format.yOffset;
  own.colour = format.crTextColor;
  own.charSet = format.bCharSet;
  own.pitchAndFamily = format.bPitchAndFamily;
  own.faceName = clientpaths::WideToAnsi(format.szFaceName);
  // The input's default format is copied into the wire format sent with the line.
  const ChatFormat chatFormat = chatline::ToChatFormat(format.cbSize, own);
  const int selected = m_recipients.GetCurSel();
  // No selection means recipient 0, everyone.
  const int recipient = selected >= 0 ? static_cast<int>(m_recipients.GetItemData(selected)) : 0;
  const std::string narrow = clientpaths::WideToAnsi(text.GetString());
  // The own line is echoed only when the engine returns 0, but the input is cleared either way, so
  // text from a failed send is lost.
  if (m_engine != nullptr && m_engine->SendChatMessage(recipient, PString(narrow.c_str()), chatFormat) == 0)
    ShowChatLine(m_engine->GetLocalMemberId(), text, format);
  m_input.SetWindowText(L"");
}

// Own id gives a fixed self label; another id gives the engine's member name when the lookup
// returns 0 and the ids match; otherwise the name is empty.
CString CChatDlg::NameOf(int senderId) const
{
  if (m_engine == nullptr)
    return CString();
  if (senderId == m_engine->GetLocalMemberId())
    return CString(L"我自己");
  MemberRecord member;
  if (m_engine->GetMemberInfo(&member, senderId) == 0 && member.memberId == senderId)
    return CString(clientpaths::Utf8ToWide(member.name).c_str());
  return CString();
}

void CChatDlg::AppendLine(const CString& name, bool system, CHARFORMATW& format, const CString& text, bool fromPeer)
{
  // Line count and length decide whether MustClear empties the display first; a trailing empty
  // line is not counted.
  long lines = m_display.GetLineCount();
  const long length = m_display.GetTextLengthEx();
  // A last line that is empty does not count.
  if (lines > 0) {
    const int lastStart = m_display.LineIndex(static_cast<int>(lines - 1));
    if (lastStart >= 0 && m_display.LineLength(lastStart) == 0)
      --lines;
  }
  if (chatline::MustClear(lines, length)) {
    m_display.SetWindowText(L"");
    // After clearing, the next header starts without a line break.
    m_needsLineBreak = false;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_s(&local, &now);
  CString header;
  // Only lines after the first get a leading newline, so a header reads like "\n09:05:03 name: ".
  header.Format(m_needsLineBreak ? L"\n%02d:%02d:%02d %s: " : L"%02d:%02d:%02d %s: ", local.tm_hour, local.tm_min,
                local.tm_sec, name.GetString());
  const LONG end = m_display.GetTextLengthEx();
  // Moving the caret to the end makes the header and text append, whatever the user had selected.
  m_display.SetSel(end, end);
  CHARFORMATW headerFormat = HeaderFormat(system);
  m_display.SetSelectionCharFormat(headerFormat);
  m_display.ReplaceSel(header.GetString());
  // The header is written in the header format, then the text in the line's own format.
  m_display.SetSelectionCharFormat(format);
  m_display.InsertEncodedText(text, fromPeer);
  // Scrolling to the bottom is posted, so it is handled after this call returns.
  m_display.PostMessage(WM_VSCROLL, SB_BOTTOM, 0);
  m_needsLineBreak = true;
}

void CChatDlg::ShowChatLine(int senderId, const CString& text, CHARFORMATW& format, bool fromPeer)
{
  AppendLine(NameOf(senderId), false, format, text, fromPeer);
}

void CChatDlg::ShowSystemLine(const CString& text)
{
  // System lines are dropped while the system check box is cleared.
  if (m_systemCheck.GetCheck() != BST_CHECKED)
    return;
  CHARFORMATW format = HeaderFormat(true);
  AppendLine(CString(L"系统消息"), true, format, text, true);
}

LRESULT CChatDlg::OnMemberJoined(WPARAM wParam, LPARAM)
{
  std::unique_ptr<PStringArray> items = m_inbox.Take<PStringArray>(WM_MEMBER_JOINED, wParam);
  // Expects at least three fields: [0] member id, [1] UTF-8 name, [2] a value that must be
  // nonzero.
  if (!items || items->GetSize() < 3)
    return 0;
  const int id = CClientOptions::ToInt((*items)[0]);
  const int value = CClientOptions::ToInt((*items)[2]);
  // Skips a zero value, the user's own id, id 0 (the everyone entry) and any id already listed, so
  // no member appears twice.
  if (value == 0 || (m_engine != nullptr && id == m_engine->GetLocalMemberId()) || id == 0)
    return 0;
  for (int i = 0; i < m_recipients.GetCount(); ++i)
    if (static_cast<int>(m_recipients.GetItemData(i)) == id)
      return 0;
  const int index = m_recipients.AddString(clientpaths::Utf8ToWide((*items)[1]).c_str());
  // Casting through unsigned keeps the 32-bit id, so the int casts on reading give the same id
  // back.
  m_recipients.SetItemData(index, static_cast<DWORD_PTR>(static_cast<unsigned>(id)));
  return 0;
}

LRESULT CChatDlg::OnMemberLeft(WPARAM wParam, LPARAM)
{
  std::unique_ptr<PStringArray> items = m_inbox.Take<PStringArray>(WM_MEMBER_LEFT, wParam);
  if (!items || items->GetSize() < 1)
    return 0;
  const int id = CClientOptions::ToInt((*items)[0]);
  // Starts at item 1 so the everyone entry stays; a selected member's entry hands the selection to
  // everyone before it is deleted.
  for (int i = 1; i < m_recipients.GetCount(); ++i) {
    if (static_cast<int>(m_recipients.GetItemData(i)) == id) {
      if (m_recipients.GetCurSel() == i)
        m_recipients.SetCurSel(0);
      m_recipients.DeleteString(static_cast<UINT>(i));
      break;
    }
  }
  return 0;
}

LRESULT CChatDlg::OnChatMessage(WPARAM wParam, LPARAM)
{
  std::unique_ptr<PStringArray> items = m_inbox.Take<PStringArray>(WM_CHAT_MESSAGE, wParam);
  chatline::Line line;
  if (!items || !chatline::Read(*items, line))
    return 0;
  // Notices use the fixed notice format; other lines rebuild the sender's format.
  CHARFORMATW format = line.notice ? m_noticeFormat : FromChatFormat(line.format);
  const int selected = m_recipients.GetCurSel();
  const int recipient = selected >= 0 ? static_cast<int>(m_recipients.GetItemData(selected)) : 0;
  // With the private box checked and a member chosen, only that member's lines are shown; the
  // user's own sent lines bypass this filter.
  if (m_privateCheck.GetCheck() == BST_CHECKED && recipient != 0 && recipient != line.senderId)
    return 0;
  ShowChatLine(line.senderId, CString(clientpaths::AnsiToWide(line.text.GetPointer()).c_str()), format, true);
  return 0;
}

LRESULT CChatDlg::OnSystemText(WPARAM wParam, LPARAM)
{
  std::unique_ptr<CString> text = m_inbox.Take<CString>(WM_SYSTEM_TEXT, wParam);
  if (text)
    ShowSystemLine(*text);
  return 0;
}

void CChatDlg::OnFaceChosen(void* user, int face)
{
  // user is the CChatDlg passed to SetFaceCallback when the picker was created.
  auto* self = static_cast<CChatDlg*>(user);
  const HRESULT hr = self->m_input.InsertFace(face);
  if (FAILED(hr))
    CRichEditCtrlEx::ReportFailure(self->m_hWnd, hr);
  self->m_input.SetFocus();
}

void CChatDlg::ShowFacePicker()
{
  // The picker is created once and reused; each call only moves and shows it.
  if (!m_facePicker) {
    m_facePicker = std::make_unique<CFaceDialog>(this);
    m_facePicker->Create(CFaceDialog::IDD, this);
    m_facePicker->SetFaceCallback(&CChatDlg::OnFaceChosen, this);
  }
  CRect window;
  GetWindowRect(&window);
  // Places the picker at fixed offsets from the chat window's left and bottom edges, keeping its
  // size and z-order.
  m_facePicker->SetWindowPos(nullptr, window.left + 178, window.bottom - 153, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  m_facePicker->ShowWindow(SW_SHOW);
}

void CChatDlg::ChooseChatFont()
{
  CHARFORMATW format;
  m_input.GetDefaultCharFormat(format);
  CFontDialog dialog(format, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
  if (dialog.DoModal() != IDOK)
    return;
  // Only what the user chose changes; the rest of the format stays.
  CHARFORMATW chosen = {};
  dialog.GetCharFormat(chosen);
  m_input.SetDefaultCharFormat(chosen);
}

void CChatDlg::OnSize(UINT nType, int w, int h)
{
  CDialog::OnSize(nType, w, h);
  // WM_SIZE arriving before OnInitDialog finishes is ignored, because the controls are not
  // subclassed yet.
  if (!m_initialised)
    return;
  auto place = [this](int id, int x, int y, int cw, int ch) {
    if (HWND item = ::GetDlgItem(m_hWnd, id))
      ::MoveWindow(item, x, y, cw, ch, FALSE);
  };
  // For a 300x400 client area the input sits at y 372 and is 225 wide, and the send button starts
  // at x 235.
  place(IDC_CHAT_INPUT, 0, h - 28, w - 75, 23);
  place(IDC_CHAT_SEND, w - 65, h - 27, 60, 22);
  place(IDC_CHAT_TO_LABEL, 4, h - 47, 38, 16);
  place(IDC_CHAT_RECIPIENT, 43, h - 51, 100, 20);
  place(IDC_CHAT_FONT, 153, h - 51, 20, 20);
  place(IDC_CHAT_PRIVATE, 178, h - 49, 13, 18);
  place(IDC_CHAT_PRIVATE_LABEL, 194, h - 47, 30, 16);
  place(IDC_CHAT_SYSTEM, 233, h - 49, 13, 18);
  place(IDC_CHAT_SYSTEM_LABEL, 249, h - 47, 50, 16);
  place(IDC_CHAT_DISPLAY, 0, 7, w, h - 61);
  // The bar is a 6-pixel strip across the top, above the display, which starts at y 7.
  if (m_bar && m_bar->m_hWnd != nullptr)
    m_bar->MoveWindow(0, 0, w, 6, FALSE);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CChatDlg::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(0, client.bottom - 3, client.Width(), 3, kBandColour);
}

HBRUSH CChatDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT)
{
  // The recipient box keeps the system window brush; every other control gets the blue brush, a
  // transparent background and white text.
  if (pWnd != nullptr && pWnd->m_hWnd == m_recipients.m_hWnd)
    return ::GetSysColorBrush(COLOR_WINDOW);
  // The brush is created on first use and then owned by m_controlBrush.
  if (m_controlBrush.GetSafeHandle() == nullptr)
    m_controlBrush.CreateSolidBrush(kControlColour);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 255, 255));
  return static_cast<HBRUSH>(m_controlBrush.GetSafeHandle());
}
