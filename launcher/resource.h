// Resource identifiers of ridure (ridure.rc).
#pragma once

#define IDM_ABOUTBOX              0x0010
#define IDD_ABOUTBOX              100
#define IDS_ABOUTBOX              101
#define IDD_LAUNCH_DIALOG         102
#define IDR_MAINFRAME             128
#define IDD_CONF_LIST             129
#define IDD_CONF_PSWD             130
#define IDB_BUTTON_NORMAL         131   // normal, disabled and focus skin of the push buttons
#define IDB_BUTTON_DOWN           132   // pressed and hover skin of the push buttons
#define IDB_CLOSE_DOWN            135   // close button: pressed, hover, disabled, focus
#define IDB_CLOSE_NORMAL          136   // close button: normal
#define IDC_CURSOR_HAND                 145

// Login dialog (102).
#define IDC_COMBO_SERVER          1000
#define IDC_EDIT_ACCOUNT          1001
#define IDC_EDIT_PASSWORD         1002
#define IDC_BTN_CANCEL            1004
#define IDC_BTN_LOGIN             1005
#define IDC_CHECK_REMEMBER        1008
#define IDC_BTN_CLOSE             1013
#define IDC_STATIC_SERVER         1014
#define IDC_STATIC_ACCOUNT        1015
#define IDC_STATIC_PASSWORD       1016
#define IDC_STATIC_REMEMBER       1017

// Conference list window (129).
#define IDC_BTN_JOIN              1003
#define IDC_LIST_CONFERENCE       1004
#define IDC_BTN_EXIT              1005

// Conference password dialog (130); its cancel button is IDC_BTN_CANCEL.
#define IDC_EDIT_CONF_PASSWORD    1006
#define IDC_BTN_OK                1007
#define IDC_STATIC_PROMPT         1012
