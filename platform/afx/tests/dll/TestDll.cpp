// A DLL built on the layer, as the whiteboard, shared browsing and the
// layout library are: its own application object, a panel from its own
// dialog template shown in the host's window, a window of the layer's plain
// class and one of a class it registers, and temporaries made while its
// windows handle messages.
#include <afxwin.h>

#include "TestDllResource.h"

namespace {

int* g_pEnded = nullptr;  // the host's counter of ExitInstance calls

class CTestDllApp : public CWinApp {
public:
    int started = 0;
    BOOL InitInstance() override
    {
        ++started;
        return TRUE;
    }
    int ExitInstance() override
    {
        if (g_pEnded)
            ++*g_pEnded;
        return CWinApp::ExitInstance();
    }
};

CTestDllApp theApp;

class CDllPanel : public CDialog {
public:
    CDllPanel() : CDialog(IDD_DLL_PANEL) {}

    CWnd plain;       // the layer's plain class, in the DLL's name
    CWnd registered;  // a class the DLL registers
    CString registeredClass;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CString shared, own;
        shared.LoadString(IDS_SHARED);
        own.LoadString(IDS_DLL_ONLY);
        SetDlgItemText(IDC_DLL_LABEL, shared);
        SetDlgItemText(IDC_DLL_ONLY, own);
        plain.CreateEx(0, nullptr, L"plain", WS_CHILD | WS_VISIBLE, CRect(5, 40, 40, 50), this, 1403);
        registeredClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
        registered.CreateEx(0, registeredClass, L"registered", WS_CHILD | WS_VISIBLE, CRect(50, 40, 90, 50), this, 1404);
        return TRUE;
    }
    // Makes temporaries the way handlers do; answers how many the thread has.
    afx_msg LRESULT OnTouch(WPARAM, LPARAM)
    {
        GetDlgItem(IDC_DLL_LABEL)->GetWindowTextLength();
        GetParent()->GetStyle();
        GetDlgItem(IDC_DLL_ONLY)->GetFont();
        return static_cast<LRESULT>(AfxTempObjectCount());
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDllPanel, CDialog)
    ON_MESSAGE(WM_DLL_TOUCH, &CDllPanel::OnTouch)
END_MESSAGE_MAP()

CDllPanel* g_pPanel = nullptr;

}  // namespace

extern "C" __declspec(dllexport) int AfxTestDllStarted()
{
    return theApp.started;
}

extern "C" __declspec(dllexport) void AfxTestDllWatchEnd(int* pEnded)
{
    g_pEnded = pEnded;
}

extern "C" __declspec(dllexport) HWND AfxTestDllShow(HWND hWndHost)
{
    if (!g_pPanel)
        g_pPanel = new CDllPanel;
    if (!g_pPanel->m_hWnd && !g_pPanel->Create(IDD_DLL_PANEL, CWnd::FromHandle(hWndHost)))
        return nullptr;
    return g_pPanel->m_hWnd;
}

extern "C" __declspec(dllexport) const wchar_t* AfxTestDllRegisteredClass()
{
    return g_pPanel ? g_pPanel->registeredClass.GetString() : L"";
}

extern "C" __declspec(dllexport) void AfxTestDllClose()
{
    if (g_pPanel)
        g_pPanel->DestroyWindow();
    delete g_pPanel;
    g_pPanel = nullptr;
}
