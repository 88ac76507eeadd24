// Dialog data exchange: DoDataExchange lists DDX_ calls that move values
// between the dialog's members and its controls, in the direction
// UpdateData asks for (TRUE: controls to members).
#pragma once
#include <afx/String.h>

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    BOOL m_bFailed = FALSE;      // a value could not be read: UpdateData returns FALSE
    HWND m_hWndLastControl = nullptr;

    // The control's window (nullptr when the dialog has no such control).
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }
    // Marks the exchange failed and puts the focus on the last control.
    void Fail();
};

// Subclasses the control nIDC with rControl (first time only).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// Window text of the control.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Decimal text of the control; a text that is no number fails the exchange.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
// Check state of a check box: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Selected index of a combo box (-1 none).
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
