// Resource and command ids of Brovix.dll.
#pragma once

#define IDR_BROVIX_TOOLBAR 310  // the tool bar and its bitmap; the favourites tree's control id too
#define IDC_FAVORITE_TREE 310
#define IDB_BROVIX_TAB_BUTTONS 313  // the tab strip's buttons, 16 x 16 each
#define IDB_BROVIX_TAB_IMAGES 314   // the tabs' pictures, 14 x 14 each
#define IDR_BROVIX_FONT_MENU 312    // the font button's sizes, which change nothing yet

#define ID_BROVIX_OPEN 136
#define ID_BROVIX_SAVEAS 32772
#define ID_BROVIX_BACK 32773
#define ID_BROVIX_FORWARD 32774
#define ID_BROVIX_STOP 32775
#define ID_BROVIX_REFRESH 32776
#define ID_BROVIX_HOME 32777
#define ID_BROVIX_SEARCH 32778
#define ID_BROVIX_FAVORITES 32779
#define ID_BROVIX_HISTORY 32780
#define ID_BROVIX_FONT 32781
#define ID_BROVIX_ADDRESS 32782
#define ID_BROVIX_FONT_LARGEST 32783
#define ID_BROVIX_FONT_LARGER 32784
#define ID_BROVIX_FONT_MEDIUM 32785
#define ID_BROVIX_FONT_SMALLER 32786
#define ID_BROVIX_FONT_SMALLEST 32787

#define IDS_BROVIX_NOT_READY 900
#define IDS_BROVIX_CAPTION 901
#define IDS_BROVIX_CLOSE_PAGE 902
#define IDS_BROVIX_TOO_MANY_PAGES 903
