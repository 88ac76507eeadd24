/*
 * Runs the program as one modal dialog. InitInstance shows it and returns FALSE, so the framework
 * skips its message loop and exits; ExitInstance then returns the code taken from the dialog's
 * result.
 */
#include "ReeloApp.h"

#include <commctrl.h>

#include "ReeloDlg.h"

CReeloApp theApp;

CReeloApp::CReeloApp()
  : m_nExitCode(0)
{
}

BOOL CReeloApp::InitInstance()
{
  INITCOMMONCONTROLSEX InitCtrls;
  InitCtrls.dwSize = sizeof(InitCtrls);
  InitCtrls.dwICC = ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&InitCtrls);

  CWinAppEx::InitInstance();
  AfxEnableControlContainer();
  SetRegistryKey(L"应用程序向导生成的本地应用程序");

  {
    CReeloDlg dlg;
    m_pMainWnd = &dlg;
    const INT_PTR nResponse = dlg.DoModal();
    // dlg is destroyed at the end of the block, so the main window pointer must not outlive it.
    m_pMainWnd = nullptr;
    // IDABORT: no player; -1: the dialog itself could not be made.
    if (nResponse == IDABORT || nResponse == -1)
      m_nExitCode = kExitNoPlayer;
  }
  return FALSE;
}

int CReeloApp::ExitInstance()
{
  CWinAppEx::ExitInstance();
  return m_nExitCode;
}
