#include "ConferenceApp.h"

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <list>

#include "ChatDlg.h"
#include "ClientPaths.h"
#include "ClientRules.h"
#include "KIVProtocol.h"
#include "LoginDlg.h"
#include "ControlPanelDlg.h"
#include "MainFrame.h"
#include "MiniDumper.h"
#include "ProtocolCallback.h"
#include "VideoRenderDlg.h"

// The shared-browsing module's pre-translation (Brovix.dll, bound through the
// import table as the engine binds the module itself).
extern "C" __declspec(dllimport) bool BrovixPreTranslateMessage(MSG* pMsg);

namespace {

std::wstring ConfigText(PConfig& config, const char* key)
{
  return clientpaths::SettingToWide(config.GetString(key));
}

void SetConfigText(PConfig& config, const char* key, const std::wstring& value)
{
  config.SetString(key, clientpaths::WideToSetting(value));
}

// A folder key: the default (written back) when empty or naming no folder;
// the folder is made when missing.
std::wstring FolderSetting(PConfig& config, const char* key, const std::wstring& dflt)
{
  std::wstring folder = ConfigText(config, key);
  if (folder.empty() || !clientpaths::IsFolder(folder)) {
    folder = dflt;
    SetConfigText(config, key, folder);
  }
  clientpaths::MakeFolder(folder);
  return folder;
}

}  // namespace

CConferenceApp::CConferenceApp()
  : m_sink(new CProtocolCallback)
{
  SetClientEventSink(m_sink.get());
}

CConferenceApp::~CConferenceApp()
{
  SetClientEventSink(nullptr);
}

BOOL CConferenceApp::InitInstance()
{
  m_mutex = ::CreateMutexW(nullptr, FALSE, L"conference.exe");
  if (m_mutex != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    AfxShowMessageBox(::GetActiveWindow(), L"系统已经运行!", L"提示", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }

  PTrace::Initialise(4, "DEBUGSTREAM", 11);
  INITCOMMONCONTROLSEX controls = {sizeof controls, 0xFF};
  ::InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  Gdiplus::GdiplusStartupInput gdiplusInput;
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplusInput, nullptr);
  ::InitCommonControlsEx(&controls);
  AfxEnableControlContainer();
  AfxInitRichEdit2();
  if (!AfxOleInit())
    return FALSE;

  if (!LoadConfiguration() || !m_config)
    return FALSE;
  m_engine = CreateKIVProtocol(m_config.get());
  if (m_engine == nullptr)
    return FALSE;

  if (!ParseCommandLine()) {
    AfxShowMessageBox(::GetActiveWindow(), L"启动参数错误", L"错误", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  m_roomSize = m_options.roomSize;
  m_conferenceName = clientpaths::Utf8ToWide(m_options.conferenceName);
  m_userName = clientpaths::Utf8ToWide(m_options.userName);

  CLoginDlg::JoinArguments join;
  join.serverAddress = m_options.serverAddress;
  join.signalPort = m_options.signalPort;
  join.videoPort = m_options.videoPort;
  join.videoPort2 = m_options.videoPort2;
  join.audioPort = m_options.audioPort;
  join.memberId = m_options.memberId;
  join.userName = m_options.userName;
  join.clusterMode = m_options.clusterMode;
  join.clusterAddress = m_options.clusterAddress;
  join.clusterPort = m_options.clusterPort;
  {
    CLoginDlg dialog(m_engine, join);
    dialog.DoModal();
    if (!dialog.Succeeded())
      return FALSE;
  }
  // The crash handler asks for a restart into this conference.
  CMiniDumper::SetConferenceId(m_options.ConferenceId());

  m_engine->SetChairmanPassword(m_options.chairmanPassword);

  RECT work = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  work.left -= 1;
  work.right += 1;
  work.bottom += 1;
  work.top -= 2;
  m_frame = std::make_unique<CMainFrame>(m_engine, m_sink.get());
  if (!m_frame->Create(work)) {
    PTRACE(1, "The main frame could not be created");
    m_frame.reset();
    return FALSE;
  }
  m_pMainWnd = m_frame.get();
  m_frame->SetConferenceName(m_conferenceName.c_str());
  if (CControlPanelDlg* panel = m_frame->ControlPanelDlg())
    panel->SetRoomSize(m_roomSize);
  // The frame builds its children while it is created; a frame that could
  // not finish them is never waited for beyond the limit.
  const DWORD start = ::GetTickCount();
  while (!m_frame->IsReady()) {
    if (::GetTickCount() - start >= kFrameWaitMs || !::IsWindow(m_frame->m_hWnd))
      return FALSE;
    ::Sleep(10);
  }

  clientpaths::MakeFolder(clientrules::UserFolder(m_virtualPrintFolder, m_options.memberId));
  ApplyEngineSettings(m_options.audioCodec, m_options.echoCancellation, m_options.noiseSuppression,
                      m_options.gainControl, m_options.voiceDetection);
  return TRUE;
}

bool CConferenceApp::LoadConfiguration()
{
  const std::wstring program = clientpaths::ProgramFolder();
  m_config = std::make_unique<PConfig>(PString(clientpaths::WideToAnsi(program + L"conference.ini").c_str()), "PARAMS");
  PConfig& config = *m_config;
  FolderSetting(config, "recording_folder", clientrules::DefaultRecordingFolder(program));
  FolderSetting(config, "download_folder", clientrules::DefaultDownloadFolder(program));

  m_appDataFolder = clientpaths::AppDataFolder();
  clientpaths::MakeFolder(m_appDataFolder);
  // A scratch folder left by a run that crashed is cleared and the default
  // one is made afresh; a folder the configuration merely names elsewhere is
  // never touched.
  const std::wstring configured = ConfigText(config, "virtual_print_folder");
  if (clientrules::IsDeletableScratchFolder(m_appDataFolder, configured) && clientpaths::IsFolder(configured))
    clientpaths::DeleteFolder(configured);
  const std::wstring scratch = clientrules::DefaultVirtualPrintFolder(m_appDataFolder);
  if (clientpaths::IsFolder(scratch))
    clientpaths::DeleteFolder(scratch);
  clientpaths::MakeFolder(scratch);
  if (configured != scratch)
    SetConfigText(config, "virtual_print_folder", scratch);
  m_virtualPrintFolder = scratch;

  const std::wstring sound = ConfigText(config, "system_prompt_sound");
  if (sound.empty() || !clientpaths::FileExists(sound))
    SetConfigText(config, "system_prompt_sound", clientrules::DefaultPromptSound(program));
  return true;
}

bool CConferenceApp::ParseCommandLine()
{
  const PString commandLine(clientpaths::WideToUtf8(::GetCommandLineW()).c_str());
  PString error;
  if (!CClientOptions::Parse(commandLine, m_options, &error)) {
    PTRACE(1, "Command line refused: " << error);
    return false;
  }
  m_clusterMode = m_options.clusterMode;
  m_clusterZone = clientpaths::Utf8ToWide(m_options.clusterZone);
  PTRACE(3, "Joining conference " << m_options.ConferenceId() << " as member " << m_options.memberId << " at "
                                  << m_options.serverAddress << ":" << m_options.signalPort);
  return true;
}

void CConferenceApp::ApplyEngineSettings(int codec, bool aec, bool ans, bool agc, bool vad)
{
  if (m_clusterMode && !m_clusterZone.empty()) {
    CString line;
    line.Format(L"当前选择的服务器为: %s", m_clusterZone.c_str());
    PostChatSystemText(line);
  }
  // The video and audio engines need the control panel's window; until it
  // exists they stay off and only the event sink is handed over.
  const HWND panel = m_frame ? m_frame->ControlPanel() : nullptr;
  if (panel != nullptr) {
    PConfig& config = *m_config;
    VideoEngineConfig video = {};
    video.panelWindow = reinterpret_cast<KIVWindowHandle>(panel);
    video.captureBlt = config.GetInteger("appshare_capture_blt", 0) != 0 ? 1 : 0;
    video.networkAdaptive = config.GetInteger("video_network_adaptive", 0) != 0 ? 1 : 0;
    const int rates[2] = {15, 10};
    const int bits[2] = {256, 1024};
    for (int s = 0; s < VideoEngineConfig::kStreamCount; ++s) {
      video.streams[s].width = 352;
      video.streams[s].height = 288;
      video.streams[s].frameRate = rates[s];
      video.streams[s].bitRate = bits[s];
      video.streams[s].keyFrameInterval = 45;
      video.streams[s].setting1 = 1;
      video.streams[s].setting2 = 1;
    }
    video.streams[0].flag = config.GetInteger("video_flip", 0) == 0 ? 1 : 0;
    video.streams[1].flag = 1;
    std::list<VideoDeviceInfo> devices;
    m_engine->GetVideoDeviceList(devices);
    if (devices.empty())
      PostChatSystemText(CString(L"找不到可用视频设备!"));
    const PString wanted = config.GetString("video_device");
    const VideoDeviceInfo* chosen = devices.empty() ? nullptr : &devices.front();
    for (const VideoDeviceInfo& device : devices)
      if (wanted == device.name)
        chosen = &device;
    if (chosen != nullptr)
      KIVCopyText(video.captureDevice, chosen->name);
    // The own camera is drawn into the local video window's picture.
    CControlPanelDlg* controlPanel = m_frame->ControlPanelDlg();
    CLocalVideoRenderDlg* local = controlPanel != nullptr ? controlPanel->LocalVideo() : nullptr;
    m_engine->SetLocalVideoWindow(local != nullptr ? reinterpret_cast<KIVWindowHandle>(local->Picture()) : nullptr);
    m_engine->StartVideoEngine(video);
    m_engine->StartAudio(-2, -2, codec, aec, ans, agc, vad, 0);

    auto pick = [this, &config](const char* key, bool recording) {
      const std::wstring wanted = ConfigText(config, key);
      int count = 0;
      if (recording)
        m_engine->GetNumOfRecordingDevices(&count);
      else
        m_engine->GetNumOfPlayoutDevices(&count);
      if (count == 0)
        PostChatSystemText(CString(recording ? L"找不到可用的音频录制设备!" : L"找不到可用的音频播放设备!"));
      for (int i = 0; i < count; ++i) {
        char name[256] = {};
        char guid[256] = {};
        if (recording)
          m_engine->GetRecordingDeviceName(i, name, guid);
        else
          m_engine->GetPlayoutDeviceName(i, name, guid);
        name[255] = '\0';
        if (clientpaths::Utf8ToWide(name) == wanted) {
          if (recording)
            m_engine->SetRecordingDevice(i);
          else
            m_engine->SetPlayoutDevice(i);
          break;
        }
      }
    };
    pick("audio_recorder_device", true);
    pick("audio_playout_device", false);
  }
  m_engine->SetMCUCallback(m_sink.get());
  if (panel != nullptr)
    ::PostMessageW(panel, WM_USER + 1007, 0, 0);
}

BOOL CConferenceApp::PreTranslateMessage(MSG* pMsg)
{
  // The shared browser's windows sit in the data tab: they get their
  // keyboard handling (the address box's Enter) before ours.
  if (BrovixPreTranslateMessage(pMsg))
    return TRUE;
  return CWinApp::PreTranslateMessage(pMsg);
}

int CConferenceApp::ExitInstance()
{
  // Whichever way the loop ended, the windows go first: the main view gives
  // the data modules back to the engine while it is still in the conference.
  if (m_sink)
    m_sink->Detach();
  m_frame.reset();
  if (m_engine != nullptr) {
    m_engine->LeaveConference();
    m_engine->StopVideoEngine();
    m_engine->StopAudio();
  }
  // At exit only a plain folder goes: one that became a link or was marked
  // read-only or hidden while the client ran is left as it is. At start-up
  // any folder goes (see LoadConfiguration): a crashed run's folder may
  // come back with more attributes and must still be cleared.
  if (!m_virtualPrintFolder.empty() && clientpaths::IsPlainFolder(m_virtualPrintFolder) &&
      clientrules::IsDeletableScratchFolder(m_appDataFolder, m_virtualPrintFolder))
    clientpaths::DeleteFolder(m_virtualPrintFolder);
  if (m_mutex != nullptr) {
    ::CloseHandle(m_mutex);
    m_mutex = nullptr;
  }
  return CWinApp::ExitInstance();
}
