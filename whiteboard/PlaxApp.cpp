/*
 * Starts the module's MFC application: common controls, MFC's own start-up, control containment
 * and registry-backed settings.
 */
#include "PlaxApp.h"

#include <commctrl.h>

CPlaxApp::CPlaxApp() : CWinAppEx(FALSE, L"plax") {}

BOOL CPlaxApp::InitInstance()
{
  INITCOMMONCONTROLSEX controls = {sizeof(controls), 0xFF};
  ::InitCommonControlsEx(&controls);
  CWinAppEx::InitInstance();
  AfxEnableControlContainer();
  SetRegistryKey(L"Local AppWizard-Generated Applications");
  LoadStdProfileSettings(4);
  return TRUE;
}

CPlaxApp theApp;
