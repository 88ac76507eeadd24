// The looks of the tab-strip kit. VS2003: flat tabs divided by lines, the
// selected one raised and white. VS2008: tabs with a slanted left edge and a
// light blue gradient, the selected one white. VS2010: a dark blue row with
// borderless tabs, the selected one pale yellow with rounded top corners.
#include "TabCtrlItem.h"

#include <iterator>

using namespace tabctrl;

namespace {

enum class Shape { Flat, Slanted, Rounded };

// One style's colours; each top and bottom pair goes to VerticalGradient, and an equal pair gives
// a solid fill.
struct Look {
    Shape shape;
    COLORREF rowTop, rowBottom;      // the row's background
    COLORREF tabTop, tabBottom;      // a tab that is neither selected nor under the mouse
    COLORREF hoverTop, hoverBottom;  // a tab under the mouse
    COLORREF selTop, selBottom;      // the selected tab
    COLORREF border;                 // outlines and the line under the row
    COLORREF text, selText;
    COLORREF glyph, glyphDisabled;
    COLORREF area;  // under the row when the selected tab has no window
    bool fillTabs;  // false: only the selected and the hovered tab are filled
};

// LookOf indexes this by the numeric value of TabCtrlStyle, so the entries must follow that enum's
// order; each entry follows the field order of Look.
const Look kLooks[] = {
    // VS2003
    {Shape::Flat, RGB(247, 243, 233), RGB(247, 243, 233), RGB(247, 243, 233), RGB(247, 243, 233),
     RGB(252, 250, 244), RGB(252, 250, 244), RGB(255, 255, 255), RGB(255, 255, 255), RGB(128, 128, 128),
     RGB(113, 111, 100), RGB(0, 0, 0), RGB(0, 0, 0), RGB(172, 168, 153), RGB(255, 255, 255), false},
    // VS2008
    {Shape::Slanted, RGB(233, 236, 250), RGB(207, 214, 236), RGB(236, 240, 248), RGB(207, 219, 240),
     RGB(245, 248, 255), RGB(222, 232, 250), RGB(255, 255, 255), RGB(250, 250, 252), RGB(145, 155, 177),
     RGB(0, 0, 0), RGB(0, 0, 0), RGB(21, 66, 139), RGB(160, 168, 188), RGB(255, 255, 255), true},
    // VS2010
    {Shape::Rounded, RGB(46, 64, 94), RGB(46, 64, 94), RGB(46, 64, 94), RGB(46, 64, 94), RGB(76, 96, 130),
     RGB(76, 96, 130), RGB(255, 242, 157), RGB(255, 232, 166), RGB(255, 232, 166), RGB(255, 255, 255),
     RGB(0, 0, 0), RGB(206, 212, 223), RGB(100, 116, 144), RGB(255, 255, 255), false},
};

const Look& LookOf(TabCtrlStyle style)
{
    const auto n = static_cast<size_t>(style);
    // An out-of-range style falls back to the first look.
    return kLooks[n < std::size(kLooks) ? n : 0];
}

void VerticalGradient(CDC* pDC, const CRect& rect, COLORREF top, COLORREF bottom)
{
    // Equal colours skip GradientFill for a plain fill.
    if (top == bottom) {
        pDC->FillSolidRect(&rect, top);
        return;
    }
    TRIVERTEX v[2] = {};
    v[0].x = rect.left;
    v[0].y = rect.top;
    // TRIVERTEX channels are 16-bit, so each 8-bit channel moves to the high byte: 233 becomes
    // 59648.
    v[0].Red = static_cast<COLOR16>(GetRValue(top) << 8);
    v[0].Green = static_cast<COLOR16>(GetGValue(top) << 8);
    v[0].Blue = static_cast<COLOR16>(GetBValue(top) << 8);
    v[1].x = rect.right;
    v[1].y = rect.bottom;
    v[1].Red = static_cast<COLOR16>(GetRValue(bottom) << 8);
    v[1].Green = static_cast<COLOR16>(GetGValue(bottom) << 8);
    v[1].Blue = static_cast<COLOR16>(GetBValue(bottom) << 8);
    // One rectangle from vertex 0 at top left to vertex 1 at bottom right, shaded top to bottom.
    GRADIENT_RECT gr = {0, 1};
    pDC->GradientFill(v, 2, &gr, 1, GRADIENT_FILL_RECT_V);
}

// The outline of a tab, open at the bottom where it meets the row's line.
int TabOutline(Shape shape, const CRect& r, POINT (&pts)[8])
{
    // Returns the count of points used, 6 or 4, of the 8 the array holds. Slanted, for r = (10, 3,
    // 96, 24): (10,24), (16,5), (18,3), (93,3), (95,5), (95,24); Draw moves slanted text a further
    // 4 pixels right.
    switch (shape) {
    case Shape::Slanted:
        pts[0] = {r.left, r.bottom};
        pts[1] = {r.left + 6, r.top + 2};
        pts[2] = {r.left + 8, r.top};
        pts[3] = {r.right - 3, r.top};
        pts[4] = {r.right - 1, r.top + 2};
        pts[5] = {r.right - 1, r.bottom};
        return 6;
    case Shape::Rounded:
        pts[0] = {r.left, r.bottom};
        pts[1] = {r.left, r.top + 2};
        pts[2] = {r.left + 2, r.top};
        pts[3] = {r.right - 3, r.top};
        pts[4] = {r.right - 1, r.top + 2};
        pts[5] = {r.right - 1, r.bottom};
        return 6;
    case Shape::Flat:
    default:
        pts[0] = {r.left, r.bottom};
        pts[1] = {r.left, r.top};
        pts[2] = {r.right - 1, r.top};
        pts[3] = {r.right - 1, r.bottom};
        return 4;
    }
}

void FillTab(CDC* pDC, Shape shape, const CRect& r, COLORREF top, COLORREF bottom)
{
    POINT pts[8];
    const int n = TabOutline(shape, r, pts);
    CRgn region;
    // The polygon region closes the outline across the bottom, giving the tab's filled shape.
    region.CreatePolygonRgn(pts, n, WINDING);
    // RestoreDC puts back the caller's clip after the gradient was clipped to the tab.
    const int saved = pDC->SaveDC();
    pDC->SelectClipRgn(&region);
    VerticalGradient(pDC, r, top, bottom);
    pDC->RestoreDC(saved);
}

void OutlineTab(CDC* pDC, Shape shape, const CRect& r, COLORREF color)
{
    POINT pts[8];
    const int n = TabOutline(shape, r, pts);
    CPen pen(PS_SOLID, 1, color);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->Polyline(pts, n);
    pDC->SelectObject(pOld);
}

void DrawCross(CDC* pDC, const CRect& r, COLORREF color)
{
    CPen pen(PS_SOLID, 1, color);
    CPen* pOld = pDC->SelectObject(&pen);
    const CPoint c = r.CenterPoint();
    // Each diagonal is drawn twice, one pixel apart, for a 2-pixel-wide cross; LineTo leaves out
    // its end point, hence -3 to +4, seven pixels per stroke.
    for (int d = 0; d < 2; ++d) {
        pDC->MoveTo(c.x - 3 + d, c.y - 3);
        pDC->LineTo(c.x + 4 + d, c.y + 4);
        pDC->MoveTo(c.x + 3 + d, c.y - 3);
        pDC->LineTo(c.x - 4 + d, c.y + 4);
    }
    pDC->SelectObject(pOld);
}

void DrawGlyph(CDC* pDC, TabCtrl::Button button, const CRect& r, COLORREF color)
{
    if (button == TabCtrl::ButtonClose) {
        DrawCross(pDC, r, color);
        return;
    }
    const CPoint c = r.CenterPoint();
    POINT pts[3];
    if (button == TabCtrl::ButtonScrollLeft) {
        pts[0] = {c.x + 2, c.y - 4};
        pts[1] = {c.x + 2, c.y + 4};
        pts[2] = {c.x - 2, c.y};
    } else if (button == TabCtrl::ButtonScrollRight) {
        pts[0] = {c.x - 2, c.y - 4};
        pts[1] = {c.x - 2, c.y + 4};
        pts[2] = {c.x + 2, c.y};
    } else {  // the menu button: a small arrow pointing down
        pts[0] = {c.x - 4, c.y - 2};
        pts[1] = {c.x + 4, c.y - 2};
        pts[2] = {c.x, c.y + 2};
    }
    // Pen and brush share the colour, so the triangles come out solid.
    CPen pen(PS_SOLID, 1, color);
    CBrush brush(color);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->Polygon(pts, 3);
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
}

}  // namespace

void TabCtrl::Draw(CDC* pDC)
{
    const Look& look = LookOf(m_style);
    CRect client;
    GetClientRect(&client);
    CRect row(client.left, client.top, client.right, m_nRowHeight);
    VerticalGradient(pDC, row, look.rowTop, look.rowBottom);
    const HWND hSelWnd = GetTabWnd(m_hSel);
    // With no visible window for the selection, the area under the row is filled with the look's
    // area colour.
    if (!hSelWnd || !::IsWindow(hSelWnd) || !::IsWindowVisible(hSelWnd)) {
        CRect area = GetWindowsArea();
        pDC->FillSolidRect(&area, look.area);
    }

    HGDIOBJ hOldFont = pDC->SelectObject(Font());
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    int imageCx = 0, imageCy = 0;
    if (m_pTabImages && m_pTabImages->GetSafeHandle())
        ImageList_GetIconSize(m_pTabImages->GetSafeHandle(), &imageCx, &imageCy);

    // The tabs, clipped to their part of the row; the selected tab last, over its neighbours.
    const int saved = pDC->SaveDC();
    // Clipping to the tab area cuts tabs at the row margin and before the buttons.
    pDC->IntersectClipRect(kRowMargin, 0, TabsRight(), m_nRowHeight);
    auto drawTab = [&](const TabCtrlItem& tab) {
        const CRect& r = tab.rect;
        const bool bSel = tab.handle == m_hSel;
        // A pressed tab is drawn like a hovered one.
        const bool bHover = tab.handle == m_hover.hTab || tab.handle == m_pressed.hTab;
        if (bSel)
            FillTab(pDC, look.shape, r, look.selTop, look.selBottom);
        else if (bHover)
            FillTab(pDC, look.shape, r, look.hoverTop, look.hoverBottom);
        else if (look.fillTabs)
            FillTab(pDC, look.shape, r, look.tabTop, look.tabBottom);
        // Slanted tabs all get an outline, flat tabs only when selected, rounded tabs none.
        if (look.shape == Shape::Slanted || (look.shape == Shape::Flat && bSel))
            OutlineTab(pDC, look.shape, r, look.border);
        else if (look.shape == Shape::Flat) {  // unselected flat tabs are divided by a line
            CPen pen(PS_SOLID, 1, look.glyphDisabled);
            CPen* pOld = pDC->SelectObject(&pen);
            pDC->MoveTo(r.right - 1, r.top + 3);
            pDC->LineTo(r.right - 1, r.bottom - 2);
            pDC->SelectObject(pOld);
        }
        CRect content(r.left + kTextPad, r.top, r.right - kTextPad, r.bottom);
        if (look.shape == Shape::Slanted)
            content.left += 4;
        // The close mark takes the tab's rightmost 16 pixels, and the text ends before it.
        if (m_bCloseMark) {
            CRect mark(r.right - kCloseMark, r.top, r.right, r.bottom);
            DrawCross(pDC, mark, bSel ? look.selText : look.text);
            content.right = r.right - kCloseMark;
        }
        // The icon is centred vertically and moves the text right by its width plus kIconGap, as
        // RecalcLayout measured.
        if (tab.image >= 0 && imageCx > 0) {
            m_pTabImages->Draw(pDC, tab.image, CPoint(content.left, r.top + (r.Height() - imageCy) / 2), ILD_TRANSPARENT);
            content.left += imageCx + kIconGap;
        }
        pDC->SetTextColor(bSel ? look.selText : look.text);
        // DT_END_ELLIPSIS shortens text a clamped tab cannot hold; DT_NOPREFIX shows an ampersand
        // as it is.
        pDC->DrawText(tab.text, &content, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    };
    for (int i = m_nFirst; i < GetCount(); ++i) {
        const TabCtrlItem& tab = *m_tabs[static_cast<size_t>(i)];
        // Tabs are in order, so the first one starting past the tab area ends the loop.
        if (tab.rect.left >= TabsRight())
            break;
        if (tab.handle != m_hSel)
            drawTab(tab);
    }
    // The line under the row, broken under the selected tab so that it joins its window.
    pDC->RestoreDC(saved);
    // Drawn after RestoreDC lifted the clip, so the line runs the full client width.
    pDC->FillSolidRect(client.left, m_nRowHeight - 1, client.Width(), 1, look.border);
    pDC->IntersectClipRect(kRowMargin, 0, TabsRight(), m_nRowHeight);
    // A selected tab scrolled out to the left is not drawn.
    if (m_hSel && GetIndex(m_hSel) >= m_nFirst) {
        const TabCtrlItem& sel = *Find(m_hSel);
        // Covers the line under the selected tab with its bottom colour, keeping one border pixel
        // at each side.
        pDC->FillSolidRect(sel.rect.left + 1, m_nRowHeight - 1, sel.rect.Width() - 2, 1, look.selBottom);
        drawTab(sel);
    }
    pDC->SelectClipRgn(nullptr);

    for (int i = 0; i < ButtonCount; ++i) {
        if (!m_bShow[i])
            continue;
        const CRect& r = m_rcButtons[i];
        const bool bEnabled = IsButtonEnabled(static_cast<Button>(i));
        // Disabled buttons never highlight; a pressed one uses selBottom, a hovered one hoverTop.
        if (bEnabled && (m_pressed.button == i || m_hover.button == i)) {
            pDC->FillSolidRect(&r, m_pressed.button == i ? look.selBottom : look.hoverTop);
            CBrush frame(look.border);
            pDC->FrameRect(&r, &frame);
        }
        // Image i of the button list is used for button i when the list has that many images,
        // blended at 50% when disabled; otherwise a glyph is drawn.
        if (m_pButtonImages && m_pButtonImages->GetSafeHandle() && i < m_pButtonImages->GetImageCount()) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(m_pButtonImages->GetSafeHandle(), &cx, &cy);
            const CPoint at(r.left + (r.Width() - cx) / 2, r.top + (r.Height() - cy) / 2);
            m_pButtonImages->Draw(pDC, i, at, bEnabled ? ILD_TRANSPARENT : (ILD_TRANSPARENT | ILD_BLEND50));
        } else {
            DrawGlyph(pDC, static_cast<Button>(i), r, bEnabled ? look.glyph : look.glyphDisabled);
        }
    }
    // The caller's DC gets its mode and font back, which matters for WM_PRINTCLIENT's DC.
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(hOldFont);
}
