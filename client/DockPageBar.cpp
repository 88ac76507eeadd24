/*
 * Implements the docking side bars: caption buttons, the page-holding bar, and the drag context
 * that docks, floats or merges a bar. A bar owns its pages as DockPage entries in m_pages;
 * m_activePage holds the key of the shown page and m_current points at its entry. SelectPage,
 * AttachPage, DetachActivePage and MergeBar move pages between bars, and LayoutPages places the
 * page windows and tabs. During a drag, CDockPageBarContext::Move picks a merge target or a dock
 * side and draws an XOR tracker. EndDrag then merges, floats or docks the bar, or a bar newly made
 * for a single dragged page.
 */
#include "DockPageBar.h"

#include <afx/FrameWnd.h>

#include <algorithm>

#include "ClientColours.h"
#include "DockRules.h"
#include "FullScreenDialog.h"
#include "resource.h"

namespace {

constexpr UINT kBarBitmap = IDB_BAR_TILE;

// Converts edge-based CRects to the origin-and-size rects the dock rules use and back: CRect(10,
// 20, 110, 70) becomes {10, 20, 100, 50}.
dockrules::Rect ToRule(const CRect& r) { return {r.left, r.top, r.Width(), r.Height()}; }
CRect FromRule(const dockrules::Rect& r) { return CRect(r.x, r.y, r.x + r.width, r.y + r.height); }

// Each call loads a new bitmap handle, null on failure, which its owner deletes.
HBITMAP LoadBarBitmap()
{
  return static_cast<HBITMAP>(
    ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBarBitmap), IMAGE_BITMAP, 0, 0, 0));
}

}  // namespace

// ---- caption buttons ---------------------------------------------------------------------------

void CMyButton::Paint(CDC* pDC)
{
  const CRect r = GetButtonRect();
  // A pushed button is drawn sunken and a raised one is drawn raised; otherwise it gets no border.
  if (m_pushed)
    pDC->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  else if (m_raised)
    pDC->Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

void CCloseButton::Paint(CDC* pDC)
{
  CMyButton::Paint(pDC);
  // 7.5 points at 96 dots per inch: 10 pixels.
  HFONT font = ::CreateFontW(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, L"Marlett");
  // The previous font is selected back before the new one is deleted, so the DC never keeps a
  // deleted object.
  HGDIOBJ old = ::SelectObject(pDC->m_hDC, font);
  const int mode = ::SetBkMode(pDC->m_hDC, TRANSPARENT);
  ::TextOutW(pDC->m_hDC, m_left + 2, m_top + 2, L"r", 1);
  ::SetBkMode(pDC->m_hDC, mode);
  ::SelectObject(pDC->m_hDC, old);
  ::DeleteObject(font);
}

CStudButton::CStudButton()
{
  // One bitmap per stud state 0 to 3; the destructor deletes each handle that loaded.
  for (HBITMAP& b : m_bitmaps)
    b = LoadBarBitmap();
}

CStudButton::~CStudButton()
{
  for (HBITMAP b : m_bitmaps)
    if (b != nullptr)
      ::DeleteObject(b);
}

void CStudButton::Paint(CDC* pDC)
{
  CMyButton::Paint(pDC);
  // m_state indexes m_bitmaps directly, so a state outside 0 to 3, or a bitmap that failed to
  // load, leaves only the border.
  if (m_state < 0 || m_state > 3 || m_bitmaps[m_state] == nullptr)
    return;
  HDC memory = ::CreateCompatibleDC(pDC->m_hDC);
  HGDIOBJ old = ::SelectObject(memory, m_bitmaps[m_state]);
  ::BitBlt(pDC->m_hDC, m_left, m_top, 23, 21, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

// ---- the bar -----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDockPageBar, CSizingControlBar)
IMPLEMENT_DYNAMIC(CNorvaBar, CDockPageBar)

BEGIN_MESSAGE_MAP(CDockPageBar, CSizingControlBar)
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_NCHITTEST()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCLBUTTONDBLCLK()
  ON_WM_NCLBUTTONUP()
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDockPageBar::CDockPageBar()
{
  // The eighth picture stays empty.
  for (int i = 0; i < 12; ++i)
    if (i != 7 && i < 11)
      m_bitmaps[i] = LoadBarBitmap();
}

CDockPageBar::~CDockPageBar()
{
  // The window goes first, while the page objects it parents still exist. m_current is cleared
  // before the entries it points into are freed.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    DestroyWindow();
  m_current = nullptr;
  m_pages.clear();  // each page object goes with its entry
  m_createdBars.clear();
  for (HBITMAP b : m_bitmaps)
    if (b != nullptr)
      ::DeleteObject(b);
}

HBRUSH CDockPageBar::ChildBrush()
{
  // Created on the first call and returned to every bar from then on.
  static HBRUSH brush = ::CreateSolidBrush(clientcolours::kHoverBlue);
  return brush;
}

BOOL CDockPageBar::Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper, UINT nID,
                          DWORD dwStyle)
{
  if (!CSizingControlBar::Create(lpszWindowName, pParentWnd, sizeDefault, bHasGripper, nID, dwStyle))
    return FALSE;
  // SWP_FRAMECHANGED makes Windows recompute the non-client area now that the frame styles are
  // gone.
  ModifyStyle(WS_THICKFRAME | WS_DLGFRAME, 0, SWP_FRAMECHANGED);
  LOGFONTW lf = {};
  HDC screen = ::GetDC(nullptr);
  // At 96 dots per inch this gives -MulDiv(85, 96, 720) = -11, a character height of 11 pixels.
  lf.lfHeight = -::MulDiv(85, ::GetDeviceCaps(screen, LOGPIXELSY), 720);  // 8.5 points
  ::ReleaseDC(nullptr, screen);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  ::lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
  m_font.CreateFontIndirect(&lf);
  SetFont(&m_font, FALSE);
  // The buttons are placed from the window rect, so this must follow the base Create.
  PlaceButtons();
  return TRUE;
}

void CDockPageBar::EnableDockingForBar()
{
  EnableDocking(CBRS_ALIGN_ANY);
  // The context is replaced only the first time. Later calls keep it, so m_contexts holds one
  // entry.
  if (m_contexts.empty()) {
    // Frees the context EnableDocking made before installing this bar's own.
    delete m_pDockContext;
    auto* context = new CDockPageBarContext(this);
    m_pDockContext = context;
    m_contexts.push_back(context);
  }
}

CWnd* CDockPageBar::AddDialogPage(std::unique_ptr<CDialog> page, UINT templateId)
{
  if (!page || !page->Create(templateId, this)) {
    // Destroys a window that a failed Create left behind; the page object itself is freed when the
    // unique_ptr leaves scope.
    if (page && page->m_hWnd != nullptr)
      page->DestroyWindow();
    return nullptr;
  }
  // The raw pointer is taken before the move empties page.
  CWnd* window = page.get();
  AddPage(window, std::move(page));
  return window;
}

void CDockPageBar::AddPage(CWnd* window, std::unique_ptr<CWnd> owned)
{
  if (window == nullptr || window->m_hWnd == nullptr)
    return;
  if (window->GetStyle() & WS_POPUP)
    window->ModifyStyle(WS_POPUP, WS_CHILD);
  window->SetParent(this);
  auto page = std::make_unique<DockPage>();
  page->window = window;
  page->owned = std::move(owned);
  page->icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(1));
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  // The title is still empty here, so the tab width comes to kTabPadding alone.
  page->tabWidth = dc.GetTextExtent(page->title).cx + dockrules::kTabPadding;
  dc.SelectObject(old);
  // Every page added here gets key 1.
  page->key = 1;
  CRect client;
  GetClientRect(&client);
  window->MoveWindow(&client);
  window->ShowWindow(SW_HIDE);
  // m_current points at the heap DockPage, not at the vector slot, so the push_back below leaves
  // it valid.
  m_current = page.get();
  m_pages.push_back(std::move(page));
}

void CDockPageBar::AttachPage(std::unique_ptr<DockPage> page)
{
  if (!page || page->window == nullptr)
    return;
  page->window->SetParent(this);
  m_pages.push_back(std::move(page));
  SetFocus();
  // Re-runs OnNcCalcSize after the page count changes.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  // With no page active, the page with key 0 is selected.
  if (m_activePage == -1)
    SelectPage(0);
  LayoutPages();
  Invalidate();
}

std::vector<int> CDockPageBar::Keys() const
{
  // Keys are in page order, so a key's position in the result is the index into m_pages.
  std::vector<int> keys;
  for (const auto& p : m_pages)
    keys.push_back(p->key);
  return keys;
}

void CDockPageBar::SelectPage(int key)
{
  // A bar without pages has nothing to select.
  if (m_pages.empty())
    return;
  const std::vector<int> keys = Keys();
  DockPage& previous = *m_pages[static_cast<size_t>(dockrules::PageByKey(keys, m_activePage))];
  // If the shown page's window is gone, the call returns without changing the active key.
  if (previous.window == nullptr || !::IsWindow(previous.window->m_hWnd))
    return;
  previous.window->ShowWindow(SW_HIDE);
  m_activePage = key;
  m_current = m_pages[static_cast<size_t>(dockrules::PageByKey(keys, key))].get();
  m_current->window->SetParent(this);
  m_current->window->ShowWindow(SW_SHOW);
  SendMessage(WM_NCPAINT);
}

std::unique_ptr<DockPage> CDockPageBar::DetachActivePage()
{
  if (m_pages.empty())
    return nullptr;
  // Finds the active page by its key. The entry is moved out and then erased, and the caller owns
  // the returned page.
  const size_t index = static_cast<size_t>(dockrules::PageByKey(Keys(), m_activePage));
  std::unique_ptr<DockPage> page = std::move(m_pages[index]);
  m_pages.erase(m_pages.begin() + static_cast<std::ptrdiff_t>(index));
  if (page->window != nullptr && ::IsWindow(page->window->m_hWnd))
    page->window->ShowWindow(SW_HIDE);
  m_activePage = -1;
  m_current = nullptr;
  if (m_pages.size() == 1)
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  // Whatever remains shows the page with key 0, with m_current first set to the front entry.
  if (!m_pages.empty()) {
    m_current = m_pages.front().get();
    SelectPage(0);
  }
  return page;
}

void CDockPageBar::MergeBar(CDockPageBar* other)
{
  if (other == nullptr || other == this)
    return;
  // Pages go front first; each is attached and then selected by its own key, so the last one moved
  // ends up shown.
  while (!other->m_pages.empty()) {
    std::unique_ptr<DockPage> page = std::move(other->m_pages.front());
    other->m_pages.erase(other->m_pages.begin());
    const int key = page->key;
    AttachPage(std::move(page));
    SelectPage(key);
  }
  other->m_current = nullptr;
  other->m_activePage = -1;
  if (CFrameWnd* frame = other->GetDockingFrame()) {
    // A floating bar's tool window has nothing left to hold once it goes.
    const HWND floatingWindow = other->IsFloating() ? ::GetParent(other->m_hWnd) : nullptr;
    frame->ShowControlBar(other, FALSE, TRUE);
    // The bar is taken out of its dock bar before it is destroyed, so the frame's layout no longer
    // counts it.
    if (other->m_pDockBar != nullptr)
      static_cast<CDockBar*>(other->m_pDockBar)->RemoveControlBar(other);
    other->DestroyWindow();
    if (floatingWindow != nullptr)
      ::DestroyWindow(floatingWindow);
    frame->RecalcLayout();
  } else {
    other->DestroyWindow();
  }
}

void CDockPageBar::LayoutPages()
{
  if (m_pages.empty())
    return;
  CRect client;
  GetClientRect(&client);
  // The page area comes from the client rect via the dock rules, and every page is placed there.
  const CRect page = FromRule(dockrules::PageRect(ToRule(client)));
  // A page shown full screen keeps the screen: its place here is where its
  // view gives it back to.
  auto place = [&page](CWnd* window, bool shown) {
    // When the window is held by a full-screen view and MoveHome accepts the place, the view
    // decides where the window goes and whether it shows.
    if (CFullScreenDialog* view = CFullScreenDialog::Holding(window->m_hWnd))
      if (view->MoveHome(page, shown))
        return;
    window->MoveWindow(&page);
    window->ShowWindow(shown ? SW_SHOW : SW_HIDE);
  };
  // A single page gets no tabs and is always shown.
  if (m_pages.size() == 1) {
    place(m_pages.front()->window, true);
    return;
  }
  std::vector<int> widths;
  for (const auto& p : m_pages)
    widths.push_back(p->tabWidth);
  const std::vector<dockrules::Rect> tabs = dockrules::LayoutTabs(widths, ToRule(client));
  for (size_t i = 0; i < m_pages.size(); ++i) {
    m_pages[i]->tab = FromRule(tabs[i]);
    // Only the page of m_current is shown; the others are hidden at the same place.
    place(m_pages[i]->window, m_pages[i].get() == m_current);
  }
}

void CDockPageBar::PlaceButtons()
{
  if (m_hWnd == nullptr)
    return;
  CRect window;
  GetWindowRect(&window);
  // The buttons sit from the window's right edge. For a 200-pixel-wide window, close spans x 174
  // to 197 and the stud spans 151 to 174, side by side.
  m_closeButton.m_left = window.Width() - 26;
  m_closeButton.m_top = 2;
  m_studButton.m_left = window.Width() - 49;
  m_studButton.m_top = 2;
}

int CDockPageBar::HitTestWindow(CPoint p) const
{
  CRect window;
  GetWindowRect(&window);
  // The point is in window coordinates, the same as the button rects.
  return dockrules::HitTest(window.Width(), p.x, p.y, ToRule(m_closeButton.GetButtonRect()),
                            ToRule(m_studButton.GetButtonRect()));
}

void CDockPageBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp)
{
  // Nothing reserved for a caption, a gripper or an edge.
  lpncsp->rgrc[0].bottom += 2;
}

// Nothing is drawn in the non-client area.
void CDockPageBar::OnNcPaint()
{
}

void CDockPageBar::OnPaint()
{
  // Constructing the paint DC validates the update region, so WM_PAINT does not repeat.
  CPaintDC dc(this);
  SendMessage(WM_NCPAINT);
}

BOOL CDockPageBar::OnEraseBkgnd(CDC* pDC)
{
  if (m_bitmaps[0] != nullptr) {
    BITMAP info = {};
    ::GetObjectW(m_bitmaps[0], sizeof info, &info);
    CRect client;
    GetClientRect(&client);
    HDC memory = ::CreateCompatibleDC(pDC->m_hDC);
    HGDIOBJ old = ::SelectObject(memory, m_bitmaps[0]);
    // Tiles bitmap 0 down the left column. For example, a 200-pixel tile over a 450-pixel-high
    // client is drawn at y 0, 200 and 400. The height test keeps a zero-height tile from looping
    // forever.
    for (int y = 0; info.bmHeight > 0 && y < client.bottom; y += info.bmHeight)
      ::BitBlt(pDC->m_hDC, 0, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    // A bar wider than the tile (the video column across the screen) shows
    // the panels' blue beside it.
    if (client.right > info.bmWidth) {
      const RECT rest = {info.bmWidth, 0, client.right, client.bottom};
      ::FillRect(pDC->m_hDC, &rest, ChildBrush());
    }
  } else {
    // Without the tile the bar shows the panels' blue below its page.
    CRect client;
    GetClientRect(&client);
    ::FillRect(pDC->m_hDC, &client, ChildBrush());
  }
  // TRUE reports the background as erased.
  return TRUE;
}

LRESULT CDockPageBar::OnNcHitTest(CPoint point)
{
  CRect window;
  GetWindowRect(&window);
  // Screen coordinates are turned into window coordinates for the button hit test.
  return HitTestWindow(CPoint(point.x - window.left, point.y - window.top));
}

void CDockPageBar::OnNcLButtonDown(UINT, CPoint)
{
  // Neither dragged nor resized from here.
  Default();
}

void CDockPageBar::OnNcLButtonDblClk(UINT, CPoint)
{
  Default();
}

void CDockPageBar::OnNcLButtonUp(UINT nHitTest, CPoint)
{
  CFrameWnd* frame = GetDockingFrame();
  // The close button hides the bar through the frame; the stud hides the window itself, sets
  // m_activePage to 0 and lays the frame out again.
  if (nHitTest == dockrules::kHitClose) {
    if (frame != nullptr)
      frame->ShowControlBar(this, FALSE, FALSE);
  } else if (nHitTest == dockrules::kHitStud) {
    ShowWindow(SW_HIDE);
    m_activePage = 0;
    if (frame != nullptr)
      frame->RecalcLayout();
  }
  SendMessage(WM_NCPAINT);
}

void CDockPageBar::OnSize(UINT nType, int cx, int cy)
{
  CSizingControlBar::OnSize(nType, cx, cy);
  PlaceButtons();
  LayoutPages();
}

HBRUSH CDockPageBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  CSizingControlBar::OnCtlColor(pDC, pWnd, nCtlColor);
  return ChildBrush();
}

void CDockPageBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
  CSizingControlBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
  if (m_pDockBar == nullptr)
    return;
  const UINT side = static_cast<UINT>(m_pDockBar->GetDlgCtrlID());
  // Only a bar docked on one of the frame's four sides tracks focus and the stud.
  if (side < AFX_IDW_DOCKBAR_TOP || side > AFX_IDW_DOCKBAR_BOTTOM)
    return;
  HWND focus = ::GetFocus();
  const bool inBar = focus != nullptr && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
  CPoint cursor;
  ::GetCursorPos(&cursor);
  CRect window;
  GetWindowRect(&window);
  const bool overStud = HitTestWindow(CPoint(cursor.x - window.left, cursor.y - window.top)) == dockrules::kHitStud &&
                        window.PtInRect(cursor);
  // The stud state is 2, or 3 while the cursor is over it.
  int stud = 2;
  if (overStud)
    stud += 1;
  // The high bit of GetKeyState means the left button is down now.
  m_studButton.m_pushed = overStud && (::GetKeyState(VK_LBUTTON) & 0x8000) != 0;
  m_studButton.m_raised = overStud && !m_studButton.m_pushed;
  // The caption is repainted only when the focus or the stud state changes, not on every update
  // pass.
  if (inBar != m_focus || stud != m_studState) {
    m_focus = inBar;
    m_studState = stud;
    m_studButton.m_state = stud;
    SendMessage(WM_NCPAINT);
  }
}

// ---- dragging ----------------------------------------------------------------------------------

CDockPageBarContext::~CDockPageBarContext() = default;

void CDockPageBarContext::StartDrag(CPoint pt)
{
  // Clears what the previous drag chose and drew, so the first tracker call erases nothing.
  m_dockFlags = 0;
  m_mergeTarget = nullptr;
  m_overSelf = false;
  m_drawn.SetRectEmpty();
  CDockContext::StartDrag(pt);
}

void CDockPageBarContext::DrawTracker(const CRect& rect)
{
  // The halftone rectangle is drawn with XOR: drawing it again removes it.
  HDC screen = ::GetDC(nullptr);
  WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
  HBITMAP bits = ::CreateBitmap(8, 8, 1, 1, pattern);
  HBRUSH brush = ::CreatePatternBrush(bits);
  HGDIOBJ old = ::SelectObject(screen, brush);
  // The side strips are 6 pixels shorter than the rect's height, so no corner is inverted twice,
  // which would cancel it.
  auto frame = [&](const CRect& r) {
    if (r.IsRectEmpty())
      return;
    ::PatBlt(screen, r.left, r.top, r.Width(), 3, PATINVERT);
    ::PatBlt(screen, r.left, r.bottom - 3, r.Width(), 3, PATINVERT);
    ::PatBlt(screen, r.left, r.top + 3, 3, r.Height() - 6, PATINVERT);
    ::PatBlt(screen, r.right - 3, r.top + 3, 3, r.Height() - 6, PATINVERT);
  };
  // The old rect is inverted again to erase it before the new one is drawn; an empty rect draws
  // nothing, so CRect() only erases.
  frame(m_drawn);
  frame(rect);
  m_drawn = rect;
  ::SelectObject(screen, old);
  ::DeleteObject(brush);
  ::DeleteObject(bits);
  ::ReleaseDC(nullptr, screen);
}

void CDockPageBarContext::Move(CPoint pt)
{
  m_ptLast = pt;
  m_dockFlags = 0;
  m_mergeTarget = nullptr;
  CRect own;
  m_pBar->GetWindowRect(&own);
  m_overSelf = own.PtInRect(pt) != FALSE;
  CRect tracker;
  HWND under = ::WindowFromPoint(pt);
  CDockPageBar* target = nullptr;
  // Climbs from the window under the cursor to the first ancestor that is a CDockPageBar;
  // FromHandlePermanent finds only windows with a permanent CWnd object.
  for (HWND h = under; h != nullptr; h = ::GetParent(h)) {
    if (auto* bar = dynamic_cast<CDockPageBar*>(CWnd::FromHandlePermanent(h))) {
      target = bar;
      break;
    }
  }
  if (target != nullptr && target != m_pBar) {
    CRect r;
    target->GetWindowRect(&r);
    if (dockrules::InMergeBand(ToRule(r), pt.x, pt.y)) {
      m_mergeTarget = target;
      m_mergeRect = r;
      tracker = r;
    }
  }
  // Over the bar itself, or with a merge target, no side is chosen and the tracker stays as is.
  if (m_mergeTarget == nullptr && !m_overSelf) {
    CRect r;
    // A docked target bar bounds the choice; otherwise the dock site's client rect, in screen
    // coordinates, does. With neither, r stays empty.
    if (target != nullptr && target != m_pBar && target->m_pDockBar != nullptr)
      target->GetWindowRect(&r);
    else if (m_pDockSite != nullptr) {
      m_pDockSite->GetClientRect(&r);
      m_pDockSite->ClientToScreen(&r);
    }
    const dockrules::DropChoice choice = dockrules::ChooseDockSide(ToRule(r), pt.x, pt.y, own.Width(), own.Height());
    m_dockFlags = choice.side;
    m_targetRect = FromRule(choice.drop);
    // With side 0 the tracker stays empty, so only the erase happens.
    if (choice.side != 0)
      tracker = m_targetRect;
  }
  DrawTracker(tracker);
}

void CDockPageBarContext::CancelDrag()
{
  DrawTracker(CRect());
  ::ReleaseCapture();
  m_bDragging = FALSE;
}

void CDockPageBarContext::EndDrag()
{
  DrawTracker(CRect());
  ::ReleaseCapture();
  m_bDragging = FALSE;
  auto* bar = static_cast<CDockPageBar*>(m_pBar);
  // Let go over itself, the bar stays where it was.
  if (m_overSelf)
    return;
  if (m_mergeTarget != nullptr) {
    if (m_pageDrag) {
      // A page drag moves only the active page into the target and shows it there; a whole-bar
      // drag merges every page.
      if (std::unique_ptr<DockPage> page = bar->DetachActivePage()) {
        const int key = page->key;
        m_mergeTarget->AttachPage(std::move(page));
        m_mergeTarget->SelectPage(key);
      }
    } else {
      m_mergeTarget->MergeBar(bar);
    }
    return;
  }
  if (m_pDockSite == nullptr)
    return;
  // With no side chosen the bar floats where the button was let go, at its
  // own size.
  const bool floating = m_dockFlags == 0;
  CRect own;
  bar->GetWindowRect(&own);
  const CSize size = floating ? own.Size() : m_targetRect.Size();
  // Left is the default, for kDockLeft and for no side at all.
  UINT dockBar = AFX_IDW_DOCKBAR_LEFT;
  DWORD align = CBRS_ALIGN_LEFT;
  switch (m_dockFlags) {
  case dockrules::kDockRight: dockBar = AFX_IDW_DOCKBAR_RIGHT; align = CBRS_ALIGN_RIGHT; break;
  case dockrules::kDockTop: dockBar = AFX_IDW_DOCKBAR_TOP; align = CBRS_ALIGN_TOP; break;
  case dockrules::kDockBottom: dockBar = AFX_IDW_DOCKBAR_BOTTOM; align = CBRS_ALIGN_BOTTOM; break;
  default: break;
  }
  CDockPageBar* docked = bar;
  if (m_pageDrag) {
    std::unique_ptr<DockPage> page = bar->DetachActivePage();
    if (!page)
      return;
    auto created = std::make_unique<CDockPageBar>();
    // If the new bar fails, the page goes back to the bar it came from.
    if (!created->Create(L"New Bar", m_pDockSite, size, FALSE, 12345, WS_CHILD | WS_VISIBLE | bar->GetBarStyle())) {
      bar->AttachPage(std::move(page));
      return;
    }
    created->EnableDockingForBar();
    created->AttachPage(std::move(page));
    docked = created.get();
    m_created.push_back(created.get());
    // The source bar owns the new bar, and the context keeps only a raw pointer to it.
    bar->m_createdBars.push_back(std::move(created));
  }
  // Both sizes are set, so the bar keeps this size whether it ends up vertical or horizontal.
  docked->m_szVert = docked->m_szHorz = size;
  if (floating) {
    // A bar that floats already gets a new window there: the one it leaves
    // would stay on screen, empty.
    const HWND left = docked->IsFloating() ? ::GetParent(docked->m_hWnd) : nullptr;
    // Resized first, so the floating window is made to fit it.
    docked->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_pDockSite->FloatControlBar(docked, m_ptLast);
    // The old tool window is destroyed only when the bar really moved to a new parent.
    if (left != nullptr && ::GetParent(docked->m_hWnd) != left)
      ::DestroyWindow(left);
  } else if (docked->m_dwDockStyle & align) {
    m_pDockSite->DockControlBar(docked, dockBar, &m_targetRect);
  }
}
