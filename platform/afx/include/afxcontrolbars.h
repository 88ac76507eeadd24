// The feature pack: CWinAppEx and CDialogEx, the docking pane (the docking
// frames come with the frame classes) and the visual managers.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>
#include <afxext.h>
#include <afx/DockablePane.h>
#include <afx/VisualManager.h>
