// Brovix.dll's application object and exports.
#include <afxwin.h>
#include <afxwinappex.h>

#include <new>
#include <set>

#include "BrovixImpl.h"
#include "MainFrame.h"

// Exports each marked function with C linkage, so the host finds it by its plain name.
#define BROVIX_API extern "C" __declspec(dllexport)

namespace {

class CBrovixApp : public CWinAppEx {
public:
    BOOL InitInstance() override
    {
        INITCOMMONCONTROLSEX controls = {sizeof controls,
                                         ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES |
                                             ICC_INTERNET_CLASSES | ICC_PAGESCROLLER_CLASS | ICC_NATIVEFNTCTL_CLASS |
                                             ICC_STANDARD_CLASSES | ICC_LINK_CLASS};
        ::InitCommonControlsEx(&controls);
        // Common controls are registered before the base initialisation, so the browser and tree
        // controls can be created afterwards.
        CWinAppEx::InitInstance();
        AfxEnableControlContainer();
        SetRegistryKey(L"Local AppWizard-Generated Applications");
        LoadStdProfileSettings(4);
        return TRUE;
    }
};

// The one application object MFC requires in the module; its InitInstance runs when the DLL loads.
CBrovixApp theApp;

// The frames this module made, for the pre-translation of their messages.
std::set<HWND>& Frames()
{
    // A function-local static, so the set exists before its first use from any export.
    static std::set<HWND> frames;
    return frames;
}

}  // namespace

BROVIX_API CWebShare* KIV_CreateWebShare()
{
    // OLE is initialised before the frame creates its browser controls.
    AfxOleInit();
    CMainFrame* pFrame = new (std::nothrow) CMainFrame();
    if (!pFrame)
        return nullptr;
    // A frame whose window failed went with it.
    if (!pFrame->Create(nullptr, L"协同浏览", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr, nullptr))
        return nullptr;
    // Recorded so BrovixPreTranslateMessage can recognise this frame's messages.
    Frames().insert(pFrame->m_hWnd);
    return new (std::nothrow) CBrovixImpl(pFrame->m_hWnd, pFrame->ActionQueue());
}

// Deletes through the interface's virtual destructor; a null pointer is accepted.
BROVIX_API void KIV_DestoryWebShare(CWebShare* webShare)
{
    delete webShare;
}

BROVIX_API bool BrovixPreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || !pMsg->hwnd)
        return false;
    // Only messages of this module's windows: the host's own windows have
    // their own pre-translation.
    HWND hFrame = pMsg->hwnd;
    // Walks up the parent chain from the target window until it reaches a recorded frame, or runs
    // out of parents.
    while (hFrame && Frames().count(hFrame) == 0)
        hFrame = ::GetParent(hFrame);
    if (!hFrame) {
        return false;
    }
    // A recorded frame whose window is gone is dropped from the set.
    if (!::IsWindow(hFrame)) {
        Frames().erase(hFrame);
        return false;
    }
    // Gives the frame and each window between it and the target their PreTranslateMessage, such as
    // the address box's Enter handling.
    return CWnd::WalkPreTranslateTree(hFrame, pMsg) != FALSE;
}
