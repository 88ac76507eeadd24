// Resource ids of reelo.
#pragma once

// The about item's system-menu command is 16, with its low four bits left clear for the system's
// own.
#define IDM_ABOUTBOX      0x0010
#define IDD_ABOUTBOX      100
#define IDS_ABOUTBOX      101
#define IDD_REELO_DIALOG  102
#define IDR_MAINFRAME     128
#define IDC_STATIC_VERSION 1000
#define IDC_STATIC_NOTE    1001
