/*
 * Runs the message loop and holds the program's single application object, with its names, profile
 * storage and resource loading. AfxWinMain stores the instance handle and command line on the
 * object registered by the CWinApp constructor and derives names with SetNames. It then calls
 * InitApplication and InitInstance; if either fails, it destroys any main window and returns
 * ExitInstance. Otherwise Run pumps messages until WM_QUIT. Profile reads and writes go to an .ini
 * file until SetRegistryKey is called, after which they use HKEY_CURRENT_USER.
 */
#include <afx/WinApp.h>

#include <afx/Wnd.h>

#include "HandleMap.h"
#include "ModuleState.h"

#include <ole2.h>

namespace {

// Set by an application object that lives in the executable's module and cleared by its
// destructor; the global Afx functions read it.
CWinApp* g_pApp = nullptr;  // the application object (one per program)

}  // namespace

// ---- CWinThread --------------------------------------------------------------------

CWinThread::CWinThread() : m_nThreadID(::GetCurrentThreadId())
{
}

BOOL CWinThread::InitInstance()
{
    // The base fails, so a thread or app must override InitInstance to reach Run.
    return FALSE;
}

int CWinThread::ExitInstance()
{
    // After WM_QUIT, m_msgCur holds the quit message, whose wParam is the code given to
    // PostQuitMessage.
    return static_cast<int>(m_msgCur.wParam);
}

int CWinThread::Run()
{
    // Run alternates two phases: while the queue is empty it calls OnIdle with a rising count
    // until OnIdle returns FALSE, then it pumps until the queue is empty again.
    bool bIdle = true;
    LONG lIdleCount = 0;
    for (;;) {
        // PM_NOREMOVE only looks; the message is taken later by GetMessage in PumpMessage.
        while (bIdle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = false;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            // Only messages that IsIdleMessage accepts turn idle work back on and restart the
            // count at 0; others leave idle processing off.
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = true;
                lIdleCount = 0;
            }
        } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage()
{
    BOOL bRet = ::GetMessage(&m_msgCur, nullptr, 0, 0);
    // GetMessage returns 0 for WM_QUIT and -1 on error, and both end Run through ExitInstance.
    if (bRet <= 0)
        return FALSE;
    // A message consumed by PreTranslateMessage is neither translated nor dispatched.
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    CWnd* pMainWnd = GetMainWnd();
    HWND hWndMain = pMainWnd ? pMainWnd->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(hWndMain, pMsg))
        return TRUE;
    // A window outside the main window's tree (a modeless pop-up of its own)
    // still lets the main window see its messages.
    if (hWndMain && pMsg->hwnd && pMsg->hwnd != hWndMain) {
        CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd);
        CWnd* pTop = pWnd ? pWnd->GetTopLevelParent() : nullptr;
        // Forwarded only when the top-level window is neither the main window nor inside it, so
        // the main window's own tree is not offered the message twice.
        if (pTop && pTop->m_hWnd != hWndMain && !::IsChild(hWndMain, pMsg->hwnd))
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    // Count 0 is the first idle call after a burst of messages: it refreshes command UI in the
    // main window and every descendant, and asks for another pass. Later calls free temporary
    // objects and return FALSE, which stops idle work until an idle-resetting message arrives.
    if (lCount <= 0) {
        // Command-state updates of control bars and the like.
        CWnd* pMainWnd = GetMainWnd();
        // A main window that is missing, not yet created or hidden gets no update.
        if (pMainWnd && pMainWnd->m_hWnd && ::IsWindowVisible(pMainWnd->m_hWnd)) {
            pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
            pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE);
        }
        return TRUE;
    }
    AfxDeleteTempObjects();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    return AfxIsIdleMessage(pMsg);
}

// ---- CWinApp --------------------------------------------------------------------------

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    // A DLL's application object lies in the DLL: it is started and ended
    // with the DLL, and the program's object stays the application.
    HINSTANCE hModule = afx_internal::ModuleOfAddress(this);
    // An object whose address lies in a module other than the executable is registered as that
    // module's application. Only one in the executable becomes g_pApp, and a second one there
    // trips the assert.
    if (hModule && hModule != ::GetModuleHandleW(nullptr)) {
        afx_internal::AddDllApp(this, hModule);
    } else {
        ASSERT(g_pApp == nullptr);
        g_pApp = this;
    }
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        // m_pszAppName points into m_strAppName, so the two must be changed together.
        m_pszAppName = m_strAppName;
    }
}

CWinApp::~CWinApp()
{
    // The global is cleared only if it still points here, and any DLL registration is dropped.
    if (g_pApp == this)
        g_pApp = nullptr;
    afx_internal::RemoveDllApp(this);
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return CWinThread::ExitInstance();
}

void CWinApp::SetNames()
{
    // For C:\App\Tool.exe the exe name becomes Tool and the app name comes from the
    // AFX_IDS_APP_TITLE string, or else Tool. The profile defaults to C:\App\Tool.ini. Names set
    // earlier are kept.
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(m_hInstance, path, MAX_PATH);
    CString file(path);
    // ReverseFind gives -1 when there is no backslash, so Mid(0) keeps the whole path.
    file = file.Mid(file.ReverseFind(L'\\') + 1);
    int dot = file.ReverseFind(L'.');
    // dot > 0 keeps a name that starts with its only dot whole, e.g. .hidden.
    m_strExeName = dot > 0 ? file.Left(dot) : file;
    m_pszExeName = m_strExeName;
    if (!m_pszAppName) {
        if (!m_strAppName.LoadString(AFX_IDS_APP_TITLE))
            m_strAppName = m_strExeName;
        m_pszAppName = m_strAppName;
    }
    if (!m_pszProfileName) {
        // Without a registry key the profile is an .ini file beside the program.
        CString ini(path);
        ini = ini.Left(ini.ReverseFind(L'\\') + 1) + m_strExeName + L".ini";
        m_strProfileName = ini;
        m_pszProfileName = m_strProfileName;
    }
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey;
    m_pszRegistryKey = m_strRegistryKey;
    // The profile name becomes the app name, so entries live under Software\<key>\<app
    // name>\<section>; the app name must be set before this call.
    m_strProfileName = AfxGetAppName();
    m_pszProfileName = m_strProfileName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

HKEY CWinApp::OpenSectionKey(LPCTSTR lpszSection, bool bCreate)
{
    CString path;
    // Path is Software\<registry key>\<profile name>\<section> under HKEY_CURRENT_USER. With
    // bCreate, missing keys are created with write access; otherwise the open is read-only and
    // fails on a missing key. Returns null on failure, and the caller closes the key.
    path.Format(L"Software\\%s\\%s\\%s", m_strRegistryKey, m_strProfileName, lpszSection);
    HKEY hKey = nullptr;
    LONG result = bCreate ? ::RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             KEY_WRITE | KEY_READ, nullptr, &hKey, nullptr)
                          : ::RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &hKey);
    return result == ERROR_SUCCESS ? hKey : nullptr;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // Reads File1..FileN and skips empty entries, so gaps close up; e.g. with only File1 and File3
    // set, the list has two entries.
    m_recentFiles.clear();
    for (UINT i = 1; i <= nMaxMRU; ++i) {
        CString entry;
        entry.Format(L"File%u", i);
        const CString file = GetProfileString(L"Recent File List", entry);
        if (!file.IsEmpty())
            m_recentFiles.push_back(file);
    }
    // PreviewPages is reloaded too, defaulting to 0.
    m_nNumPreviewPages = GetProfileInt(L"Settings", L"PreviewPages", 0);
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    if (!m_pszRegistryKey)
        return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
    HKEY hKey = OpenSectionKey(lpszSection, false);
    if (!hKey)
        return static_cast<UINT>(nDefault);
    DWORD value = 0, type = 0, size = sizeof(value);
    LONG result = ::RegQueryValueEx(hKey, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    ::RegCloseKey(hKey);
    // A missing key or value, or a value that is not REG_DWORD, yields nDefault.
    return result == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    if (!m_pszRegistryKey) {
        CString text;
        // In .ini mode the integer is stored as decimal text.
        text.Format(L"%d", nValue);
        return ::WritePrivateProfileString(lpszSection, lpszEntry, text, m_pszProfileName);
    }
    HKEY hKey = OpenSectionKey(lpszSection, true);
    if (!hKey)
        return FALSE;
    DWORD value = static_cast<DWORD>(nValue);
    LONG result = ::RegSetValueEx(hKey, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    ::RegCloseKey(hKey);
    return result == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    // value starts as the default and is returned unchanged when the key or a REG_SZ value is
    // missing.
    CString value(lpszDefault);
    if (!m_pszRegistryKey) {
        wchar_t buffer[4096] = {};
        ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault ? lpszDefault : L"", buffer, 4096,
                                  m_pszProfileName);
        return CString(buffer);
    }
    HKEY hKey = OpenSectionKey(lpszSection, false);
    if (!hKey)
        return value;
    DWORD type = 0, size = 0;
    // Queries twice: first for type and byte size, then into a buffer sized from that byte count.
    if (::RegQueryValueEx(hKey, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        CString text;
        LPTSTR buffer = text.GetBufferSetLength(static_cast<int>(size / sizeof(wchar_t)));
        if (::RegQueryValueEx(hKey, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) == ERROR_SUCCESS) {
            text.ReleaseBuffer();
            value = text;
        }
    }
    ::RegCloseKey(hKey);
    return value;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    if (!m_pszRegistryKey)
        return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
    HKEY hKey = OpenSectionKey(lpszSection, true);
    if (!hKey)
        return FALSE;
    LONG result;
    // A null value deletes the entry, and a null entry writes nothing and reports success.
    if (lpszEntry && lpszValue)
        result = ::RegSetValueEx(hKey, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                 static_cast<DWORD>((lstrlen(lpszValue) + 1) * sizeof(wchar_t)));
    else if (lpszEntry)
        result = ::RegDeleteValue(hKey, lpszEntry);
    else
        result = ERROR_SUCCESS;
    ::RegCloseKey(hKey);
    return result == ERROR_SUCCESS;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    HINSTANCE hInstance = AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_GROUP_ICON, m_hInstance);
    // Uses the module AfxFindResourceHandle returns for the icon group, or AfxGetResourceHandle
    // when it returns null.
    return ::LoadIcon(hInstance ? hInstance : AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    HINSTANCE hInstance = AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_GROUP_CURSOR, m_hInstance);
    return ::LoadCursor(hInstance ? hInstance : AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}

// ---- Global functions ----------------------------------------------------------------

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    return g_pApp ? g_pApp->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    // Falls back to the executable's handle until AfxWinMain has stored m_hInstance.
    return g_pApp && g_pApp->m_hInstance ? g_pApp->m_hInstance : ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    // The first module of the resource chain.
    return afx_internal::ResourceChain(nullptr).front();
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    afx_internal::SetResourceOverride(hInstResource);
}

LPCTSTR AfxGetAppName()
{
    // Never null: an empty string when there is no app or no name.
    return g_pApp && g_pApp->m_pszAppName ? g_pApp->m_pszAppName : L"";
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return -1;
    // These are stored before SetNames, which reads m_hInstance for the module path.
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    pApp->SetNames();
    // InitInstance is skipped when InitApplication fails.
    if (!pApp->InitApplication() || !pApp->InitInstance()) {
        if (pApp->m_pMainWnd && pApp->m_pMainWnd->m_hWnd)
            pApp->m_pMainWnd->DestroyWindow();
        return pApp->ExitInstance();
    }
    return pApp->Run();
}

void AfxPostQuitMessage(int nExitCode)
{
    ::PostQuitMessage(nExitCode);
}

BOOL AfxOleInit()
{
    HRESULT hr = ::OleInitialize(nullptr);
    return SUCCEEDED(hr);
}

BOOL AfxInitRichEdit2()
{
    // A static local, so the library is loaded on the first call only and later calls return the
    // same result.
    static HMODULE hRichEdit = ::LoadLibraryW(L"riched20.dll");  // kept for the life of the process
    return hRichEdit != nullptr;
}

void AfxEnableControlContainer()
{
}

void AfxAssertFailedLine(const char* lpszFileName, int nLine)
{
    char line[512];
    _snprintf(line, sizeof(line), "afx: check failed at %s(%d)\n", lpszFileName, nLine);
    // _snprintf leaves no terminator when it truncates, so the last byte is set here.
    line[sizeof(line) - 1] = '\0';
    ::OutputDebugStringA(line);
}
