/*
 * Draws a thin collapse bar as a tiled skin picture under a filled arrow, and turns clicks in its
 * centre zone into a toggle. The constructor loads both skin pictures from the program folder and
 * the hand cursor. Kind 0 uses the horizontal picture and measures along the width; other kinds
 * use the vertical picture and the height. controlrules decides the centre zone, the arrow's
 * corners and the next state; the bar stores that state, repaints and passes the action to
 * onToggle.
 */
#include "TelescopicBar.h"

#include <objidl.h>
#include <gdiplus.h>

#include "ClientColours.h"
#include "ClientPaths.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CTelescopicBar, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

namespace {

std::unique_ptr<Gdiplus::Image> LoadSkin(const wchar_t* name)
{
  const std::wstring path = clientpaths::ProgramFolder() + name;
  // A missing file or an image GDI+ failed to load gives null, and drawing then keeps only the
  // plain fill.
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    return nullptr;
  std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(path.c_str()));
  if (image && image->GetLastStatus() != Gdiplus::Ok)
    image.reset();
  return image;
}

}  // namespace

CTelescopicBar::CTelescopicBar(int kind, int state)
  : m_kind(kind), m_horizontal(LoadSkin(L"skin\\HSplitter.bmp")), m_vertical(LoadSkin(L"skin\\VSplitter.bmp")),
    m_state(state)
{
  // Prefers the resource cursor and falls back to the system hand if it is absent.
  m_hand = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_HAND_POINTER));
  if (m_hand == nullptr)
    m_hand = ::LoadCursorW(nullptr, IDC_HAND);
}

CTelescopicBar::~CTelescopicBar()
{
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    DestroyWindow();
}

BOOL CTelescopicBar::Create(CWnd* pParent, const RECT& rect)
{
  LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                            static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)), nullptr);
  return CWnd::Create(windowClass, L"", WS_CHILD | WS_VISIBLE, rect, pParent, kControlId);
}

void CTelescopicBar::SetState(int state)
{
  m_state = state;
  if (m_hWnd != nullptr)
    Invalidate();
}

bool CTelescopicBar::InCentre(CPoint point) const
{
  CRect client;
  GetClientRect(&client);
  return m_kind == 0 ? controlrules::InBarCentreZone(client.Width(), point.x)
                     : controlrules::InBarCentreZone(client.Height(), point.y);
}

BOOL CTelescopicBar::OnEraseBkgnd(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  // Without its picture the bar still shows the panel colour under its arrow.
  pDC->FillSolidRect(&client, clientcolours::kPanelBlue);
  Gdiplus::Image* picture = m_kind == 0 ? m_horizontal.get() : m_vertical.get();
  if (picture != nullptr) {
    Gdiplus::Graphics graphics(pDC->m_hDC);
    const int w = static_cast<int>(picture->GetWidth());
    const int h = static_cast<int>(picture->GetHeight());
    // Each tile is stretched over the other dimension. With width 100 and a 32-wide picture, tiles
    // go at x 0, 32, 64 and 96, and the last is clipped at the edge.
    if (m_kind == 0 && w > 0) {
      for (int x = 0; x < client.Width(); x += w)
        graphics.DrawImage(picture, x, 0, w, client.Height());
    } else if (h > 0) {
      for (int y = 0; y < client.Height(); y += h)
        graphics.DrawImage(picture, 0, y, client.Width(), h);
    }
  }
  controlrules::ArrowPoint corners[3];
  controlrules::BarArrow(client.Width(), client.Height(), m_state, corners);
  POINT points[3];
  for (int i = 0; i < 3; ++i)
    points[i] = {corners[i].x, corners[i].y};
  CBrush brush(clientcolours::kArrowBlue);
  CPen pen(PS_SOLID, 1, clientcolours::kArrowBlue);
  CBrush* oldBrush = pDC->SelectObject(&brush);
  CPen* oldPen = pDC->SelectObject(&pen);
  pDC->Polygon(points, 3);
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
  return TRUE;
}

void CTelescopicBar::OnPaint()
{
  CPaintDC dc(this);
  // Painting reuses the erase routine, so both messages draw the same picture and arrow.
  OnEraseBkgnd(&dc);
}

BOOL CTelescopicBar::OnSetCursor(CWnd*, UINT, UINT)
{
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  ::SetCursor(InCentre(point) && m_hand != nullptr ? m_hand : ::LoadCursorW(nullptr, IDC_ARROW));
  return TRUE;
}

void CTelescopicBar::OnLButtonDown(UINT, CPoint point)
{
  if (!InCentre(point))
    return;
  const controlrules::BarToggle toggle = controlrules::ToggleBar(m_kind, m_state);
  // The new state is stored and repainted before onToggle runs, so the callback sees the bar
  // already updated; with no callback set, only the arrow flips.
  SetState(toggle.state);
  if (onToggle)
    onToggle(toggle.action);
}

void CTelescopicBar::OnLButtonUp(UINT, CPoint)
{
}

void CTelescopicBar::OnMouseMove(UINT, CPoint)
{
}
