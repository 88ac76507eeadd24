// CPlaxApp: the module's application object, started when plax.dll is
// loaded. It owns nothing of the whiteboard.
#pragma once

#include <afxwinappex.h>

class CPlaxApp : public CWinAppEx
{
public:
  CPlaxApp();
  BOOL InitInstance() override;
};
