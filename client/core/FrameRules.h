// The window-free rules of the main frame: how each menu command shows
// (enabled, checked, caption) for the conference's state, what the chairman's
// mode commands do in each conference mode, and the data tabs' switching
// (a refused click gives one notice and goes back to the chairman's tab; a
// switch from the server follows silently; only tabs 0 to 5 exist).
#pragma once

namespace framerules {

// Commands of the menu bar (menu 135).
enum MenuCommand : unsigned
{
  kCmdRecordingFolder = 32840,
  kCmdDownloadFolder = 32841,
  kCmdMediaPlayer = 32842,
  kCmdQuit = 32843,
  kCmdChairman = 32844,
  kCmdChairmanSync = 32845,
  kCmdMuteAll = 32846,
  kCmdCancelAllData = 32847,
  kCmdKick = 32848,
  kCmdLock = 32849,
  kCmdSpeechMode = 32850,
  kCmdInvite = 32851,
  kCmdCameraSettings = 32852,
  kCmdDefaultLayout = 32861,
  kCmdLayoutFirst = 32862,  // to 32869: modes 0 to 7
  kCmdLayoutLast = 32869,
  kCmdDataTabFirst = 32870,  // to 32875: tabs 0 to 5
  kCmdDataTabLast = 32875,
  kCmdFullScreenLayout = 32876,
  kCmdVideoSettings = 32877,
  kCmdAudioSettings = 32878,
  kCmdDesktopSettings = 32879,
  kCmdOtherSettings = 32880,
  kCmdAbout = 32881,
  kCmdManual = 32882,
  kCmdSpeak = 32930,
  kCmdDataRight = 32932,
  kCmdRecord = 32934,
  kCmdPolling = 32936,
  kCmdFirst = 32840,
  kCmdLast = 32936,
};

// What the update rules read from the engine and the video panel.
struct MenuContext
{
  bool infoRead = false;   // the conference information could be read
  int conferenceMode = 0;  // 0 no chairman, 1 chairman present, 2 synchronising, 3 lecture
  bool chairman = false;
  bool speaking = false;
  bool dataRight = false;
  bool recording = false;
  bool polling = false;
  bool locked = false;
  int layoutMode = 8;
  int dataLayout = -1;
};

struct MenuState
{
  bool enabled = true;
  bool checked = false;
  const wchar_t* text = nullptr;  // a new caption, or null to keep it
};

MenuState UpdateMenuCommand(unsigned id, const MenuContext& context);
// The commands only the chairman may give.
bool IsChairmanCommand(unsigned id);

// The settings page a settings command opens (0 to 4), or -1.
int SettingsPage(unsigned id);

// What "主席同步" and "主席主讲" do in a conference mode, in order.
enum class ModeStep
{
  StartSync,
  StopSync,
  StartSpeech,
  StopSpeech,
};
struct ModeSteps
{
  int count = 0;
  ModeStep steps[2] = {};
};
ModeSteps ChairmanSyncSteps(int conferenceMode);
ModeSteps SpeechModeSteps(int conferenceMode);

// The data tabs' switching. The environment is the tab dialog and the engine.
constexpr int kDataTabCount = 6;
class DataTabEnvironment
{
public:
  virtual ~DataTabEnvironment() = default;
  virtual bool LayoutChangeAllowed() = 0;
  virtual int DataLayout() = 0;            // the conference's data tab
  virtual void SetDataLayout(int tab) = 0; // tells the engine
  virtual void Notice() = 0;               // "not while the chairman synchronises"
  virtual void Show(int tab) = 0;          // shows that module, checks its button
  virtual void PressTab(int tab) = 0;      // the tab button's command (ends in OnTabButton)
};

class DataTabRules
{
public:
  // Message 2036: a switch from the server (true) or from the menu.
  void OnSwitchMessage(int tab, bool fromServer, DataTabEnvironment& env);
  // A tab button's command.
  void OnTabButton(int tab, DataTabEnvironment& env);
  // Presses the tab's button, then clears the server-switch flag.
  void SwitchTo(int tab, DataTabEnvironment& env);

  bool ServerSwitch() const { return m_serverSwitch; }
  int Shown() const { return m_shown; }

private:
  bool m_serverSwitch = false;
  int m_shown = 0;
};

}  // namespace framerules
