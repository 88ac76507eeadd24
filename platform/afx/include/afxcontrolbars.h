// The feature pack: CWinAppEx and CDialogEx (the docking frames come with the frame classes).
#pragma once
#include <afxwin.h>
#include <afxcmn.h>
