/*
 * Runs the layout picker: OnInitDialog binds each picture control, OnDrawItem paints each one as a
 * small plan of its layout, and the mouse handlers test the cursor, in screen coordinates, against
 * each picture's window rectangle. When the cursor enters a picture, blue corner brackets are
 * drawn and the picture is flagged in m_highlighted. When it leaves, the brackets are drawn again
 * in the background colour. A click on a picture hides the dialog and passes that picture's layout
 * mode to the owner's callback, and losing activation also hides it. The constructor creates the
 * background brush, the destructor frees it, and OnCtlColor hands it out for every control.
 */
#include "ConfLayoutSettingDlg.h"

#include "DialogRules.h"
#include "DialogSupport.h"
#include "VideoLayout.h"

namespace {

// The dialog's fill colour. The brush is built from it and corner marks are erased by drawing in
// it, so changing it keeps the two matched.
const COLORREF kBackground = RGB(200, 230, 252);
const COLORREF kMark = RGB(0, 0, 255);

}  // namespace

BEGIN_MESSAGE_MAP(CConfLayoutSettingDlg, CDialog)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_ACTIVATE()
  ON_WM_CTLCOLOR()
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CConfLayoutSettingDlg::CConfLayoutSettingDlg(CWnd* pParent, std::function<void(int mode)> changeLayout)
  : CDialog(IDD, pParent), m_changeLayout(std::move(changeLayout)), m_brush(::CreateSolidBrush(kBackground))
{
}

// The dialog owns the brush. OnCtlColor only lends it to Windows, so it is freed here alone.
CConfLayoutSettingDlg::~CConfLayoutSettingDlg()
{
  ::DeleteObject(m_brush);
}

BOOL CConfLayoutSettingDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  // Binds the pictures to consecutive control ids starting at kFirstLayoutPicture. OnDrawItem maps
  // an id back to an index by the same numbering.
  for (int i = 0; i < dialogrules::kLayoutPictures; ++i)
    m_pictures[i].SubclassDlgItem(dialogrules::kFirstLayoutPicture + i, this);
  return TRUE;
}

BOOL CConfLayoutSettingDlg::PreTranslateMessage(MSG* pMsg)
{
  // Enter and Escape are swallowed before dialog processing, so neither key reaches the picker's
  // default OK or Cancel handling.
  if (dialogsupport::IsEnterOrEscape(pMsg))
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

// Returns the index of the first picture whose window rectangle holds the screen point, or -1 when
// none does.
int CConfLayoutSettingDlg::PictureAt(CPoint screenPoint) const
{
  for (int i = 0; i < dialogrules::kLayoutPictures; ++i) {
    RECT rect;
    ::GetWindowRect(m_pictures[i].GetSafeHwnd(), &rect);
    if (::PtInRect(&rect, screenPoint))
      return i;
  }
  return -1;
}

// Paints on a DC fetched directly rather than in a paint handler, so any repaint of the dialog
// wipes the marks.
void CConfLayoutSettingDlg::DrawMarks(int picture, COLORREF colour)
{
  RECT rect;
  ::GetWindowRect(m_pictures[picture].GetSafeHwnd(), &rect);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  HDC dc = ::GetDC(m_hWnd);
  HPEN pen = ::CreatePen(PS_SOLID, 3, colour);
  HGDIOBJ old = ::SelectObject(dc, pen);
  // The brackets sit 3 pixels outside the picture on the left and top and 2 outside on the right
  // and bottom, with 10-pixel arms. For example, a picture with left 20 gets a top-left bracket
  // from (17, t+10) through (17, t) to (27, t).
  const int l = rect.left - 3, t = rect.top - 3, r = rect.right + 2, b = rect.bottom + 2;
  const POINT corners[4][3] = {{{l, t + 10}, {l, t}, {l + 10, t}},
                               {{r - 10, t}, {r, t}, {r, t + 10}},
                               {{l, b - 10}, {l, b}, {l + 10, b}},
                               {{r - 10, b}, {r, b}, {r, b - 10}}};
  for (const auto& corner : corners)
    ::Polyline(dc, corner, 3);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
  ::ReleaseDC(m_hWnd, dc);
}

// Draws only when a picture's inside/outside state changes, so moving within one picture never
// redraws its marks.
void CConfLayoutSettingDlg::OnMouseMove(UINT nFlags, CPoint point)
{
  // The message carries client coordinates, but the picture rectangles come from GetWindowRect in
  // screen coordinates.
  ClientToScreen(&point);
  for (int i = 0; i < dialogrules::kLayoutPictures; ++i) {
    RECT rect;
    ::GetWindowRect(m_pictures[i].GetSafeHwnd(), &rect);
    const bool inside = ::PtInRect(&rect, point) != FALSE;
    if (inside && !m_highlighted[i]) {
      DrawMarks(i, kMark);
      m_highlighted[i] = 1;
    } else if (!inside && m_highlighted[i]) {
      DrawMarks(i, kBackground);
      m_highlighted[i] = 0;
    }
  }
  CDialog::OnMouseMove(nFlags, point);
}

// A click outside every picture goes to the base handler. On a picture, the picker hides before
// the callback runs, and an empty callback is skipped.
void CConfLayoutSettingDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
  CPoint screen = point;
  ClientToScreen(&screen);
  const int picture = PictureAt(screen);
  if (picture >= 0) {
    ShowWindow(SW_HIDE);
    if (m_changeLayout)
      m_changeLayout(dialogrules::LayoutModeForPicture(picture));
    return;
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CConfLayoutSettingDlg::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
  CDialog::OnActivate(nState, pWndOther, bMinimized);
  // Any loss of activation, such as a click elsewhere, dismisses the picker.
  if (nState == WA_INACTIVE)
    ShowWindow(SW_HIDE);
}

HBRUSH CConfLayoutSettingDlg::OnCtlColor(CDC*, CWnd*, UINT)
{
  // The same brush serves every control type; the DC's text colours are left as they are.
  return m_brush;
}

// Each picture shows the windows of its layout as grey cells.
void CConfLayoutSettingDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  const int picture = nIDCtl - dialogrules::kFirstLayoutPicture;
  // Ids outside the picture range are left to the base class.
  if (picture < 0 || picture >= dialogrules::kLayoutPictures) {
    CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
    return;
  }
  // The picture is first filled white. If PlanLayout refuses the mode, it stays blank apart from
  // the grey frame drawn last.
  HDC dc = lpDrawItemStruct->hDC;
  const RECT& area = lpDrawItemStruct->rcItem;
  HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(dc, &area, white);
  ::DeleteObject(white);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  videolayout::Plan plan;
  // The same mode that a click on this picture passes to the callback.
  const int mode = dialogrules::LayoutModeForPicture(picture);
  // A panel of the picture's shape, 8 times larger, so that mode 8 places a full column.
  if (videolayout::PlanLayout(mode, width * 8, height * 8, videolayout::kWideScreen, plan)) {
    // Each cell is scaled down by 8 with integer division and inset one pixel, leaving white gaps.
    // For example, a cell at x 0 with width 400 covers picture pixels 1 to 49.
    HBRUSH cell = ::CreateSolidBrush(RGB(108, 136, 211));
    for (const videolayout::Rect& r : plan.cells) {
      RECT box = {area.left + r.x / 8 + 1, area.top + r.y / 8 + 1, area.left + (r.x + r.width) / 8 - 1,
                  area.top + (r.y + r.height) / 8 - 1};
      ::FillRect(dc, &box, cell);
    }
    ::DeleteObject(cell);
  }
  ::FrameRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
}
