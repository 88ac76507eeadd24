// The feature pack's visual manager: one object per process that paints
// what the feature-pack bars draw of themselves (here the background of
// CMFCToolBar). SetDefaultManager chooses its class, made through the
// class's run-time information; until a class is chosen the base manager
// paints, in the system's button face (COLOR_BTNFACE).
//
// The Office 2007 manager (its blue style) paints a bar as a vertical
// gradient, row by row, from (227, 239, 255) in the top row to
// (175, 210, 255) in the bottom row; each row's components are the linear
// blend of the two, truncated.
#pragma once
#include <afx/ControlBar.h>

class CMFCVisualManager : public CObject {
    DECLARE_DYNCREATE(CMFCVisualManager)

public:
    CMFCVisualManager() = default;

    // Makes a new manager of class pRTI (a class derived from this one) the
    // process's manager; nullptr goes back to the base manager. Choosing the
    // class of the manager in use changes nothing. Bars show it from their
    // next paint on. On the thread of the windows it paints.
    static void SetDefaultManager(CRuntimeClass* pRTI);
    // The process's manager (the base one until a class is chosen).
    static CMFCVisualManager* GetInstance();

    // Paints the background of pBar's client area rectClient, as far as
    // rectClip reaches, into pDC.
    virtual void OnFillBarBackground(CDC* pDC, CControlBar* pBar, CRect rectClient, CRect rectClip, BOOL bNCArea = FALSE);
};

class CMFCVisualManagerOffice2007 : public CMFCVisualManager {
    DECLARE_DYNCREATE(CMFCVisualManagerOffice2007)

public:
    static constexpr COLORREF kBarTop = RGB(227, 239, 255);
    static constexpr COLORREF kBarBottom = RGB(175, 210, 255);

    void OnFillBarBackground(CDC* pDC, CControlBar* pBar, CRect rectClient, CRect rectClip, BOOL bNCArea = FALSE) override;
};
