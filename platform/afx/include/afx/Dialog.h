// CDialog: a dialog box from a template in the resources, run modally
// (DoModal: its own message loop, in which every message passes through
// PreTranslateMessage, where the dialog decides about Enter and Escape) or
// modeless (Create). IDOK and IDCANCEL commands call the virtual OnOK and
// OnCancel; Enter and Escape become those commands in PreTranslateMessage
// (IsDialogMessage) unless a derived class takes them first.
#pragma once
#include <afx/Wnd.h>

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // Runs the dialog: returns the EndDialog value, -1 when the template
    // could not be used or a WM_QUIT ended the loop (the WM_QUIT is posted again).
    virtual INT_PTR DoModal();
    // Creates the dialog modeless; shown when its template says WS_VISIBLE.
    // Without a parent the main window owns it.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // Ends a modal dialog with nResult; hides a modeless one.
    void EndDialog(int nResult);

    // Called with WM_INITDIALOG: the base transfers data to the controls
    // (UpdateData(FALSE)). TRUE lets the system focus the first control.
    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* pWndCtrl) { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1); }
    void SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }
    DWORD GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }
    void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

protected:
    // IDOK: UpdateData(TRUE), then EndDialog(IDOK) when the data is valid.
    virtual void OnOK();
    // IDCANCEL: EndDialog(IDCANCEL).
    virtual void OnCancel();
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

    LPCTSTR m_lpszTemplateName = nullptr;  // MAKEINTRESOURCE of the id, or the name
    CString m_strTemplateName;
    CWnd* m_pParentWnd = nullptr;

private:
    // The window whose input the modal loop disables, and whether it did.
    HWND m_hWndModalOwner = nullptr;
    bool m_bOwnerDisabled = false;
    bool m_bModal = false;

    LPCDLGTEMPLATE LoadTemplate(LPCTSTR lpszTemplateName) const;
    HWND DefaultOwner() const;
};

// The feature pack's dialog: a CDialog that can paint its own background.
class CDialogEx : public CDialog {
public:
    CDialogEx() = default;
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
    explicit CDialogEx(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr) : CDialog(lpszTemplateName, pParentWnd) {}

    // The background of the dialog (and of its static controls' text).
    void SetBackgroundColor(COLORREF color, BOOL bRepaint = TRUE);

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_brBackground;
    COLORREF m_clrBackground = CLR_NONE;
};
