// The control panel's handling of the conference's events (rights, the
// chairman, recording, polling, the synchronised layout, the end of the
// conference and the requests that need the chairman's answer), its hot
// keys and its reading of the launcher's media-server list.
#include "ControlPanelDlg.h"

#include <ptlib.h>

#include <memory>

#include "ChatDlg.h"
#include "ClientMessages.h"
#include "ClientPaths.h"
#include "ConferenceApp.h"
#include "ExitConferenceDlg.h"
#include "KIVProtocol.h"
#include "MainFrame.h"
#include "PanelRules.h"
#include "TipDialog.h"
#include "VideoPanelDlg.h"
#include "VideoRenderDlg.h"

using namespace panelrules;

namespace {

// Reads the two hot keys from the application's PConfig, each as a modifier integer (missing means
// 0) and a key string. When the application is not a CConferenceApp or has no configuration, every
// field keeps its default of zero modifiers and an empty key.
CControlPanelDlg::HotKeySettings ConfiguredHotKeys()
{
  CControlPanelDlg::HotKeySettings keys;
  auto* app = dynamic_cast<CConferenceApp*>(AfxGetApp());
  PConfig* config = app != nullptr ? app->Configuration() : nullptr;
  if (config == nullptr)
    return keys;
  keys.captureModifiers = static_cast<int>(config->GetInteger("key_catch_screen_0", 0));
  keys.captureKey = clientpaths::SettingToWide(config->GetString("key_catch_screen_1"));
  keys.fullScreenModifiers = static_cast<int>(config->GetInteger("key_full_screen_layout_0", 0));
  keys.fullScreenKey = clientpaths::SettingToWide(config->GetString("key_full_screen_layout_1"));
  return keys;
}

// A tip over the panel for the chairman to answer; it frees itself.
void TipForRequest(CWnd* parent, int kind, const CString& text, int memberId, int displayMs)
{
  // The tip is shown only when the parent is a CControlPanelDlg, because it needs that panel's
  // engine. Any other parent drops the request without a word.
  auto* panel = dynamic_cast<CControlPanelDlg*>(parent);
  if (panel != nullptr)
    CTipDialog::Show(parent, kind, text, memberId, displayMs, panel->Engine());
}

// The countdown ends the client itself.
void CountdownWhenKicked(CWnd* parent)
{
  CExitConferenceDlg dialog(parent);
  dialog.DoModal();
}

}  // namespace

// The hooks default to the functions above, and tests can replace them. When ReadHotKeys is null,
// RegisterHotKeys uses default settings; when a std::function is empty, OnRightRequest and
// OnKicked do nothing.
CControlPanelDlg::HotKeySettings (*CControlPanelDlg::ReadHotKeys)() = ConfiguredHotKeys;
std::function<void(CWnd*, int, const CString&, int, int)> CControlPanelDlg::showRightRequest = TipForRequest;
std::function<void(CWnd*)> CControlPanelDlg::runKickedCountdown = CountdownWhenKicked;
// OpenServerBlock looks up both objects by name, so these names must match the ones the other
// process uses. OpenMutexW fails when no mutex of that name exists, and CreateFileMappingW
// attaches to an existing mapping of the same name.
const wchar_t* CControlPanelDlg::serverBlockName = L"SERVERLIST";
const wchar_t* CControlPanelDlg::serverMutexName = L"KIV_MTX1";

// Registers each valid hot key on this window and records only the ids that succeed, so
// UnregisterHotKeys releases just those. A failed registration posts a chat system line and does
// not stop the other key.
void CControlPanelDlg::RegisterHotKeys()
{
  const HotKeySettings keys = ReadHotKeys != nullptr ? ReadHotKeys() : HotKeySettings();
  struct
  {
    int id;
    HotKey key;
    const wchar_t* failure;
  } wanted[] = {
    {kCaptureHotKey, ParseHotKey(keys.captureModifiers, keys.captureKey), L"注册截屏快捷键失败!"},
    {kFullScreenHotKey, ParseHotKey(keys.fullScreenModifiers, keys.fullScreenKey), L"注册全屏布局模式快捷键失败!"},
  };
  for (const auto& w : wanted) {
    // An empty setting asks for no hot key.
    if (!w.key.valid)
      continue;
    if (::RegisterHotKey(m_hWnd, w.id, w.key.modifiers, w.key.virtualKey))
      m_hotKeys.push_back(w.id);
    else
      PostChatSystemText(w.failure);
  }
}

// Releases only the ids that RegisterHotKeys recorded, then empties the list, so a second call
// finds nothing to release.
void CControlPanelDlg::UnregisterHotKeys()
{
  for (int id : m_hotKeys)
    ::UnregisterHotKey(m_hWnd, id);
  m_hotKeys.clear();
}

// The capture key makes the engine send the screen to the whiteboard. The full-screen key toggles:
// if the video panel already has a full-screen layout, it is closed, otherwise one is opened.
// Without a video panel the full-screen key does nothing.
void CControlPanelDlg::OnHotKey(UINT nHotKeyId, UINT, UINT)
{
  if (nHotKeyId == kCaptureHotKey) {
    m_engine->CaptureScreenToWhiteboard();
  } else if (nHotKeyId == kFullScreenHotKey && m_videoPanel != nullptr) {
    if (m_videoPanel->FullScreenLayout() != nullptr)
      m_videoPanel->OpenFullScreenLayout(false);
    else
      m_videoPanel->OpenFullScreenLayout(true);
  }
}

// Maps the whole named block, then opens the mutex by name; the mutex is not created here. The
// 2000 ms timer that drives ReadServerList starts only when all three handles are valid. If any is
// missing, whatever was obtained stays held until CloseServerBlock, and ServerListWatched reports
// false.
void CControlPanelDlg::OpenServerBlock()
{
  m_serverMapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                         static_cast<DWORD>(kServerBlockSize), serverBlockName);
  if (m_serverMapping != nullptr)
    m_serverView = ::MapViewOfFile(m_serverMapping, FILE_MAP_ALL_ACCESS, 0, 0, kServerBlockSize);
  m_serverMutex = ::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, serverMutexName);
  if (m_serverMapping != nullptr && m_serverView != nullptr && m_serverMutex != nullptr)
    SetTimer(kServerListTimer, 2000, nullptr);
}

void CControlPanelDlg::CloseServerBlock()
{
  // The timer is killed first, so no ReadServerList can run against a view that is being unmapped.
  KillTimer(kServerListTimer);
  if (m_serverView != nullptr)
    ::UnmapViewOfFile(m_serverView);
  if (m_serverMapping != nullptr)
    ::CloseHandle(m_serverMapping);
  if (m_serverMutex != nullptr)
    ::CloseHandle(m_serverMutex);
  // All three handles are nulled, so a later call only repeats KillTimer, and ServerListWatched
  // and ReadServerList see the block as gone.
  m_serverView = nullptr;
  m_serverMapping = nullptr;
  m_serverMutex = nullptr;
}

bool CControlPanelDlg::ReadServerList()
{
  if (m_serverView == nullptr || m_serverMutex == nullptr)
    return false;
  // The window thread never waits long for the launcher.
  const DWORD wait = ::WaitForSingleObject(m_serverMutex, kServerMutexWaitMs);
  // WAIT_ABANDONED still hands this thread the mutex, so the block is read in that case too. A
  // timeout or a failed wait returns false without touching the block.
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
    return false;
  // The block is parsed while the mutex is held, and the mutex is released before the engine call,
  // so the other process waits only for the parse.
  const std::vector<ServerRecord> servers = ReadServerBlock(static_cast<const uint8_t*>(m_serverView), kServerBlockSize);
  ::ReleaseMutex(m_serverMutex);
  if (servers.empty())
    return false;
  // The engine takes a std::list, so the records are copied into one.
  m_engine->SetServerList(std::list<ServerRecord>(servers.begin(), servers.end()));
  return true;
}

// The inbox record is looked up by this message and wParam. Item 0 is the requester's name in
// UTF-8 and item 1 is the member id; a missing record or one with fewer than two items is dropped.
// The kind passed on is 0 for speaking and 1 for the data right, and the tip lasts kTipDisplayMs,
// which is 10000 ms.
LRESULT CControlPanelDlg::OnRightRequest(UINT message, WPARAM wParam)
{
  std::unique_ptr<PStringArray> items = m_inbox.Take<PStringArray>(message, wParam);
  if (!items || items->GetSize() < 2)
    return 0;
  const bool speaking = message == WM_SPEAKING_REQUEST;
  const CString text =
    CString(clientpaths::Utf8ToWide((*items)[0]).c_str()) + (speaking ? L"向您申请发言权" : L"向您申请数据操作权");
  if (showRightRequest)
    showRightRequest(this, speaking ? 0 : 1, text, static_cast<int>((*items)[1].AsInteger()), kTipDisplayMs);
  return 0;
}

// Both request handlers pass their own message id, so the inbox lookup and the wording follow the
// request type.
LRESULT CControlPanelDlg::OnSpeakingRequest(WPARAM wParam, LPARAM) { return OnRightRequest(WM_SPEAKING_REQUEST, wParam); }

LRESULT CControlPanelDlg::OnDataRightRequest(WPARAM wParam, LPARAM)
{
  return OnRightRequest(WM_DATA_RIGHT_REQUEST, wParam);
}

LRESULT CControlPanelDlg::OnKicked(WPARAM, LPARAM)
{
  if (runKickedCountdown)
    runKickedCountdown(this);
  return 0;
}

// wParam is the member id, and a nonzero lParam means the right was granted. A member without a
// row, such as one hidden by the filter, gets no picture change. Only the local member's change
// relabels the button, and the chat line is posted only while m_welcome is set.
LRESULT CControlPanelDlg::OnSpeakingChanged(WPARAM wParam, LPARAM lParam)
{
  const int memberId = static_cast<int>(wParam);
  const bool granted = lParam != 0;
  SetPicture(memberId, kSpeakingColumn, granted ? kSpeaking : kNotSpeaking);
  const bool own = memberId == m_engine->GetLocalMemberId();
  if (own)
    SetDlgItemText(IDC_PANEL_SPEAK, granted ? L" 放弃发言" : L" 申请发言");
  if (m_welcome)
    PostChatSystemText((own ? CString(L"您") : MemberName(memberId)) + (granted ? L"获得了发言权" : L"放弃了发言权"));
  return 0;
}

// Follows the same steps as OnSpeakingChanged, but for the data column and the data-right button.
LRESULT CControlPanelDlg::OnDataRightChanged(WPARAM wParam, LPARAM lParam)
{
  const int memberId = static_cast<int>(wParam);
  const bool granted = lParam != 0;
  SetPicture(memberId, kDataColumn, granted ? kDataRight : kNoDataRight);
  const bool own = memberId == m_engine->GetLocalMemberId();
  if (own)
    SetDlgItemText(IDC_PANEL_DATA_RIGHT, granted ? L"  放弃数据权" : L"  申请数据权");
  if (m_welcome)
    PostChatSystemText((own ? CString(L"您") : MemberName(memberId)) +
                       (granted ? L"获得了数据操作权" : L"放弃了数据操作权"));
  return 0;
}

// wParam is the new chairman's id, or -1 when there is none. Every row's name picture is
// rewritten, so at most the new chairman's row carries the chairman mark.
LRESULT CControlPanelDlg::OnChairmanChanged(WPARAM wParam, LPARAM)
{
  const int chairman = static_cast<int>(wParam);
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    m_list.SetCellImage(m_list.RowData(row) == chairman && chairman != -1 ? kChairman : kMember, row, kNameColumn);
  if (chairman == -1) {
    // The stored name from the last grant is used for the line that says the right was given up,
    // and then it is cleared, so a repeated -1 posts nothing.
    if (!m_lastChairman.IsEmpty()) {
      CString line;
      line.Format(L"%s放弃了主席权", m_lastChairman.GetString());
      PostChatSystemText(line);
    }
    m_lastChairman.Empty();
    return 0;
  }
  // The name is kept so that a later -1 event can say who gave the right up.
  m_lastChairman = chairman == m_engine->GetLocalMemberId() ? CString(L"您") : MemberName(chairman);
  PostChatSystemText(m_lastChairman + L"获得了主席权");
  return 0;
}

LRESULT CControlPanelDlg::OnRecordingStarted(WPARAM, LPARAM)
{
  // The folder is kept for CheckRecordingDisk, which the 3000 ms disk timer runs until
  // OnRecordingStopped kills it.
  m_recordingFolder = clientpaths::SettingToWide(m_engine->GetRecordingFolder()).c_str();
  SetTimer(kDiskTimer, 3000, nullptr);
  SetDlgItemText(IDC_PANEL_RECORD, L" 停止录制");
  return 0;
}

LRESULT CControlPanelDlg::OnRecordingStopped(WPARAM, LPARAM)
{
  KillTimer(kDiskTimer);
  SetDlgItemText(IDC_PANEL_RECORD, L" 开始录制");
  return 0;
}

LRESULT CControlPanelDlg::OnEngineReady(WPARAM, LPARAM)
{
  // Each slider is moved only when its getter returns 0. The variable is shared, so a failed
  // speaker read leaves the speaker slider where it was.
  int volume = 0;
  if (m_engine->GetMicVolume(&volume) == 0)
    m_micSlider.SetPos(volume);
  if (m_engine->GetSpeakerVolume(&volume) == 0)
    m_speakerSlider.SetPos(volume);
  return 0;
}

LRESULT CControlPanelDlg::OnStartPolling(WPARAM wParam, LPARAM lParam)
{
  m_pollingWindow = static_cast<int>(wParam);
  m_pollingSeconds = static_cast<int>(lParam);
  // wParam is the polled window and lParam the period in seconds. A period of zero or less falls
  // back to one second: lParam 5 gives a 5000 ms timer and lParam 0 gives 1000 ms.
  // m_pollingSeconds still keeps the raw value.
  SetTimer(kPollingTimer, static_cast<UINT>(m_pollingSeconds > 0 ? m_pollingSeconds : 1) * 1000u, nullptr);
  m_engine->SetVideoPolling(true);
  return 0;
}

LRESULT CControlPanelDlg::OnStopPolling(WPARAM, LPARAM)
{
  KillTimer(kPollingTimer);
  m_engine->SetVideoPolling(false);
  return 0;
}

LRESULT CControlPanelDlg::OnSyncLayout(WPARAM wParam, LPARAM)
{
  // The record is taken even when there is no video panel, so it is destroyed rather than left in
  // the inbox.
  std::unique_ptr<VideoLayoutRecord> record = m_inbox.Take<VideoLayoutRecord>(WM_SYNC_LAYOUT, wParam);
  if (record && m_videoPanel != nullptr)
    m_videoPanel->SynchroniseLayout(*record);
  return 0;
}

LRESULT CControlPanelDlg::OnPrepareSyncLayout(WPARAM, LPARAM)
{
  // Before a synchronised layout arrives, the panel's full-screen windows and the own video's full
  // screen are closed, and polling is stopped just as in OnStopPolling.
  if (m_videoPanel != nullptr)
    m_videoPanel->CloseAllFullScreen();
  if (m_local)
    m_local->CloseFullScreen();
  KillTimer(kPollingTimer);
  m_engine->SetVideoPolling(false);
  return 0;
}

LRESULT CControlPanelDlg::OnDisconnected(WPARAM, LPARAM)
{
  // The notice comes before QuitConference on both ending events.
  Notice(L"很抱歉,网络连接已经断开!");
  QuitConference();
  return 0;
}

LRESULT CControlPanelDlg::OnMeetingOver(WPARAM, LPARAM)
{
  Notice(L"会议已经结束!");
  QuitConference();
  return 0;
}
