// The sortable list of the control panel (the member list): columns from a
// column text, every cell drawn by the list itself with its own
// colours and picture, and sorting by a click on a column header.
#pragma once

#include <afxcmn.h>

#include <vector>

#include "SortHeaderCtrl.h"

class CSortListCtrl : public CListCtrl
{
public:
  CSortListCtrl();
  ~CSortListCtrl() override;

  // "Title,width;Title,width;": false when a column could not be inserted.
  BOOL SetColumns(const CString& columns);
  int AddRow(const std::vector<CString>& texts);
  // -1 takes the default colour.
  void SetCellColours(int column, int row, COLORREF text, COLORREF background);
  void SetCellImage(int image, int row, int column);
  int CellImage(int row, int column) const;
  // The cursor over the mark columns (1, 3 and 5).
  HCURSOR HandCursor() const { return m_hand; }
  COLORREF CellBackground(int row, int column) const;
  // A number kept with the row (the member id of the member list).
  void SetRowData(int row, int data);
  int RowData(int row) const;
  // The row whose number is data, or -1.
  int FindRow(int data) const;
  BOOL DeleteAllRows();
  BOOL DeleteRow(int row);
  void ApplyPanelColours();
  void Sort(int column, bool ascending);
  void SetHighlightSortedColumn(bool on) { m_highlightSorted = on; }

  int SortColumn() const { return m_sortColumn; }
  bool SortAscending() const { return m_ascending; }
  CSortHeaderCtrl& Header() { return m_header; }

protected:
  void PreSubclassWindow() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnSysColorChange();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  struct Cell
  {
    CString text;
    COLORREF textColour;
    COLORREF background;
    int image = -1;
  };
  struct Row : std::vector<Cell>
  {
    using std::vector<Cell>::vector;
    int data = -1;
  };

  void TakeHeader();
  Row* RowAt(int row) const;
  void RedrawCell(int row, int column);
  void DrawCell(CDC* pDC, int row, int column, bool selected);
  static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM self);

  CSortHeaderCtrl m_header;
  int m_columnCount = 0;
  int m_sortColumn = -1;
  bool m_ascending = true;
  int m_highlightColumn = -1;
  bool m_highlightSorted = false;
  COLORREF m_cellText, m_cellBackground, m_sortedBackground, m_selectedText, m_selectedBackground;
  COLORREF m_defaultText, m_defaultBackground;
  HCURSOR m_hand = nullptr;
  int m_sortOrder = 0;  // controlrules::SortOrder of the sort in progress
};
