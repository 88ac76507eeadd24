#include <afx/DataExchange.h>

#include <afx/Wnd.h>

#include <climits>
#include <cwchar>

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND hWndCtrl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    if (hWndCtrl)
        m_hWndLastControl = hWndCtrl;
    return hWndCtrl;
}

void CDataExchange::Fail()
{
    m_bFailed = TRUE;
    if (m_hWndLastControl)
        ::SetFocus(m_hWndLastControl);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd)
        return;
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!hWndCtrl || !rControl.SubclassWindow(hWndCtrl))
        pDX->m_bFailed = TRUE;
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    if (pDX->m_bFailed)
        return;
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (!hWndCtrl)
        return;
    if (pDX->m_bSaveAndValidate) {
        int nLength = ::GetWindowTextLength(hWndCtrl);
        ::GetWindowText(hWndCtrl, value.GetBufferSetLength(nLength), nLength + 1);
        value.ReleaseBuffer();
    } else {
        ::SetWindowText(hWndCtrl, value);
    }
}

namespace {

// Reads the control's text as a whole decimal number (blanks around allowed).
bool ReadNumber(HWND hWndCtrl, long long& number)
{
    wchar_t text[64] = {};
    ::GetWindowText(hWndCtrl, text, 64);
    wchar_t* end = nullptr;
    number = wcstoll(text, &end, 10);
    if (end == text)
        return false;
    while (*end == L' ' || *end == L'\t')
        ++end;
    return *end == L'\0';
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->m_bFailed)
        return;
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (!hWndCtrl)
        return;
    if (pDX->m_bSaveAndValidate) {
        long long number = 0;
        if (!ReadNumber(hWndCtrl, number) || number < INT_MIN || number > INT_MAX)
            return pDX->Fail();
        value = static_cast<int>(number);
    } else {
        CString text;
        text.Format(L"%d", value);
        ::SetWindowText(hWndCtrl, text);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    if (pDX->m_bFailed)
        return;
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (!hWndCtrl)
        return;
    if (pDX->m_bSaveAndValidate) {
        long long number = 0;
        if (!ReadNumber(hWndCtrl, number) || number < 0 || number > UINT_MAX)
            return pDX->Fail();
        value = static_cast<UINT>(number);
    } else {
        CString text;
        text.Format(L"%u", value);
        ::SetWindowText(hWndCtrl, text);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->m_bFailed)
        return;
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!hWndCtrl)
        return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(hWndCtrl, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(hWndCtrl, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    if (pDX->m_bFailed)
        return;
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!hWndCtrl)
        return;
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(hWndCtrl, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(hWndCtrl, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
