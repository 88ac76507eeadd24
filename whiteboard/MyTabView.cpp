/*
 * Builds the frame's client: a tab strip whose tabs all hold the one drawing view, each tab
 * carrying a heap TabRecord with its board id and the page last shown in it. OnCreate makes the
 * strip, its font and icon, the view and board 0. Later, AddBoardTab, DeleteBoardTab,
 * RenumberBoardTab and SwitchTo keep the view's model, the tab records and the navigation bar's
 * page list in step. The strip reports clicks to this object, which is registered as its notify
 * manager. Records are freed one by one as tabs are deleted, and all that remain are freed in
 * OnDestroy.
 */
#include "MyTabView.h"

#include "resource.h"

#include "MainFrame.h"
#include "NavigationDlg.h"
#include "PlaxView.h"

IMPLEMENT_DYNAMIC(CMyTabView, CView)

BEGIN_MESSAGE_MAP(CMyTabView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr UINT kStripId = 1;
constexpr UINT kViewId = 0xE900;
const wchar_t kDefaultBoardName[] = L"默认白板";
const wchar_t kNewBoardName[] = L"新建白板";
const wchar_t kPromptCaption[] = L"提示";

} // namespace

CMyTabView::CMyTabView() = default;

CMyTabView::~CMyTabView()
{
  // The font is created in OnCreate and stays null if creation stopped before it.
  if (m_font)
    ::DeleteObject(m_font);
}

int CMyTabView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CView::OnCreate(lpCreateStruct) == -1)
    return -1;
  // The 1 x 1 size is temporary; OnSize gives the strip the whole client area once m_created is
  // set.
  if (!m_tabs.Create(this, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), kStripId))
    return -1;
  // Strip notifications arrive at this object's TabCtrlNotify overrides below.
  m_tabs.SetNotifyManager(this);
  m_tabs.ShowButtonClose(false);
  m_tabs.ShowButtonScroll(true);
  m_tabs.ShowButtonMenu(true);
  m_tabs.ShowTabCloseMark(true);
  // Every tab shows the page icon; magenta lets the tab show through.
  CBitmap icons;
  // If the image list or the bitmap fails, the tabs simply show no icon and creation goes on.
  if (m_tabImages.Create(14, 14, ILC_COLOR24 | ILC_MASK, 1, 1) && icons.LoadBitmap(IDB_TAB_ICONS)) {
    m_tabImages.Add(&icons, RGB(255, 0, 255));
    m_tabs.SetImageLists(&m_tabImages);
  }
  // The screen's vertical DPI scales the point size: at 96 DPI, MulDiv(85, 96, 720) rounds 11.33
  // to 11, so the font asks for a character height of 11 pixels (negative height).
  HDC screen = ::GetDC(nullptr);
  // Tahoma at 8.5 points.
  m_font = ::CreateFontW(-::MulDiv(85, ::GetDeviceCaps(screen, LOGPIXELSY), 720), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                         FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  ::ReleaseDC(nullptr, screen);
  ::SendMessageW(m_tabs.GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);

  // The view is a child of the strip, not of this view, so the strip can show it under every tab;
  // on failure the pointer is cleared and creation fails.
  m_view = new CPlaxView;
  if (!m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | WS_HSCROLL | WS_VSCROLL,
                      CRect(0, 0, 1, 1), &m_tabs, kViewId)) {
    m_view = nullptr;
    return -1;
  }
  // dynamic_cast yields null if the parent is not a CMainFrame.
  m_view->SetFrame(dynamic_cast<CMainFrame*>(GetParent()));
  m_view->SetTabView(this);
  // Board 0 is added unannounced with kind 0 and one page, and its record starts at page 0.
  m_view->AddBoard(0, kDefaultBoardName, 0, 1, false);
  m_view->SwitchPage(0, 0, false);
  HTAB tab = m_tabs.Add(m_view->GetSafeHwnd(), kDefaultBoardName, 0);
  m_tabs.SetTabData(tab, reinterpret_cast<DWORD_PTR>(new TabRecord{0, 0}));
  // Until this is set, OnSize returns early, so it never moves a strip or zooms a view that does
  // not exist yet.
  m_created = true;
  return 0;
}

void CMyTabView::OnDestroy()
{
  // Every tab's record is freed while the strip still holds its data.
  for (int i = 0; i < m_tabs.GetCount(); ++i)
    delete Record(m_tabs.GetTab(i));
  CView::OnDestroy();
}

void CMyTabView::OnSize(UINT nType, int cx, int cy)
{
  CView::OnSize(nType, cx, cy);
  if (!m_created)
    return;
  // Re-applying the current zoom makes the view lay the page out again for the new size.
  m_tabs.MoveWindow(0, 0, cx, cy);
  // The page stays centred in the new area.
  m_view->SetZoom(m_view->GetZoom());
}

void CMyTabView::OnDraw(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  ::FillRect(pDC->GetSafeHdc(), &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}

void CMyTabView::SetLocalId(uint32_t memberId)
{
  m_localId = memberId;
  // The id is also kept here, because NewBoard builds board ids from it.
  if (m_view)
    m_view->SetLocalId(memberId);
}

uint32_t CMyTabView::NextBoardNumber() const
{
  // Before SetReady, or without a view, the result is 0xFFFFFFFF, which NewBoard reads as "not
  // ready".
  return m_ready && m_view ? m_view->Model().NextBoardNumber() : 0xFFFFFFFF;
}

CMyTabView::TabRecord* CMyTabView::Record(HTAB tab) const
{
  return reinterpret_cast<TabRecord*>(m_tabs.GetTabData(tab));
}

HTAB CMyTabView::FindTab(uint32_t board) const
{
  // A linear search by board id that skips tabs without a record; null means no tab shows that
  // board.
  for (int i = 0; i < m_tabs.GetCount(); ++i) {
    HTAB tab = m_tabs.GetTab(i);
    if (TabRecord* r = Record(tab))
      if (r->board == board)
        return tab;
  }
  return nullptr;
}

bool CMyTabView::SwitchTo(uint32_t board, uint32_t page, bool announce)
{
  // The view switches first; if it refuses, neither the tab nor the page list changes.
  if (!m_view || !m_view->SwitchPage(board, page, announce))
    return false;
  if (HTAB tab = FindTab(board)) {
    // The record remembers the page, so choosing this tab later returns to it.
    Record(tab)->page = page;
    m_tabs.SetSel(tab);
    m_tabs.Update();
  }
  // The page list is rebuilt only once the navigation bar's window exists.
  if (m_navigation && m_navigation->GetSafeHwnd())
    m_navigation->Update(board, page, m_view->Model().GetPageCount(board));
  return true;
}

bool CMyTabView::AddBoardTab(uint32_t id, const wchar_t* name, uint32_t kind, uint32_t pages, bool announce)
{
  if (!m_view || !m_view->AddBoard(id, name, kind, pages, announce))
    return false;
  // The earlier selection is restored after the add; when the strip was empty there is nothing to
  // restore.
  HTAB selected = m_tabs.GetSel();
  HTAB tab = m_tabs.Add(m_view->GetSafeHwnd(), name, 0);
  m_tabs.SetTabData(tab, reinterpret_cast<DWORD_PTR>(new TabRecord{id, 0}));
  // A new tab is not chosen by adding it.
  if (selected)
    m_tabs.SetSel(selected);
  m_tabs.Update();
  return true;
}

bool CMyTabView::DeleteBoardTab(uint32_t id, bool confirm)
{
  // Only the confirming path shows dialogs: board 0 is refused and the user must answer yes.
  // Update repaints the strip after either refusal.
  if (confirm) {
    if (id == 0) {
      AfxShowMessageBox(m_hWnd, L"无法删除系统默认的白板!", kPromptCaption, MB_OK | MB_ICONINFORMATION);
      m_tabs.Update();
      return false;
    }
    if (AfxShowMessageBox(m_hWnd, L"您确定要删除此白板或文档吗?", kPromptCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      m_tabs.Update();
      return false;
    }
  }
  HTAB tab = FindTab(id);
  // An unknown id fails without touching the view.
  if (!tab)
    return false;
  TabRecord* record = Record(tab);
  // A board nobody here is looking at goes without moving anyone: another
  // member's deleted scratch board must not turn a presented deck (and,
  // through a synchronising chairman, everybody's) back to its first page.
  const bool shown = m_view->Model().GetCurrentBoardId() == id;
  // The selection is read before Delete, because removing a tab can change it.
  HTAB selected = m_tabs.GetSel();
  m_tabs.Delete(tab);
  if (!shown && selected && selected != tab)
    m_tabs.SetSel(selected);
  m_tabs.Update();
  // The record is freed only after its tab has left the strip.
  delete record;
  // The result is true once the tab is gone, even if the view refuses the delete. Only a deleted
  // board that was shown leads to a switch: to the strip's new selection at page 0, announced.
  if (!m_view->DeleteBoard(id, confirm) || m_tabs.GetCount() == 0 || !shown)
    return true;
  if (HTAB next = m_tabs.GetSel())
    SwitchTo(Record(next)->board, 0, true);
  return true;
}

void CMyTabView::RenumberBoardTab(uint32_t from, uint32_t to)
{
  if (HTAB tab = FindTab(from))
    Record(tab)->board = to;
  // The list is rebuilt only if it shows board `from`; its page is the current page when the view
  // shows `to`, otherwise page 0.
  if (m_navigation && m_navigation->GetSafeHwnd() && m_navigation->Board() == from && m_view)
    m_navigation->Update(to, m_view->Model().GetCurrentBoardId() == to ? m_view->Model().GetCurrentPageId() : 0,
                         m_view->Model().GetPageCount(to));
}

void CMyTabView::NewBoard()
{
  const uint32_t n = NextBoardNumber();
  // Before the view is ready, the user is told to try later and no board is made.
  if (n == 0xFFFFFFFF) {
    AfxShowMessageBox(m_hWnd, L"系统还没有完成初始化工作,请稍后再试!", kPromptCaption, MB_OK);
    return;
  }
  // Low 16 bits of the member id over the number: member 0x00012345 and number 7 give 0x23450007.
  const uint32_t id = (m_localId & 0xFFFF) << 16 | n;
  if (AddBoardTab(id, kNewBoardName, 0, 1, true))
    SwitchTo(id, 0, true);
}

void CMyTabView::OnTabSelected(TabCtrl*, HTAB hTab)
{
  // No click is forwarded to the view: a page switch must not leave the
  // mouse captured for a drawing that never started.
  if (TabRecord* r = Record(hTab))
    SwitchTo(r->board, r->page, true);
}

void CMyTabView::OnLButtonClick(TabCtrl*, HTAB hTab, CPoint point)
{
  const CRect tab = m_tabs.GetTabRect(hTab);
  // The close mark is the 16 pixels at the tab's right edge, reaching 3 pixels above it: with a
  // right edge of 120, x runs from 104 to 119, since PtInRect excludes the right edge.
  const CRect closeArea(tab.right - 16, tab.top - 3, tab.right, tab.bottom);
  if (closeArea.PtInRect(point))
    if (TabRecord* r = Record(hTab))
      DeleteBoardTab(r->board, true);
}

void CMyTabView::OnButtonMenuClicked(TabCtrl*, const CRect&)
{
  // The strip's menu button makes a new board instead of opening a menu.
  NewBoard();
}
