// Resources of Flexora's window tests.
#pragma once

#define IDD_FORM 2000
#define IDC_LABEL 2001
#define IDC_NAME 2002
#define IDC_FRAME 2003
#define IDC_NOTE 2004
#define IDD_PAGE_ONE 2100
#define IDD_PAGE_TWO 2101
#define IDC_PAGE_LABEL 2102
#define IDC_PAGE_EDIT 2103
#define IDR_FORM_MENU 3000
#define IDM_FORM_OPEN 4001
#define IDM_FORM_CLOSE 4002
#define IDM_FORM_GRID 4003
#define IDS_GREETING 3001
#define IDS_ONLY_HERE 3002
#define IDS_PAGE_ONE 3003
#define IDS_PAGE_TWO 3004
#define IDD_BAR 2200
#define IDC_BAR_LABEL 2201
#define IDC_BAR_EDIT 2202
#define IDC_BAR_GO 2203
// The program's icon, under the identifier the suite's programs give it.
#define IDR_MAINFRAME 128
