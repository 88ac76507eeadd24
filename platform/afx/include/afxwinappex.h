// CWinAppEx (see afx/WinApp.h).
#pragma once
#include <afxwin.h>
