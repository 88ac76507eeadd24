// The application: one global object of a class derived from CWinApp (or
// CWinAppEx), driven by the layer's wWinMain (AfxWinMain): InitInstance, then
// Run (the message loop with pre-translation and idle processing) unless
// InitInstance returned FALSE, then ExitInstance.
#pragma once
#include <afx/CmdTarget.h>
#include <afx/String.h>

#include <vector>

class CWinThread : public CCmdTarget {
public:
    CWinThread();

    CWnd* m_pMainWnd = nullptr;
    DWORD m_nThreadID;       // the thread that constructed the object
    MSG m_msgCur = {};       // the message being pumped

    virtual BOOL InitInstance();
    // Returns the program's exit code: the WM_QUIT's wParam by default.
    virtual int ExitInstance();
    // The message loop: runs OnIdle while the queue is empty (until it returns
    // FALSE) and pumps messages until WM_QUIT; then returns ExitInstance().
    virtual int Run();
    // GetMessage, PreTranslateMessage, TranslateMessage and DispatchMessage;
    // FALSE when WM_QUIT arrived.
    virtual BOOL PumpMessage();
    // Offers the message to the window tree (the target window up through its
    // parents, stopping at the main window) and then to the main window.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // lCount 0: WM_IDLEUPDATECMDUI to the main window and its descendants;
    // lCount 1: deletes the thread's temporary wrappers. TRUE asks for more.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
};

class CWinApp : public CWinThread {
public:
    // The object registers itself as the application (AfxGetApp).
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCTSTR m_pszAppName = nullptr;       // name given, else string AFX_IDS_APP_TITLE, else the program's file title
    LPCTSTR m_pszExeName = nullptr;       // the program's file title
    LPCTSTR m_pszRegistryKey = nullptr;   // set by SetRegistryKey
    LPCTSTR m_pszProfileName = nullptr;   // the application's profile: its registry key, or its .ini file

    virtual BOOL InitApplication();
    int ExitInstance() override;

    // The profile then lives under HKEY_CURRENT_USER\Software\<key>\<application name>.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    // Profile values: registry values under the application's key when a
    // registry key is set, else entries of the application's .ini file.
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    // The profile's standard settings: its recent files ("Recent File List",
    // entries "File1" to "File<nMaxMRU>", the empty ones left out) and the
    // print preview's page count ("Settings", "PreviewPages", 0 by default).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    std::vector<CString> m_recentFiles;
    UINT m_nNumPreviewPages = 0;

    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }

private:
    friend int AfxWinMain(HINSTANCE, HINSTANCE, LPTSTR, int);
    friend BOOL AfxDllAttach(HINSTANCE);
    void SetNames();
    HKEY OpenSectionKey(LPCTSTR lpszSection, bool bCreate);

    CString m_strAppName;
    CString m_strExeName;
    CString m_strRegistryKey;
    CString m_strProfileName;
};

// The feature pack's application class. The frames, docking and visual
// managers it adds come with the frame classes; here it is the application.
class CWinAppEx : public CWinApp {
public:
    explicit CWinAppEx(BOOL bResourceSmartUpdate = FALSE, LPCTSTR lpszAppName = nullptr)
        : CWinApp(lpszAppName)
    {
        (void)bResourceSmartUpdate;
    }
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// Resources (dialog templates, bitmaps, menus, strings, icons) are looked
// for along a chain: the module set by AfxSetResourceHandle, the program,
// the module that asks, then the other DLLs built on the layer.
// AfxGetResourceHandle is the chain's first module.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
// The first module of the chain that holds the resource, or nullptr.
HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType, HINSTANCE hAsking = nullptr);
// The module of the code that called the function using it.
#define AFX_CALLER_MODULE() AfxModuleOfAddress(__builtin_return_address(0))
HINSTANCE AfxModuleOfAddress(const void* p);

// A DLL built on the layer: its entry (the afxdll object library) starts
// the DLL's application object (InitInstance) when the DLL is loaded and
// ends it (ExitInstance) when it is unloaded; then the DLL's temporaries
// and the window classes registered in its name go too.
BOOL AfxDllAttach(HINSTANCE hInstance);
void AfxDllDetach(HINSTANCE hInstance);
LPCTSTR AfxGetAppName();

// The program's entry: runs the application object (called by the layer's wWinMain).
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
void AfxPostQuitMessage(int nExitCode);

// OleInitialize for the calling thread; FALSE when it fails.
BOOL AfxOleInit();
// Loads the rich edit 2.0 control library ("RichEdit20W"); FALSE when missing.
BOOL AfxInitRichEdit2();
// Dialogs of this layer host no ActiveX controls of their own; nothing to prepare.
void AfxEnableControlContainer();
