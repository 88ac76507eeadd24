// Resources of the test DLL built on the layer.
#pragma once

#define IDD_DLL_PANEL   400
#define IDC_DLL_LABEL   1401
#define IDC_DLL_ONLY    1402
#define IDS_SHARED      104   // also the program's: the program's text wins
#define IDS_DLL_ONLY    410

#define WM_DLL_TOUCH    (WM_APP + 41)
