// The main frame's openers of the chairman, member and settings dialogs:
// each runs its dialog modally over the frame, with the engine, the
// configuration and the windows it acts on.
#include "MainFrame.h"

#include <list>

#include "AboutDlg.h"
#include "ApplyChairmanDlg.h"
#include "ConferenceApp.h"
#include "ControlPanelDlg.h"
#include "DialogSupport.h"
#include "FrameRules.h"
#include "InviteKickDlg.h"
#include "KIVProtocol.h"
#include "MemberRecord.h"
#include "MenuDlg.h"
#include "RecorderDlg.h"
#include "TerminalsNetworkStatusDlg.h"
#include "VideoPanelDlg.h"

namespace {

// The running client's application; none while the frame lives in a test.
CConferenceApp* ClientApp()
{
  return dynamic_cast<CConferenceApp*>(AfxGetApp());
}

PConfig* ClientConfiguration()
{
  CConferenceApp* app = ClientApp();
  return app != nullptr ? app->Configuration() : nullptr;
}

}  // namespace

PConfig* (*CMainFrame::SettingsConfiguration)() = ClientConfiguration;

void CMainFrame::SetMenuHandlers(bool set)
{
  using namespace framerules;
  // The settings pages in the order of the dialog's tabs.
  static const UINT kSettingsPages[] = {kCmdVideoSettings, kCmdAudioSettings, kCmdDesktopSettings,
                                        kCmdCameraSettings, kCmdOtherSettings};
  auto handler = [set](CMenuDlg::CommandHandler fn) { return set ? std::move(fn) : CMenuDlg::CommandHandler(); };
  CMenuDlg::SetCommandHandler(kCmdRecord, handler([this](CWnd*) { OpenRecorder(); }));
  CMenuDlg::SetCommandHandler(kCmdChairman, handler([this](CWnd*) { OpenApplyChairman(); }));
  CMenuDlg::SetCommandHandler(kCmdInvite, handler([this](CWnd*) { OpenInviteKick(0); }));
  CMenuDlg::SetCommandHandler(kCmdKick, handler([this](CWnd*) { OpenInviteKick(1); }));
  for (int page = 0; page < 5; ++page)
    CMenuDlg::SetCommandHandler(kSettingsPages[page], handler([this, page](CWnd*) { OpenSettings(page); }));
  CMenuDlg::SetCommandHandler(kCmdAbout, handler([this](CWnd*) { OpenAbout(); }));
}

void CMainFrame::OpenApplyChairman()
{
  CApplyChairmanDlg dialog(this, m_engine);
  dialog.DoModal();
}

void CMainFrame::OpenInviteKick(int mode)
{
  CInviteKickDlg dialog(this, mode, m_engine);
  dialog.DoModal();
}

void CMainFrame::OpenNetworkStatus()
{
  // The server reports the figures only while someone looks at them.
  m_engine->SetNetworkStatusReport(true);
  CTerminalsNetworkStatusDlg dialog(this, m_engine);
  dialog.DoModal();
  m_engine->SetNetworkStatusReport(false);
}

void CMainFrame::OpenRecorder()
{
  CRecorderDlg dialog(this, m_engine, ControlPanel());
  dialog.DoModal();
}

void CMainFrame::OpenSettings(int page)
{
  // The control panel owns the settings dialog (its buttons open it too).
  if (m_controlPanel != nullptr)
    m_controlPanel->OpenSettings(page);
}

void CMainFrame::OpenAbout()
{
  CConferenceApp* app = ClientApp();
  CAboutDlg dialog(this, m_engine, app != nullptr ? CString(app->UserName().c_str()) : CString());
  dialog.DoModal();
}
