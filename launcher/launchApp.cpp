#include "launchApp.h"

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include "launchDlg.h"

ClaunchApp theApp;

ClaunchApp::ClaunchApp()
  : m_hMutex(nullptr)
{
}

BOOL ClaunchApp::InitInstance()
{
  ::SetLastError(ERROR_SUCCESS);
  m_hMutex = ::CreateMutexW(nullptr, FALSE, L"launcher.exe");
  const DWORD created = ::GetLastError();
  // A mutex this launcher may not open is there all the same: it belongs to
  // a launcher of another user or session.
  if (created == ERROR_ALREADY_EXISTS || (m_hMutex == nullptr && created == ERROR_ACCESS_DENIED)) {
    AfxShowMessageBox(::GetActiveWindow(), L"系统已经运行!", L"提示", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }

  INITCOMMONCONTROLSEX controls;
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_USEREX_CLASSES | ICC_DATE_CLASSES |
                   ICC_INTERNET_CLASSES | ICC_LINK_CLASS | ICC_COOL_CLASSES | ICC_PAGESCROLLER_CLASS |
                   ICC_NATIVEFNTCTL_CLASS;
  ::InitCommonControlsEx(&controls);
  CWinAppEx::InitInstance();
  AfxInitRichEdit2();
  AfxEnableControlContainer();
  SetRegistryKey(L"Local AppWizard-Generated Applications");

  // GDI+ stays up for the life of the process.
  Gdiplus::GdiplusStartupInput gdiplusInput;
  ULONG_PTR gdiplusToken = 0;
  Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);

  {
    ClaunchDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
  }
  return FALSE;
}

int ClaunchApp::ExitInstance()
{
  if (m_hMutex != nullptr) {
    ::CloseHandle(m_hMutex);
    m_hMutex = nullptr;
  }
  return CWinAppEx::ExitInstance();
}
