/*
 * Loads a dialog template from the resource module found for the object and creates the window
 * with CreateDialogIndirectParam, with a creation hook around the call so the new window is bound
 * to this object. Create runs the dialog modeless; DoModal disables the owner, runs the modal
 * loop, then re-enables the owner and hides and destroys the window. EndDialog shares m_bModal,
 * m_bOwnerDisabled and m_hWndModalOwner with DoModal, so whichever of the two runs first
 * re-enables the owner and the other skips it. CDialogEx adds an optional solid brush for erasing
 * the background and for dialog and static control colours.
 */
#include <afx/Dialog.h>

#include <afx/WinApp.h>

#include "ModuleState.h"
#include "WndInternal.h"

// The dialog's messages reach the object through its window procedure
// (subclassed at creation); the dialog procedure leaves everything to the
// system's default dialog handling.
INT_PTR CALLBACK afx_internal::AfxDlgProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

using afx_internal::AfxDlgProc;

namespace {

// Climbs parents while the window has WS_CHILD and returns the first one without it; a null handle
// gives null.
HWND TopLevel(HWND hWnd)
{
    while (hWnd && (::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    return hWnd;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    // An integer id is kept as it is. A string name is copied into m_strTemplateName so the stored
    // pointer stays valid after the caller's string is gone.
    if (IS_INTRESOURCE(lpszTemplateName)) {
        m_lpszTemplateName = lpszTemplateName;
    } else {
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName;
    }
}

// Returns null for a null name, no resource module, no resource or a failed load; otherwise it
// returns the locked template bytes, which belong to the module and are not freed here.
LPCDLGTEMPLATE CDialog::LoadTemplate(LPCTSTR lpszTemplateName) const
{
    if (!lpszTemplateName)
        return nullptr;
    HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG, afx_internal::ModuleOfObject(this));
    HRSRC hResource = hInst ? ::FindResource(hInst, lpszTemplateName, RT_DIALOG) : nullptr;
    HGLOBAL hTemplate = hResource ? ::LoadResource(hInst, hResource) : nullptr;
    return hTemplate ? static_cast<LPCDLGTEMPLATE>(::LockResource(hTemplate)) : nullptr;
}

HWND CDialog::DefaultOwner() const
{
    // The given parent's top-level window, else the main window's last active pop-up.
    if (m_pParentWnd)
        return TopLevel(m_pParentWnd->m_hWnd);
    CWnd* pMainWnd = AfxGetMainWnd();
    // No owner when there is no main window, when the dialog is itself the main window, or when
    // the main window has no handle yet.
    if (!pMainWnd || pMainWnd == this || !pMainWnd->m_hWnd)
        return nullptr;
    HWND hWnd = TopLevel(pMainWnd->m_hWnd);
    return hWnd ? ::GetLastActivePopup(hWnd) : nullptr;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    // Fails on a second creation or a null template, so a failed LoadTemplate in Create comes out
    // here as FALSE.
    if (m_hWnd || !lpDialogTemplate)
        return FALSE;
    // The hook is installed before creation so the new window is bound to this object; the result
    // counts as success only if the returned handle is the one that ended up in m_hWnd.
    HHOOK hHook = AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParam(afx_internal::WindowModule(this, pParentWnd ? pParentWnd->m_hWnd : nullptr), lpDialogTemplate,
                                            pParentWnd ? pParentWnd->m_hWnd : nullptr, AfxDlgProc, 0);
    AfxUnhookWindowCreate(hHook);
    return hWnd != nullptr && hWnd == m_hWnd;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    // Without a parent, the main window becomes the parent unless this dialog is the main window.
    if (!pParentWnd) {
        CWnd* pMainWnd = AfxGetMainWnd();
        if (pMainWnd != this)
            pParentWnd = pMainWnd;
    }
    m_pParentWnd = pParentWnd;
    m_bModal = false;
    return CreateIndirect(LoadTemplate(lpszTemplateName), pParentWnd);
}

INT_PTR CDialog::DoModal()
{
    LPCDLGTEMPLATE lpTemplate = LoadTemplate(m_lpszTemplateName);
    // -1 both when no template loads and when the dialog already has a window.
    if (!lpTemplate || m_hWnd)
        return -1;
    HWND hWndOwner = DefaultOwner();
    m_hWndModalOwner = hWndOwner;
    m_bOwnerDisabled = false;
    // Only an owner that was enabled is disabled and flagged, so an owner disabled by someone else
    // is not re-enabled at the end.
    if (hWndOwner && ::IsWindowEnabled(hWndOwner)) {
        ::EnableWindow(hWndOwner, FALSE);
        m_bOwnerDisabled = true;
    }
    m_bModal = true;
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;  // EndDialog in OnInitDialog ends the dialog before its loop
    int nResult = -1;
    // If creation fails, nResult stays -1 and the cleanup below still runs.
    if (CreateIndirect(lpTemplate, CWnd::FromHandle(hWndOwner))) {
        // ContinueModal is already false here when EndDialog ran during creation, for example from
        // OnInitDialog; the loop is then skipped and the stored m_nModalResult is returned.
        if (ContinueModal()) {
            DWORD dwFlags = MLF_SHOWONIDLE;
            if (GetStyle() & DS_NOIDLEMSG)
                dwFlags |= MLF_NOIDLEMSG;
            nResult = RunModalLoop(dwFlags);
        } else {
            nResult = m_nModalResult;
        }
    }
    // The owner gets its input back before the dialog goes, so that it is activated.
    if (m_bOwnerDisabled) {
        ::EnableWindow(hWndOwner, TRUE);
        m_bOwnerDisabled = false;
    }
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        // Activation goes back to the owner only if the dialog is still the active window, so the
        // owner is not brought forward after the user switched elsewhere.
        if (hWndOwner && ::GetActiveWindow() == m_hWnd)
            ::SetActiveWindow(hWndOwner);
        DestroyWindow();
    }
    // Clearing the modal state lets the same object run DoModal again.
    m_nFlags &= ~WF_CONTINUEMODAL;
    m_bModal = false;
    return nResult;
}

void CDialog::EndDialog(int nResult)
{
    // Modal: ends the loop, re-enables the owner at once and hides the window; DoModal then
    // destroys it and, seeing m_bOwnerDisabled cleared, does not enable the owner a second time.
    // Modeless dialogs go to the system's EndDialog.
    if (m_bModal) {
        EndModalLoop(nResult);
        if (m_bOwnerDisabled) {
            ::EnableWindow(m_hWndModalOwner, TRUE);
            m_bOwnerDisabled = false;
        }
        if (m_hWnd)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    } else if (m_hWnd) {
        ::EndDialog(m_hWnd, nResult);
    }
}

BOOL CDialog::OnInitDialog()
{
    // Moves member values into the controls; returning TRUE lets the system give focus to the
    // first control.
    UpdateData(FALSE);
    return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Only keyboard and mouse input takes the dialog's navigation: Tab,
    // arrows, mnemonics, Enter (default button) and Escape (IDCANCEL).
    const UINT message = pMsg->message;
    // Returning FALSE sends every other message, such as timers or posted messages, through normal
    // dispatch.
    if ((message < WM_KEYFIRST || message > WM_KEYLAST) && (message < WM_MOUSEFIRST || message > WM_MOUSELAST))
        return FALSE;
    return ::IsDialogMessage(m_hWnd, pMsg);
}

void CDialog::OnOK()
{
    // A failed UpdateData(TRUE) leaves the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

void CDialogEx::SetBackgroundColor(COLORREF color, BOOL bRepaint)
{
    // The old brush goes first; with CLR_NONE no brush is made, so erasing and control colours
    // fall back to CDialog.
    m_brBackground.DeleteObject();
    m_clrBackground = color;
    if (color != CLR_NONE)
        m_brBackground.CreateSolidBrush(color);
    if (bRepaint && m_hWnd)
        Invalidate();
}

BOOL CDialogEx::OnEraseBkgnd(CDC* pDC)
{
    if (!m_brBackground.m_hObject)
        return CDialog::OnEraseBkgnd(pDC);
    CRect rect;
    GetClientRect(&rect);
    pDC->FillRect(&rect, &m_brBackground);
    return TRUE;
}

HBRUSH CDialogEx::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Only the dialog background and static controls get the brush; SetBkColor makes text cells
    // match it.
    if (m_brBackground.m_hObject && (nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC)) {
        pDC->SetBkColor(m_clrBackground);
        return m_brBackground;
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()
