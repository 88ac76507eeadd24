/*
 * Runs the menu bar. OnInitDialog loads the menu, makes it owner-drawn and lays its top-level
 * items out left to right, and OnPaint draws each one through the menu's own DrawItem. A click
 * calls OpenItem, which tracks the item's pop-up. WM_INITMENUPOPUP then reads the engine's state
 * once through ReadContext and applies the framerules update rules to each command. OnMenuCommand
 * acts on the chosen command directly, or through a handler from the process-wide table that
 * SetCommandHandler fills.
 */
#include "MenuDlg.h"

#include <ptlib.h>
#include <shellapi.h>

#include <map>

#include "ClientColours.h"
#include "ClientMessages.h"
#include "ClientPaths.h"
#include "ControlRules.h"
#include "KIVProtocol.h"
#include "MainFrame.h"
#include "MainView.h"
#include "VideoPanelDlg.h"
#include "VideoPollingDlg.h"

using namespace framerules;

namespace {

// One table for the whole process, shared by every menu bar and made on first use, so it already
// exists whenever SetCommandHandler is called.
std::map<UINT, CMenuDlg::CommandHandler>& Handlers()
{
  static std::map<UINT, CMenuDlg::CommandHandler> handlers;
  return handlers;
}

// The width of a menu-bar item: measured by its text in the ANSI code
// page, as its bytes are what the item was designed for.
int BarItemWidth(const CString& text)
{
  // With a null buffer the call returns only the number of bytes the text needs. For example, two
  // CJK characters count as four bytes where the code page uses two bytes per character.
  const int bytes = ::WideCharToMultiByte(CP_ACP, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  return controlrules::MeasureMenuItem(controlrules::kMenuBarItem, bytes).width;
}

// The user manual beside the programs.
const wchar_t kManual[] = L"KIV视频会议软件终端使用手册1.0.chm";

// Adds a backslash only when the folder lacks one; an empty folder yields the bare name.
std::wstring ProgramFilePath(const wchar_t* name)
{
  std::wstring path = clientpaths::ProgramFolder();
  if (!path.empty() && path.back() != L'\\')
    path += L'\\';
  return path + name;
}

bool IsFile(const std::wstring& path)
{
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A missing path and a folder both count as not a file.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void OpenInShell(HWND owner, const wchar_t* path)
{
  ::ShellExecuteW(owner, L"open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

// Defaults to the shell call; replacing the pointer redirects every folder and program file the
// menu opens.
void (*CMenuDlg::ShellOpen)(HWND owner, const wchar_t* path) = OpenInShell;

BEGIN_MESSAGE_MAP(CMenuDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_INITMENUPOPUP()
  ON_WM_DESTROY()
  ON_COMMAND_RANGE(kCmdFirst, kCmdLast, &CMenuDlg::OnMenuCommand)
END_MESSAGE_MAP()

CMenuDlg::CMenuDlg(CKIVProtocol* engine, CMainFrame* frame) : CDialog(IDD, frame), m_engine(engine), m_frame(frame)
{
}

CMenuDlg::~CMenuDlg()
{
  // The window is destroyed only while it still exists, so destroying a bar that is already closed
  // does nothing.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    DestroyWindow();
}

void CMenuDlg::SetCommandHandler(UINT id, CommandHandler handler)
{
  // An empty handler removes the command's entry, so RunHandler reports the command as unhandled
  // again; setting an id a second time replaces the first handler.
  if (handler)
    Handlers()[id] = std::move(handler);
  else
    Handlers().erase(id);
}

BOOL CMenuDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  // One masked 24-pixel icon makes up the image list that the owner-drawn menu reads through
  // m_pImageList.
  m_images.Create(24, 24, ILC_COLOR24 | ILC_MASK, 1, 1);
  if (HICON icon = static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(275), IMAGE_ICON, 24, 24, 0)))
    m_images.Add(icon);
  m_menu.LoadMenu(IDR_MAIN_MENU);
  m_menu.m_pImageList = &m_images;
  // OnPaint draws no more than m_itemCount items; the count is zeroed before the menu is made
  // owner-drawn.
  m_menu.m_itemCount = 0;
  m_menu.MakeOwnerDraw(&m_menu, TRUE);
  int x = 4;
  // Items are laid out from x = 4, each 16 pixels wider than its measured text. Items measured at
  // 40 and 60 give the rectangles 4–60 and 60–136, and the window becomes 140 wide.
  for (int i = 0; i < m_menu.GetMenuItemCount(); ++i) {
    wchar_t text[256] = {};
    ::GetMenuStringW(m_menu.m_hMenu, static_cast<UINT>(i), text, 255, MF_BYPOSITION);
    const int width = BarItemWidth(text) + 16;
    m_itemRects.emplace_back(x, 0, x + width, kHeight);
    x += width;
  }
  // Only the size changes; the bar keeps its position and z-order.
  SetWindowPos(nullptr, 0, 0, x + 4, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CMenuDlg::OnDestroy()
{
  CDialog::OnDestroy();
  m_menu.DestroyMenu();
}

BOOL CMenuDlg::PreTranslateMessage(MSG* pMsg)
{
  // Enter and Escape are swallowed so that the dialog's default key handling cannot close the bar.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CMenuDlg::OnEraseBkgnd(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, clientcolours::kPanelBlue);
  return TRUE;
}

void CMenuDlg::OnPaint()
{
  CPaintDC dc(this);
  m_menu.m_barRight = 0;
  // Each top-level item is drawn by building the DRAWITEMSTRUCT that Windows would send, with this
  // paint context and the laid-out rectangle. The item whose pop-up is open (m_hot) is drawn
  // selected.
  for (size_t i = 0; i < m_itemRects.size() && i < static_cast<size_t>(m_menu.m_itemCount); ++i) {
    // The records of the top-level items, in menu order.
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    ::GetMenuItemInfoW(m_menu.m_hMenu, static_cast<UINT>(i), TRUE, &info);
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_MENU;
    draw.itemID = static_cast<UINT>(i);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = static_cast<int>(i) == m_hot ? ODS_SELECTED : 0;
    // For owner-drawn menu items, hwndItem carries the menu handle, as Windows itself fills it.
    draw.hwndItem = reinterpret_cast<HWND>(m_menu.m_hMenu);
    draw.hDC = dc.m_hDC;
    draw.rcItem = m_itemRects[i];
    draw.itemData = info.dwItemData;
    m_menu.DrawItem(&draw);
  }
}

CMenu* CMenuDlg::Popup(int index) const
{
  // FromHandle gives a temporary MFC wrapper that should not be kept beyond the current message.
  return CMenu::FromHandle(::GetSubMenu(m_menu.m_hMenu, index));
}

void CMenuDlg::OpenItem(int index)
{
  // Indices out of range are ignored.
  if (index < 0 || index >= ItemCount())
    return;
  // The item is painted hot before the pop-up opens, because TrackPopupMenu does not return until
  // the pop-up closes.
  m_hot = index;
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CRect item = m_itemRects[static_cast<size_t>(index)];
  // The pop-up opens at the item's lower-left corner, in screen coordinates.
  ClientToScreen(&item);
  ::TrackPopupMenu(::GetSubMenu(m_menu.m_hMenu, index), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, item.left,
                   item.bottom, 0, m_hWnd, nullptr);
  // After the pop-up closes, the highlight is cleared. A command chosen in the pop-up may have
  // destroyed the window, so the bar is repainted only if it still exists.
  m_hot = -1;
  if (::IsWindow(m_hWnd))
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CMenuDlg::OnLButtonDown(UINT, CPoint point)
{
  // A click outside every item does nothing.
  for (int i = 0; i < ItemCount(); ++i)
    if (m_itemRects[static_cast<size_t>(i)].PtInRect(point)) {
      OpenItem(i);
      return;
    }
}

MenuContext CMenuDlg::ReadContext() const
{
  // Each field is read from the engine at the time of the call. An unreadable conference gives
  // mode 0, and a missing video panel gives layout 8, the same layout kCmdDefaultLayout sets.
  MenuContext c;
  ConferenceRecord info;
  c.infoRead = m_engine->GetConferenceInfo(&info) == 0;
  c.conferenceMode = c.infoRead ? info.conferenceMode : 0;
  c.chairman = m_engine->IsChairman();
  c.speaking = m_engine->IsSpeaking();
  c.dataRight = m_engine->HasDataOperationRight();
  c.recording = m_engine->IsRecording();
  c.polling = m_engine->IsVideoPolling();
  c.locked = m_engine->IsConferenceLocked();
  CVideoPanelDlg* panel = m_frame != nullptr ? m_frame->VideoPanel() : nullptr;
  c.layoutMode = panel != nullptr ? panel->LayoutMode() : 8;
  c.dataLayout = m_engine->GetDataConferenceLayout();
  return c;
}

void CMenuDlg::UpdatePopup(CMenu* popup)
{
  if (popup == nullptr)
    return;
  // The context is read once per pop-up. Each command in the range kCmdFirst–kCmdLast then gets
  // its enabled and checked state, and its text when the rule gives one; other items are left
  // alone.
  const MenuContext context = ReadContext();
  for (int pos = 0; pos < popup->GetMenuItemCount(); ++pos) {
    const UINT id = popup->GetMenuItemID(pos);
    if (id < kCmdFirst || id > kCmdLast)
      continue;
    const MenuState s = UpdateMenuCommand(id, context);
    ::EnableMenuItem(popup->m_hMenu, id, MF_BYCOMMAND | (s.enabled ? MF_ENABLED : MF_GRAYED));
    ::CheckMenuItem(popup->m_hMenu, id, MF_BYCOMMAND | (s.checked ? MF_CHECKED : MF_UNCHECKED));
    if (s.text == nullptr)
      continue;
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_FTYPE;
    ::GetMenuItemInfoW(popup->m_hMenu, static_cast<UINT>(pos), TRUE, &info);
    auto* record = reinterpret_cast<CCustomMenu::ItemRecord*>(info.dwItemData);
    // Items without an owner-draw record, or whose record already holds this text, are skipped, so
    // unchanged items are not measured again.
    if (record == nullptr || record->text == s.text)
      continue;
    record->text = s.text;
    // Setting the item again makes the menu measure it afresh.
    ::SetMenuItemInfoW(popup->m_hMenu, static_cast<UINT>(pos), TRUE, &info);
  }
}

void CMenuDlg::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
  // The window's system menu is left to the system.
  if (!bSysMenu)
    UpdatePopup(pPopupMenu);
}

bool CMenuDlg::Ask(const wchar_t* question)
{
  return MessageBox(question, L"提示", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CMenuDlg::Notice(const wchar_t* text) { MessageBox(text, L"提示", MB_OK | MB_ICONINFORMATION); }

bool CMenuDlg::RunHandler(UINT id)
{
  // Returns false when no handler is set, which lets callers fall back to a built-in action. The
  // handler is copied before the call, so it stays alive even if it replaces or removes its own
  // entry in the table.
  auto it = Handlers().find(id);
  if (it == Handlers().end())
    return false;
  CommandHandler handler = it->second;  // a handler may replace itself
  handler(this);
  return true;
}

void CMenuDlg::OpenFolder(const PString& folder)
{
  const std::wstring path = clientpaths::SettingToWide(folder);
  // An empty setting opens nothing, and a folder that does not exist yet is created first.
  if (path.empty())
    return;
  if (!clientpaths::IsFolder(path))
    clientpaths::MakeFolder(path);
  // Only a folder is ever handed to the shell.
  if (clientpaths::IsFolder(path))
    ShellOpen(m_hWnd, path.c_str());
}

void CMenuDlg::OpenProgramFile(const wchar_t* name)
{
  const std::wstring path = ProgramFilePath(name);
  ShellOpen(m_hWnd, path.c_str());
}

void CMenuDlg::OwnRight(bool speakingRight)
{
  // A right that is not held is applied for. A right that is held is given up only by a
  // non-chairman who confirms, so through this path the chairman keeps both rights.
  const int own = m_engine->GetLocalMemberId();
  const bool holds = speakingRight ? m_engine->IsSpeaking() : m_engine->HasDataOperationRight();
  if (!holds) {
    if (speakingRight)
      m_engine->ApplyForSpeaking(own);
    else
      m_engine->ApplyDataOperationRight(own);
    return;
  }
  if (m_engine->IsChairman()) {
    Notice(speakingRight ? L"主席不能放弃发言权!" : L"主席不能放弃数据操作权!");
    return;
  }
  if (MessageBox(speakingRight ? L"您确定放弃数发言权吗?" : L"您确定放弃数据操作权吗?", L"提示",
                 MB_YESNO | MB_ICONQUESTION) == IDNO)
    return;
  if (speakingRight)
    m_engine->CancelSpeaking(own);
  else
    m_engine->CancelDataOperationRight(own);
}

void CMenuDlg::ChairmanMode(bool sync)
{
  // Non-chairmen and an unreadable conference do nothing. Otherwise the rules give the start and
  // stop calls for the current mode, and they are made in the order given.
  if (!m_engine->IsChairman())
    return;
  ConferenceRecord info;
  if (m_engine->GetConferenceInfo(&info) != 0)
    return;
  const ModeSteps steps = sync ? ChairmanSyncSteps(info.conferenceMode) : SpeechModeSteps(info.conferenceMode);
  for (int i = 0; i < steps.count; ++i) {
    switch (steps.steps[i]) {
    case ModeStep::StartSync: m_engine->StartChairmanSync(); break;
    case ModeStep::StopSync: m_engine->StopChairmanSync(); break;
    case ModeStep::StartSpeech: m_engine->StartChairmanSpeechMode(); break;
    case ModeStep::StopSpeech: m_engine->StopChairmanSpeechMode(); break;
    }
  }
}

void CMenuDlg::OnMenuCommand(UINT id)
{
  // The video panel and the control panel may both be missing; every use below checks for them.
  CVideoPanelDlg* panel = m_frame != nullptr ? m_frame->VideoPanel() : nullptr;
  const HWND controlPanel = m_frame != nullptr ? m_frame->ControlPanel() : nullptr;
  // The chairman's commands act for the chairman only, whatever the menu showed.
  if (IsChairmanCommand(id) && !m_engine->IsChairman())
    return;

  switch (id) {
  case kCmdRecordingFolder:
    OpenFolder(m_engine->GetRecordingFolder());
    return;
  case kCmdDownloadFolder:
    OpenFolder(m_engine->GetDownloadFolder());
    return;
  case kCmdMediaPlayer:
    OpenProgramFile(L"reelo.exe");
    return;
  case kCmdQuit:
    if (Ask(L"您确定退出会议吗?"))
      QuitConference();
    return;
  case kCmdSpeak:
    OwnRight(true);
    return;
  case kCmdDataRight:
    OwnRight(false);
    return;
  // A running recording stops on any answer but No, and the control panel is told; with no
  // recording running, the recorder's handler runs.
  case kCmdRecord:
    if (m_engine->IsRecording()) {
      if (MessageBox(L"您确定停止会议录制吗?", L"提示", MB_YESNO | MB_ICONQUESTION) != IDNO) {
        m_engine->StopRecording();
        if (controlPanel != nullptr)
          ::SendMessageW(controlPanel, WM_RECORDING_STOPPED, 0, 0);
      }
      return;
    }
    RunHandler(id);  // the recorder dialog
    return;
  // Polling is stopped by posting to the control panel, so the stop runs after this command
  // returns. Starting polling needs layout changes to be allowed, and the built-in polling dialog
  // is used only when no handler is set.
  case kCmdPolling:
    if (m_engine->IsVideoPolling()) {
      if (MessageBox(L"您确定停止视频轮询吗?", L"提示", MB_YESNO | MB_ICONQUESTION) != IDNO && controlPanel != nullptr)
        ::PostMessageW(controlPanel, WM_STOP_VIDEO_POLLING, 0, 0);
    } else if (m_engine->IsLayoutChangeAllowed()) {
      if (!RunHandler(id) && panel != nullptr) {
        CVideoPollingDlg dialog(m_engine, panel->WindowCount(), controlPanel, this);
        dialog.DoModal();
      }
    } else {
      Notice(L"主席同步或主讲模式下不允许视频轮询!");
    }
    return;
  // Nothing happens while the conference info cannot be read. In a non-zero mode only the chairman
  // may act, by giving up the chair after confirming. In mode 0 a non-chairman goes to the apply
  // handler.
  case kCmdChairman: {
    ConferenceRecord info;
    if (m_engine->GetConferenceInfo(&info) != 0)
      return;
    const bool chairman = m_engine->IsChairman();
    if (info.conferenceMode != 0 && !chairman)
      return;
    if (chairman) {
      if (Ask(L"您确定放弃主席权吗?"))
        m_engine->ReleaseChairman();
      return;
    }
    RunHandler(id);  // the apply-for-chairman dialog
    return;
  }
  case kCmdChairmanSync:
    ChairmanMode(true);
    return;
  case kCmdSpeechMode:
    ChairmanMode(false);
    return;
  case kCmdMuteAll:
    m_engine->MuteAllMembers();
    return;
  case kCmdCancelAllData:
    m_engine->CancelAllDataOperationRights();
    return;
  // Toggles the lock from its current state.
  case kCmdLock:
    m_engine->LockConference(!m_engine->IsConferenceLocked());
    return;
  case kCmdDefaultLayout:
    if (panel != nullptr)
      panel->ChangeLayout(8);
    return;
  case kCmdFullScreenLayout:
    if (panel != nullptr)
      panel->OpenFullScreenLayout(true);
    return;
  case kCmdManual:
    // The shell would open nothing and say nothing for a manual that is gone.
    if (IsFile(ProgramFilePath(kManual)))
      OpenProgramFile(kManual);
    else
      Notice(L"用户手册文件不存在, 请您重新安装本软件!");
    return;
  default:
    break;
  }
  // Layout commands map to layout numbers by their offset, so kCmdLayoutFirst + 3 gives layout 3.
  if (id >= kCmdLayoutFirst && id <= kCmdLayoutLast) {
    if (panel != nullptr)
      panel->ChangeLayout(static_cast<int>(id - kCmdLayoutFirst));
    return;
  }
  // A data-tab command sends its offset from kCmdDataTabFirst to the main view as the WPARAM.
  // SendMessage waits until the view has handled it.
  if (id >= kCmdDataTabFirst && id <= kCmdDataTabLast) {
    if (m_frame != nullptr && m_frame->MainView() != nullptr)
      m_frame->MainView()->SendMessage(WM_DATA_LAYOUT, id - kCmdDataTabFirst, 0);
    return;
  }
  // Invite, kick, the settings pages and the about box open dialogs of
  // their own.
  RunHandler(id);
}
