// Property pages and sheets laid out by their layout trees.
//
// CFxLayoutPropertySheet lays out its tab control (kept at its size), the
// wizard's separator line, a right-aligned row of the standard buttons of
// one width, and an optional status bar, and takes the smallest size that
// shows them; the active page is placed in the tab's display area.
// CFxLayoutPropertyPage lays its controls out when it is activated and
// sizes the sheet's tab control around itself; in a wizard it is locked
// in place between the sheet's own moves.
#pragma once

#include "FxLayoutDialog.h"

class CFxLayoutPropertySheet;

class CFxLayoutPropertyPage : public CPropertyPage, public CFxLayoutManager
{
    DECLARE_DYNCREATE(CFxLayoutPropertyPage)

public:
    // Without a template (m_psp.pszTemplate is set before the page is
    // added), as its run-time class creates it.
    CFxLayoutPropertyPage();
    explicit CFxLayoutPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CFxLayoutPropertyPage(const wchar_t* templateName, UINT nIDCaption = 0);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void SetPositionLock(bool locked) { m_bLocked = locked; }
    // Lays the page out and sizes the sheet's tab control (and so the
    // sheet) around it.
    void FitSheetToPage();

protected:
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    // The sheet holding the page, when it is a layout sheet.
    CFxLayoutPropertySheet* GetLayoutSheet() const;

private:
    bool m_bLocked = false;
    bool m_bBuddyRefreshPending = true;
};

class CFxLayoutPropertySheet : public CPropertySheet, public CFxLayoutManager
{
    DECLARE_DYNAMIC(CFxLayoutPropertySheet)

public:
    CFxLayoutPropertySheet(UINT nIDCaption, CWnd* pParent = nullptr, UINT selectPage = 0,
                           const wchar_t* placementSection = nullptr, bool statusBar = false,
                           bool updateParent = false);
    CFxLayoutPropertySheet(const wchar_t* caption, CWnd* pParent = nullptr, UINT selectPage = 0,
                           const wchar_t* placementSection = nullptr, bool statusBar = false,
                           bool updateParent = false);
    // Caption and pages are given later.
    explicit CFxLayoutPropertySheet(bool updateParent);

    void Init(const wchar_t* placementSection, bool statusBar);
    void SetAutoDestroy(bool on = true) { m_bAutoDestroy = on; }
    void SetAutoDestroyPages(bool on = true) { m_bAutoDestroyPages = on; }
    void ModelessWithButtons(bool on = true) { m_bModelessWithButtons = on; }

    BOOL OnInitDialog() override;
    void Resize(int cx, int cy);
    virtual void AddMainArea(CFxLayoutWrapper pane, CFxLayoutBaseWrapper node);
    virtual void AddButtons(CFxLayoutWrapper pane);

    bool IsWizard() const { return (m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0; }
    const CRect& GetPageRect() const { return m_pageRect; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    CString m_placementSection;
    CRect m_initialRect;
    CRect m_pageRect;
    bool m_bStatusBar = false;
    CStatusBar m_statusBar;
    CFxLayoutBaseWrapper m_mainArea;
    bool m_bAutoDestroy = false;
    bool m_bAutoDestroyPages = false;
    bool m_bModelessWithButtons = false;
    bool m_bUpdateParent = false;
};
