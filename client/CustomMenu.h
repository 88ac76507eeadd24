// The menu bar's owner-drawn menu: every item is drawn in the client's
// colours, command items with their picture from the owner's image list
// (picture ordinal + 1) or a check mark.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "ControlRules.h"

class CCustomMenu : public CMenu
{
public:
  struct ItemRecord
  {
    CString text;
    int kind = 0;     // -2 menu-bar item, -1 nested pop-up, 0 separator, else the command id
    int ordinal = 0;  // running number of commands and nested pop-ups
  };

  CImageList* m_pImageList = nullptr;
  ItemRecord m_items[controlrules::kMenuItemRecords];
  int m_itemCount = 0;    // the owner sets it to 0 before every walk
  int m_nextOrdinal = 0;  // keeps counting across walks
  int m_barRight = 0;     // rightmost menu-bar item edge drawn so far

  // Makes every item of pMenu (and of its pop-ups) owner-drawn. Items beyond
  // the records there is room for keep their own drawing.
  void MakeOwnerDraw(CMenu* pMenu, BOOL bTopLevel);

  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};
