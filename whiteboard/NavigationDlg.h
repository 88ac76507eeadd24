// CNavigationDlg: the bar under the drawing area: first, previous, next and
// last page, the page list of the current board and the zoom list. CMyReBar
// hosts it as its one band.
#pragma once

#include <afxext.h>
#include <xSkinButton.h>

#include <cstdint>

class CMyTabView;

class CNavigationDlg : public CDialog
{
public:
  CNavigationDlg();

  void SetTabView(CMyTabView* tabView) { m_tabView = tabView; }
  // The page list of a board: "   第 %d / %d 页" per page, `page` selected.
  void Update(uint32_t board, uint32_t page, uint32_t pageCount);
  uint32_t Board() const { return m_board; }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPageChosen();
  afx_msg void OnZoomChosen();
  afx_msg void OnFirst();
  afx_msg void OnPrevious();
  afx_msg void OnNext();
  afx_msg void OnLast();
  DECLARE_MESSAGE_MAP()

private:
  void ChoosePage(int index);
  CComboBox* Pages();

  CMyTabView* m_tabView = nullptr;
  // The page buttons and the zoom icon, drawn from their skins.
  CxSkinButton m_first, m_previous, m_next, m_last, m_zoomIcon;
  CBitmap m_background;
  bool m_ready = false;
  uint32_t m_board = 0xFFFFFFFF;
};

// The band container of the navigation bar: its first child fills it.
class CMyReBar : public CMFCReBar
{
protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
