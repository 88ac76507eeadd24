// The about box (system menu item "关于 Reelo(&A)...").
#pragma once

#include <afxwin.h>

#include "resource.h"

class CAboutDlg : public CDialog
{
public:
  enum { IDD = IDD_ABOUTBOX };
  CAboutDlg();
};
