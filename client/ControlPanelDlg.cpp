// The control panel: its controls, skins and layout, its buttons, its
// timers and the recording disk. The member list is in
// ControlPanelMembers.cpp, the sliders and level meters in
// ControlPanelAudio.cpp, the conference's events and the hot keys in
// ControlPanelEvents.cpp.
#include "ControlPanelDlg.h"

#include <ptlib.h>

#include <list>
#include <memory>
#include <string>

#include "AdvancedSettingsDlg.h"
#include "ChatDlg.h"
#include "ClientColours.h"
#include "ClientMessages.h"
#include "ConfLayoutSettingDlg.h"
#include "FrameGeometry.h"
#include "FullScreenDialog.h"
#include "KIVProtocol.h"
#include "MainFrame.h"
#include "PanelRules.h"
#include "RecorderDlg.h"
#include "TelescopicBar.h"
#include "VideoPanelDlg.h"
#include "VideoRenderDlg.h"

using namespace panelrules;

BEGIN_MESSAGE_MAP(CControlPanelDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_HSCROLL()
  ON_WM_CTLCOLOR()
  ON_WM_ERASEBKGND()
  ON_BN_CLICKED(IDC_PANEL_SPEAK, &CControlPanelDlg::OnSpeak)
  ON_BN_CLICKED(IDC_PANEL_DATA_RIGHT, &CControlPanelDlg::OnDataRight)
  ON_BN_CLICKED(IDC_PANEL_RECORD, &CControlPanelDlg::OnRecord)
  ON_BN_CLICKED(IDC_PANEL_LAYOUT, &CControlPanelDlg::OnLayoutPicker)
  ON_BN_CLICKED(IDC_PANEL_VIDEO_SETTINGS, &CControlPanelDlg::OnVideoSettings)
  ON_BN_CLICKED(IDC_PANEL_AUDIO_SETTINGS, &CControlPanelDlg::OnAudioSettings)
  ON_BN_CLICKED(IDC_PANEL_MIC_ICON, &CControlPanelDlg::OnMicIcon)
  ON_BN_CLICKED(IDC_PANEL_SPEAKER_ICON, &CControlPanelDlg::OnSpeakerIcon)
  ON_EN_CHANGE(IDC_PANEL_FILTER, &CControlPanelDlg::OnFilterChange)
  ON_NOTIFY(NM_CLICK, IDC_PANEL_MEMBERS, &CControlPanelDlg::OnMemberClick)
  ON_MESSAGE(WM_MEMBER_JOINED, &CControlPanelDlg::OnMemberJoined)
  ON_MESSAGE(WM_MEMBER_LEFT, &CControlPanelDlg::OnMemberLeft)
  ON_MESSAGE(WM_CLOSE_MEMBER_VIDEO, &CControlPanelDlg::OnCloseVideo)
  ON_MESSAGE(WM_OPEN_MEMBER_VIDEO, &CControlPanelDlg::OnOpenVideo)
  ON_MESSAGE(WM_RECORDING_STARTED, &CControlPanelDlg::OnRecordingStarted)
  ON_MESSAGE(WM_RECORDING_STOPPED, &CControlPanelDlg::OnRecordingStopped)
  ON_MESSAGE(WM_SPEAKING_RIGHT_CHANGED, &CControlPanelDlg::OnSpeakingChanged)
  ON_MESSAGE(WM_DATA_RIGHT_CHANGED, &CControlPanelDlg::OnDataRightChanged)
  ON_MESSAGE(WM_ENGINE_READY, &CControlPanelDlg::OnEngineReady)
  ON_MESSAGE(WM_START_VIDEO_POLLING, &CControlPanelDlg::OnStartPolling)
  ON_MESSAGE(WM_STOP_VIDEO_POLLING, &CControlPanelDlg::OnStopPolling)
  ON_MESSAGE(WM_SYNC_LAYOUT, &CControlPanelDlg::OnSyncLayout)
  ON_MESSAGE(WM_PREPARE_SYNC_LAYOUT, &CControlPanelDlg::OnPrepareSyncLayout)
  ON_MESSAGE(WM_MCU_DISCONNECTED, &CControlPanelDlg::OnDisconnected)
  ON_MESSAGE(WM_MEETING_OVER, &CControlPanelDlg::OnMeetingOver)
  ON_MESSAGE(WM_CHAIRMAN_CHANGED, &CControlPanelDlg::OnChairmanChanged)
  ON_MESSAGE(WM_SPEAKING_REQUEST, &CControlPanelDlg::OnSpeakingRequest)
  ON_MESSAGE(WM_DATA_RIGHT_REQUEST, &CControlPanelDlg::OnDataRightRequest)
  ON_MESSAGE(WM_KICKED, &CControlPanelDlg::OnKicked)
  ON_WM_HOTKEY()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Each entry pairs a column title with a width. The five columns after Name total 68 pixels, and
// OnSize later resizes Name to fill the rest.
const wchar_t kMemberColumns[] = L"Name,124;Data,20;Blank,4;Speaking,20;Blank,4;Video,20;";
// Bitmaps are added to the image list in this order, so an image's index is its position here. A
// bitmap that fails to load is skipped and shifts every later index down.
const int kListPictures[] = {171, 174, 283, 284, 170, 169, 173, 172};

}  // namespace

CControlPanelDlg::CControlPanelDlg(CKIVProtocol* engine, CWnd* pParent) : CDialog(IDD, pParent), m_engine(engine)
{
  // The brush that OnCtlColor hands to every child.
  m_background.CreateSolidBrush(clientcolours::kHoverBlue);
}

CControlPanelDlg::~CControlPanelDlg()
{
  // The local video window is destroyed before the panel's own window.
  m_local.reset();
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    DestroyWindow();
}

BOOL CControlPanelDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_inbox.Open(m_hWnd);
  // 20×20 colour images with a mask: magenta pixels in each bitmap become transparent.
  m_images.Create(20, 20, ILC_COLOR32 | ILC_MASK, 8, 0);
  for (int id : kListPictures) {
    CBitmap bitmap;
    if (bitmap.LoadBitmap(static_cast<UINT>(id)))
      m_images.Add(&bitmap, RGB(255, 0, 255));
  }
  SkinButtons();
  m_list.SubclassDlgItem(IDC_PANEL_MEMBERS, this);
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_list.SetColumns(kMemberColumns);
  m_list.SetBkColor(clientcolours::kPanelBlue);
  m_list.ApplyPanelColours();
  ::SendDlgItemMessageW(m_hWnd, IDC_PANEL_FILTER, EM_SETEVENTMASK, 0,
                        ::SendDlgItemMessageW(m_hWnd, IDC_PANEL_FILTER, EM_GETEVENTMASK, 0, 0) | ENM_CHANGE);
  ::SendDlgItemMessageW(m_hWnd, IDC_PANEL_FILTER, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 255));

  // From here on OnSize lays out the children; before this it returns early.
  m_layoutDone = true;
  m_micSlider.SubclassDlgItem(IDC_PANEL_MIC_SLIDER, this);
  m_speakerSlider.SubclassDlgItem(IDC_PANEL_SPEAKER_SLIDER, this);
  m_micSlider.SetRange(0, 255);
  m_speakerSlider.SetRange(0, 255);
  // Runs the engine-ready handler once now, with zero arguments, in addition to whenever the
  // message arrives.
  OnEngineReady(0, 0);

  CRect client;
  GetClientRect(&client);
  m_bar = std::make_unique<CTelescopicBar>(1, 2);
  // A 6-pixel strip along the right edge at full height; OnSize moves it afterwards.
  m_bar->Create(this, CRect(client.right - 6, 0, client.right, client.bottom));
  // The callback reads m_videoPanel when called, so a panel attached later is still reached. If
  // creation fails, the picker is dropped and the layout button does nothing.
  m_layoutPicker = std::make_unique<CConfLayoutSettingDlg>(this, [this](int mode) {
    if (m_videoPanel != nullptr)
      m_videoPanel->ChangeLayout(mode);
  });
  if (!m_layoutPicker->Create(CConfLayoutSettingDlg::IDD, this))
    m_layoutPicker.reset();

  // Meters every 100 ms, camera watch every 2 s, own rights every 5 s. The polling, disk and
  // server-list timers are not started here.
  SetTimer(kMeterTimer, 100, nullptr);
  SetTimer(kWatchTimer, 2000, nullptr);
  SetTimer(kRightsTimer, 5000, nullptr);
  RegisterHotKeys();
  OpenServerBlock();
  // Lays the children out at the current size, because OnSize did nothing before m_layoutDone was
  // set.
  OnSize(SIZE_RESTORED, client.Width(), client.Height());
  return TRUE;
}

// The buttons' pictures: normal, down, over, disabled, focus. The header
// shows its picture in every state and stays checked; the meters show the
// picture of the level last set.
void CControlPanelDlg::SkinButtons()
{
  struct Skin
  {
    CxSkinButton* button;
    int id;
    UINT normal, hot;
  };
  const Skin skins[] = {
    {&m_header, IDC_PANEL_HEADER, IDB_PANEL_HEADER, IDB_PANEL_HEADER},  // checked: the down state
    {&m_filterIcon, IDC_PANEL_FILTER_ICON, IDB_PANEL_FILTER, IDB_PANEL_FILTER},
    {&m_speak, IDC_PANEL_SPEAK, IDB_PANEL_SPEAK, IDB_PANEL_SPEAK_HOT},
    {&m_dataRight, IDC_PANEL_DATA_RIGHT, IDB_PANEL_DATA, IDB_PANEL_DATA_HOT},
    {&m_record, IDC_PANEL_RECORD, IDB_PANEL_RECORD, IDB_PANEL_RECORD_HOT},
    {&m_layout, IDC_PANEL_LAYOUT, IDB_PANEL_LAYOUT, IDB_PANEL_LAYOUT_HOT},
    {&m_videoSettings, IDC_PANEL_VIDEO_SETTINGS, IDB_PANEL_VIDEO, IDB_PANEL_VIDEO_HOT},
    {&m_audioSettings, IDC_PANEL_AUDIO_SETTINGS, IDB_PANEL_AUDIO, IDB_PANEL_AUDIO_HOT},
    {&m_micIcon, IDC_PANEL_MIC_ICON, static_cast<UINT>(m_micPicture), static_cast<UINT>(m_micPicture)},
    {&m_speakerIcon, IDC_PANEL_SPEAKER_ICON, static_cast<UINT>(m_speakerPicture),
     static_cast<UINT>(m_speakerPicture)},
  };
  for (const Skin& skin : skins) {
    // A control absent from the template is skipped, so it keeps no skin.
    if (!skin.button->SubclassDlgItem(static_cast<UINT>(skin.id), this))
      continue;
    if (skin.hot == skin.normal)  // one picture in every state
      skin.button->SetSkin(skin.normal, 0);
    else
      skin.button->SetSkin(skin.normal, skin.hot, skin.hot, skin.normal, skin.normal);
  }
  m_header.SetCheck(BST_CHECKED);
  m_header.ShowWindow(SW_SHOW);
}

// Looks a button up by its live window's control id. Returns null for an unknown id or a button
// not yet subclassed.
CxSkinButton* CControlPanelDlg::SkinButton(int controlId)
{
  for (CxSkinButton* button : {&m_header, &m_filterIcon, &m_speak, &m_dataRight, &m_record, &m_layout,
                               &m_videoSettings, &m_audioSettings, &m_micIcon, &m_speakerIcon}) {
    if (button->m_hWnd != nullptr && ::GetDlgCtrlID(button->m_hWnd) == controlId)
      return button;
  }
  return nullptr;
}

void CControlPanelDlg::OnDestroy()
{
  // Picker, hot keys and server block are released while the panel's window still exists, before
  // the base handler runs.
  m_layoutPicker.reset();
  UnregisterHotKeys();
  CloseServerBlock();
  CDialog::OnDestroy();
}

BOOL CControlPanelDlg::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CControlPanelDlg::OnSize(UINT nType, int cx, int cy)
{
  CDialog::OnSize(nType, cx, cy);
  if (!m_layoutDone)
    return;
  const framegeometry::ControlPanelLayout l = framegeometry::LayoutControlPanel(cx, cy);
  auto place = [this](int id, const framegeometry::Rect& r) {
    // A missing child is skipped silently.
    if (HWND child = ::GetDlgItem(m_hWnd, id))
      ::MoveWindow(child, r.x, r.y, r.width, r.height, TRUE);
  };
  place(IDC_PANEL_HEADER, l.header);
  place(IDC_PANEL_MEMBERS, l.list);
  place(IDC_PANEL_FILTER, l.filter);
  place(IDC_PANEL_FILTER_ICON, l.filterIcon);
  place(IDC_PANEL_SPEAK, l.speak);
  place(IDC_PANEL_DATA_RIGHT, l.dataRight);
  place(IDC_PANEL_RECORD, l.record);
  place(IDC_PANEL_LAYOUT, l.layoutPicker);
  place(IDC_PANEL_VIDEO_SETTINGS, l.videoSettings);
  place(IDC_PANEL_AUDIO_SETTINGS, l.audioSettings);
  place(IDC_PANEL_MIC_SLIDER, l.micSlider);
  place(IDC_PANEL_MIC_ICON, l.micIcon);
  place(IDC_PANEL_SPEAKER_SLIDER, l.speakerSlider);
  place(IDC_PANEL_SPEAKER_ICON, l.speakerIcon);
  if (m_bar)
    m_bar->MoveWindow(l.bar.x, l.bar.y, l.bar.width, l.bar.height, TRUE);
  const bool scrollBar = (m_list.GetStyle() & WS_VSCROLL) != 0;
  // Name gets what the other columns leave, with 20 pixels more held back when a vertical scroll
  // bar shows. For example, a 230-pixel panel gives 147, or 127 with the bar.
  m_list.SetColumnWidth(0, cx - (scrollBar ? 103 : 83));
  PlaceLocalVideo();
}

void CControlPanelDlg::PlaceLocalVideo()
{
  // The window is created on first use. If creation fails, nothing is placed and the next call
  // tries again.
  if (!m_local) {
    m_local = std::make_unique<CLocalVideoRenderDlg>(m_engine, this);
    if (!m_local->Create(CVideoRenderDlg::IDD, this)) {
      m_local.reset();
      return;
    }
  }
  CRect client;
  GetClientRect(&client);
  const framegeometry::Rect r = framegeometry::LayoutControlPanel(client.Width(), client.Height()).localVideo;
  if (CFullScreenDialog* full = m_local->FullScreen()) {
    // The own video keeps the screen; the new place is where it goes back
    // to, with its strip. A view that has given it back already holds
    // nothing: the window is placed here.
    m_local->SetStripAfterFullScreen(true);
    if (full->MoveHome(CRect(r.x, r.y, r.x + r.width, r.y + r.height), true))
      return;
  }
  m_local->MoveWindow(r.x, r.y, r.width, r.height);
  m_local->ShowCaptionStrip(true);
  m_local->ShowWindow(SW_SHOW);
}

BOOL CControlPanelDlg::OnEraseBkgnd(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  // Uses the same blue as the child brush so children blend into the background. Returning TRUE
  // marks the erase as done.
  pDC->FillSolidRect(&client, clientcolours::kHoverBlue);
  return TRUE;
}

HBRUSH CControlPanelDlg::OnCtlColor(CDC* pDC, CWnd*, UINT)
{
  pDC->SetBkColor(clientcolours::kHoverBlue);
  return static_cast<HBRUSH>(m_background.m_hObject);
}

void CControlPanelDlg::Notice(const wchar_t* text)
{
  MessageBox(text, L"提示", MB_OK | MB_ICONINFORMATION);
}

void CControlPanelDlg::OnSpeak()
{
  // A member holding the right may give it up after confirming, but a chairman is refused. A
  // member without the right applies for it.
  if (m_engine->IsSpeaking()) {
    if (m_engine->IsChairman())
      Notice(L"主席不能放弃发言权!");
    else if (MessageBox(L"您确定放弃发言权吗?", L"提示", MB_YESNO | MB_ICONQUESTION) == IDYES)
      m_engine->CancelSpeaking(m_engine->GetLocalMemberId());
  } else {
    m_engine->ApplyForSpeaking(m_engine->GetLocalMemberId());
  }
}

void CControlPanelDlg::OnDataRight()
{
  // Same rules as speaking, for the data operation right.
  if (m_engine->HasDataOperationRight()) {
    if (m_engine->IsChairman())
      Notice(L"主席不能放弃数据操作权!");
    else if (MessageBox(L"您确定放弃数据操作权吗?", L"提示", MB_YESNO | MB_ICONQUESTION) == IDYES)
      m_engine->CancelDataOperationRight(m_engine->GetLocalMemberId());
  } else {
    m_engine->ApplyDataOperationRight(m_engine->GetLocalMemberId());
  }
}

void CControlPanelDlg::OnRecord()
{
  if (!m_engine->IsRecording()) {
    // The dialog sends 2029 here once the recording runs.
    CRecorderDlg dialog(this, m_engine, m_hWnd);
    dialog.DoModal();
    return;
  }
  // Stopping needs confirmation. SendMessage runs the stopped handler before this click handler
  // returns.
  if (MessageBox(L"您确定停止会议录制吗?", L"提示", MB_YESNO | MB_ICONQUESTION) == IDYES) {
    m_engine->StopRecording();
    SendMessage(WM_RECORDING_STOPPED);
  }
}

void CControlPanelDlg::OnLayoutPicker()
{
  // Checked before the picker exists, so a refusal is reported even without a picker.
  if (!m_engine->IsLayoutChangeAllowed()) {
    Notice(L"主席同步或主讲模式下不允许修改布局!");
    return;
  }
  if (!m_layoutPicker)
    return;
  CRect panel, button;
  GetWindowRect(&panel);
  GetDlgItem(IDC_PANEL_LAYOUT)->GetWindowRect(&button);
  // Shown topmost just right of the panel, with its top 200 pixels above the layout button's
  // bottom edge. The template size is kept.
  m_layoutPicker->SetWindowPos(&CWnd::wndTopMost, panel.right, button.bottom - 200, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CControlPanelDlg::OpenSettings(int page)
{
  // SettingsConfiguration is a static function pointer of the frame. If it is unset or yields
  // null, no settings dialog opens.
  PConfig* config = CMainFrame::SettingsConfiguration != nullptr ? CMainFrame::SettingsConfiguration() : nullptr;
  if (config == nullptr)
    return;  // the pages read and write the client's configuration
  // A caption colour chosen in the dialog is applied at once through ApplyCaptionColour.
  CAdvancedSettingsDlg dialog(this, m_engine, config, m_hWnd, [this](COLORREF colour) { ApplyCaptionColour(colour); });
  dialog.SetStartPage(page);
  dialog.DoModal();
}

void CControlPanelDlg::OnVideoSettings()
{
  OpenSettings(CAdvancedSettingsDlg::kVideoPage);
}

void CControlPanelDlg::OnAudioSettings()
{
  OpenSettings(CAdvancedSettingsDlg::kAudioPage);
}

void CControlPanelDlg::ApplyCaptionColour(COLORREF colour)
{
  // The local window repaints at once; the video panel is updated only when one is attached.
  if (m_local) {
    m_local->SetCaptionColour(colour);
    m_local->Invalidate();
  }
  if (m_videoPanel != nullptr)
    m_videoPanel->SetCaptionColour(colour);
}

void CControlPanelDlg::UpdateOwnRights()
{
  // Runs every 5 s: refreshes the own row's data and speaking pictures and both button captions
  // from the engine.
  const int own = m_engine->GetLocalMemberId();
  const bool speaking = m_engine->IsSpeaking();
  const bool dataRight = m_engine->HasDataOperationRight();
  SetPicture(own, kDataColumn, dataRight ? kDataRight : kNoDataRight);
  SetPicture(own, kSpeakingColumn, speaking ? kSpeaking : kNotSpeaking);
  SetDlgItemText(IDC_PANEL_SPEAK, speaking ? L" 放弃发言" : L" 申请发言");
  SetDlgItemText(IDC_PANEL_DATA_RIGHT, dataRight ? L"  放弃数据权" : L"  申请数据权");
}

namespace {

bool DiskFreeBytes(const wchar_t* folder, unsigned long long* bytes)
{
  ULARGE_INTEGER available, total, free;
  // Returns the disk's total free bytes (the third output), not just the part available to the
  // calling user.
  if (!::GetDiskFreeSpaceExW(folder, &available, &total, &free))
    return false;
  *bytes = free.QuadPart;
  return true;
}

}  // namespace

// A public static pointer that CheckRecordingDisk calls. It can be replaced by any function with
// this signature.
bool (*CControlPanelDlg::FreeDiskBytes)(const wchar_t* folder, unsigned long long* bytes) = DiskFreeBytes;

void CControlPanelDlg::CheckRecordingDisk()
{
  unsigned long long free = 0;
  // If the query fails, recording simply continues.
  if (!FreeDiskBytes(m_recordingFolder, &free))
    return;
  // Below kLowDiskBytes, recording stops, the panel is updated synchronously, and only then is the
  // user told.
  if (free < kLowDiskBytes) {
    m_engine->StopRecording();
    SendMessage(WM_RECORDING_STOPPED);
    Notice(L"由于可用的磁盘空间太低，会议录制已经自动停止!");
  }
}

void CControlPanelDlg::PollingStep()
{
  int next = -1;
  PString name;
  m_engine->GetNextPollingMember(&next, &name);
  // Nothing happens when the engine offers no member (-1), that member's stream 0 is already open,
  // or no video panel is attached.
  if (next == -1 || m_engine->IsMemberVideoOpened(next, 0) || m_videoPanel == nullptr)
    return;
  int memberId = -1, stream = -1;
  CString caption;
  // Whoever holds the polling window is closed first, then the next member's stream 0 opens in the
  // same window.
  if (m_videoPanel->GetWindowMember(m_pollingWindow, memberId, stream, caption))
    CloseVideo(memberId, stream, false);
  OpenVideo(next, 0, m_pollingWindow, false);
}

void CControlPanelDlg::OnTimer(UINT_PTR nIDEvent)
{
  switch (nIDEvent) {
  case kMeterTimer:
    UpdateMeters();
    break;
  case kWatchTimer: {
    // After five watch ticks (about 10 s) m_welcome becomes true and stays true.
    if (++m_watchTicks >= 5)
      m_welcome = true;
    const bool camera = m_engine->GetVideoCaptureDeviceStatus() != 0;
    // Reports only a working-to-failed change, so a camera that never worked, or stays down, does
    // not repeat the message.
    if (!camera && m_cameraWorked)
      PostChatSystemText(L"视频采集设备异常断开,请确保设备正常连接并在视频设置中重新选择!");
    m_cameraWorked = camera;
    break;
  }
  case kPollingTimer:
    PollingStep();
    break;
  case kRightsTimer:
    UpdateOwnRights();
    break;
  case kDiskTimer:
    CheckRecordingDisk();
    break;
  case kServerListTimer:
    ReadServerList();
    break;
  default:
    break;
  }
  // The base handler sees every timer id, including unknown ones.
  CDialog::OnTimer(nIDEvent);
}

