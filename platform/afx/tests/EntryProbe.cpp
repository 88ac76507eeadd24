// A program of the layer, run by the application tests: the layer's
// wWinMain drives its application object. Its exit code tells the test what
// it saw.
#include <afxwin.h>

#include "TestResource.h"

namespace {

const UINT WM_PROBE_END = WM_APP + 50;

class CProbeMainWnd : public CWnd {
public:
    int checks = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        if (CWnd::OnCreate(lpCreateStruct) == -1)
            return -1;
        PostMessage(WM_PROBE_END);
        return 0;
    }
    afx_msg LRESULT OnEnd(WPARAM, LPARAM)
    {
        DestroyWindow();
        return 0;
    }
    afx_msg void OnDestroy()
    {
        CWnd::OnDestroy();
        ::PostQuitMessage(0x40 | checks);
    }
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeMainWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_PROBE_END, &CProbeMainWnd::OnEnd)
END_MESSAGE_MAP()

class CProbeDlg : public CDialog {
public:
    CProbeDlg() : CDialog(IDD_INIT_ENDS) {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        ::PostQuitMessage(9);  // as the launcher's list window ends the program
        return TRUE;
    }
};

class CProbeApp : public CWinAppEx {
public:
    INT_PTR modalResult = 0;
    bool modal = false;

    BOOL InitInstance() override
    {
        CWinAppEx::InitInstance();
        modal = CString(m_lpCmdLine).Find(L"modal") >= 0;
        if (modal) {
            CProbeDlg dlg;
            m_pMainWnd = &dlg;
            modalResult = dlg.DoModal();
            m_pMainWnd = nullptr;
            return FALSE;
        }
        int checks = 0;
        if (AfxGetApp() == this && m_hInstance == ::GetModuleHandleW(nullptr))
            checks |= 1;
        if (CString(m_pszExeName) == L"afx_entry_probe" && CString(m_pszAppName) == m_pszExeName)
            checks |= 2;
        if (CString(m_lpCmdLine).Find(L"window") >= 0)
            checks |= 4;
        CProbeMainWnd* pMain = new CProbeMainWnd;
        pMain->checks = checks;
        m_pMainWnd = pMain;
        return pMain->CreateEx(0, nullptr, L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr);
    }
    int ExitInstance() override
    {
        int code = CWinAppEx::ExitInstance();
        // The modal path: the dialog's loop ended by WM_QUIT (-1), no Run.
        if (modal)
            return modalResult == -1 ? 0x51 : 0x50;
        return code;
    }
};

CProbeApp theApp;

}  // namespace
