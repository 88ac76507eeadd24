/*
 * Moves values between dialog controls and variables. Each exchange finds its control by ID
 * through CDataExchange, which remembers the last control it found. The exchange then either reads
 * the control into the variable or writes the variable into the control. After a failure,
 * m_bFailed makes the later text, number and state exchanges return without touching their
 * controls. Fail also moves focus to the control that caused the failure.
 */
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
    // A control that is already subclassed is skipped, so repeated exchanges subclass it only
    // once.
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
    // Only the first 63 characters are read. wcstoll skips leading blanks, so " 42 " is accepted
    // while "42x" and an empty text are not.
    number = wcstoll(text, &end, 10);
    if (end == text)
        return false;
    while (*end == L' ' || *end == L'\t')
        ++end;
    return *end == L'\0';
}

// The numeric DDX_Text: a whole number within [low, high] (a failed read
// fails the exchange), written back in the format.
template <typename T>
void ExchangeNumber(CDataExchange* pDX, int nIDC, T& value, long long low, long long high,
                    const wchar_t* format)
{
    if (pDX->m_bFailed)
        return;
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (!hWndCtrl)
        return;
    if (pDX->m_bSaveAndValidate) {
        long long number = 0;
        // The range check is done in long long, so an int or UINT target never receives a value it
        // cannot hold; "-1" fails for UINT, whose low is 0.
        if (!ReadNumber(hWndCtrl, number) || number < low || number > high)
            return pDX->Fail();
        value = static_cast<T>(number);
    } else {
        CString text;
        text.Format(format, value);
        ::SetWindowText(hWndCtrl, text);
    }
}

// A control state read with one message and set with another.
void ExchangeState(CDataExchange* pDX, int nIDC, int& value, UINT getMessage, UINT setMessage)
{
    if (pDX->m_bFailed)
        return;
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!hWndCtrl)
        return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(hWndCtrl, getMessage, 0, 0));
    else
        ::SendMessage(hWndCtrl, setMessage, static_cast<WPARAM>(value), 0);
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeNumber(pDX, nIDC, value, INT_MIN, INT_MAX, L"%d");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeNumber(pDX, nIDC, value, 0, UINT_MAX, L"%u");
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeState(pDX, nIDC, value, BM_GETCHECK, BM_SETCHECK);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeState(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL);
}
