// Resource ids of plax.dll.
#pragma once

#define kPenCursorId 148
#define kEraserCursorId 152

// The navigation bar (dialog 4006) and its controls.
#define IDD_NAVIGATION 4006
#define IDC_NAV_HIDDEN1 4000
#define IDC_NAV_HIDDEN2 4001
#define IDC_NAV_HIDDEN3 4002
#define IDC_NAV_PREVIOUS 4003
#define IDC_NAV_NEXT 4004
#define IDC_NAV_PAGES 4005
#define IDC_NAV_FIRST 4006
#define IDC_NAV_LAST 4007
#define IDC_NAV_ZOOM 4008
#define IDC_NAV_ZOOM_ICON 4009

// The toolbar (resource 4000) and its commands.
#define IDR_PLAX_TOOLBAR 4000
#define ID_PLAX_COLOUR 32782
#define ID_PLAX_WIDTH 32787
#define ID_PLAX_SHARE_PICTURE 32789
#define ID_PLAX_SAVE_PICTURE 32790

// The wait dialog shown while a document is printed into page images.
#define IDD_WAITING 4011
#define IDC_WAIT_CANCEL 4003
#define IDC_WAIT_TEXT 4004

// Pictures: the navigation bar's button skins (normal, pressed), zoom icon
// and background, the tabs' icon, the wait dialog's printer.
#define IDB_NAV_NEXT_DOWN 4019
#define IDB_NAV_LAST 4022
#define IDB_NAV_LAST_DOWN 4023
#define IDB_NAV_FIRST 4024
#define IDB_NAV_FIRST_DOWN 4025
#define IDB_NAV_PREVIOUS 4026
#define IDB_NAV_PREVIOUS_DOWN 4027
#define IDB_NAV_NEXT 4028
#define IDB_NAV_ZOOM 4029
#define IDB_NAV_BACKGROUND 4040
#define IDB_TAB_ICONS 4015
#define IDB_WAIT_PRINTER 4012
