/*
 * Decides each menu command's shown state, the ordered steps of the chairman's mode commands, and
 * the data tabs' switching through an environment. DataTabRules keeps one flag across calls: while
 * it is set, OnTabButton skips the permission check, so server switches and the return after a
 * refused click pass silently.
 */
#include "FrameRules.h"

namespace framerules {

bool IsChairmanCommand(unsigned id)
{
  switch (id) {
  case kCmdChairmanSync:
  case kCmdSpeechMode:
  case kCmdMuteAll:
  case kCmdCancelAllData:
  case kCmdInvite:
  case kCmdKick:
  case kCmdLock:
    return true;
  default:
    return false;
  }
}

MenuState UpdateMenuCommand(unsigned id, const MenuContext& c)
{
  MenuState s;
  // Non-chairmen get the command disabled and nothing else, not even its check mark.
  if (IsChairmanCommand(id) && !c.chairman) {
    s.enabled = false;
    return s;
  }
  switch (id) {
  case kCmdSpeak:
    s.text = c.speaking ? L"放弃发言" : L"申请发言";
    break;
  case kCmdDataRight:
    s.text = c.dataRight ? L"放弃数据权  " : L"申请数据权  ";
    break;
  case kCmdRecord:
    s.text = c.recording ? L"停止录制" : L"会议录制";
    break;
  case kCmdPolling:
    s.text = c.polling ? L"停止轮询" : L"视频轮询";
    break;
  case kCmdChairman:
    // Taking the chair needs readable information and either no chairman yet or being the
    // chairman, who may release it.
    s.enabled = c.infoRead && (c.conferenceMode == 0 || c.chairman);
    s.text = c.chairman ? L"释放主席" : L"申请主席";
    break;
  case kCmdChairmanSync:
    s.checked = c.infoRead && c.conferenceMode == 2;
    break;
  case kCmdSpeechMode:
    s.checked = c.infoRead && c.conferenceMode == 3;
    break;
  case kCmdLock:
    s.checked = c.locked;
    break;
  case kCmdDefaultLayout:
    s.checked = c.layoutMode == 8;
    break;
  case kCmdFullScreenLayout:
    s.enabled = c.layoutMode != 8;
    break;
  default:
    // Layout ids map to modes by offset: 32865 checks mode 3, and data tab 32872 checks tab 2.
    if (id >= kCmdLayoutFirst && id <= kCmdLayoutLast)
      s.checked = c.layoutMode == static_cast<int>(id - kCmdLayoutFirst);
    else if (id >= kCmdDataTabFirst && id <= kCmdDataTabLast)
      s.checked = c.dataLayout == static_cast<int>(id - kCmdDataTabFirst);
    break;
  }
  return s;
}

int SettingsPage(unsigned id)
{
  switch (id) {
  case kCmdVideoSettings:
    return 0;
  case kCmdAudioSettings:
    return 1;
  case kCmdDesktopSettings:
    return 2;
  case kCmdCameraSettings:
    return 3;
  case kCmdOtherSettings:
    return 4;
  default:
    return -1;
  }
}

ModeSteps ChairmanSyncSteps(int mode)
{
  switch (mode) {
  case 1:
    // When count is 1 the second slot just repeats the first.
    return {1, {ModeStep::StartSync, ModeStep::StartSync}};
  case 2:
    return {1, {ModeStep::StopSync, ModeStep::StopSync}};
  case 3:
    // In lecture mode the speech is stopped before synchronising starts.
    return {2, {ModeStep::StopSpeech, ModeStep::StartSync}};
  default:
    return {};
  }
}

ModeSteps SpeechModeSteps(int mode)
{
  switch (mode) {
  case 1:
    return {1, {ModeStep::StartSpeech, ModeStep::StartSpeech}};
  case 2:
    return {2, {ModeStep::StopSync, ModeStep::StartSpeech}};
  case 3:
    return {1, {ModeStep::StopSpeech, ModeStep::StopSpeech}};
  default:
    return {};
  }
}

void DataTabRules::OnSwitchMessage(int tab, bool fromServer, DataTabEnvironment& env)
{
  m_serverSwitch = fromServer;
  // Only the six tabs exist; anything else from the network is dropped.
  if (tab < 0 || tab >= kDataTabCount) {
    m_serverSwitch = false;
    return;
  }
  // m_serverSwitch is true here when fromServer, so the tab command that PressTab leads to passes
  // OnTabButton's check.
  SwitchTo(tab, env);
}

void DataTabRules::OnTabButton(int tab, DataTabEnvironment& env)
{
  if (tab < 0 || tab >= kDataTabCount)
    return;
  // A refused click gives one notice; setting the flag lets the press of the conference's tab pass
  // without another, and an out-of-range conference tab just clears the flag.
  if (!m_serverSwitch && !env.LayoutChangeAllowed()) {
    env.Notice();
    // Back to the conference's tab, silently this time.
    m_serverSwitch = true;
    const int conference = env.DataLayout();
    if (conference >= 0 && conference < kDataTabCount)
      SwitchTo(conference, env);
    else
      m_serverSwitch = false;
    return;
  }
  m_shown = tab;
  env.Show(tab);
  env.SetDataLayout(tab);
}

void DataTabRules::SwitchTo(int tab, DataTabEnvironment& env)
{
  env.PressTab(tab);
  m_serverSwitch = false;
}

}  // namespace framerules
