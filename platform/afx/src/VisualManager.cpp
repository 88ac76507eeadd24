/*
 * Keeps one process-wide visual manager, created on first use, that can be swapped for another
 * registered runtime class, and paints control-bar backgrounds with it. The base manager fills the
 * visible part of the bar with the button-face colour. The derived manager paints a vertical
 * gradient from kBarTop to kBarBottom one row at a time. Replacing the manager destroys the
 * previous object, so pointers from GetInstance become invalid after SetDefaultManager switches
 * class.
 */
#include <afx/VisualManager.h>

#include <afx/DC.h>

#include <memory>

namespace {

// The process's manager; made on first use, replaced by SetDefaultManager.
std::unique_ptr<CMFCVisualManager>& Instance()
{
    static std::unique_ptr<CMFCVisualManager> instance;
    return instance;
}

BYTE Blend(BYTE from, BYTE to, int row, int rows)
{
    // A linear step where row 0 gives from and row == rows gives to; e.g. from 200 to 100 at row 5
    // of 10 gives 150, with integer division truncating toward zero.
    return static_cast<BYTE>(from + (static_cast<int>(to) - from) * row / rows);
}

}  // namespace

IMPLEMENT_DYNCREATE(CMFCVisualManager, CObject)
IMPLEMENT_DYNCREATE(CMFCVisualManagerOffice2007, CMFCVisualManager)

void CMFCVisualManager::SetDefaultManager(CRuntimeClass* pRTI)
{
    // Null means the base manager. Classes not derived from it are ignored, and asking again for
    // the current class keeps the existing object.
    if (!pRTI)
        pRTI = RUNTIME_CLASS(CMFCVisualManager);
    if (!pRTI->IsDerivedFrom(RUNTIME_CLASS(CMFCVisualManager)))
        return;
    std::unique_ptr<CMFCVisualManager>& instance = Instance();
    if (instance && instance->GetRuntimeClass() == pRTI)
        return;
    // If CreateObject yields nothing, the old manager stays in place.
    std::unique_ptr<CMFCVisualManager> made(static_cast<CMFCVisualManager*>(pRTI->CreateObject()));
    if (made)
        instance = std::move(made);
}

CMFCVisualManager* CMFCVisualManager::GetInstance()
{
    std::unique_ptr<CMFCVisualManager>& instance = Instance();
    if (!instance)
        instance = std::make_unique<CMFCVisualManager>();
    return instance.get();
}

void CMFCVisualManager::OnFillBarBackground(CDC* pDC, CControlBar*, CRect rectClient, CRect rectClip, BOOL)
{
    CRect fill;
    if (fill.IntersectRect(&rectClient, &rectClip))
        ::FillRect(pDC->GetSafeHdc(), &fill, ::GetSysColorBrush(COLOR_BTNFACE));
}

void CMFCVisualManagerOffice2007::OnFillBarBackground(CDC* pDC, CControlBar*, CRect rectClient, CRect rectClip, BOOL)
{
    CRect fill;
    if (!fill.IntersectRect(&rectClient, &rectClip))
        return;
    // One solid line per row: the blend depends on the row's place in the
    // whole bar, not in the part that is clipped in.
    const int rows = rectClient.Height() > 1 ? rectClient.Height() - 1 : 1;
    HDC dc = pDC->GetSafeHdc();
    for (int y = fill.top; y < fill.bottom; ++y) {
        const int row = y - rectClient.top;
        const COLORREF colour = RGB(Blend(GetRValue(kBarTop), GetRValue(kBarBottom), row, rows),
                                    Blend(GetGValue(kBarTop), GetGValue(kBarBottom), row, rows),
                                    Blend(GetBValue(kBarTop), GetBValue(kBarBottom), row, rows));
        // A brush is made for each row and deleted straight after use, so no GDI objects are left
        // behind.
        HBRUSH brush = ::CreateSolidBrush(colour);
        const RECT line = {fill.left, y, fill.right, y + 1};
        ::FillRect(dc, &line, brush);
        ::DeleteObject(brush);
    }
}
