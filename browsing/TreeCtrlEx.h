// A tree that does not flicker: it is drawn off screen and copied in one go.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

class CTreeCtrlEx : public CTreeCtrl {
protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
