// Resource ids of the layer's tests.
#pragma once

// Dialog template ids, consecutive from 200 to 203.
#define IDD_KEYS        200
#define IDD_CHINESE     201
#define IDD_LIST        202
#define IDD_INIT_ENDS   203

#define IDC_EDIT        1001
#define IDC_EDIT2       1002
#define IDC_SERVER      1000
#define IDC_LOGIN       1005
#define IDC_CANCEL_BTN  1004
#define IDC_REMEMBER    1008
#define IDC_LABEL       1014
#define IDC_LIST        1010
#define IDC_NUMBER      1011

// Skin bitmaps, one id for each button state, running from 131 to 135 with no gaps.
#define IDB_SKIN_NORMAL   131
#define IDB_SKIN_DOWN     132
#define IDB_SKIN_OVER     133
#define IDB_SKIN_DISABLED 134
#define IDB_SKIN_FOCUS    135

#define IDR_TEST_MENU   300
#define IDR_TEST_TOOLBAR 301
#define IDD_TEST_BAR    302
#define ID_INDICATOR_MODE 32850
#define IDD_PAGE_VIDEO  303
#define IDD_PAGE_AUDIO  304
#define IDC_PAGE_EDIT   1020
// The three command ids run from 32840 to 32842. WndTest.cpp writes these same values out as
// literals in its maps and menus, as it does 1001, 1005 and 1014.
#define ID_CMD_FIRST    32840
#define ID_CMD_SECOND   32841
#define ID_CMD_THIRD    32842

#define IDS_ABOUT       101
#define IDS_CONFIRM     102
#define IDS_FORMAT      103
// Also in the test DLL: the program's string comes first.
#define IDS_SHARED      104
