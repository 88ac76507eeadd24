/*
 * A list control drawn entirely by custom draw, with each row's item data pointing to a heap Row
 * made by AddRow. The Row holds every cell's text, colours and image, plus one number. The list's
 * own item texts are set too, but cells are painted from the Row. Rows are freed by DeleteRow,
 * DeleteAllRows or OnDestroy. Sorting hands the Row pointers to CompareRows through SortItems. The
 * list's header is subclassed as a CSortHeaderCtrl to show the sort mark.
 */
#include "SortListCtrl.h"

#include "ClientColours.h"
#include "ControlRules.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CSortListCtrl, CListCtrl)
  ON_WM_CREATE()
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CSortListCtrl::OnCustomDraw)
  ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CSortListCtrl::OnColumnClick)
  ON_WM_SETCURSOR()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSortListCtrl::CSortListCtrl()
  : m_cellText(::GetSysColor(COLOR_WINDOWFRAME)), m_cellBackground(::GetSysColor(COLOR_WINDOW)),
    m_sortedBackground(::GetSysColor(COLOR_WINDOW)), m_selectedText(::GetSysColor(COLOR_HIGHLIGHTTEXT)),
    m_selectedBackground(::GetSysColor(COLOR_HIGHLIGHT)), m_defaultText(::GetSysColor(COLOR_WINDOWTEXT)),
    m_defaultBackground(::GetSysColor(COLOR_WINDOW))
{
  // The hand from the resources, or the system hand when that resource is missing.
  m_hand = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_HAND_POINTER));
  if (m_hand == nullptr)
    m_hand = ::LoadCursorW(nullptr, IDC_HAND);
}

CSortListCtrl::~CSortListCtrl() = default;

void CSortListCtrl::PreSubclassWindow()
{
  CListCtrl::PreSubclassWindow();
  TakeHeader();
}

int CSortListCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  // The default creation runs first, so the list has built its header before TakeHeader looks for
  // it.
  const int result = static_cast<int>(Default());
  (void)lpCreateStruct;
  TakeHeader();
  return result;
}

void CSortListCtrl::TakeHeader()
{
  // Reached from both subclassing and creation. The guard keeps the header from being subclassed
  // twice.
  if (m_header.m_hWnd != nullptr || m_hWnd == nullptr)
    return;
  HWND header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
  if (header != nullptr)
    m_header.SubclassWindow(header);
}

BOOL CSortListCtrl::SetColumns(const CString& columns)
{
  TakeHeader();
  // Columns are appended after any made earlier. The first failed insert stops and returns FALSE,
  // and the columns already added stay.
  for (const controlrules::ColumnSpec& column : controlrules::ParseColumnSpec(columns.GetString())) {
    if (InsertColumn(m_columnCount, column.title.c_str(), LVCFMT_LEFT, column.width) < 0)
      return FALSE;
    ++m_columnCount;
  }
  return TRUE;
}

CSortListCtrl::Row* CSortListCtrl::RowAt(int row) const
{
  // The range check comes before item data is read as a Row.
  if (row < 0 || row >= GetItemCount())
    return nullptr;
  return reinterpret_cast<Row*>(GetItemData(row));
}

int CSortListCtrl::AddRow(const std::vector<CString>& texts)
{
  // Each column gets a cell: texts beyond the column count are ignored and missing ones are empty.
  // With three columns, {"a"} gives "a", "", "".
  auto* record = new Row(static_cast<size_t>(m_columnCount));
  for (int c = 0; c < m_columnCount; ++c) {
    Cell& cell = (*record)[static_cast<size_t>(c)];
    cell.text = c < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(c)] : CString();
    cell.textColour = m_cellText;
    cell.background = m_cellBackground;
  }
  // With no columns the record is empty and the item gets an empty text.
  const int row = InsertItem(GetItemCount(), record->empty() ? L"" : (*record)[0].text.GetString());
  // If the insert fails the record is never attached, so it is freed here.
  if (row < 0) {
    delete record;
    return -1;
  }
  for (int c = 1; c < m_columnCount; ++c)
    SetItemText(row, c, (*record)[static_cast<size_t>(c)].text);
  // Until this point the item holds no record, and DrawCell skips cells whose record is null.
  SetItemData(row, reinterpret_cast<DWORD_PTR>(record));
  return row;
}

// Only the cell is invalidated, and UpdateWindow paints it now rather than at the next paint.
void CSortListCtrl::RedrawCell(int row, int column)
{
  CRect rect;
  if (GetSubItemRect(row, column, LVIR_BOUNDS, rect)) {
    InvalidateRect(&rect);
    UpdateWindow();
  }
}

void CSortListCtrl::SetCellColours(int column, int row, COLORREF text, COLORREF background)
{
  Row* record = RowAt(row);
  if (record == nullptr || column < 0 || column >= static_cast<int>(record->size()))
    return;
  Cell& cell = (*record)[static_cast<size_t>(column)];
  // An all-ones value selects the defaults, which OnSysColorChange keeps current with the system
  // colours.
  cell.textColour = text == static_cast<COLORREF>(-1) ? m_defaultText : text;
  cell.background = background == static_cast<COLORREF>(-1) ? m_defaultBackground : background;
  RedrawCell(row, column);
}

void CSortListCtrl::SetCellImage(int image, int row, int column)
{
  Row* record = RowAt(row);
  if (record == nullptr || column < 0 || column >= static_cast<int>(record->size()))
    return;
  CImageList* images = GetImageList(LVSIL_SMALL);
  // An index the list does not hold would draw nothing or another picture.
  if (image >= 0 && (images == nullptr || image >= images->GetImageCount()))
    return;
  (*record)[static_cast<size_t>(column)].image = image < 0 ? -1 : image;
  RedrawCell(row, column);
}

int CSortListCtrl::CellImage(int row, int column) const
{
  Row* record = RowAt(row);
  return record != nullptr && column >= 0 && column < static_cast<int>(record->size())
           ? (*record)[static_cast<size_t>(column)].image : -1;
}

COLORREF CSortListCtrl::CellBackground(int row, int column) const
{
  Row* record = RowAt(row);
  // CLR_NONE when the row or column does not exist.
  return record != nullptr && column >= 0 && column < static_cast<int>(record->size())
           ? (*record)[static_cast<size_t>(column)].background : CLR_NONE;
}

void CSortListCtrl::SetRowData(int row, int data)
{
  if (Row* record = RowAt(row))
    record->data = data;
}

// -1 both for a missing row and for a row whose number was never set.
int CSortListCtrl::RowData(int row) const
{
  Row* record = RowAt(row);
  return record != nullptr ? record->data : -1;
}

// Linear search that returns the lowest matching row. FindRow(-1) finds the first row with no
// number set.
int CSortListCtrl::FindRow(int data) const
{
  for (int row = 0; row < GetItemCount(); ++row)
    if (RowData(row) == data)
      return row;
  return -1;
}

BOOL CSortListCtrl::DeleteRow(int row)
{
  // The record is fetched before deletion, because afterwards the index belongs to the next row.
  // It is freed only if the item really went.
  Row* record = RowAt(row);
  if (!DeleteItem(row))
    return FALSE;
  delete record;
  return TRUE;
}

BOOL CSortListCtrl::DeleteAllRows()
{
  // Every record is freed before the items are cleared, since the pointers are lost once the items
  // are gone.
  for (int row = GetItemCount() - 1; row >= 0; --row)
    delete RowAt(row);
  return DeleteAllItems();
}

void CSortListCtrl::OnDestroy()
{
  // The records can be reached only through the window's items, so they are freed before the
  // window goes.
  DeleteAllRows();
  CListCtrl::OnDestroy();
}

// Changes the colours given to new cells and overwrites the colours of every existing cell,
// including ones set by SetCellColours. Sorted and plain backgrounds become the same.
void CSortListCtrl::ApplyPanelColours()
{
  m_cellBackground = clientcolours::kPanelBlue;
  m_sortedBackground = clientcolours::kPanelBlue;
  m_cellText = RGB(0, 0, 0);
  m_selectedText = RGB(0, 0, 0);
  m_selectedBackground = clientcolours::kSelectionBlue;
  for (int row = 0; row < GetItemCount(); ++row)
    if (Row* record = RowAt(row))
      for (Cell& cell : *record) {
        cell.textColour = m_cellText;
        cell.background = m_cellBackground;
      }
  if (m_hWnd != nullptr)
    Invalidate();
}

void CSortListCtrl::OnSysColorChange()
{
  // Only the defaults used by the -1 colour values follow the system; other colours keep their
  // values.
  m_defaultText = ::GetSysColor(COLOR_WINDOWTEXT);
  m_defaultBackground = ::GetSysColor(COLOR_WINDOW);
  Default();
}

// SortItems passes item data, meaning the Row pointers, as a and b, and the list itself as self.
int CALLBACK CSortListCtrl::CompareRows(LPARAM a, LPARAM b, LPARAM self)
{
  auto* list = reinterpret_cast<CSortListCtrl*>(self);
  const auto* ra = reinterpret_cast<const Row*>(a);
  const auto* rb = reinterpret_cast<const Row*>(b);
  const size_t column = static_cast<size_t>(list->m_sortColumn);
  // A row without the sort column compares equal to any other row.
  if (ra == nullptr || rb == nullptr || column >= ra->size() || column >= rb->size())
    return 0;
  // The comparison kind was chosen once in Sort and is reused for every pair. Descending negates
  // the result.
  const int r = controlrules::CompareCells(static_cast<controlrules::SortOrder>(list->m_sortOrder),
                                           (*ra)[column].text.GetString(), (*rb)[column].text.GetString(),
                                           [](const wchar_t* x, const wchar_t* y) { return ::lstrcmpW(x, y); });
  return list->m_ascending ? r : -r;
}

void CSortListCtrl::Sort(int column, bool ascending)
{
  const int previous = m_sortColumn;
  m_sortColumn = column;
  m_ascending = ascending;
  // The header mark is +1 for ascending and -1 for descending.
  if (m_header.m_hWnd != nullptr)
    m_header.SetSortMark(column, ascending ? 1 : -1);
  Row* first = RowAt(0);
  // The first row's text in the sort column decides whether the whole column is compared as text
  // or by another order from ParseColumnSpec's module.
  m_sortOrder = static_cast<int>(first != nullptr && column < static_cast<int>(first->size())
                                   ? controlrules::SortOrderFor((*first)[static_cast<size_t>(column)].text.GetString())
                                   : controlrules::SortOrder::Text);
  SortItems(CompareRows, reinterpret_cast<DWORD_PTR>(this));
  // Recolouring happens only when the sorted column changes. Sorting by column 2 and then by
  // column 4 resets column 2 to the cell background and gives column 4 the sorted background,
  // replacing any colours set on those cells.
  if (m_highlightSorted && previous != column) {
    for (int row = 0; row < GetItemCount(); ++row) {
      Row* record = RowAt(row);
      if (record == nullptr)
        continue;
      if (column >= 0 && column < static_cast<int>(record->size()))
        (*record)[static_cast<size_t>(column)].background = m_sortedBackground;
      if (previous >= 0 && previous < static_cast<int>(record->size()))
        (*record)[static_cast<size_t>(previous)].background = m_cellBackground;
    }
    m_highlightColumn = column;
  }
  Invalidate();
}

void CSortListCtrl::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
  const auto* view = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  const int column = view->iSubItem;
  // Clicking the sorted column reverses its direction, and a new column starts ascending.
  Sort(column, column == m_sortColumn ? !m_ascending : true);
  *pResult = 0;
}

BOOL CSortListCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  LVHITTESTINFO hit = {};
  hit.pt = point;
  SubItemHitTest(&hit);
  // The hand shows only over rows in columns 1, 3 and 5, and only if a hand cursor was loaded.
  if (hit.iItem >= 0 && (hit.iSubItem == 1 || hit.iSubItem == 3 || hit.iSubItem == 5) && m_hand != nullptr) {
    ::SetCursor(m_hand);
    return TRUE;
  }
  return CListCtrl::OnSetCursor(pWnd, nHitTest, message);
}

void CSortListCtrl::DrawCell(CDC* pDC, int row, int column, bool selected)
{
  Row* record = RowAt(row);
  if (record == nullptr || column >= static_cast<int>(record->size()))
    return;
  const Cell& cell = (*record)[static_cast<size_t>(column)];
  CRect rect;
  GetSubItemRect(row, column, LVIR_BOUNDS, rect);
  // For column 0, LVIR_BOUNDS gives the whole row, so its right edge is cut back to the second
  // column's left.
  if (column == 0 && m_columnCount > 1) {
    // The first column's bounds are the whole row: it ends where the second begins.
    CRect second;
    GetSubItemRect(row, 1, LVIR_BOUNDS, second);
    rect.right = second.left;
  }
  pDC->FillSolidRect(&rect, selected ? m_selectedBackground : cell.background);
  CRect textRect = rect;
  textRect.left += 5;
  // The picture is drawn at 20 by 20 at the cell's top-left and the text starts 20 pixels in;
  // without a picture the margin is 5 pixels.
  if (cell.image >= 0) {
    if (CImageList* images = GetImageList(LVSIL_SMALL))
      ImageList_DrawEx(images->m_hImageList, cell.image, pDC->m_hDC, rect.left, rect.top, 20, 20, CLR_NONE,
                       CLR_NONE, ILD_TRANSPARENT);
    textRect.left = rect.left + 20;
  }
  LVCOLUMNW col = {};
  col.mask = LVCF_FMT;
  GetColumn(column, &col);
  UINT align = DT_LEFT;
  if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
    align = DT_CENTER;
  else if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
    align = DT_RIGHT;
  // Single-line text placed 7 pixels below the top, without vertical centring. DT_NOPREFIX shows
  // an ampersand as itself.
  textRect.top += 7;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(selected ? m_selectedText : cell.textColour);
  pDC->DrawText(cell.text, &textRect, align | DT_SINGLELINE | DT_NOPREFIX);
}

void CSortListCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  switch (draw->nmcd.dwDrawStage) {
  // Asks for item notifications, and then for each item asks for subitem notifications, so every
  // cell reaches DrawCell.
  case CDDS_PREPAINT:
    *pResult = CDRF_NOTIFYITEMDRAW;
    return;
  case CDDS_ITEMPREPAINT:
    *pResult = CDRF_NOTIFYSUBITEMDRAW;
    return;
  case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    // A selected row replaces each cell's own colours with the selection colours.
    const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    DrawCell(CDC::FromHandle(draw->nmcd.hdc), row, draw->iSubItem, selected);
    *pResult = CDRF_SKIPDEFAULT;
    return;
  }
  default:
    *pResult = CDRF_DODEFAULT;
    return;
  }
}
