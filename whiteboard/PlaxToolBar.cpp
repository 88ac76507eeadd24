/*
 * Builds the whiteboard toolbar and its owner-drawn pickers. CColourPickerCB is a drop-down combo
 * that keeps each choice as item data and paints it itself, by mode, as a colour swatch, a line of
 * that width or a percentage. CPlaxToolBar loads the bar, turns the width and colour buttons into
 * 100-pixel separators and places a picker over each. MarkTool checks one button of the tool
 * range.
 */
#include "PlaxToolBar.h"

#include "PlaxModel.h"
#include "resource.h"

// These go to CreateSolidBrush as COLORREF, so the low byte is red: 0x0000FF paints red.
const uint32_t CColourPickerCB::kColourList[28] = {
  0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x000080, 0x0000FF, 0x008080, 0x00FFFF, 0x008000, 0x00FF00,
  0x808000, 0xFFFF00, 0x800000, 0xFF0000, 0x800080, 0xFF00FF, 0x348080, 0x80FFFF, 0x343400, 0x80FF00,
  0xFF8000, 0xFFFF80, 0x803400, 0xFF8080, 0xFF0034, 0x8000FF, 0x003480, 0x3480FF};

BOOL CColourPickerCB::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  // The owner-draw and string styles are forced whatever the caller passes.
  if (!CComboBox::Create(dwStyle | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, rect, pParentWnd, nID))
    return FALSE;
  // Widths give 1 to 9, colours the 28 list entries, and any other mode percentages 50 to 150 in
  // steps of 10.
  if (m_mode == kWidths)
    for (uint32_t w = 1; w <= 9; ++w)
      AddValue(w);
  else if (m_mode == kColours)
    for (uint32_t c : kColourList)
      AddValue(c);
  else
    for (uint32_t p = 50; p <= 150; p += 10)
      AddValue(p);
  // The first item starts selected; CreateBar later changes this.
  if (GetCount() > 0)
    SetCurSel(0);
  return TRUE;
}

uint32_t CColourPickerCB::GetSelectedValue() const
{
  const int sel = GetCurSel();
  // With no selection the value is 0.
  return sel < 0 ? 0 : uint32_t(GetItemData(sel));
}

void CColourPickerCB::AddValue(uint32_t value)
{
  // The text stays empty; the value lives only in the item data.
  const int item = AddString(L"");
  SetItemData(item, value);
}

void CColourPickerCB::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
  lpMeasureItemStruct->itemHeight = 18;
}

void CColourPickerCB::DrawItem(LPDRAWITEMSTRUCT dis)
{
  // The item ID is -1 when the list has no item, so nothing is drawn.
  if (int(dis->itemID) < 0)
    return;
  HDC dc = dis->hDC;
  RECT r = dis->rcItem;
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  ::FillRect(dc, &r, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (dis->itemState & ODS_FOCUS)
    ::DrawFocusRect(dc, &r);
  ::InflateRect(&r, -2, -2);
  const uint32_t value = uint32_t(dis->itemData);
  if (m_mode == kColours) {
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    // A disabled picker paints every swatch in the grey-text colour.
    HBRUSH fill = ::CreateSolidBrush(disabled ? ::GetSysColor(COLOR_GRAYTEXT) : value);
    ::FillRect(dc, &r, fill);
    ::DeleteObject(fill);
    ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  } else if (m_mode == kWidths) {
    // The pen is as wide as the value in pixels, and the line is drawn grey when the item is
    // selected.
    HPEN pen = ::CreatePen(PS_SOLID, int(value), selected ? RGB(128, 128, 128) : RGB(0, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, pen);
    const int y = (r.top + r.bottom) / 2;
    ::MoveToEx(dc, r.left, y, nullptr);
    ::LineTo(dc, r.right, y);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  } else {
    HFONT font = ::CreateFontW(15, 6, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Times New Roman");
    HGDIOBJ old = ::SelectObject(dc, font);
    wchar_t text[16];
    // A value of 120 shows as "120%".
    wsprintfW(text, L"%d%%", int(value));
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
  }
}

CPlaxToolBar::CPlaxToolBar() = default;

BOOL CPlaxToolBar::CreateBar(CWnd* parent)
{
  if (!CreateEx(parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, CRect(0, 0, 0, 0),
                AFX_IDW_TOOLBAR) ||
      !LoadToolBar(IDR_PLAX_TOOLBAR))
    return FALSE;
  // Both places first: widening one moves the buttons after it.
  for (UINT id : {ID_PLAX_WIDTH, ID_PLAX_COLOUR})
    if (const int index = CommandToIndex(id); index >= 0)
      SetButtonInfo(index, id, TBBS_SEPARATOR, 100);
  // The width picker starts at item 2 (width 3) and the colour picker at item 5 (0x0000FF).
  PlacePicker(m_width, ID_PLAX_WIDTH, 2);
  PlacePicker(m_colour, ID_PLAX_COLOUR, 5);
  return TRUE;
}

void CPlaxToolBar::PlacePicker(CColourPickerCB& picker, UINT id, int selection)
{
  const int index = CommandToIndex(id);
  if (index < 0)
    return;
  RECT r;
  GetItemRect(index, &r);
  // For a drop-down combo the height is the open list's height, so 501 pixels lets it drop well
  // below the bar.
  r.bottom = r.top + 501;
  if (picker.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, r, this, id))
    picker.SetCurSel(selection);
}

void CPlaxToolBar::MarkTool(uint32_t command)
{
  // Every button in kToolLine to kToolEraser is unchecked except one whose id equals `command`; a
  // command outside that range unchecks them all.
  for (UINT id = plax::kToolLine; id <= plax::kToolEraser; ++id)
    SendMessage(TB_CHECKBUTTON, id, MAKELPARAM(id == command, 0));
}
