// Tool bars (the common tool-bar control, loaded from a TOOLBAR resource and
// its bitmap), the feature pack's tool bar, and band containers (the rebar
// control) holding bars as bands.
#pragma once
#include <afx/ControlBar.h>

// Button styles of SetButtonInfo / GetButtonStyle (the control's own).
#define TBBS_BUTTON     TBSTYLE_BUTTON
#define TBBS_SEPARATOR  TBSTYLE_SEP
#define TBBS_CHECKBOX   TBSTYLE_CHECK
#define TBBS_GROUP      TBSTYLE_GROUP
#define TBBS_CHECKGROUP TBSTYLE_CHECKGROUP

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)

public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);
    // The buttons of TOOLBAR resource nIDResource with the pictures of the
    // bitmap of the same id, looked for along the resource chain.
    BOOL LoadToolBar(UINT nIDResource);
    BOOL LoadBitmap(UINT nIDResource);
    // One button per id; ID_SEPARATOR makes a separator.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);

    int GetCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
    int CommandToIndex(UINT nIDFind) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, nIDFind)); }
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const { ::SendMessage(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)); }
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    // A separator of width iImage (nStyle TBBS_SEPARATOR) is the place for a
    // control such as a combo box, created over GetItemRect.
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    BOOL HideButton(UINT nID, BOOL bHide = TRUE) { return static_cast<BOOL>(SendMessage(TB_HIDEBUTTON, nID, MAKELPARAM(bHide, 0))); }
    BOOL IsButtonHidden(UINT nID) const { return static_cast<BOOL>(SendMessage(TB_ISBUTTONHIDDEN, nID)); }
    BOOL IsButtonEnabled(UINT nID) const { return static_cast<BOOL>(SendMessage(TB_ISBUTTONENABLED, nID)); }
    BOOL IsButtonChecked(UINT nID) const { return static_cast<BOOL>(SendMessage(TB_ISBUTTONCHECKED, nID)); }
    HWND GetToolTips() const { return reinterpret_cast<HWND>(SendMessage(TB_GETTOOLTIPS)); }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CBitmap m_bitmap;
    CSize m_sizeImage = CSize(16, 15);
};

// The band container: each band holds a bar (or any child window).
class CReBar : public CControlBar {
    DECLARE_DYNAMIC(CReBar)

public:
    BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                UINT nID = AFX_IDW_REBAR);
    BOOL AddBar(CWnd* pBar, LPCTSTR pszText = nullptr, CBitmap* pbmp = nullptr,
                DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    BOOL AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCTSTR pszText = nullptr,
                DWORD dwStyle = RBBS_GRIPPERALWAYS);
    int GetBandCount() const { return static_cast<int>(SendMessage(RB_GETBANDCOUNT)); }
    BOOL GetRect(int nBand, LPRECT lpRect) const { return static_cast<BOOL>(::SendMessage(m_hWnd, RB_GETRECT, static_cast<WPARAM>(nBand), reinterpret_cast<LPARAM>(lpRect))); }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    BOOL InsertBand(CWnd* pBar, REBARBANDINFO& band);
};

// The feature pack's band container.
class CMFCReBar : public CReBar {
    DECLARE_DYNAMIC(CMFCReBar)

public:
    BOOL AddBar(CWnd* pBar, DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP) { return CReBar::AddBar(pBar, nullptr, nullptr, dwStyle); }
};
