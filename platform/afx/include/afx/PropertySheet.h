// Property sheets and their pages. The system creates the sheet and each
// page's window itself (PropertySheet), so both are attached to their
// objects on their own path: the sheet in the sheet's callback, a page in
// its dialog procedure's WM_INITDIALOG. From then on their messages go
// through the objects' message maps like any other window's.
#pragma once
#include <afx/CommonControls.h>
#include <afx/Dialog.h>

#include <prsht.h>
#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)

public:
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
    // A page whose template is given later (m_psp.pszTemplate), as a page
    // made by its run-time class is.
    CPropertyPage();
    PROPSHEETPAGE m_psp;

    // FALSE refuses the page.
    virtual BOOL OnSetActive();
    // Leaving the page: the base takes the controls' data (UpdateData);
    // FALSE keeps the page.
    virtual BOOL OnKillActive();
    // OK or Apply: FALSE keeps the sheet open.
    virtual BOOL OnApply();
    virtual void OnReset();
    // Enables the sheet's Apply button (or not).
    void SetModified(BOOL bChanged = TRUE);

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Pages end with the sheet: OK and Cancel are the sheet's.
    void OnOK() override {}
    void OnCancel() override {}

private:
    friend INT_PTR CALLBACK AfxPageDlgProc(HWND, UINT, WPARAM, LPARAM);
    void CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption);
    CString m_strCaption;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)

public:
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    PROPSHEETHEADER m_psh;

    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const { return m_pages[static_cast<size_t>(nPage)]; }
    int GetPageIndex(const CPropertyPage* pPage) const;
    int GetActiveIndex() const;
    CPropertyPage* GetActivePage() const;
    BOOL SetActivePage(int nPage);
    CTabCtrl* GetTabControl() const;
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0) { ::SendMessage(m_hWnd, PSM_SETTITLE, nStyle, reinterpret_cast<LPARAM>(lpszText)); }

    // Runs the sheet in the system's modal loop: IDOK or IDCANCEL.
    virtual INT_PTR DoModal();
    // A modeless sheet.
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
    // Called when the sheet's window is attached, before it is shown.
    virtual BOOL OnInitDialog();

private:
    friend int CALLBACK AfxSheetCallback(HWND, UINT, LPARAM);
    void Prepare();
    std::vector<CPropertyPage*> m_pages;
    std::vector<PROPSHEETPAGE> m_pageHeaders;
    CString m_strCaption;
    CWnd* m_pParentWnd;
};
