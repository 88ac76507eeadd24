/*
 * Builds an off-screen bitmap the size of the target's clip box, or of the given rectangle, in
 * device units, with the target's mapping mode and origin, so that drawing in logical units lands
 * in it; the destructor copies it back. When the target is printing, or any step of making the
 * bitmap fails, the object borrows the target's handles and draws straight into it.
 */
#include "MemDC.h"

CMemDC::CMemDC(CDC* pDC, const CRect* pRect) : m_pDC(pDC), m_bMemDC(!pDC->IsPrinting())
{
  if (pRect == nullptr)
    pDC->GetClipBox(&m_rect);
  else
    m_rect = *pRect;
  if (m_bMemDC && CreateCompatibleDC(pDC)) {
    CRect device = m_rect;
    pDC->LPtoDP(&device);
    if (m_bitmap.CreateCompatibleBitmap(pDC, device.Width(), device.Height())) {
      m_oldBitmap = ::SelectObject(m_hDC, m_bitmap.m_hObject);
      SetMapMode(pDC->GetMapMode());
      SetWindowOrg(m_rect.left, m_rect.top);
    } else {
      DeleteDC();
      m_bMemDC = false;
    }
  } else {
    m_bMemDC = false;
  }
  if (!m_bMemDC) {
    m_bPrinting = pDC->m_bPrinting;
    m_hDC = pDC->m_hDC;
    m_hAttribDC = pDC->m_hAttribDC;
  }
  // Both cases start from an area cleared to the target's background colour.
  FillSolidRect(&m_rect, pDC->GetBkColor());
}

CMemDC::~CMemDC()
{
  if (m_bMemDC) {
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, m_oldBitmap);
  } else {
    // The target's context is not ours to delete.
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
  }
}
