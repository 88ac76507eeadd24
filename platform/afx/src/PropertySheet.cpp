/*
 * Wraps the system property sheet. Each CPropertyPage carries a PROPSHEETPAGE header whose lParam
 * points back to the object. CPropertySheet copies those headers into its own header and runs the
 * sheet modally through DoModal or modelessly through Create. Pages attach to their windows in
 * AfxPageDlgProc at WM_INITDIALOG. The sheet attaches through a creation hook plus the
 * thread-local pointer that AfxSheetCallback reads. Page notifications become calls to the
 * OnSetActive, OnKillActive, OnApply and OnReset virtuals.
 */
#include <afx/PropertySheet.h>

#include <afx/WinApp.h>

#include "ModuleState.h"

namespace {

// The sheet being created on this thread, for the system's callback.
thread_local CPropertySheet* t_pSheetInit = nullptr;

}  // namespace

// ---- CPropertyPage ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

INT_PTR CALLBACK AfxPageDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    // Only WM_INITDIALOG is acted on, and every other message returns FALSE to the dialog manager.
    if (message != WM_INITDIALOG)
        return FALSE;
    // The system's copy of the page's header carries the object.
    CPropertyPage* pPage = reinterpret_cast<CPropertyPage*>(reinterpret_cast<PROPSHEETPAGE*>(lParam)->lParam);
    // Returning TRUE still lets the system set the default focus when there is no object or
    // subclassing fails.
    if (!pPage || !pPage->SubclassWindow(hWnd))
        return TRUE;
    return pPage->OnInitDialog();
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate)
{
    CommonConstruct(MAKEINTRESOURCE(nIDTemplate), nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName)
{
    CommonConstruct(m_lpszTemplateName, nIDCaption);
}

CPropertyPage::CPropertyPage()
{
    // A default page has no template, so its header's pszTemplate is null.
    CommonConstruct(nullptr, 0);
}

void CPropertyPage::CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption)
{
    m_psp = {};
    m_psp.dwSize = sizeof(m_psp);
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.pszTemplate = lpszTemplateName;
    m_psp.pfnDlgProc = AfxPageDlgProc;
    // The system passes its copy of this header to WM_INITDIALOG, and lParam is how AfxPageDlgProc
    // finds this object.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    // The title flag is set only when the string loads. pszTitle points into m_strCaption.
    if (nIDCaption && m_strCaption.LoadString(nIDCaption)) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strCaption;
    }
}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    // Leaving a page saves its controls' data, and a validation failure keeps the page active.
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    return TRUE;
}

void CPropertyPage::OnReset()
{
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    ::SendMessage(::GetParent(m_hWnd), bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    LRESULT lResult;
    switch (pNMHDR->code) {
    case PSN_SETACTIVE:
        // Returning -1 refuses the activation, and 0 accepts it.
        lResult = OnSetActive() ? 0 : -1;
        break;
    case PSN_KILLACTIVE:
        // The answer is inverted for this notification: TRUE keeps the page active.
        lResult = OnKillActive() ? FALSE : TRUE;
        break;
    case PSN_APPLY:
        // A failed apply keeps the user on this page.
        lResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        break;
    case PSN_RESET:
        OnReset();
        lResult = 0;
        break;
    default:
        // Any other notification goes to the dialog's normal handling.
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    // The sheet reads the answer from the window procedure's result; the
    // dialog's message result says the same for those who look there.
    ::SetWindowLongPtr(m_hWnd, DWLP_MSGRESULT, lResult);
    *pResult = lResult;
    return TRUE;
}

// ---- CPropertySheet ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

int CALLBACK AfxSheetCallback(HWND hWnd, UINT message, LPARAM)
{
    // The pointer is cleared on first use, so the initialization runs only once for the sheet
    // being created on this thread.
    if (message == PSCB_INITIALIZED && t_pSheetInit) {
        CPropertySheet* pSheet = t_pSheetInit;
        // If the creation hook already attached the window, it is used as is; otherwise it is
        // subclassed here. OnInitDialog runs only when the object owns the window.
        t_pSheetInit = nullptr;
        // The sheet normally owns its window since its creation.
        if (pSheet->m_hWnd == hWnd || pSheet->SubclassWindow(hWnd))
            pSheet->OnInitDialog();
    }
    return 0;
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption), m_pParentWnd(pParentWnd)
{
    m_psh = {};
    m_psh.dwSize = sizeof(m_psh);
    m_psh.nStartPage = iSelectPage;
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(static_cast<LPCTSTR>(nullptr), pParentWnd, iSelectPage)
{
    // The caption is loaded from the string resource after delegating with a null caption.
    m_strCaption.LoadString(nIDCaption);
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    // The page is always kept in m_pages. If the sheet window already exists, the page is also
    // added to it.
    m_pages.push_back(pPage);
    if (m_hWnd) {
        HPROPSHEETPAGE hPage = ::CreatePropertySheetPage(&pPage->m_psp);
        ::SendMessage(m_hWnd, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(hPage));
    }
}

int CPropertySheet::GetPageIndex(const CPropertyPage* pPage) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == pPage)
            return static_cast<int>(i);
    return -1;
}

int CPropertySheet::GetActiveIndex() const
{
    // Before creation, the start page stands for the active page.
    if (!m_hWnd)
        return static_cast<int>(m_psh.nStartPage);
    HWND hPage = reinterpret_cast<HWND>(::SendMessage(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    return static_cast<int>(::SendMessage(m_hWnd, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(hPage), 0));
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    const int index = GetActiveIndex();
    // An index outside the page list, such as -1, gives null.
    return index >= 0 && index < GetPageCount() ? GetPage(index) : nullptr;
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (!m_hWnd) {
        // Before creation, the choice is only stored as the start page and is not checked.
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return static_cast<BOOL>(::SendMessage(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0));
}

CTabCtrl* CPropertySheet::GetTabControl() const
{
    return AfxWndOfClass<CTabCtrl>(reinterpret_cast<HWND>(::SendMessage(m_hWnd, PSM_GETTABCONTROL, 0, 0)));
}

void CPropertySheet::Prepare()
{
    // The headers are rebuilt from the pages on every call. m_psh.ppsp points into this vector, so
    // it must not change while the sheet is being created.
    m_pageHeaders.clear();
    for (CPropertyPage* pPage : m_pages) {
        PROPSHEETPAGE psp = pPage->m_psp;
        // The page's template is looked for along the resource chain.
        psp.hInstance = AfxFindResourceHandle(psp.pszTemplate, RT_DIALOG, afx_internal::ModuleOfObject(pPage));
        m_pageHeaders.push_back(psp);
    }
    m_psh.dwFlags |= PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    m_psh.pfnCallback = AfxSheetCallback;
    // The parent is the explicit one, else the main window, else none.
    m_psh.hwndParent = m_pParentWnd ? m_pParentWnd->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.pszCaption = m_strCaption;
    m_psh.nPages = static_cast<UINT>(m_pageHeaders.size());
    m_psh.ppsp = m_pageHeaders.data();
}

INT_PTR CPropertySheet::DoModal()
{
    // A sheet whose window already exists, or one with no pages, gives -1.
    if (m_hWnd || m_pages.empty())
        return -1;
    Prepare();
    m_psh.dwFlags &= ~PSH_MODELESS;
    // Set before PropertySheet, because AfxSheetCallback runs during creation and reads it.
    t_pSheetInit = this;
    // The sheet's object takes its window at creation, so that its WM_CREATE
    // reaches the object's handler as a dialog's does.
    HHOOK hHook = AfxHookWindowCreate(this);
    INT_PTR nResult = ::PropertySheet(&m_psh);
    AfxUnhookWindowCreate(hHook);
    t_pSheetInit = nullptr;
    // A positive result maps to IDOK, zero to IDCANCEL, and a negative one to -1.
    return nResult > 0 ? IDOK : (nResult == 0 ? IDCANCEL : -1);
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD)
{
    if (m_hWnd || m_pages.empty())
        return FALSE;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    Prepare();
    m_psh.dwFlags |= PSH_MODELESS;
    (void)dwStyle;
    t_pSheetInit = this;
    HHOOK hHook = AfxHookWindowCreate(this);
    // In modeless mode, PropertySheet returns the new window's handle.
    HWND hWnd = reinterpret_cast<HWND>(::PropertySheet(&m_psh));
    AfxUnhookWindowCreate(hHook);
    t_pSheetInit = nullptr;
    // Success also requires the creation hook to have attached that window to this object.
    return hWnd != nullptr && hWnd == m_hWnd;
}

BOOL CPropertySheet::OnInitDialog()
{
    return TRUE;
}
