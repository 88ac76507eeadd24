// The settings dialog and its pages over a recording engine and a
// configuration file of each test: what each page shows, what OK saves
// (keys, engine calls, the fallbacks), devices chosen by exact name, the
// hot-key dialog with a key another window holds, and Cancel.
#include <afxcmn.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include "AdvancedSettingsDlg.h"
#include "ClientTestSupport.h"
#include "DialogTestSupport.h"
#include "HotkeySettingsDlg.h"
#include "Screenshot.h"

namespace {

using namespace clienttest;
using namespace dialogtest;

// Builds a camera entry for the engine's device list with the given picture sizes. Names longer
// than the field are cut short, and the result is always zero-terminated, because the copy stops
// one byte short of a buffer that starts zeroed.
VideoDeviceInfo Device(const char* name, std::initializer_list<VideoPictureSize> sizes)
{
  VideoDeviceInfo info = {};
  std::strncpy(info.name, name, sizeof info.name - 1);
  info.sizes = sizes;
  return info;
}

// Fixture that gives each test a scripted engine, its own configuration file, a host window for
// the dialog, and a panel window that hot keys are registered for. It also records every colour
// the dialog applies, and owns the dialog so TearDown can destroy it.
class Settings : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The engine's current camera is "Cam". The device list below deliberately places "Cam 2"
    // first, so a prefix match would pick the wrong one.
    std::strcpy(m_engine.config.captureDevice, "Cam");
    m_engine.config.streams[0] = {640, 480, 25, 512, 0, 1, 1, 0, 1};
    m_engine.config.streams[1] = {0, 0, 5, 384, 0, 1, 1, 0, 0};
    // Only "Cam" offers 640 x 480, the configured size. A page that falls back to "Cam 2"
    // therefore has nothing to select.
    m_engine.devices = {Device("Cam 2", {{320, 240}}), Device("Cam", {{320, 240}, {640, 480}, {1280, 720}})};
    m_engine.recorders = {"Mic Array", "Mic"};
    m_engine.players = {"Speakers"};
  }
  void TearDown() override
  {
    if (m_dialog && m_dialog->GetSafeHwnd())
      m_dialog->DestroyWindow();
    // Clears the common-dialog hook because a test's hook lambda captures its locals by reference.
    // Left in place, it would dangle into later tests.
    AfxSetCommonDialogHook(nullptr);
  }
  PConfig& Config() { return *m_config.config; }
  // Creates the dialog modeless on the requested page, so tests can drive it without blocking. The
  // lambda collects each colour the dialog passes to its apply callback.
  void Open(int page)
  {
    m_dialog = std::make_unique<CAdvancedSettingsDlg>(&m_host, &m_engine, m_config.config.get(), m_panel.m_hWnd,
                                                      [this](COLORREF c) { m_applied.push_back(c); });
    m_dialog->SetStartPage(page);
    ASSERT_TRUE(m_dialog->Create(CAdvancedSettingsDlg::IDD, nullptr));
    m_dialog->ShowWindow(SW_SHOW);
  }
  HWND PageWindow(int page) { return m_dialog->Page(page)->m_hWnd; }
  void SwitchTo(int page)
  {
    HWND tab = ::GetDlgItem(m_dialog->m_hWnd, IDC_SETTINGS_TAB);
    ::SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
    // TCM_SETCURSEL does not itself send TCN_SELCHANGE, so the notification the dialog reacts to
    // is built and sent by hand.
    NMHDR nm = {tab, IDC_SETTINGS_TAB, static_cast<UINT>(TCN_SELCHANGE)};
    m_dialog->SendMessage(WM_NOTIFY, IDC_SETTINGS_TAB, reinterpret_cast<LPARAM>(&nm));
  }
  // Saves a picture of the whole dialog. Children are repainted first and messages pumped briefly,
  // so the capture sees the finished drawing.
  void Shoot(const wchar_t* file)
  {
    ::RedrawWindow(m_dialog->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpUntil(nullptr, 200);
    kivtest::SaveScreenshotPng(m_dialog->m_hWnd, file);
  }

  DialogEngine m_engine;
  TempConfig m_config;
  Host m_host;
  Host m_panel;
  std::vector<COLORREF> m_applied;
  std::unique_ptr<CAdvancedSettingsDlg> m_dialog;
};

// Opening on the audio page makes it current (index 1). Each tab is then selected in turn,
// checking that the caption follows, exactly one page window is visible, one typical value is
// shown, and a screenshot is taken.
TEST_F(Settings, OpensOnTheAskedPageAndTabsSwitchPages)
{
  Open(CAdvancedSettingsDlg::kAudioPage);
  EXPECT_EQ(L"音频设置", WindowText(m_dialog->m_hWnd));
  EXPECT_EQ(1, m_dialog->CurrentPage());
  const wchar_t* captions[] = {L"视频设置", L"音频设置", L"桌面共享设置", L"云台设置", L"其它设置"};
  const wchar_t* shots[] = {L"settings_video.png", L"settings_audio.png", L"settings_appshare.png",
                            L"settings_ptz.png", L"settings_other.png"};
  for (int page = 0; page < 5; ++page) {
    SwitchTo(page);
    EXPECT_EQ(captions[page], WindowText(m_dialog->m_hWnd));
    for (int other = 0; other < 5; ++other)
      EXPECT_EQ(other == page, ::IsWindowVisible(PageWindow(other)) != FALSE) << page << "/" << other;
    // What the picture shows: one telling value per page.
    const struct { int control; const wchar_t* text; bool combo; } shown[] = {
      {IDC_VIDEO_DEVICE, L"Cam", true},
      {IDC_AUDIO_INPUT, L"Windows默认录音设备", true},
      {IDC_SHARE_BIT_RATE, L"384 Kbps", true},
      {IDC_PTZSET_PROTOCOL, L"PELCO-P", true},
      {IDC_OTHER_DOWNLOAD, L"C:\\down", false},
    };
    // The shown table is indexed by page: combo entries are read by their selection, the download
    // folder by its edit text.
    const HWND window = PageWindow(page);
    EXPECT_EQ(shown[page].text, shown[page].combo ? ComboSelection(window, shown[page].control)
                                                  : ItemText(window, shown[page].control));
    Shoot(shots[page]);
  }
}

// Configured render mode 1, transmit mode 2 and flip 1 should appear as Directdraw, TCP and a
// checked flip box. The camera offers three sizes, so the resolution list holds three items.
TEST_F(Settings, VideoPageShowsTheConfiguredValues)
{
  Config().SetInteger("video_render_mode", 1);
  Config().SetInteger("video_transmit_mode", 2);
  Config().SetInteger("video_flip", 1);
  Open(CAdvancedSettingsDlg::kVideoPage);
  HWND page = PageWindow(0);
  // "Cam 2" begins with "Cam": only the exact name is taken.
  EXPECT_EQ(L"Cam", ComboSelection(page, IDC_VIDEO_DEVICE));
  EXPECT_EQ(3, ::SendDlgItemMessageW(page, IDC_VIDEO_RESOLUTION, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(L"640 x 480", ComboSelection(page, IDC_VIDEO_RESOLUTION));
  EXPECT_EQ(L"25 fps", ComboSelection(page, IDC_VIDEO_FRAME_RATE));
  EXPECT_EQ(L"512 Kbps", ComboSelection(page, IDC_VIDEO_BIT_RATE));
  EXPECT_EQ(L"Directdraw", ComboSelection(page, IDC_VIDEO_RENDER_MODE));
  EXPECT_EQ(L"TCP", ComboSelection(page, IDC_VIDEO_TRANSPORT));
  EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(page, IDC_VIDEO_FLIP));
  EXPECT_EQ(BST_UNCHECKED, ::IsDlgButtonChecked(page, IDC_VIDEO_ADAPTIVE));
}

// With the configured camera absent, the first listed camera "Cam 2" is shown. It offers only 320
// x 240, so the configured 640 x 480 finds no item and the resolution box stays unselected.
TEST_F(Settings, VideoPageWithoutTheConfiguredDeviceTakesTheFirst)
{
  std::strcpy(m_engine.config.captureDevice, "Gone");
  Open(CAdvancedSettingsDlg::kVideoPage);
  HWND page = PageWindow(0);
  EXPECT_EQ(L"Cam 2", ComboSelection(page, IDC_VIDEO_DEVICE));
  EXPECT_EQ(1, ::SendDlgItemMessageW(page, IDC_VIDEO_RESOLUTION, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(L"<none>", ComboSelection(page, IDC_VIDEO_RESOLUTION));  // 640 x 480 not offered
}

// Changes every video control, presses OK, and checks both the engine configuration and the
// configuration-file keys. A checked flip box saves the stream flag as 0.
TEST_F(Settings, VideoPageSavesItsChoices)
{
  Open(CAdvancedSettingsDlg::kVideoPage);
  CWnd& page = *m_dialog->Page(0);
  // The indexes refer to the lists the page builds: index 2 of Cam's sizes is 1280 x 720,
  // frame-rate item 9 is 10 fps, and bit-rate item 6 is 1024 Kbps.
  SelectCombo(page, IDC_VIDEO_RESOLUTION, 2);  // 1280 x 720
  SelectCombo(page, IDC_VIDEO_FRAME_RATE, 9);  // 10 fps
  SelectCombo(page, IDC_VIDEO_BIT_RATE, 6);    // 1024 Kbps
  SelectCombo(page, IDC_VIDEO_RENDER_MODE, 1);
  ::CheckDlgButton(page.m_hWnd, IDC_VIDEO_ADAPTIVE, BST_CHECKED);
  ::CheckDlgButton(page.m_hWnd, IDC_VIDEO_DEINTERLACE, BST_CHECKED);
  ::CheckDlgButton(page.m_hWnd, IDC_VIDEO_FLIP, BST_CHECKED);
  Click(*m_dialog, IDC_SETTINGS_OK);
  EXPECT_EQ(1280, m_engine.config.streams[0].width);
  EXPECT_EQ(720, m_engine.config.streams[0].height);
  EXPECT_EQ(10, m_engine.config.streams[0].frameRate);
  EXPECT_EQ(1024, m_engine.config.streams[0].bitRate);
  EXPECT_EQ(0, m_engine.config.streams[0].flag);  // flipped
  EXPECT_EQ(1, m_engine.config.networkAdaptive);
  EXPECT_STREQ("Cam", m_engine.config.captureDevice);
  EXPECT_EQ(PString("Cam"), Config().GetString("video_device", ""));
  EXPECT_EQ(1, Config().GetInteger("video_render_mode", 0));
  EXPECT_EQ(1, Config().GetInteger("video_network_adaptive", 0));
  EXPECT_EQ(1, Config().GetInteger("video_deinterlace", 0));
  EXPECT_EQ(1, Config().GetInteger("video_flip", 0));
  EXPECT_EQ(1, m_engine.Count("SetVideoRenderMode(1)"));
  EXPECT_EQ(1, m_engine.Count("SetVideoDeinterlace(1)"));
  // Saved in order: video, audio, desktop sharing, other, camera control.
  std::vector<std::string> order;
  // Keeps one marker call per page and compares only the first ten characters, which is enough to
  // tell the five pages apart and independent of arguments.
  for (const std::string& call : m_engine.log)
    if (call == "SetVideoRenderMode(1)" || call.rfind("SetVoiceProcessing", 0) == 0 ||
        call.rfind("SetAppShareShowExtraInfo", 0) == 0 || call == "SetRecordingFolder" ||
        call.rfind("SetPTZSettings", 0) == 0)
      order.push_back(call.substr(0, 10));
  EXPECT_EQ((std::vector<std::string>{"SetVideoRe", "SetVoicePr", "SetAppShar", "SetRecordi", "SetPTZSett"}), order);
}

// With no cameras and values that match no list item, saving keeps the old camera and size and
// writes no video_device key. Frame rate and bit rate fall back to 15 fps and 256 Kbps.
TEST_F(Settings, VideoSaveFallsBackWithoutSelections)
{
  m_engine.devices.clear();
  m_engine.config.streams[0].frameRate = 0;  // no matching item
  m_engine.config.streams[0].bitRate = 300;
  Open(CAdvancedSettingsDlg::kVideoPage);
  Click(*m_dialog, IDC_SETTINGS_OK);
  EXPECT_STREQ("Cam", m_engine.config.captureDevice);  // unchanged
  EXPECT_EQ(640, m_engine.config.streams[0].width);   // unchanged
  EXPECT_EQ(15, m_engine.config.streams[0].frameRate);
  EXPECT_EQ(256, m_engine.config.streams[0].bitRate);
  EXPECT_FALSE(Config().HasKey("video_device"));
}

// "Mic Array" comes first and starts with "Mic", so only an exact-name match selects the
// remembered "Mic". No playout device is remembered, so the output box shows the default entry.
TEST_F(Settings, AudioDevicesByExactName)
{
  Config().SetString("audio_recorder_device", "Mic");
  Open(CAdvancedSettingsDlg::kAudioPage);
  HWND page = PageWindow(1);
  // "Mic Array" begins with "Mic" and comes first; the remembered device is "Mic".
  EXPECT_EQ(L"Mic", ComboSelection(page, IDC_AUDIO_INPUT));
  EXPECT_EQ(L"Windows默认播放设备", ComboSelection(page, IDC_AUDIO_OUTPUT));
  EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(page, IDC_AUDIO_ECHO));
  EXPECT_EQ(BST_UNCHECKED, ::IsDlgButtonChecked(page, IDC_AUDIO_NOISE));
  // Nothing changed: no device is switched.
  Click(*m_dialog, IDC_SETTINGS_OK);
  // Pressing OK with the selection unchanged must not switch the recording device, whether to
  // index 0 or index 1.
  EXPECT_EQ(0, m_engine.Count("SetRecordingDevice(1)") + m_engine.Count("SetRecordingDevice(0)"));
  EXPECT_EQ(1, m_engine.Count("SetVoiceProcessing(1,0,1,0)"));
}

// Item 0 of each audio box is the system-default entry, so device items are shifted by one. Input
// item 0 becomes SetRecordingDevice(-2) with an empty saved name. Output item 1 is device 0,
// "Speakers".
TEST_F(Settings, FirstAudioItemStoresTheWindowsDefault)
{
  Config().SetString("audio_recorder_device", "Mic");
  Open(CAdvancedSettingsDlg::kAudioPage);
  CWnd& page = *m_dialog->Page(1);
  SelectCombo(page, IDC_AUDIO_INPUT, 0);
  SelectCombo(page, IDC_AUDIO_OUTPUT, 1);
  Click(*m_dialog, IDC_SETTINGS_OK);
  EXPECT_EQ(1, m_engine.Count("SetRecordingDevice(-2)"));
  EXPECT_EQ(PString(""), Config().GetString("audio_recorder_device", "x"));
  EXPECT_EQ(1, m_engine.Count("SetPlayoutDevice(0)"));
  EXPECT_EQ(PString("Speakers"), Config().GetString("audio_playout_device", ""));
}

// With no recorders the input box is disabled, and OK writes no recorder key at all.
TEST_F(Settings, NoRecordingDevicesDisablesTheBox)
{
  m_engine.recorders.clear();
  Open(CAdvancedSettingsDlg::kAudioPage);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(PageWindow(1), IDC_AUDIO_INPUT)));
  Click(*m_dialog, IDC_SETTINGS_OK);
  EXPECT_FALSE(Config().HasKey("audio_recorder_device"));
}

// Reads the desktop-sharing and camera-control pages, changes the block-transfer box, the port and
// the remote-control choice, and checks what OK sends. Remote item 1 is saved as audit right 0.
TEST_F(Settings, DesktopSharingAndCameraPages)
{
  Config().SetInteger("appshare_show_extra_info", 1);
  Open(CAdvancedSettingsDlg::kAppSharePage);
  HWND share = PageWindow(2);
  EXPECT_EQ(L"5 fps", ComboSelection(share, IDC_SHARE_FRAME_RATE));
  EXPECT_EQ(L"384 Kbps", ComboSelection(share, IDC_SHARE_BIT_RATE));
  EXPECT_EQ(L"32位", ComboSelection(share, IDC_SHARE_COLOUR));
  EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(share, IDC_SHARE_EXTRA_INFO));
  HWND ptz = PageWindow(3);
  EXPECT_EQ(L"PELCO-P", ComboSelection(ptz, IDC_PTZSET_PROTOCOL));
  EXPECT_EQ(L"COM1", ComboSelection(ptz, IDC_PTZSET_PORT));
  EXPECT_EQ(L"9600", ComboSelection(ptz, IDC_PTZSET_BAUD));
  EXPECT_EQ(L"8", ComboSelection(ptz, IDC_PTZSET_DATA_BITS));
  EXPECT_EQ(L"允许", ComboSelection(ptz, IDC_PTZSET_REMOTE));
  ::CheckDlgButton(share, IDC_SHARE_CAPTURE_BLT, BST_CHECKED);
  SelectCombo(*m_dialog->Page(3), IDC_PTZSET_PORT, 2);
  SelectCombo(*m_dialog->Page(3), IDC_PTZSET_REMOTE, 1);
  Click(*m_dialog, IDC_SETTINGS_OK);
  EXPECT_EQ(5, m_engine.config.streams[1].frameRate);
  EXPECT_EQ(384, m_engine.config.streams[1].bitRate);
  EXPECT_EQ(1, m_engine.config.captureBlt);
  EXPECT_EQ(1, Config().GetInteger("appshare_capture_blt", 0));
  EXPECT_EQ(0, Config().GetInteger("appshare_audit_control_right", 1));
  EXPECT_EQ(1, m_engine.Count("SetAppShareAuditControlRight(0)"));
  EXPECT_EQ(1, m_engine.Count("SetAppShareShowExtraInfo(1)"));
  EXPECT_EQ(1, m_engine.Count("SetPTZSettings(1,2,6,3,0,0,0)"));
}

// Configured modifiers 2 | 4 read as "Ctrl + Shift", so 2 stands for Ctrl and 4 for Shift. The
// colour dialog must open on the configured green.
TEST_F(Settings, OtherPageFoldersSoundAndColour)
{
  Config().SetInteger("key_catch_screen_0", 2 | 4);
  Config().SetString("key_catch_screen_1", "P");
  Config().SetInteger("video_font_color", 0x00FF00);
  Open(CAdvancedSettingsDlg::kOtherPage);
  CWnd& page = *m_dialog->Page(4);
  EXPECT_EQ(L"C:\\rec", ItemText(page.m_hWnd, IDC_OTHER_RECORDING));
  EXPECT_EQ(L"C:\\msg.wav", ItemText(page.m_hWnd, IDC_OTHER_SOUND));
  EXPECT_EQ(L"Ctrl + Shift + P", ItemText(page.m_hWnd, IDC_OTHER_KEY_SCREEN));
  EXPECT_EQ(L"", ItemText(page.m_hWnd, IDC_OTHER_KEY_LAYOUT));

  std::vector<std::wstring> asked;
  AfxSetCommonDialogHook([&](CCommonDialog& dialog) -> INT_PTR {
    // The folder picker is tested before the file dialog because in MFC CFolderPickerDialog
    // derives from CFileDialog. Reversed, the folder button would be answered as a file.
    if (auto* folder = dynamic_cast<CFolderPickerDialog*>(&dialog)) {
      asked.push_back(folder->m_strTitle.GetString());
      folder->SetPathName(L"D:\\meetings");
      return IDOK;
    }
    if (auto* file = dynamic_cast<CFileDialog*>(&dialog)) {
      asked.push_back(L"file");
      file->SetPathName(L"D:\\ding.wav");
      return IDOK;
    }
    if (auto* colour = dynamic_cast<CColorDialog*>(&dialog)) {
      asked.push_back(colour->m_cc.rgbResult == RGB(0, 255, 0) ? L"colour from green" : L"colour");
      colour->m_cc.rgbResult = RGB(255, 0, 0);
      return IDOK;
    }
    return IDCANCEL;
  });
  Click(page, IDC_OTHER_RECORDING_BROWSE);
  Click(page, IDC_OTHER_SOUND_BROWSE);
  Click(page, IDC_OTHER_COLOUR);
  EXPECT_EQ((std::vector<std::wstring>{L"修改会议录制文件保存路径", L"file", L"colour from green"}), asked);
  EXPECT_EQ(L"D:\\meetings", ItemText(page.m_hWnd, IDC_OTHER_RECORDING));
  EXPECT_EQ(L"D:\\ding.wav", ItemText(page.m_hWnd, IDC_OTHER_SOUND));
  // The swatch shows the chosen colour.
  HWND swatch = ::GetDlgItem(page.m_hWnd, IDC_OTHER_SWATCH);
  ::RedrawWindow(swatch, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // Waits until more than 50 captured swatch pixels match the red value, since painting is
  // asynchronous.
  ASSERT_TRUE(PumpUntil([&] { return Capture(swatch).Count(0xFF0000) > 50; }));
  Shoot(L"settings_other_chosen.png");

  Click(*m_dialog, IDC_SETTINGS_OK);
  EXPECT_EQ("D:\\meetings", m_engine.recordingFolder);
  EXPECT_EQ("C:\\down", m_engine.downloadFolder);
  EXPECT_EQ("D:\\ding.wav", m_engine.promptSound);
  EXPECT_EQ(1, m_engine.Count("SetVideoFontColor(" + std::to_string(RGB(255, 0, 0)) + ")"));
  // The apply callback ran exactly once, with the chosen red.
  EXPECT_EQ(std::vector<COLORREF>{RGB(255, 0, 0)}, m_applied);
}

// The hot-key dialog from the other page, run modally with `script`.
void ChangeHotKey(CAdvancedSettingsDlg& dialog, int button, const std::function<void(CDialog&)>& script)
{
  // The hot-key dialog runs modally inside SendMessage, so the script has to run from a timer that
  // fires in that dialog's message loop.
  CWnd& page = *dialog.Page(CAdvancedSettingsDlg::kOtherPage);
  const HWND pageWindow = page.m_hWnd;
  // The timer callback is a captureless lambda converted to a function pointer, so the script
  // reaches it through this static.
  static std::function<void(CDialog&)> s_script;
  s_script = script;
  // The hot-key dialog is the page's modal child; find it once it shows.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND found = ::FindWindowW(nullptr, L"快捷键设置");
    if (found != nullptr && ::IsWindowVisible(found) && s_script) {
      // Clears the script before running it, so a later timer tick during the script's own message
      // pumping cannot start it a second time.
      auto run = std::move(s_script);
      s_script = nullptr;
      run(*static_cast<CDialog*>(CWnd::FromHandle(found)));
    }
  });
  ::SendMessageW(pageWindow, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(pageWindow, button)));
  ::KillTimer(nullptr, timer);
}

// Sets the three modifier boxes and selects a letter by its index in the letter list, counted from
// 'A': 'K' - 'A' is 10.
void Choose(CDialog& hotKey, bool control, bool alt, bool shift, int letter)
{
  ::CheckDlgButton(hotKey.m_hWnd, IDC_HOTKEY_CONTROL, control);
  ::CheckDlgButton(hotKey.m_hWnd, IDC_HOTKEY_ALT, alt);
  ::CheckDlgButton(hotKey.m_hWnd, IDC_HOTKEY_SHIFT, shift);
  ::SendDlgItemMessageW(hotKey.m_hWnd, IDC_HOTKEY_LETTER, CB_SETCURSEL, static_cast<WPARAM>(letter), 0);
}

// The panel holds Ctrl+Shift+P under id 1000 and another window holds Ctrl+Alt+K. Both a taken key
// and a key without modifiers must be refused with a message while the dialog stays open.
// Afterwards the old key must be registered again and the saved value unchanged.
TEST_F(Settings, TakenHotKeyShowsItsMessageAndKeepsTheOldOne)
{
  // The panel holds Ctrl+Shift+P as hot key 1000; another window holds Ctrl+Alt+K.
  Config().SetInteger("key_catch_screen_0", 2 | 4);
  Config().SetString("key_catch_screen_1", "P");
  // Registered before the dialog opens, so the dialog has to release and restore the panel's
  // existing key.
  ASSERT_TRUE(::RegisterHotKey(m_panel.m_hWnd, 1000, MOD_CONTROL | MOD_SHIFT, 'P'));
  Host other;
  ASSERT_TRUE(::RegisterHotKey(other.m_hWnd, 77, MOD_CONTROL | MOD_ALT, 'K'));
  Open(CAdvancedSettingsDlg::kOtherPage);
  MessageBoxRecorder boxes;
  std::vector<bool> stayedOpen;
  ChangeHotKey(*m_dialog, IDC_OTHER_KEY_SCREEN_SET, [&](CDialog& hotKey) {
    EXPECT_EQ(L"P", ComboSelection(hotKey.m_hWnd, IDC_HOTKEY_LETTER));
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(hotKey.m_hWnd, IDC_HOTKEY_SHIFT));
    Choose(hotKey, true, true, false, 'K' - 'A');
    Click(hotKey, IDC_DLG_ACTION);
    stayedOpen.push_back(::IsWindowVisible(hotKey.m_hWnd) != FALSE);
    // No modifier at all is refused too.
    Choose(hotKey, false, false, false, 'Q' - 'A');
    Click(hotKey, IDC_DLG_ACTION);
    stayedOpen.push_back(::IsWindowVisible(hotKey.m_hWnd) != FALSE);
    Click(hotKey, IDC_DLG_CANCEL);
  });
  EXPECT_EQ((std::vector<bool>{true, true}), stayedOpen);
  ASSERT_EQ(2u, boxes.texts.size());
  EXPECT_EQ(L"热键已经被占用", boxes.texts[0]);
  EXPECT_EQ(L"错误", boxes.captions[0]);
  // The panel's old key is in force again: nobody else can have it.
  EXPECT_FALSE(::RegisterHotKey(other.m_hWnd, 78, MOD_CONTROL | MOD_SHIFT, 'P'));
  EXPECT_EQ(L"Ctrl + Shift + P", ItemText(PageWindow(4), IDC_OTHER_KEY_SCREEN));
  // 6 is 2 | 4, Ctrl + Shift, as written before the dialog opened.
  EXPECT_EQ(6, Config().GetInteger("key_catch_screen_0", 0));
  ::UnregisterHotKey(other.m_hWnd, 77);
  ::UnregisterHotKey(m_panel.m_hWnd, 1000);
}

// A hot key confirmed in its own dialog is saved and registered at once, and Cancel on the
// settings dialog does not undo it. Changes on other pages are not saved.
TEST_F(Settings, CancelKeepsTheHotKeyAlreadySet)
{
  Open(CAdvancedSettingsDlg::kOtherPage);
  ChangeHotKey(*m_dialog, IDC_OTHER_KEY_LAYOUT_SET, [&](CDialog& hotKey) {
    EXPECT_EQ(L"A", ComboSelection(hotKey.m_hWnd, IDC_HOTKEY_LETTER));
    Choose(hotKey, false, true, true, 'L' - 'A');
    Click(hotKey, IDC_DLG_ACTION);
  });
  EXPECT_EQ(L"Alt + Shift + L", ItemText(PageWindow(4), IDC_OTHER_KEY_LAYOUT));
  // Another page is changed too, then the whole dialog is cancelled.
  SelectCombo(*m_dialog->Page(0), IDC_VIDEO_RENDER_MODE, 1);
  Click(*m_dialog, IDC_SETTINGS_CANCEL);
  // 5 is Alt + Shift, with Alt as 1 alongside Shift's 4, matching the key chosen in the hot-key
  // dialog.
  EXPECT_EQ(5, Config().GetInteger("key_full_screen_layout_0", 0));
  EXPECT_EQ(PString("L"), Config().GetString("key_full_screen_layout_1", ""));
  // Registered for the panel under 1001: the combination is taken.
  Host other;
  // The failed registration proves the panel owns Alt+Shift+L. It was registered under id 1001,
  // which is released next.
  EXPECT_FALSE(::RegisterHotKey(other.m_hWnd, 79, MOD_ALT | MOD_SHIFT, 'L'));
  ::UnregisterHotKey(m_panel.m_hWnd, 1001);
  // Nothing else was saved.
  EXPECT_FALSE(Config().HasKey("video_render_mode"));
  EXPECT_EQ(0, m_engine.Count("SetVideoEngineConfig"));
  EXPECT_EQ(0, m_engine.Count("SetRecordingFolder"));
}

}  // namespace
