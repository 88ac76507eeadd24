// The MFC-shaped layer's main header: application, windows, dialogs, the
// standard controls, drawing, strings and message boxes.
//
// Using the layer:
// - link `afx` (afx.dll, one copy per process); a program also links
//   `afxmain` (the wWinMain that runs its one global CWinApp object), a DLL
//   links `afxdll` (the DllMain that starts and ends the DLL's own
//   application object);
// - handlers are listed in message maps, named with their class:
//   ON_BN_CLICKED(IDC_LOGIN, &ClaunchDlg::OnBnClickedLogin), ON_MESSAGE(2024,
//   &CControlPanelDlg::OnMemberJoined), ON_WM_PAINT() ...;
// - dialog templates, bitmaps, menus and strings are looked for along the
//   resource chain: the program first, then the module that asks (.rc files
//   in UTF-8 with #pragma code_page(65001));
// - message boxes go through AfxMessageBox / CWnd::MessageBox, which tests
//   answer with AfxSetMessageBoxHook;
// - pointers from FromHandle, GetDlgItem, GetParent, CDC::FromHandle ... are
//   temporary: keep them only while handling the current message.
#pragma once
#include <afx/AfxDefs.h>
#include <afx/CmdTarget.h>
#include <afx/CommonDialogs.h>
#include <afx/Conv.h>
#include <afx/DC.h>
#include <afx/DataExchange.h>
#include <afx/Dialog.h>
#include <afx/GdiObject.h>
#include <afx/Menu.h>
#include <afx/MessageBox.h>
#include <afx/MessageMap.h>
#include <afx/Rect.h>
#include <afx/StdControls.h>
#include <afx/String.h>
#include <afx/WinApp.h>
#include <afx/Wnd.h>
