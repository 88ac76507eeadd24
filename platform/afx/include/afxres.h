// Constants that resource scripts and code of the MFC-shaped layer name and
// that mingw-w64's headers lack. Safe for windres: #defines only.
#ifndef KIV_AFXRES_H
#define KIV_AFXRES_H

#ifdef RC_INVOKED
#include <winresrc.h>
#else
#include <windows.h>
#endif

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Ids of the framework's own windows: control bars, dock bars and panes.
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST  0xE8FF
#define AFX_IDW_TOOLBAR          0xE800
#define AFX_IDW_STATUS_BAR       0xE801
#define AFX_IDW_PREVIEW_BAR      0xE802
#define AFX_IDW_RESIZE_BAR       0xE803
#define AFX_IDW_REBAR            0xE804
#define AFX_IDW_DIALOGBAR        0xE805
#define AFX_IDW_DOCKBAR_TOP      0xE81B
#define AFX_IDW_DOCKBAR_LEFT     0xE81C
#define AFX_IDW_DOCKBAR_RIGHT    0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM   0xE81E
#define AFX_IDW_DOCKBAR_FLOAT    0xE81F
#define AFX_IDW_PANE_FIRST       0xE900
#define AFX_IDW_PANE_LAST        0xE9FF
#define AFX_IDW_HSCROLL_FIRST    0xEA00
#define AFX_IDW_VSCROLL_FIRST    0xEA10
#define AFX_IDW_SIZE_BOX         0xEA20
#define AFX_IDW_PANE_SAVE        0xEA21

// Standard command ids.
#define ID_SEPARATOR             0
#define ID_FILE_NEW              0xE100
#define ID_FILE_OPEN             0xE101
#define ID_FILE_CLOSE            0xE102
#define ID_FILE_SAVE             0xE103
#define ID_FILE_SAVE_AS          0xE104
#define ID_EDIT_CLEAR            0xE120
#define ID_EDIT_COPY             0xE122
#define ID_EDIT_CUT              0xE123
#define ID_EDIT_PASTE            0xE125
#define ID_EDIT_SELECT_ALL       0xE12A
#define ID_EDIT_UNDO             0xE12B
#define ID_APP_ABOUT             0xE140
#define ID_APP_EXIT              0xE141
#define ID_HELP                  0xE146
#define ID_VIEW_TOOLBAR          0xE800
#define ID_VIEW_STATUS_BAR       0xE801

// Standard string ids.
#define AFX_IDS_APP_TITLE        0xE000
#define AFX_IDS_IDLEMESSAGE      0xE001

#endif
