// The modules of the process built on the layer (see ModuleState.cpp).
#pragma once
#include <afx/AfxDefs.h>

#include <vector>

namespace afx_internal {

HINSTANCE ModuleOfAddress(const void* p);
// The module that defines the object's (most derived) class.
HINSTANCE ModuleOfObject(const void* pObject);
bool IsLayerDll(HINSTANCE hInstance);
// A DLL's application object, made while the DLL starts.
void AddDllApp(CWinApp* pApp, HINSTANCE hInstance);
void RemoveDllApp(CWinApp* pApp);
// A window class registered in the module's name, unregistered when it ends.
void NoteClass(HINSTANCE hInstance, LPCTSTR lpszClassName);
// The module a window of this object is created in: the DLL of the layer
// that defines its class, else the parent's DLL of the layer, else the program.
HINSTANCE WindowModule(const CWnd* pWnd, HWND hWndParent);
void SetResourceOverride(HINSTANCE hInstance);
// Where resources are looked for, in order.
std::vector<HINSTANCE> ResourceChain(HINSTANCE hAsking);
// How deep this thread is in the layer's window procedures.
int WindowProcDepth();

}  // namespace afx_internal
