// The application: CWinApp::Run pre-translates and dispatches, runs idle
// processing when the queue is empty and ends with WM_QUIT's code; the
// layer's wWinMain drives a program's application object (a probe program
// run as a separate process).
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StartProgram.h"

namespace {

const UINT WM_PROBE = WM_APP + 40;

class CReceiver : public CWnd {
public:
    std::vector<std::string>* log = nullptr;

protected:
    afx_msg LRESULT OnProbe(WPARAM, LPARAM)
    {
        log->push_back("handler");
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReceiver, CWnd)
    ON_MESSAGE(WM_PROBE, &CReceiver::OnProbe)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
    std::vector<std::string> log;
    std::vector<LONG> idleCounts;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_PROBE)
            log.push_back("pretranslate");
        return CWinApp::PreTranslateMessage(pMsg);
    }
    BOOL OnIdle(LONG lCount) override
    {
        idleCounts.push_back(lCount);
        BOOL bMore = CWinApp::OnIdle(lCount);
        if (!bMore)
            ::PostQuitMessage(42);  // the idle work is done: end the loop
        return bMore;
    }
};

TEST(App, RunPreTranslatesDispatchesIdlesAndEndsWithTheQuitCode)
{
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    CReceiver receiver;
    receiver.log = &app.log;
    ASSERT_TRUE(receiver.CreateEx(0, nullptr, L"main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    app.m_pMainWnd = &receiver;
    EXPECT_EQ(AfxGetMainWnd(), &receiver);
    receiver.PostMessage(WM_PROBE);
    EXPECT_EQ(app.Run(), 42);
    EXPECT_EQ(app.log, (std::vector<std::string>{"pretranslate", "handler"}));
    // Idle ran after the queue emptied: first the update pass, then the clean-up.
    EXPECT_EQ(app.idleCounts, (std::vector<LONG>{0, 1}));
    app.m_pMainWnd = nullptr;
}

TEST(App, NoApplicationMeansNoMainWindow)
{
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST(App, ProfileValuesLiveUnderTheRegistryKey)
{
    CString name;
    name.Format(L"afx-test-%lu", ::GetCurrentProcessId());
    CWinApp app(name);
    app.SetRegistryKey(L"KivAfxTest");
    EXPECT_EQ(app.GetProfileInt(L"Bars", L"Width", 212), 212u);  // absent: the default
    EXPECT_TRUE(app.WriteProfileInt(L"Bars", L"Width", 257));
    EXPECT_TRUE(app.WriteProfileString(L"Bars", L"Name", L"控制面板"));
    EXPECT_EQ(app.GetProfileInt(L"Bars", L"Width", 0), 257u);
    EXPECT_STREQ(app.GetProfileString(L"Bars", L"Name").GetString(), L"控制面板");
    HKEY hKey = nullptr;
    CString path = L"Software\\KivAfxTest\\" + name + L"\\Bars";
    ASSERT_EQ(::RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &hKey), ERROR_SUCCESS);
    DWORD value = 0, size = sizeof(value);
    EXPECT_EQ(::RegQueryValueEx(hKey, L"Width", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 257u);
    ::RegCloseKey(hKey);
    ::RegDeleteTree(HKEY_CURRENT_USER, CString(L"Software\\KivAfxTest\\") + name);
}

TEST(App, StandardProfileSettingsAreTheRecentFilesAndThePreviewPages)
{
    CString name;
    name.Format(L"afx-test-std-%lu", ::GetCurrentProcessId());
    CWinApp app(name);
    app.SetRegistryKey(L"KivAfxTest");
    app.LoadStdProfileSettings(4);
    EXPECT_TRUE(app.m_recentFiles.empty());
    EXPECT_EQ(app.m_nNumPreviewPages, 0u);
    ASSERT_TRUE(app.WriteProfileString(L"Recent File List", L"File1", L"C:\\plan.doc"));
    ASSERT_TRUE(app.WriteProfileString(L"Recent File List", L"File3", L"C:\\会议.ppt"));
    ASSERT_TRUE(app.WriteProfileString(L"Recent File List", L"File5", L"C:\\past the list.txt"));
    ASSERT_TRUE(app.WriteProfileInt(L"Settings", L"PreviewPages", 2));
    app.LoadStdProfileSettings(4);
    ASSERT_EQ(app.m_recentFiles.size(), 2u);
    EXPECT_STREQ(app.m_recentFiles[0].GetString(), L"C:\\plan.doc");
    EXPECT_STREQ(app.m_recentFiles[1].GetString(), L"C:\\会议.ppt");
    EXPECT_EQ(app.m_nNumPreviewPages, 2u);
    ::RegDeleteTree(HKEY_CURRENT_USER, CString(L"Software\\KivAfxTest\\") + name);
}

TEST(App, InitialisersOfTheLibrariesSucceed)
{
    EXPECT_TRUE(AfxOleInit());
    EXPECT_TRUE(AfxInitRichEdit2());
    AfxEnableControlContainer();
    WNDCLASS wc = {};
    EXPECT_TRUE(::GetClassInfo(nullptr, L"RichEdit20W", &wc));
    ::OleUninitialize();
}

// Runs the probe program and returns its exit code (or -1).
int RunProbe(const wchar_t* arguments)
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString commandLine(path);
    commandLine = L"\"" + commandLine.Left(commandLine.ReverseFind(L'\\') + 1) + L"afx_entry_probe.exe\" " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!kivproc::StartProgram(nullptr, commandLine.GetBuffer(), 0, &si, &pi))
        return -1;
    ::WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = static_cast<DWORD>(-1);
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

TEST(App, TheEntryPointRunsTheApplicationObject)
{
    // The probe's main window ends the loop with a code that says which of
    // its checks held (see EntryProbe.cpp): 0x40 is all of them.
    EXPECT_EQ(RunProbe(L"window"), 0x40 | 0x7);
}

TEST(App, AnInitInstanceReturningFalseEndsTheProgramWithoutALoop)
{
    // As the launcher: a modal dialog in InitInstance, ended by a quit message.
    EXPECT_EQ(RunProbe(L"modal"), 0x51);
}

}  // namespace
