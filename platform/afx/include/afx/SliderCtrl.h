// CSliderCtrl: the trackbar control. Its moves reach the parent as
// WM_HSCROLL / WM_VSCROLL with the slider as the scroll-bar argument.
#pragma once
#include <afx/Wnd.h>

class CSliderCtrl : public CWnd {
public:
    // Makes a child window of the trackbar class with no window text.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(TRACKBAR_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    // TRUE makes the control redraw at the new position at once.
    void SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
    // The minimum is sent without redrawing and only the maximum carries bRedraw, so the control
    // repaints at most once, after both ends are set.
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGEMIN, FALSE, nMin); SendMessage(TBM_SETRANGEMAX, bRedraw, nMax); }
    int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
    void SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(nFreq)); }
    int SetPageSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, nSize)); }
    int SetLineSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, nSize)); }
};
