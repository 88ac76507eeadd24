// CMyTabView: the whiteboard frame's client, a tab strip with one tab per
// board over the drawing view (every tab shows the same view). Choosing a
// tab switches to its board at the page last shown there; the strip's menu
// button makes a new board; a tab's close mark deletes its board.
#pragma once

#include <afxext.h>

#include <TabCtrl.h>

#include <cstdint>
#include <string>

class CPlaxView;
class CMainFrame;
class CNavigationDlg;

class CMyTabView : public CView, public TabCtrlNotify
{
  DECLARE_DYNAMIC(CMyTabView)

public:
  CMyTabView();
  ~CMyTabView() override;

  CPlaxView* GetView() const { return m_view; }
  TabCtrl& Strip() { return m_tabs; }

  void SetLocalId(uint32_t memberId);
  void SetNavigationBar(CNavigationDlg* navigation) { m_navigation = navigation; }
  void SetReady() { m_ready = true; }
  // The view's next board number once ready; 0xFFFFFFFF before.
  uint32_t NextBoardNumber() const;
  bool SwitchTo(uint32_t board, uint32_t page, bool announce);
  bool AddBoardTab(uint32_t id, const wchar_t* name, uint32_t kind, uint32_t pages, bool announce);
  // With confirm the user is asked (and the default board refused).
  bool DeleteBoardTab(uint32_t id, bool confirm);
  // The board's tab, and the page list when it shows the board, follow the
  // board to another id.
  void RenumberBoardTab(uint32_t from, uint32_t to);
  void NewBoard();

  // TabCtrlNotify
  void OnTabSelected(TabCtrl* pCtrl, HTAB hTab) override;
  void OnLButtonClick(TabCtrl* pCtrl, HTAB hTab, CPoint point) override;
  void OnButtonMenuClicked(TabCtrl* pCtrl, const CRect& rcButton) override;

protected:
  void OnDraw(CDC* pDC) override;
  // The tab view lives as long as its frame holds it.
  void PostNcDestroy() override {}
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // A tab's item data: the board it shows and the page last shown in it.
  struct TabRecord {
    uint32_t board;
    uint32_t page;
  };
  HTAB FindTab(uint32_t board) const;
  TabRecord* Record(HTAB tab) const;

  TabCtrlComplex m_tabs;
  CPlaxView* m_view = nullptr;
  bool m_created = false;
  uint32_t m_localId = 0xFFFFFFFF;
  bool m_ready = false;
  HFONT m_font = nullptr;
  CImageList m_tabImages;  // the tabs' icon, 14 x 14
  CNavigationDlg* m_navigation = nullptr;
};
