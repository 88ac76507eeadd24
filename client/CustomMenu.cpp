/*
 * Makes every item of a menu and its pop-ups owner-drawn in the client's colours, and measures and
 * draws them. MakeOwnerDraw walks the menu depth-first and fills one ItemRecord per item in the
 * fixed m_items array. Each item's item data points at its record. MeasureItem and DrawItem read
 * the kind, text and ordinal back from that pointer. Across repaints DrawItem keeps m_barRight,
 * the rightmost menu-bar edge, so the empty bar beyond the last item can be filled.
 */
#include "CustomMenu.h"

#include "ClientColours.h"

void CCustomMenu::MakeOwnerDraw(CMenu* pMenu, BOOL bTopLevel)
{
  if (pMenu == nullptr)
    return;
  const int count = pMenu->GetMenuItemCount();
  for (int pos = 0; pos < count; ++pos) {
    // Once the records run out this call returns; each caller up the recursion then hits the same
    // test on its next item and returns too, so every later item keeps its system drawing.
    if (m_itemCount >= controlrules::kMenuItemRecords)
      return;
    HMENU sub = ::GetSubMenu(pMenu->m_hMenu, pos);
    const UINT id = pMenu->GetMenuItemID(pos);
    // The record lives in the fixed array, so the pointer stored as item data below stays valid
    // for as long as this object does.
    ItemRecord& item = m_items[m_itemCount];
    if (sub != nullptr) {
      // Pop-ups on the bar itself get ordinal 0 and use no number. Nested pop-ups and commands
      // share one running count, so a command's picture index depends on how many such items came
      // before it.
      item.kind = bTopLevel ? controlrules::kMenuBarItem : controlrules::kNestedPopup;
      item.ordinal = bTopLevel ? 0 : m_nextOrdinal++;
    } else if (id == 0) {
      item.kind = controlrules::kSeparator;
      item.ordinal = 0;
    } else {
      item.kind = static_cast<int>(id);
      item.ordinal = m_nextOrdinal++;
    }
    // The buffer is zero-filled and the call is allowed at most 1024 characters, so the text stays
    // terminated, and it is empty if the call fails.
    wchar_t text[1025] = {};
    ::GetMenuStringW(pMenu->m_hMenu, static_cast<UINT>(pos), text, 1024, MF_BYPOSITION);
    item.text = text;

    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    ::GetMenuItemInfoW(pMenu->m_hMenu, static_cast<UINT>(pos), TRUE, &info);
    // Only the owner-draw flag is added; the other type bits read above are kept.
    info.fType |= MFT_OWNERDRAW;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(&item);
    ::SetMenuItemInfoW(pMenu->m_hMenu, static_cast<UINT>(pos), TRUE, &info);
    // The count goes up before the recursion, so a pop-up's own record comes before the records of
    // its items.
    ++m_itemCount;
    if (sub != nullptr)
      MakeOwnerDraw(CMenu::FromHandle(sub), FALSE);
  }
}

void CCustomMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
  const auto* item = reinterpret_cast<const ItemRecord*>(lpMeasureItemStruct->itemData);
  if (item == nullptr)
    return;
  // Measured by the text's bytes in the ANSI code page: a Chinese
  // character takes two, as wide as it is drawn.
  const int bytes = ::WideCharToMultiByte(CP_ACP, 0, item->text, item->text.GetLength(), nullptr, 0, nullptr, nullptr);
  // The kind picks the size rule: bar item, nested pop-up, separator or command id.
  const controlrules::MenuItemSize size = controlrules::MeasureMenuItem(item->kind, bytes);
  lpMeasureItemStruct->itemWidth = static_cast<UINT>(size.width);
  lpMeasureItemStruct->itemHeight = static_cast<UINT>(size.height);
}

void CCustomMenu::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  const auto* item = reinterpret_cast<const ItemRecord*>(lpDrawItemStruct->itemData);
  if (item == nullptr)
    return;
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  CRect rect(lpDrawItemStruct->rcItem);
  const UINT state = lpDrawItemStruct->itemState;
  const bool selected = (state & ODS_SELECTED) != 0;
  const bool hot = (state & ODS_HOTLIGHT) != 0;
  pDC->SetBkMode(TRANSPARENT);

  // A separator is a one-pixel white line across the middle of the item, starting 30 pixels in to
  // line up with the item text.
  if (item->kind == controlrules::kSeparator) {
    const int y = rect.top + rect.Height() / 2;
    pDC->Draw3dRect(rect.left + 30, y, rect.right - rect.left - 30, 1, RGB(255, 255, 255), RGB(255, 255, 255));
    return;
  }

  CRect textRect = rect;
  UINT format = DT_SINGLELINE | DT_VCENTER;
  if (item->kind == controlrules::kMenuBarItem) {
    if (selected || hot) {
      CBrush border(RGB(0, 0, 0));
      pDC->FillSolidRect(&rect, clientcolours::kHoverBlue);
      pDC->FrameRect(&rect, &border);
    } else {
      // The bar behind the last item is ours too: fill it up to the main
      // window's right edge so no system colour shows beside the items.
      pDC->FillSolidRect(&rect, clientcolours::kPanelBlue);
      CWnd* main = AfxGetMainWnd();
      HWND edgeWindow = main != nullptr && main->m_hWnd != nullptr ? main->m_hWnd : ::WindowFromDC(lpDrawItemStruct->hDC);
      if (edgeWindow != nullptr) {
        RECT client;
        ::GetClientRect(edgeWindow, &client);
        // Starts the fill at the larger of this item's right edge and the widest bar edge drawn so
        // far, and runs 4 pixels past the window's client width. For example, m_barRight 300,
        // rect.right 120 and client width 800 fill from x 300 to 804.
        CRect rest(m_barRight > rect.right ? m_barRight : rect.right, rect.top, client.right + 4, rect.bottom);
        if (rest.right > rest.left)
          pDC->FillSolidRect(&rest, clientcolours::kPanelBlue);
      }
    }
    pDC->SetTextColor(selected || hot ? RGB(255, 255, 255) : RGB(0, 0, 0));
    pDC->DrawText(item->text, &textRect, format | DT_CENTER);
    // The edge is recorded only after drawing, so the fill for an item drawn earlier cannot reach
    // an edge that has not been drawn yet.
    if (rect.right > m_barRight)
      m_barRight = rect.right;
    return;
  }

  const bool disabled = (state & (ODS_DISABLED | ODS_GRAYED)) != 0;
  COLORREF fill = selected ? clientcolours::kHoverBlue : clientcolours::kLightBlue;
  COLORREF text = selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
  // A nested pop-up always keeps the normal colours even when disabled. A selected disabled
  // command keeps the hover fill but takes the grey text.
  if (item->kind != controlrules::kNestedPopup && disabled) {
    if (!selected)
      fill = clientcolours::kDisabledCream;
    text = clientcolours::kGreyText;
  }
  pDC->FillSolidRect(&rect, fill);
  pDC->SetTextColor(text);
  // The 30 pixels on the left hold the check mark or the picture.
  textRect.left += 30;
  pDC->DrawText(item->text, &textRect, format | DT_LEFT);

  // A checked command shows only the check mark: the return skips its picture.
  if (item->kind != controlrules::kNestedPopup && (state & ODS_CHECKED) != 0) {
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(rect.left + 8, rect.top + 10);
    pDC->LineTo(rect.left + 12, rect.bottom - 6);
    pDC->LineTo(rect.left + 20, rect.top + 6);
    pDC->SelectObject(old);
    return;
  }
  // Picture ordinal + 1 of the owner's list, when it holds that many.
  if (m_pImageList != nullptr && m_pImageList->m_hImageList != nullptr) {
    const int image = item->ordinal + 1;
    // Ordinal 0 uses picture 1, so picture 0 of the list is never drawn here; an ordinal whose
    // index reaches the list's count draws nothing.
    if (image < m_pImageList->GetImageCount())
      m_pImageList->Draw(pDC, image, CPoint(rect.left + 2, rect.top + 2), ILD_TRANSPARENT);
  }
}
