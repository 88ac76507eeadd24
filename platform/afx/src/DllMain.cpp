// The entry of a DLL built on the layer: its application object is started
// when the DLL is loaded and ended when it is unloaded.
#include <afx/WinApp.h>

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        return AfxDllAttach(hInstance);
    if (dwReason == DLL_PROCESS_DETACH)
        AfxDllDetach(hInstance);
    return TRUE;
}
