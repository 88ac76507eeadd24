/*
 * Runs the navigation bar, a dialog that places its page buttons, page list and zoom list by its
 * width, paints a tiled band background and turns the user's choices into calls on the tab view.
 * Update fills the page list for one board and records that board. ChoosePage and the four buttons
 * then switch pages of that board through CMyTabView::SwitchTo, which calls Update again. Each
 * zoom item keeps its percentage as item data for the view. CMyReBar at the end stretches its
 * first child over the whole band.
 */
#include "NavigationDlg.h"

#include <algorithm>
#include <cstdio>

#include "MyTabView.h"
#include "PlaxView.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CNavigationDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_CBN_SELCHANGE(IDC_NAV_PAGES, &CNavigationDlg::OnPageChosen)
  ON_CBN_SELCHANGE(IDC_NAV_ZOOM, &CNavigationDlg::OnZoomChosen)
  ON_BN_CLICKED(IDC_NAV_FIRST, &CNavigationDlg::OnFirst)
  ON_BN_CLICKED(IDC_NAV_PREVIOUS, &CNavigationDlg::OnPrevious)
  ON_BN_CLICKED(IDC_NAV_NEXT, &CNavigationDlg::OnNext)
  ON_BN_CLICKED(IDC_NAV_LAST, &CNavigationDlg::OnLast)
END_MESSAGE_MAP()

namespace {

// Entry i stands for 50 + 10 * i percent; OnInitDialog adds exactly 11 entries, so the texts and
// item data stay paired.
const wchar_t* const kZoomTexts[] = {L" 50 %       ", L" 60 %       ", L" 70 %       ", L" 80 %       ",
                                     L" 90 %       ", L"100 %      ",  L"110 %      ",  L"120 %      ",
                                     L"130 %      ",  L"140 %      ",  L"150 %      "};
constexpr COLORREF kBandColour = RGB(186, 211, 252);

} // namespace

CNavigationDlg::CNavigationDlg() = default;

CComboBox* CNavigationDlg::Pages()
{
  return static_cast<CComboBox*>(GetDlgItem(IDC_NAV_PAGES));
}

BOOL CNavigationDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  const struct {
    CxSkinButton& button;
    int id;
    UINT normal, down;
  } skins[] = {
    {m_first, IDC_NAV_FIRST, IDB_NAV_FIRST, IDB_NAV_FIRST_DOWN},
    {m_previous, IDC_NAV_PREVIOUS, IDB_NAV_PREVIOUS, IDB_NAV_PREVIOUS_DOWN},
    {m_next, IDC_NAV_NEXT, IDB_NAV_NEXT, IDB_NAV_NEXT_DOWN},
    {m_last, IDC_NAV_LAST, IDB_NAV_LAST, IDB_NAV_LAST_DOWN},
    {m_zoomIcon, IDC_NAV_ZOOM_ICON, IDB_NAV_ZOOM, IDB_NAV_ZOOM},
  };
  // A button whose control is missing keeps its plain look; the zoom icon uses one bitmap for both
  // states.
  for (const auto& skin : skins)
    if (skin.button.SubclassDlgItem(skin.id, this))
      skin.button.SetSkin(skin.normal, skin.down, skin.down, skin.normal, skin.normal);
  m_background.LoadBitmap(IDB_NAV_BACKGROUND);
  HWND zoom = ::GetDlgItem(m_hWnd, IDC_NAV_ZOOM);
  for (int i = 0; i < 11; ++i) {
    const int item = int(::SendMessageW(zoom, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kZoomTexts[i])));
    ::SendMessageW(zoom, CB_SETITEMDATA, WPARAM(item), LPARAM(50 + 10 * i));
  }
  ::SendMessageW(zoom, CB_SETCURSEL, 5, 0);
  // The bar starts on board 0 with a single page selected.
  Update(0, 0, 1);
  // Set before the explicit OnSize below; WM_SIZE messages that come during creation return early,
  // before the controls are placed.
  m_ready = true;
  CRect client;
  GetClientRect(&client);
  OnSize(SIZE_RESTORED, client.Width(), client.Height());
  return TRUE;
}

void CNavigationDlg::OnSize(UINT nType, int cx, int cy)
{
  CDialog::OnSize(nType, cx, cy);
  if (!m_ready)
    return;
  // The page controls sit around the centre and the zoom controls against the right edge. With cx
  // = 400: first 104, previous 127, list 150 to 250, next 255, last 278; zoom icon 312, zoom list
  // 335 to 395. The 200-pixel combo heights include their drop-downs.
  const struct {
    int id, x, y, w, h;
  } places[] = {
    {IDC_NAV_FIRST, cx / 2 - 96, 4, 18, 18}, {IDC_NAV_PREVIOUS, cx / 2 - 73, 4, 18, 18},
    {IDC_NAV_PAGES, cx / 2 - 50, 2, 100, 200}, {IDC_NAV_NEXT, cx / 2 + 55, 4, 18, 18},
    {IDC_NAV_LAST, cx / 2 + 78, 4, 18, 18},  {IDC_NAV_ZOOM_ICON, cx - 88, 0, 22, 22},
    {IDC_NAV_ZOOM, cx - 65, 2, 60, 200},
  };
  for (const auto& p : places)
    ::SetWindowPos(::GetDlgItem(m_hWnd, p.id), nullptr, p.x, p.y, p.w, p.h, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CNavigationDlg::OnEraseBkgnd(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  // The band colour covers the whole area, so anything below the picture's height shows the band
  // colour.
  HBRUSH band = ::CreateSolidBrush(kBandColour);
  ::FillRect(pDC->GetSafeHdc(), &client, band);
  ::DeleteObject(band);
  // The background picture tiled from left to right.
  BITMAP size = {};
  if (m_background.GetSafeHandle() &&
      ::GetObjectW(m_background.GetSafeHandle(), sizeof size, &size) && size.bmWidth > 0) {
    HDC memory = ::CreateCompatibleDC(pDC->GetSafeHdc());
    HGDIOBJ old = ::SelectObject(memory, m_background.GetSafeHandle());
    // Copies of the picture are placed every bmWidth pixels, and the DC clips the last one: width
    // 30 on a 100-wide bar draws at 0, 30, 60 and 90.
    for (int x = 0; x < client.right; x += size.bmWidth)
      ::BitBlt(pDC->GetSafeHdc(), x, 0, size.bmWidth, std::min<int>(size.bmHeight, client.bottom), memory, 0, 0,
               SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  }
  // Returning TRUE reports the background as erased.
  return TRUE;
}

void CNavigationDlg::Update(uint32_t board, uint32_t page, uint32_t pageCount)
{
  // The board is recorded even when the list control is missing.
  m_board = board;
  CComboBox* pages = Pages();
  if (!pages)
    return;
  HWND list = pages->GetSafeHwnd();
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  // Item i reads page i + 1 of pageCount; a count of 0 leaves the list empty. A page outside the
  // list leaves no item selected.
  for (uint32_t i = 0; i < pageCount; ++i) {
    wchar_t text[64];
    std::swprintf(text, 64, L"   第 %u / %u 页", i + 1, pageCount);
    ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  ::SendMessageW(list, CB_SETCURSEL, WPARAM(page), 0);
}

void CNavigationDlg::ChoosePage(int index)
{
  // A negative index, such as CB_ERR when nothing is selected, does nothing.
  if (!m_tabView || index < 0)
    return;
  ::SendMessageW(::GetDlgItem(m_hWnd, IDC_NAV_PAGES), CB_SETCURSEL, WPARAM(index), 0);
  // The switch is announced; on success SwitchTo rebuilds this list through Update.
  m_tabView->SwitchTo(m_board, uint32_t(index), true);
}

void CNavigationDlg::OnPageChosen()
{
  ChoosePage(int(::SendMessageW(::GetDlgItem(m_hWnd, IDC_NAV_PAGES), CB_GETCURSEL, 0, 0)));
}

void CNavigationDlg::OnZoomChosen()
{
  HWND zoom = ::GetDlgItem(m_hWnd, IDC_NAV_ZOOM);
  const LRESULT item = ::SendMessageW(zoom, CB_GETCURSEL, 0, 0);
  // The item data of the chosen entry is the zoom percentage itself.
  if (m_tabView && item >= 0 && m_tabView->GetView())
    m_tabView->GetView()->SetZoomPercent(UINT(::SendMessageW(zoom, CB_GETITEMDATA, WPARAM(item), 0)));
}

void CNavigationDlg::OnFirst()
{
  if (::SendMessageW(::GetDlgItem(m_hWnd, IDC_NAV_PAGES), CB_GETCOUNT, 0, 0) > 0)
    ChoosePage(0);
}

void CNavigationDlg::OnPrevious()
{
  const int sel = int(::SendMessageW(::GetDlgItem(m_hWnd, IDC_NAV_PAGES), CB_GETCURSEL, 0, 0));
  // With the first page selected or no selection (-1), nothing moves.
  if (sel > 0)
    ChoosePage(sel - 1);
}

void CNavigationDlg::OnNext()
{
  HWND pages = ::GetDlgItem(m_hWnd, IDC_NAV_PAGES);
  const int sel = int(::SendMessageW(pages, CB_GETCURSEL, 0, 0));
  // With no selection (-1) this chooses the first page, since 0 < count.
  if (sel + 1 < int(::SendMessageW(pages, CB_GETCOUNT, 0, 0)))
    ChoosePage(sel + 1);
}

void CNavigationDlg::OnLast()
{
  const int count = int(::SendMessageW(::GetDlgItem(m_hWnd, IDC_NAV_PAGES), CB_GETCOUNT, 0, 0));
  // An empty list does nothing; otherwise the last item is chosen.
  if (count > 0)
    ChoosePage(count - 1);
}

BEGIN_MESSAGE_MAP(CMyReBar, CMFCReBar)
  ON_WM_SIZE()
END_MESSAGE_MAP()

void CMyReBar::OnSize(UINT nType, int cx, int cy)
{
  CMFCReBar::OnSize(nType, cx, cy);
  // The band's first child, the navigation dialog, is stretched to the bar's full size.
  if (HWND first = ::GetWindow(m_hWnd, GW_CHILD))
    ::MoveWindow(first, 0, 0, cx, cy, TRUE);
}
