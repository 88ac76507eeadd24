// The player program's application object: runs the hidden main dialog
// modally; the program ends when the dialog ends. The exit code is 0, or
// kExitNoPlayer when the playback object could not be created.
#pragma once

#include <afxwinappex.h>

class CReeloApp : public CWinAppEx
{
public:
  static const int kExitNoPlayer = 1;

  CReeloApp();

  BOOL InitInstance() override;
  int ExitInstance() override;

private:
  int m_nExitCode;
};

extern CReeloApp theApp;
