// The about box (system menu item "&About launch...").
#pragma once

#include <afxwin.h>

#include "resource.h"

class CAboutDlg : public CDialog
{
public:
  enum { IDD = IDD_ABOUTBOX };
  CAboutDlg();
};
