// Double buffering: draw into it as into the target; on destruction the
// clip box is copied to the target in one piece. Printer contexts are drawn
// into directly.
#pragma once

#include <afxwin.h>

class CMemDC : public CDC
{
public:
  explicit CMemDC(CDC* pDC, const CRect* pRect = nullptr);
  ~CMemDC() override;

  CMemDC* operator->() { return this; }
  operator CMemDC*() { return this; }
  bool OffScreen() const { return m_bMemDC; }
  const CRect& Area() const { return m_rect; }

private:
  CBitmap m_bitmap;
  HGDIOBJ m_oldBitmap = nullptr;
  CDC* m_pDC;
  CRect m_rect;
  bool m_bMemDC;
};
