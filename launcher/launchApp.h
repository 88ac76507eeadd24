// The launcher's application object: one running instance, GDI+, and the
// login window run modally as the main window. The program ends when that
// window's loop ends (the window ended, or the list window posted a quit).
#pragma once

#include <afxwinappex.h>

#include <ptlib.h>
#include <ptlib/process.h>

// PTLib's process object of this GUI program; its Main does nothing.
class PWLibProcess : public PProcess
{
public:
  PWLibProcess() : PProcess("Ridure", "", 1, 0, ReleaseCode, 1) {}
  void Main() override {}
};

class ClaunchApp : public CWinAppEx
{
public:
  ClaunchApp();

  BOOL InitInstance() override;
  int ExitInstance() override;

private:
  HANDLE m_hMutex;
  PWLibProcess m_process;
};

extern ClaunchApp theApp;
